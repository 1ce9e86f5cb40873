#!/usr/bin/env bash
# Runs one Windows program under Wine on a virtual display of its own and
# ends the prefix's Wine server after it.
#
#     on_display.sh PROGRAM.exe [ARGUMENTS...]
# WINEPREFIX names the Wine prefix to run in.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
if [ -z "${KELVORA_WINE_DISPLAY:-}" ]; then
  export KELVORA_WINE_DISPLAY=1
  exec xvfb-run -a -n "$(( ${KELVORA_WINE_DISPLAY_FROM:-160} + 6 ))" -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
/usr/lib/wine/wine64 "$@"
