#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copying 2,000 small data files into a directory that already holds 100,000 files, through
# tamrel-cli replace --copy (the replacement's own copying of each file and its family, then
# the save), side by side in one hyperfine run with cp of the same 2,000 files.
# usage: bench/copy_many.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli="$build/src/cli/tamrel-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/src" "$work/big"
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
for i in range(100000):
    open(os.path.join(work, "big", "n%06d.dat" % i), "wb").close()
lines = []
for i in range(2000):
    name = "f%04d.shp" % i
    with open(os.path.join(work, "src", name), "wb") as f:
        f.write(b"x" * 300)
    lines.append('(FN.%d\r\n\tPath:\t"%s/src/%s"\r\n)\r\n' % (i, work, name))
with open(os.path.join(work, "p.orig"), "w", newline="") as f:
    f.write("".join(lines))
PY
echo "2,000 files of 300 bytes into a directory of $(ls "$work/big" | wc -l) files"

reset="find $work/big -name 'f*.shp' -delete; cp $work/p.orig $work/p.apr; rm -f $work/p.old"
hyperfine --warmup 1 --runs 10 --export-json "$work/h.json" \
  -n "tamrel-cli replace --copy" --prepare "$reset" \
     "$cli replace --copy --yes $work/src/ $work/big/ $work/p.apr" \
  -n "cp" --prepare "$reset" "cp $work/src/*.shp $work/big/"
test "$(ls "$work/big" | wc -l)" -eq 102000

python3 - "$work/h.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
t, cp = r["tamrel-cli replace --copy"], r["cp"]
print("| command | median ms | / cp |")
print("|---|---:|---:|")
print("| tamrel-cli replace --copy (2,000 files, with the save) | %.1f | %.2f |" % (t * 1000, t / cp))
print("| cp of the same files | %.1f | 1.00 |" % (cp * 1000))
PY
