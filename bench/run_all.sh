#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reproduces every figure of bench/README.md on this machine, side by side in one run:
#   the opening benchmark (read, sort, tree, SQL grid) over three sizes of generated project;
#   tamrel-cli list --full, tamrel-cli replace --whole-project with its save, sed -i and cp of
#   the same file, timed with hyperfine; and the peak memory of the replacement.
# usage: bench/run_all.sh [BUILD_DIR]   (default: build; it must have been built with benchmarks)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli="$build/src/cli/tamrel-cli"
gen="$build/bench/tamrel-genproject"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$root/bench/results"
mkdir -p "$out"
report="$out/latest.md"

{
  echo "# Benchmark run $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo
  echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo),"\
       "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -sr)"
  echo
} >"$report"

for n in 1000 10000 32767; do
  "$gen" "$work/p$n.apr" --paths "$n" --dirs $(( n >= 2000 ? 2000 : n / 4 + 1 )) --sql 5000
done

echo "## Opening as the window does it (Google Benchmark, median of 5)" >>"$report"
echo '```' >>"$report"
"$build/bench/open_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E 'median|BigO|RMS' >>"$report"
echo '```' >>"$report"

echo >>"$report"
echo "## Whole commands (hyperfine, each on a fresh copy where the command writes)" >>"$report"
for n in 1000 10000 32767; do
  p="$work/p$n.apr"
  w="$work/w$n.apr"
  size=$(stat -c %s "$p")
  echo >>"$report"
  echo "### $n Path: lines, $size bytes" >>"$report"
  hyperfine --warmup 2 --runs 15 --export-json "$work/h$n.json" \
    -n "tamrel-cli list --full" --prepare "true" "$cli list --full $p >/dev/null" \
    -n "tamrel-cli replace --whole-project (with save)" \
       --prepare "cp $p $w; rm -f $work/w$n.old" "$cli replace --whole-project c:/data/ d:/gis/ $w" \
    -n "sed -i (same substitution)" --prepare "cp $p $w" "sed -i 's|c:/data/|d:/gis/|Ig' $w" \
    -n "cp of the file" --prepare "rm -f $w" "cp $p $w" >/dev/null
  python3 - "$work/h$n.json" >>"$report" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
r = {x["command"]: x for x in results}
sed = r["sed -i (same substitution)"]["median"]
cp = r["cp of the file"]["median"]
print("| command | median ms | min ms | / sed | / cp |")
print("|---|---:|---:|---:|---:|")
for name, x in r.items():
    print(f"| {name} | {x['median'] * 1000:.1f} | {x['min'] * 1000:.1f} | {x['median'] / sed:.2f} | {x['median'] / cp:.2f} |")
PY
done

echo >>"$report"
echo "## Peak memory of tamrel-cli replace --whole-project (32767 Path: lines)" >>"$report"
cp "$work/p32767.apr" "$work/m.apr"
kb=$(/usr/bin/time -f %M "$cli" replace --whole-project c:/data/ d:/gis/ "$work/m.apr" 2>&1 >/dev/null | tail -1)
size=$(stat -c %s "$work/p32767.apr")
echo "Peak resident set: ${kb} KiB for a file of $((size / 1024)) KiB (ratio $(awk "BEGIN {printf \"%.2f\", $kb * 1024 / $size}"))" >>"$report"

cat "$report"
