#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the Windows installer as a user would, in a fresh Wine prefix of its own (a temporary
# folder, removed afterwards): installs the package silently, runs the installed tamrel-cli.exe
# --version, opens the installed tamrel.exe on the sample project under a virtual X display of
# its own (a screenshot, the window's title checked), closes it, uninstalls the package and
# checks that nothing of it is left: the files, the Start-menu entry, the file type, the entry
# in Add/Remove Programs. Then a package of the same version built again replaces the installed
# one; an older version installed into a folder of the user's choice (spaces, Cyrillic) is
# upgraded in that folder and uninstalled from it; and .apr already owned by another program
# stays its own. Run by scripts/build-windows.sh test, which sets
#   TAMREL_MSI      the package          TAMREL_VERSION  the version it must report
#   TAMREL_WINDOW   yes when the package holds tamrel.exe
# TAMREL_INSTALLER_SHOT names the screenshot (default: beside the package, installed-window.png);
# TAMREL_INSTALLER_DISPLAY (e.g. :54) the X display to start (default: a free one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
msi=${TAMREL_MSI:?the package}
version=${TAMREL_VERSION:?the version}
window=${TAMREL_WINDOW:-no}
shot=${TAMREL_INSTALLER_SHOT:-$(dirname "$msi")/installed-window.png}

work=$(mktemp -d "${TMPDIR:-/tmp}/tamrel-installer-XXXXXX")
xvfb=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
export XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
# No Gecko or Mono to install, and no menu entries or file types of the host desktop made.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY
# Wine passes non-ASCII arguments (the chosen folder) in the locale's encoding.
export LC_ALL=C.UTF-8

fail() {
  echo "installer: $*" >&2
  exit 1
}

start=$(date +%s)
wineboot --init >/dev/null 2>&1 || true
wineserver -w

pf="$WINEPREFIX/drive_c/Program Files/Tamrel"
# The Start-menu entry: in the menu of all users on Windows; Wine's installer puts a
# per-machine package's entries into the user's menu.
menu_entries() {
  find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu" \
       "$WINEPREFIX/drive_c/users"/*/AppData/Roaming/Microsoft/Windows/Start\ Menu \
       -iname 'Tamrel*' 2>/dev/null || true
}
product=$(msiinfo export "$msi" Property | awk -F'\t' '$1 == "ProductCode" { print $2 }' | tr -d '\r')
[ -n "$product" ] || fail "no ProductCode in $msi"
arp="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
msi_win=$(winepath -w "$msi")

has_key() { wine reg query "$1" >/dev/null 2>&1; }
# The text of a registry key's values, exported as UTF-16 and read as UTF-8.
key_text() {
  local file=$work/key.reg
  rm -f "$file"
  wine reg export "$1" "$(winepath -w "$file")" >/dev/null 2>&1 || return 1
  iconv -f UTF-16LE -t UTF-8 "$file" | tr -d '\r'
}

install() {
  wine msiexec /i "$msi_win" /qn /l*v "$(winepath -w "$work/install.log")" ||
    { tail -30 "$work/install.log" >&2 || true; fail "msiexec /i failed"; }
  wineserver -w
}

uninstall() {
  wine msiexec /x "$msi_win" /qn /l*v "$(winepath -w "$work/uninstall.log")" || fail "msiexec /x failed"
  wineserver -w
}

# What an uninstallation must leave: none of the package's files, entries and keys.
expect_gone() {
  [ ! -e "$pf" ] || fail "left in Program Files: $(find "$pf" | tr '\n' ' ')"
  [ -z "$(menu_entries)" ] || fail "left in the Start menu: $(menu_entries)"
  local key
  for key in "HKCR\\Tamrel.Project" "HKCR\\SystemFileAssociations\\.apr\\shell\\Tamrel.Open" \
             "HKCR\\Applications\\tamrel.exe" "HKLM\\Software\\Tamrel" "$arp"; do
    ! has_key "$key" || fail "the key $key is left"
  done
  if key_text "HKCR\\.apr" >"$work/apr.txt"; then
    ! grep -q 'Tamrel' "$work/apr.txt" || fail "HKCR\\.apr still names Tamrel: $(cat "$work/apr.txt")"
  fi
}

echo "== the installer in a fresh Wine prefix"
install
for f in tamrel-cli.exe LICENSE.txt README.md; do
  [ -f "$pf/$f" ] || fail "not installed: Program Files\\Tamrel\\$f"
done
key_text "$arp" | grep -qx '"DisplayName"="Tamrel"' || fail "no entry Tamrel in Add/Remove Programs"
key_text "$arp" | grep -qx "\"DisplayVersion\"=\"$version\"" || fail "Add/Remove Programs does not show version $version"
key_text "$arp" | grep -qxF '"InstallLocation"="C:\\Program Files\\Tamrel\\"' ||
  fail "Add/Remove Programs does not name the folder installed to"
# The installed tamrel-cli.exe in the folder $1 (Windows form, ending in a backslash) names
# this version, exactly, and its licence.
check_cli() {
  local reported
  reported=$(wine "${1}tamrel-cli.exe" --version 2>"$work/cli.err" | tr -d '\r') ||
    fail "${1}tamrel-cli.exe --version failed (status $?): $reported $(cat "$work/cli.err")"
  echo "installed tamrel-cli.exe --version: $(head -1 <<<"$reported")"
  [ "$(head -1 <<<"$reported")" = "tamrel-cli $version" ] || fail "${1}tamrel-cli.exe --version does not say $version: $reported"
  grep -q '^License GPL-3\.0-or-later: ' <<<"$reported" || fail "${1}tamrel-cli.exe --version names no licence"
}
check_cli 'C:\Program Files\Tamrel\'

if [ "$window" = yes ]; then
  [ -f "$pf/tamrel.exe" ] || fail "not installed: Program Files\\Tamrel\\tamrel.exe"
  menu_entries | grep -q '/Programs/Tamrel\.lnk$' || fail "no Start-menu entry Tamrel"
  key_text "HKCR\\.apr" | grep -qx '@="Tamrel.Project"' || fail ".apr does not open in Tamrel"
  key_text "HKCR\\Tamrel.Project\\shell\\open" | grep -qx '@="Открыть в Tamrel"' ||
    fail "the verb of Tamrel.Project is not \"Открыть в Tamrel\""
  key_text "HKCR\\Tamrel.Project\\shell\\open\\command" |
    grep -qxF '@="\"C:\\Program Files\\Tamrel\\tamrel.exe\" \"%1\""' || fail "the command of the verb is wrong"

  # The window on the sample project, on a display of its own that Xvfb picks.
  exec 3>"$work/display"
  # shellcheck disable=SC2086
  Xvfb ${TAMREL_INSTALLER_DISPLAY:-} -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=:$(head -1 "$work/display")
  mkdir -p "$WINEPREFIX/drive_c/sample"
  cp -r "$root/examples/sample/." "$WINEPREFIX/drive_c/sample/"
  wine "C:\\Program Files\\Tamrel\\tamrel.exe" "C:\\sample\\sample.apr" >"$work/window.log" 2>&1 &
  program=$!
  wid=""
  for _ in $(seq 120); do
    wid=$(xdotool search --onlyvisible --name 'sample\.apr' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.5
  done
  [ -n "$wid" ] || { cat "$work/window.log" >&2; fail "the installed tamrel.exe showed no window for sample.apr"; }
  sleep 2
  title=$(xdotool getwindowname "$wid")
  echo "installed tamrel.exe shows the window \"$title\""
  [ "$title" = "${TAMREL_EXPECTED_TITLE:-sample.apr — Смена пути в проекте}" ] || fail "unexpected window title \"$title\""
  import -window root "$shot"
  echo "Screenshot: $shot"
  # Closed as a user closes it: WM_CLOSE to its window (taskkill without /f).
  wine taskkill /im tamrel.exe >/dev/null 2>&1 || true
  for _ in $(seq 60); do kill -0 "$program" 2>/dev/null || break; sleep 0.5; done
  if kill -0 "$program" 2>/dev/null; then fail "tamrel.exe did not close"; fi
  wait "$program" || fail "tamrel.exe ended with status $?"
  unset DISPLAY
fi

uninstall
expect_gone
if [ "$window" = yes ]; then
  # .apr's default is never removed with its component: the uninstallation deletes it itself.
  grep -aqE '^Action ended [0-9:]*: RemoveAprDefault\. Return value 1\.' "$work/uninstall.log" ||
    fail "the uninstallation did not remove .apr's default itself"
fi
echo "Uninstalled: nothing left in Program Files, the Start menu or the registry"

echo "== a package of the same version built again replaces the installed one"
# The same package with a product code and a package code of its own, as a new build has.
again=$work/again.msi
cp "$msi" "$again"
(
  cd "$work"
  msibuild "$again" -q "UPDATE \`Property\` SET \`Value\` = '{0D5E9F6A-2B7C-4E1D-9A3F-6C8B7E2D1F40}' WHERE \`Property\` = 'ProductCode'"
  msibuild "$again" -s "Tamrel" "Tamrel developers" "x64;1033" 7B2C4D1E-8F3A-4B6C-9D0E-1A2B3C4D5E6F
  rm -rf Icon
)
install
wine msiexec /i "$(winepath -w "$again")" /qn || fail "msiexec /i of the rebuilt package failed"
wineserver -w
! has_key "$arp" || fail "the rebuilt package was installed beside the first one"
arp_again="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{0D5E9F6A-2B7C-4E1D-9A3F-6C8B7E2D1F40}"
has_key "$arp_again" || fail "the rebuilt package is not in Add/Remove Programs"
[ -f "$pf/tamrel-cli.exe" ] || fail "the upgrade lost Program Files\\Tamrel\\tamrel-cli.exe"
wine msiexec /x "$(winepath -w "$again")" /qn || fail "msiexec /x of the rebuilt package failed"
wineserver -w
expect_gone
! has_key "$arp_again" || fail "the rebuilt package is left in Add/Remove Programs"
echo "Replaced, then uninstalled: nothing left"

echo "== an older version installed into a folder of the user's choice, upgraded, uninstalled"
# The older version: this package with a lower version and a product and package code of
# its own. The package under trial is the upgrade, so its own search for the folder is tried.
older=$work/older.msi
older_code='{5B1E7C3A-9D2F-4A8E-B6C0-3F4D2E1A9B87}'
cp "$msi" "$older"
(
  cd "$work"
  msibuild "$older" -q "UPDATE \`Property\` SET \`Value\` = '$older_code' WHERE \`Property\` = 'ProductCode'"
  msibuild "$older" -q "UPDATE \`Property\` SET \`Value\` = '0.0.1' WHERE \`Property\` = 'ProductVersion'"
  msibuild "$older" -s "Tamrel" "Tamrel developers" "x64;1033" 2E8D4F6A-1C3B-4D5E-8F9A-0B1C2D3E4F5A
  rm -rf Icon
)
[ "$(msiinfo export "$older" Property | awk -F'\t' '$1 == "ProductVersion" { print $2 }' | tr -d '\r')" = 0.0.1 ] ||
  fail "the older package was not made"
arp_older="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$older_code"
chosen_win='C:\Мои программы\Tamrel тест\'
chosen="$WINEPREFIX/drive_c/Мои программы/Tamrel тест"
chosen_reg='C:\\Мои программы\\Tamrel тест\\'
installed_into_chosen() {
  local f
  for f in tamrel-cli.exe LICENSE.txt README.md $([ "$window" = yes ] && echo tamrel.exe); do
    [ -f "$chosen/$f" ] || fail "$1: not in the chosen folder: $f"
  done
  [ ! -e "$pf" ] || fail "$1: installed into Program Files instead of the chosen folder: $(find "$pf" | tr '\n' ' ')"
  key_text "HKLM\\Software\\Tamrel" | grep -qxF "\"InstallDir\"=\"$chosen_reg\"" ||
    fail "$1: the chosen folder is not remembered: $(key_text "HKLM\\Software\\Tamrel" || true)"
  key_text "$2" | grep -qxF "\"InstallLocation\"=\"$chosen_reg\"" ||
    fail "$1: Add/Remove Programs does not name the chosen folder"
  if [ "$window" = yes ]; then
    key_text "HKCR\\Tamrel.Project\\shell\\open\\command" |
      grep -qxF "@=\"\\\"$chosen_reg""tamrel.exe\\\" \\\"%1\\\"\"" || fail "$1: the verb's command does not name the chosen folder"
  fi
}
wine msiexec /i "$(winepath -w "$older")" /qn "INSTALLDIR=$chosen_win" /l*v "$(winepath -w "$work/older.log")" ||
  { tail -30 "$work/older.log" >&2 || true; fail "msiexec /i of the older package into $chosen_win failed"; }
wineserver -w
installed_into_chosen "the older version" "$arp_older"
install
installed_into_chosen "the upgrade" "$arp"
if [ "$window" = yes ]; then
  key_text "HKCR\\.apr" | grep -qx '@="Tamrel.Project"' || fail "after the upgrade .apr does not open in Tamrel"
fi
! has_key "$arp_older" || fail "the upgrade left the older version in Add/Remove Programs"
key_text "$arp" | grep -qx "\"DisplayVersion\"=\"$version\"" || fail "Add/Remove Programs does not show version $version after the upgrade"
check_cli "$chosen_win"
uninstall
expect_gone
[ ! -e "$chosen" ] || fail "left in the chosen folder: $(find "$chosen" | tr '\n' ' ')"
echo "Upgraded and uninstalled in $chosen_win: nothing left"

if [ "$window" = yes ]; then
  echo "== the installer where another program owns .apr"
  wine reg add "HKCR\\.apr" /ve /d "AVProject.Document" /f >/dev/null
  install
  key_text "HKCR\\.apr" | grep -qx '@="AVProject.Document"' || fail "the installer took .apr from its program"
  key_text "HKCR\\SystemFileAssociations\\.apr\\shell\\Tamrel.Open" | grep -qx '@="Открыть в Tamrel"' ||
    fail "no \"Открыть в Tamrel\" beside the program that owns .apr"
  key_text "HKCR\\.apr\\OpenWithProgids" | grep -qx '"Tamrel.Project"=""' || fail "Tamrel is not offered in Open with"
  uninstall
  expect_gone
  key_text "HKCR\\.apr" | grep -qx '@="AVProject.Document"' || fail "the uninstaller took .apr from its program"
  echo "The program that owned .apr keeps it, before and after"

  echo "== another program takes .apr after Tamrel: an upgrade and the uninstallation leave it its own"
  # (Wine's installer keeps a value whose data changed since it was written, Windows' deletes
  # it with its component: on Wine this round shows that Tamrel's own removal of the value
  # leaves another program's alone, not that the component keeps it.)
  wine reg delete "HKCR\\.apr" /f >/dev/null 2>&1 || true
  install
  key_text "HKCR\\.apr" | grep -qx '@="Tamrel.Project"' || fail ".apr does not open in Tamrel"
  wine reg add "HKCR\\.apr" /ve /d "AVProject.Document" /f >/dev/null
  wine msiexec /i "$(winepath -w "$again")" /qn || fail "msiexec /i of the rebuilt package failed"
  wineserver -w
  key_text "HKCR\\.apr" | grep -qx '@="AVProject.Document"' || fail "the upgrade took .apr from its program"
  wine msiexec /x "$(winepath -w "$again")" /qn || fail "msiexec /x of the rebuilt package failed"
  wineserver -w
  expect_gone
  key_text "HKCR\\.apr" | grep -qx '@="AVProject.Document"' || fail "the uninstaller took .apr from its program"
  echo "The program that took .apr keeps it"
fi
echo "Installer tried in $(( $(date +%s) - start )) s"
