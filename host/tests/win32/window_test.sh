#!/usr/bin/env bash
# The Windows host under Wine on a virtual display: two starts open two main
# windows (title, inner size, minimum size, frame, icon), each tells the user
# that the WebView2 runtime is missing and ends with status 101. It runs at
# 100 % and again at 150 % scale (144 dpi), where the sizes hold in logical
# pixels.
#
#     window_test.sh HOST.exe window_probe.exe ICO_FILE
# WINEPREFIX names the Wine prefix to run in.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
if [ -z "${KELVORA_WINE_DISPLAY:-}" ]; then
  export KELVORA_WINE_DISPLAY=1
  exec xvfb-run -a -n "${KELVORA_WINE_DISPLAY_FROM:-160}" -s "-screen 0 2560x1600x24" bash "$0" "$@"
fi
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
host=$1 probe=$2 ico=$3
here=$(cd "$(dirname "$0")" && pwd)
hold=$(mktemp -d)
trap 'rm -rf "$hold"; /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
status=0
for dpi in 96 144; do
  echo "-- at $dpi dpi"
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  "$wineserver" -k 2>/dev/null || true
  # At 100 % the probe prints "holding" once both windows are up and checked,
  # and waits for the go file while the icons are read from the X side.
  hold_arguments=()
  [ "$dpi" = 96 ] && hold_arguments=(--hold "Z:${hold//\//\\}")
  while IFS= read -r line; do
    line=${line%$'\r'}
    printf '%s\n' "$line"
    [[ $line == FAIL* ]] && status=1
    if [ "$line" = holding ]; then
      python3 "$here/window_icon.py" "$ico" 2 || status=1
      touch "$hold/go"
    fi
  done < <("$wine" "$probe" "Z:${host//\//\\}" "${hold_arguments[@]}")
  wait $! || status=1
  rm -f "$hold/go"
done
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null
exit $status
