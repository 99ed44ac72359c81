#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tamrel-cli find on the 32,767-path project whose 4,950 directories all moved into a tree of
# 100,000 files in 5,000 directories, side by side in one hyperfine run with GNU find looking
# for one file name ignoring case in the same tree (the floor: one walk, no matching).
# usage: bench/compare_find.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli="$build/src/cli/tamrel-cli"
{ read -r project; read -r tree; } < <("$build/bench/find_bench" --make-tree)
work=$(mktemp -d)
# The runs' journal stays in the temporary folder, never in the developer's state folder.
export XDG_STATE_HOME="$work/state"
trap 'rm -rf "$work"' EXIT

echo "Tree: $(find "$tree" -type d | wc -l) directories, $(find "$tree" -type f | wc -l) files"
"$cli" find --search "$tree" "$project" > "$work/map.txt" || true
echo "Rules proposed: $(grep -vc '^#\|^$' "$work/map.txt")"

w="$work/w.apr"
hyperfine --warmup 3 --runs 20 -i --export-json "$work/h.json" \
  -n "tamrel-cli find (open, index, propose, print)" "$cli find --search $tree $project" \
  -n "tamrel-cli find --apply (and save)" --prepare "cp $project $w; rm -f $work/w.old" \
     "$cli find --apply --search $tree $w" \
  -n "find -iname" "find $tree -iname LAYER000.SHP"

python3 - "$work/h.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
floor = r["find -iname"]["median"]
print()
print("| command | median ms | mean user ms | mean sys ms | / find -iname |")
print("|---|---:|---:|---:|---:|")
for name, x in r.items():
    print(f"| {name} | {x['median'] * 1000:.1f} | {x['user'] * 1000:.1f} | {x['system'] * 1000:.1f} | {x['median'] / floor:.2f} |")
PY
