#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a fresh Debian machine for Tamrel, builds it, and then either opens the window on the
# sample project (run) or runs every test (test).
#   scripts/setup.sh run     install what is missing, build, open examples/sample/sample.apr
#   scripts/setup.sh test    install what is missing, build, run all tests
# TAMREL_BUILD_DIR chooses the build folder (default: build); TAMREL_CMAKE_ARGS adds cmake options.
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

packages=(g++ cmake make pkg-config qt6-base-dev qt6-translations-l10n libgl-dev libgtest-dev libgmock-dev
          libbenchmark-dev xvfb xauth fonts-dejavu-core hyperfine acl attr)
# The tests also inject system-call failures (strace) and save on FAT and exFAT images mounted
# through FUSE.
if [ "$mode" = test ]; then
  packages+=(strace exfat-fuse exfatprogs fusefat dosfstools)
fi
# shellcheck source=install-missing.sh
. "$root/scripts/install-missing.sh"
install_missing "${packages[@]}"

build=${TAMREL_BUILD_DIR:-$root/build}
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TAMREL_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)"

case "$mode" in
  run)
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      exec "$build/src/app/tamrel" examples/sample/sample.apr
    fi
    echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty), so the window cannot open."
    echo "The sample project's listing, as tamrel-cli prints it:"
    "$build/src/cli/tamrel-cli" list --full examples/sample/sample.apr
    ;;
  test)
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
  *)
    echo "usage: scripts/setup.sh run|test" >&2
    exit 2
    ;;
esac
