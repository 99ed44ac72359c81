#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes an archive of 1,000 real-size projects in a nested folder tree from the ten real
# ArcView projects, each copy naming its data under its own directory: most under
# z:/home/adrian/ (some of them in capitals), the rest on other drives, so that a migration of
# z:/home/adrian/ changes some projects and leaves the others alone.
# usage: bench/make_archive.sh [DIR]   (default: a new temporary directory; prints the archive's path)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
realdata=${TAMREL_REALDATA:-/work/shared/realdata}
count=${ARCHIVE_PROJECTS:-1000}

if [ $# -ge 1 ]; then
  dir=$(realpath -m "$1")
  # The archive is large and is rewritten by the benchmarks: never inside the source tree.
  case "$dir/" in
    "$(realpath "$root")/"*) echo "make_archive.sh: $dir is inside the repository" >&2; exit 2 ;;
  esac
  mkdir -p "$dir"
else
  dir=$(mktemp -d)
fi
if [ -n "$(ls -A "$dir")" ]; then
  echo "make_archive.sh: $dir is not empty" >&2
  exit 2
fi

sources=("$realdata"/*.apr)
[ ${#sources[@]} -eq 10 ] || { echo "make_archive.sh: expected 10 projects in $realdata" >&2; exit 2; }

# The projects are Windows-1252 text: sed must treat them as bytes.
export LC_ALL=C
for ((i = 0; i < count; i++)); do
  src=${sources[i % 10]}
  n=$(printf %04d "$i")
  # Departments, years and for some a further level of sub-projects.
  sub="dept$((i % 7))/$((1998 + i % 9))"
  [ $((i % 3)) -eq 0 ] && sub="$sub/sub$((i % 4))"
  mkdir -p "$dir/$sub"
  base=$(basename "$src" .apr)
  # The editor projects keep their data under z:/home/adrian/av/av_gis30/arcview/projects/,
  # the others under c:/BASINS/, C:/ap/ and extension variables; every copy gets its own folder.
  case $((i % 5)) in
    0|1|2) rules="s|z:/home/adrian/av/av_gis30/arcview/projects/|z:/home/adrian/gis/p$n/|I
                  s|c:/BASINS/|z:/home/adrian/basins/p$n/|I" ;;
    3)     rules="s|z:/home/adrian/av/av_gis30/arcview/projects/|Z:/HOME/ADRIAN/gis/p$n/|I
                  s|z:/home/adrian/|Z:/Home/Adrian/|I" ;;
    4)     rules="s|z:/home/adrian/|y:/daten/p$n/|I
                  s|c:/BASINS/|d:/basins/p$n/|I" ;;
  esac
  sed -e "/Path:/{
$rules
}" "$src" > "$dir/$sub/${n}_$base.apr"
done

echo "$dir"
