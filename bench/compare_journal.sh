#!/usr/bin/env bash
# What the journal of runs costs a migration of a whole archive (the 1,000 projects of
# make_archive.sh): tamrel-cli replace with the journal (the default) and with --no-journal,
# side by side in one hyperfine run, each from a fresh copy of the archive and a fresh journal;
# then the undo of the whole run, and the journal's size on disk.
# usage: bench/compare_journal.sh [BUILD_DIR] [RUNS]   (default: build, 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-10}
cli="$build/src/cli/tamrel-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"

old=z:/home/adrian/
new=/srv/gis/
pristine="$work/pristine"
arch="$work/archive"
"$root/bench/make_archive.sh" "$pristine" >/dev/null
echo "Archive: $(find "$pristine" -name '*.apr' | wc -l) projects, $(du -sb "$pristine" | cut -f1) bytes"
echo "Machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
reset="rm -rf $arch $XDG_STATE_HOME && cp -a $pristine $arch && sync"
tolerant() { echo "$1; s=\$?; test \$s -le 1 -o \$s -eq 3"; }

hyperfine --warmup 1 --runs "$runs" --export-json "$work/h.json" \
  -n "replace, journal" --prepare "$reset" "$(tolerant "$cli replace $old $new $arch >/dev/null 2>&1")" \
  -n "replace --no-journal" --prepare "$reset" "$(tolerant "$cli replace --no-journal $old $new $arch >/dev/null 2>&1")" \
  -n "replace, then undo" --prepare "$reset && $cli replace $old $new $arch >/dev/null 2>&1; true" \
  "$(tolerant "$cli undo >/dev/null 2>&1")"
python3 - "$work/h.json" <<'PY'
import json, statistics, sys
r = {b["command"]: statistics.median(b["times"]) for b in json.load(open(sys.argv[1]))["results"]}
base = r["replace --no-journal"]
print("| run | median (s) | against --no-journal |\n|---|---|---|")
for name, m in r.items():
    print(f"| {name} | {m:.3f} | {m / base:.2f} |")
PY
rm -rf "$arch" "$XDG_STATE_HOME" && cp -a "$pristine" "$arch"
"$cli" replace "$old" "$new" "$arch" >/dev/null 2>&1 || true
echo "Journal after one run: $(du -sb "$XDG_STATE_HOME" | cut -f1) bytes"
