#!/usr/bin/env bash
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

packages=(cmake make g++-mingw-w64-x86-64-posix googletest zip wine wine64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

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
  # One test at a time: the programs share the one wineserver of the prefix.
  ctest --test-dir "$build" --output-on-failure
  wineserver -k || true
fi
