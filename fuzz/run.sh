#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds (default 60), starting from the seed corpus.
# The seeds in fuzz/corpus/ are copied first, so the run leaves the repository as it was.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAMREL_FUZZ_BUILD_DIR:-$root/build-fuzz}
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTAMREL_SANITIZE=ON -DTAMREL_BUILD_FUZZ=ON -DTAMREL_BUILD_APP=OFF -DTAMREL_BUILD_TESTS=OFF \
      -DTAMREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target $(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for src in "$root"/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  corpus="$work/${name#fuzz_}"
  mkdir -p "$corpus"
  cp -r "$root/fuzz/corpus/${name#fuzz_}/." "$corpus/" 2>/dev/null || true
  echo "-- $name for ${seconds}s"
  if ! "$build/fuzz/$name" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
       -artifact_prefix="$work/" "$corpus" 2>"$work/$name.log"; then
    status=1
    tail -40 "$work/$name.log"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$root/fuzz/" 2>/dev/null || true
  else
    grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$work/$name.log" | tail -2
  fi
done
exit $status
