#!/usr/bin/env bash
# The Windows host under Wine on a virtual display: two starts open two main
# windows (title, inner size, minimum size, frame, icon), each tells the user
# that the WebView2 runtime is missing and ends with status 101.
#
#     window_test.sh HOST.exe window_probe.exe ICO_FILE
# WINEPREFIX names the Wine prefix to run in.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
if [ -z "${KELVORA_WINE_DISPLAY:-}" ]; then
  export KELVORA_WINE_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
host=$1 probe=$2 ico=$3
here=$(cd "$(dirname "$0")" && pwd)
hold=$(mktemp -d)
trap 'rm -rf "$hold"; /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

status=0
# The probe prints "holding" once both windows are up and checked, and waits
# for the go file while the icons are read from the X side.
while IFS= read -r line; do
  line=${line%$'\r'}
  printf '%s\n' "$line"
  [[ $line == FAIL* ]] && status=1
  if [ "$line" = holding ]; then
    python3 "$here/window_icon.py" "$ico" 2 || status=1
    touch "$hold/go"
  fi
done < <(/usr/lib/wine/wine64 "$probe" "Z:${host//\//\\}" --hold "Z:${hold//\//\\}")
wait $! || status=1
exit $status
