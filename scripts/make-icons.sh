#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the program's pictures again and writes them under resources/: the PNGs of the Qt
# window (resources/icons) and the icons of the Windows executables (resources/windows/icons).
#   scripts/make-icons.sh          write them (then commit the files that changed)
#   scripts/make-icons.sh check    draw them into a temporary folder and say whether the
#                                  committed files are still what the drawings make
# The drawings are resources/source/DrawIcons.cpp; it needs Qt 6 (qt6-base-dev).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-write}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root/resources/source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null
# The drawing needs no screen.
export QT_QPA_PLATFORM=offscreen

case $mode in
  write)
    "$work/build/draw-icons" "$root/resources"
    echo "Wrote the pictures under $root/resources"
    ;;
  check)
    mkdir -p "$work/out"
    "$work/build/draw-icons" "$work/out"
    status=0
    for dir in icons windows/icons; do
      diff -r "$work/out/$dir" "$root/resources/$dir" || status=1
    done
    [ $status = 0 ] && echo "The committed pictures are what the drawings make"
    exit $status
    ;;
  *)
    echo "usage: scripts/make-icons.sh [check]" >&2
    exit 2
    ;;
esac
