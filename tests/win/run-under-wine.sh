#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program of the Windows window under Wine. A window needs a display driver:
# with $DISPLAY set Wine draws on that X display, without one it uses its null driver
# ("x11,null" tries X first). The setting is made once in the prefix, before the session
# that reads it starts.
#   run-under-wine.sh WINE PROGRAM [ARGUMENTS...]
set -euo pipefail
wine=$1
shift
program=$1
: "${WINEPREFIX:=$(dirname "$program")/wineprefix}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wineserver=$(dirname "$(command -v "$wine")")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
if ! grep -qs '"Graphics"="x11,null"' "$WINEPREFIX/user.reg"; then
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11,null /f >/dev/null 2>&1
  # The desktop of the session that ran reg has no driver yet: the next session reads it.
  "$wineserver" -w
fi
exec "$wine" "$@"
