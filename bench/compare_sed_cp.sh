#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tamrel-cli rewrite and tamrel-cli replace --whole-project (each with its save) on the
# generated 32,767-path project, side by side in one hyperfine run with sed -i of the same
# substitution on a copy and with cp of the file; then the peak memory of both commands.
# usage: bench/compare_sed_cp.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli="$build/src/cli/tamrel-cli"
gen="$build/bench/tamrel-genproject"
work=$(mktemp -d)
# The runs' journal stays in the temporary folder, never in the developer's state folder.
export XDG_STATE_HOME="$work/state"
trap 'rm -rf "$work"' EXIT

p="$work/p.apr"
w="$work/w.apr"
"$gen" "$p" --paths 32767
size=$(stat -c %s "$p")
echo "Project: 32767 Path: lines, $size bytes"

# rewrite exits 1 on a project that already holds its own new text: it writes nothing and says so.
hyperfine -i --warmup 3 --runs 20 --export-json "$work/h.json" \
  -n "tamrel-cli rewrite" --prepare "cp $p $w; rm -f $work/w.old" "$cli rewrite $w" \
  -n "tamrel-cli replace --whole-project" --prepare "cp $p $w; rm -f $work/w.old" \
     "$cli replace --whole-project c:/data/ d:/gis/ $w" \
  -n "sed -i" --prepare "cp $p $w" "sed -i 's|c:/data/|d:/gis/|Ig' $w" \
  -n "cp" --prepare "rm -f $w" "cp $p $w"

python3 - "$work/h.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
sed, cp = r["sed -i"], r["cp"]
print()
print("| command | median ms | / sed | / cp |")
print("|---|---|---|---|")
for name, m in r.items():
    print(f"| {name} | {m * 1000:.1f} | {m / sed:.2f} | {m / cp:.2f} |")
PY

echo
for cmd in "rewrite" "replace --whole-project c:/data/ d:/gis/"; do
  cp "$p" "$w"
  kb=$(/usr/bin/time -f %M $cli $cmd "$w" 2>&1 >/dev/null | tail -1)
  awk -v kb="$kb" -v size="$size" -v c="tamrel-cli $cmd" \
    'BEGIN {printf "Peak memory of %s: %d KiB, %.2f times the file size\n", c, kb, kb * 1024 / size}'
done
