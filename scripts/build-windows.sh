#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles Tamrel for 64-bit Windows with Debian's MinGW-w64: tamrel-cli.exe, the window
# tamrel.exe (when its sources are there) and their tests; then packs them in the build folder:
#   tamrel-VERSION-windows-x86_64.zip   both programs, README.md and LICENSE.txt, to unpack anywhere
#   tamrel-VERSION-windows-x86_64.msi   the installer (wixl): Program Files\Tamrel, a Start-menu
#                                       entry, the .apr file type, an entry in Add/Remove Programs
#   scripts/build-windows.sh           install what is missing, build, check the programs'
#                                      resources, pack
#   scripts/build-windows.sh test      the same, then run the tests under Wine, then install the
#                                      package into a fresh Wine prefix, try the installed
#                                      programs, uninstall it and check that nothing is left
#   scripts/build-windows.sh installer the same as test without the tests
# TAMREL_WINDOWS_BUILD_DIR chooses the build folder (default: build-windows); TAMREL_CMAKE_ARGS
# adds cmake options. GoogleTest is not packaged for MinGW: the tests are built against
# Debian's GoogleTest sources (/usr/src/googletest), compiled inside the build folder.
set -euo pipefail

mode=${1:-build}
case $mode in build | test | installer) ;; *) echo "usage: $0 [test|installer]" >&2; exit 2 ;; esac
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# shellcheck source=install-missing.sh
. "$root/scripts/install-missing.sh"
install_missing cmake make g++-mingw-w64-x86-64-posix googletest zip wine wine64 msitools wixl
if [ "$mode" != build ]; then
  install_missing xvfb xdotool imagemagick
fi

build=${TAMREL_WINDOWS_BUILD_DIR:-$root/build-windows}
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DTAMREL_BUILD_APP=OFF -DTAMREL_BUILD_BENCH=OFF -DTAMREL_GTEST_SOURCE=/usr/src/googletest \
      ${TAMREL_CMAKE_ARGS:-}
cmake --build "$build" -j "${TAMREL_BUILD_JOBS:-$(nproc)}"

version=$(sed -n 's/^project(Tamrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }
name=tamrel-$version-windows-x86_64
version4=$version
while [ "$(tr -cd . <<<"$version4" | wc -c)" -lt 3 ]; do version4=$version4.0; done

# The files as shipped, the programs stripped.
stage=$build/package
rm -rf "$stage"
mkdir -p "$stage"
x86_64-w64-mingw32-strip "$build/src/cli/tamrel-cli.exe" -o "$stage/tamrel-cli.exe"
window=no
if [ -f "$build/src/win/tamrel.exe" ]; then
  x86_64-w64-mingw32-strip "$build/src/win/tamrel.exe" -o "$stage/tamrel.exe"
  window=yes
fi
cp "$root/README.md" "$stage/README.md"
cp "$root/LICENSE" "$stage/LICENSE.txt"
cp "$stage/tamrel-cli.exe" "$build/tamrel-cli.exe"

# The resources that both programs carry, read back from the executables: the application
# icon, the manifest and the version information; the window also its tree and button icons.
check_resources() {
  local exe=$1 expect_window=$2 rc
  rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc)
  local missing=()
  group() { grep -qE "^$1 14 /\* RT_GROUP_ICON \*/" <<<"$rc"; }
  group 1 || missing+=("the application icon (group icon 1)")
  grep -qE '^1 24' <<<"$rc" || missing+=("the manifest (RT_MANIFEST 1)")
  # The manifest's assembly version has four numbers (Windows refuses to start the program
  # otherwise); it asks for the common controls 6, per-monitor DPI awareness, no elevation.
  local manifest
  manifest=$(sed -n '/RT_MANIFEST/,/^END/p' <<<"$rc" | sed 's/""/"/g')
  grep -qF "version=\"$version4\" processorArchitecture=\"amd64\"" <<<"$manifest" ||
    missing+=("the manifest's version $version4")
  local want
  for want in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' 'PerMonitorV2, PerMonitor' \
              'level="asInvoker"' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
    grep -qF "$want" <<<"$manifest" || missing+=("$want in the manifest")
  done
  # The version strings, looked for in the version resource only (the manifest names the
  # licence too, in a comment).
  local info
  info=$(sed -n '/^[^ ].* VERSIONINFO/,/^END/p' <<<"$rc")
  grep -qF 'VALUE "ProductName", "Tamrel"' <<<"$info" || missing+=("the product name")
  grep -qF "VALUE \"ProductVersion\", \"$version\"" <<<"$info" || missing+=("the version $version")
  # The licence in both languages' copyright.
  [ "$(grep -cE '^ *VALUE "LegalCopyright", L?".*GPL-3\.0-or-later' <<<"$info")" = 2 ] ||
    missing+=("the licence in the copyright of both languages")
  grep -qF "VALUE \"OriginalFilename\", \"$(basename "$exe")\"" <<<"$info" || missing+=("the file name")
  if [ "$expect_window" = yes ]; then
    local id
    for id in 101 102 103 104 105 106 107 108 109 110 201 202 203 204 205 206 207 208; do
      group "$id" || missing+=("icon $id")
    done
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    printf '%s lacks: %s\n' "$exe" "$(IFS=,; echo "${missing[*]}")" >&2
    return 1
  fi
  echo "Resources of $(basename "$exe"): icon, manifest, version $version$([ "$expect_window" = yes ] && echo ", window icons")"
}
check_resources "$stage/tamrel-cli.exe" no
[ $window = no ] || check_resources "$stage/tamrel.exe" yes

# The zip.
rm -f "$build/$name.zip"
(cd "$stage" && zip -q "$build/$name.zip" ./*.exe README.md LICENSE.txt)
echo "Packed $build/$name.zip"

# The installer: wixl builds it from packaging/windows/tamrel.wxs (it finds the files relative to
# the folder it runs in); msibuild then sets the tables' code page to Cyrillic and applies what
# wixl cannot write (packaging/windows/msi-fixes.sql).
msi=$build/$name.msi
rm -f "$msi"
cp "$root/resources/windows/icons/tamrel.ico" "$stage/tamrel.ico"
(cd "$stage" && wixl -a x64 -D Version="$version" -D BuildDir=. -D IconFile=tamrel.ico -D Window=$window \
   -o "$msi.tmp" "$root/packaging/windows/tamrel.wxs")
# (msibuild and msiinfo write the package's icon stream into the folder they run in.)
(
  cd "$stage"
  printf '\r\n\r\n1251\t_ForceCodepage\r\n' > _ForceCodepage.idt
  msibuild "$msi.tmp" -i _ForceCodepage.idt
  # Each statement must change its table: msibuild says nothing of an UPDATE or a DELETE
  # whose WHERE matches no row.
  while IFS= read -r query; do
    case $query in '' | --*) continue ;; esac
    case $query in
      *' -- with the window') [ $window = yes ] || continue; query=${query%  -- with the window} ;;
    esac
    table=$(sed -nE 's/^(UPDATE|DELETE FROM|INSERT INTO) `([^`]*)`.*/\2/p' <<<"$query")
    [ -n "$table" ] || { echo "msi-fixes.sql: no table in: $query" >&2; exit 1; }
    before=$(msiinfo export "$msi.tmp" "$table" 2>/dev/null || true)
    msibuild "$msi.tmp" -q "${query//@VERSION@/$version}"
    after=$(msiinfo export "$msi.tmp" "$table")
    if [ "$before" = "$after" ]; then
      echo "msi-fixes.sql changed nothing in the table $table: $query" >&2
      exit 1
    fi
  done < "$root/packaging/windows/msi-fixes.sql"
  for table in $(msiinfo tables "$msi.tmp"); do
    text=$(msiinfo export "$msi.tmp" "$table" 2>/dev/null | tr -d '\000' || true)
    if grep -qF '@TEXT_' <<<"$text"; then
      echo "$msi: a text of the table $table was not set by msi-fixes.sql" >&2
      exit 1
    fi
  done
  # wixl writes the summary's texts as UTF-8 while their code page says 1251: Windows would
  # show anything but ASCII as mojibake (msiinfo reads the bytes as UTF-8 and hides it).
  if msiinfo suminfo "$msi.tmp" | LC_ALL=C grep -n '[^[:print:][:space:]]' >&2; then
    echo "$msi: the summary information holds text that is not ASCII" >&2
    exit 1
  fi
  rm -rf _ForceCodepage.idt Icon tamrel.ico
)
mv "$msi.tmp" "$msi"
echo "Packed $msi$([ $window = no ] && echo " (without the window: src/win is not built)")"

# The tests try the window and its file type: a package without it would skip those trials.
if [ "$mode" = test ] && [ $window = no ]; then
  echo "$build/src/win/tamrel.exe was not built: the test needs the window" >&2
  exit 1
fi

if [ "$mode" = test ]; then
  # A Wine prefix of its own in the build folder, headless: console programs need no display.
  (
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
  )
fi

if [ "$mode" != build ]; then
  TAMREL_MSI=$msi TAMREL_VERSION=$version TAMREL_WINDOW=$window "$root/scripts/try-windows-installer.sh"
fi
