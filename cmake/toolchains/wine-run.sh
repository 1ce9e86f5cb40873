#!/bin/sh
# Runs a Windows program of the cross build under wine64 in the prefix WINEPREFIX names (the first
# start creates it), without Wine's debug chatter and without the Mono and Gecko installer prompts.
set -e
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-run.sh: WINEPREFIX is not set" >&2
  exit 2
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec /usr/lib/wine/wine64 "$@"
