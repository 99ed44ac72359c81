#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Migrating a whole archive (1,000 real-size projects in a folder tree, made by make_archive.sh):
# tamrel-cli replace over the folder, parallel, with one worker and with an OLD that occurs
# nowhere (everything but the saves), side by side in one hyperfine run with one sed -i
# process over every file and with sed -i under xargs -P; each run starts from a fresh copy
# of the archive. Then tamrel-cli check of the whole archive, and
# the peak memory of the replacement.
# usage: bench/compare_archive.sh [BUILD_DIR] [RUNS]   (default: build, 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-10}
cli="$build/src/cli/tamrel-cli"
work=$(mktemp -d)
# The runs' journal stays in the temporary folder, never in the developer's state folder.
export XDG_STATE_HOME="$work/state"
trap 'rm -rf "$work"' EXIT

old=z:/home/adrian/
new=/srv/gis/
pristine="$work/pristine"
arch="$work/archive"
"$root/bench/make_archive.sh" "$pristine" >/dev/null
bytes=$(du -sb "$pristine" | cut -f1)
largest=$(find "$pristine" -name '*.apr' -printf '%s\n' | sort -n | tail -1)
echo "Archive: $(find "$pristine" -name '*.apr' | wc -l) projects, $bytes bytes, the largest $largest bytes"
echo "Machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# The archive is on disk before each run, as an archive of old projects is: without the sync,
# the bytes that cp has just written would still be in memory only, and every run that makes
# its writes durable would first have to write the preparation's copy out as well.
reset="rm -rf $arch && cp -a $pristine $arch && sync"
files="find $arch -name '*.apr' -print0"
subst="'s|$old|$new|Ig'"
# A replacement that wrote projects exits 1 (a warning), and 3 when some projects held nothing
# to replace and so were not written; only 2 (wrong arguments) and above 3 are failures. That
# every project was migrated is checked on the files afterwards.
tolerant() { echo "$1; s=\$?; test \$s -le 1 -o \$s -eq 3"; }
done_ok() { local s=$?; [ $s -le 1 ] || [ $s -eq 3 ]; }

hyperfine --warmup 1 --runs "$runs" --export-json "$work/h.json" \
  -n "tamrel-cli replace (-j $(nproc))" --prepare "$reset" "$(tolerant "$cli replace $old $new $arch >/dev/null 2>&1")" \
  -n "tamrel-cli replace -j 1" --prepare "$reset" "$(tolerant "$cli replace -j 1 $old $new $arch >/dev/null 2>&1")" \
  -n "tamrel-cli replace, OLD nowhere (nothing saved)" --prepare "$reset" \
     "$(tolerant "$cli replace q:/nowhere/ $new $arch >/dev/null 2>&1")" \
  -n "sed -i, one process" --prepare "$reset" "$files | xargs -0 -n 100000 sed -i $subst" \
  -n "xargs -P$(nproc) -n 20 sed -i" --prepare "$reset" "$files | xargs -0 -P$(nproc) -n 20 sed -i $subst"

# check reads every project and looks up every data file; 1 means some are missing.
hyperfine --warmup 1 --runs "$runs" --export-json "$work/c.json" \
  -n "tamrel-cli check" "$(tolerant "$cli check $pristine >/dev/null")"

python3 - "$work/h.json" "$work/c.json" <<'PY'
import json, sys
res = json.load(open(sys.argv[1]))["results"] + json.load(open(sys.argv[2]))["results"]
r = {x["command"]: x for x in res}
names = list(r)
sed1 = r["sed -i, one process"]["median"]
xsed = r[[n for n in names if n.startswith("xargs")][0]]["median"]
print()
print("| command | median s | min s | user s | sys s | / one sed | / xargs -P sed |")
print("|---|---:|---:|---:|---:|---:|---:|")
for name in names:
    x = r[name]
    m = x["median"]
    ratios = "| |" if name == "tamrel-cli check" else f"| {m / sed1:.2f} | {m / xsed:.2f} |"
    print(f"| {name} | {m:.3f} | {x['min']:.3f} | {x['user']:.3f} | {x['system']:.3f} {ratios}")
PY

# The parallel and the one-worker runs leave the same files, and no project still names OLD.
rm -rf "$arch" && cp -a "$pristine" "$arch" && { "$cli" replace "$old" "$new" "$arch" >/dev/null 2>&1 || done_ok; }
rm -rf "$work/one" && cp -a "$pristine" "$work/one" && { "$cli" replace -j 1 "$old" "$new" "$work/one" >/dev/null 2>&1 || done_ok; }
diff -r -q "$arch" "$work/one" >/dev/null || { echo "compare_archive.sh: -j 1 and -j $(nproc) differ" >&2; exit 1; }
if LC_ALL=C grep -rai --include='*.apr' "Path:.*$old" "$arch" >/dev/null; then
  echo "compare_archive.sh: a Path: line still names $old" >&2
  exit 1
fi

echo
for j in "$(nproc)" 1; do
  rm -rf "$arch" && cp -a "$pristine" "$arch"
  kb=$({ /usr/bin/time -v "$cli" replace -j "$j" "$old" "$new" "$arch" 2>&1 >/dev/null || done_ok; } \
       | sed -n 's/.*Maximum resident set size (kbytes): //p')
  awk -v kb="$kb" -v size="$largest" -v j="$j" \
    'BEGIN {printf "Peak memory of tamrel-cli replace -j %d: %d KiB, %.2f times the largest project\n", j, kb, kb * 1024 / size}'
done
kb=$(/usr/bin/time -v "$cli" --help 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
echo "Peak memory of tamrel-cli --help (the process itself): $kb KiB"
