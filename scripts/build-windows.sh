#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles tamrel-cli.exe for 64-bit Windows with Debian's MinGW-w64, with its tests,
# and packs it with the README into tamrel-cli-windows-x86_64.zip in the build folder.
#   scripts/build-windows.sh          install what is missing, build, pack
#   scripts/build-windows.sh test     the same, then run the tests under Wine
# TAMREL_WINDOWS_BUILD_DIR chooses the build folder (default: build-windows); TAMREL_CMAKE_ARGS
# adds cmake options. GoogleTest is not packaged for MinGW: the tests are built against
# Debian's GoogleTest sources (/usr/src/googletest), compiled inside the build folder.
set -euo pipefail

mode=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# shellcheck source=install-missing.sh
. "$root/scripts/install-missing.sh"
install_missing cmake make g++-mingw-w64-x86-64-posix googletest zip wine wine64

build=${TAMREL_WINDOWS_BUILD_DIR:-$root/build-windows}
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DTAMREL_BUILD_APP=OFF -DTAMREL_BUILD_BENCH=OFF -DTAMREL_GTEST_SOURCE=/usr/src/googletest \
      ${TAMREL_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)"

x86_64-w64-mingw32-strip "$build/src/cli/tamrel-cli.exe" -o "$build/tamrel-cli.exe"
rm -f "$build/tamrel-cli-windows-x86_64.zip"
(cd "$build" && cp "$root/README.md" README.md && zip -q -j tamrel-cli-windows-x86_64.zip tamrel-cli.exe README.md)
echo "Packed $build/tamrel-cli-windows-x86_64.zip"

if [ "$mode" = test ]; then
  # A Wine prefix of its own in the build folder, headless: console programs need no display.
  export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w
  fi
  # A drive letter and a network share for the tests of drive and UNC paths: in Wine both
  # are links in dosdevices, which a Windows program cannot make; they name one folder,
  # removed again after the run.
  mapped=$(mktemp -d "$build/mapped-XXXXXX")
  drive=""
  for letter in t u v w x y; do
    [ -e "$WINEPREFIX/dosdevices/$letter:" ] || { drive=$letter:; break; }
  done
  [ -n "$drive" ] || { echo "no free drive letter in $WINEPREFIX/dosdevices" >&2; exit 1; }
  server=tamrel-$$
  mkdir -p "$WINEPREFIX/dosdevices/unc/$server"
  ln -s "$mapped" "$WINEPREFIX/dosdevices/$drive"
  ln -s "$mapped" "$WINEPREFIX/dosdevices/unc/$server/share"
  unmap() {
    rm -f "$WINEPREFIX/dosdevices/$drive"
    rm -rf "$WINEPREFIX/dosdevices/unc/$server" "$mapped"
  }
  trap unmap EXIT
  export TAMREL_TEST_DRIVE=${drive^^} TAMREL_TEST_SHARE="\\\\$server\\share"
  start=$(date +%s%N)
  # One test program at a time: they share the one wineserver of the prefix.
  status=0
  ctest --test-dir "$build" --output-on-failure || status=$?
  echo "Windows tests under Wine: $(( ($(date +%s%N) - start) / 1000000 )) ms"
  wineserver -k || true
  exit $status
fi
