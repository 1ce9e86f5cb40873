# Decides whether the panel's production build (panel/dist) must be made again.
# Source it; do not run it. The build is current when the stamp it left names
# the same settings and no file of the panel's sources is newer than the stamp
# (a removed file counts too: its folder becomes newer). The stamp lives beside
# dist/, not in it, since everything in dist/ is embedded in the host.

# The settings a build bakes in: the mode and the service addresses that may
# come from the environment instead of the mode file.
panel_build_settings() {
  printf 'mode=%s\n' "$1"
  local key
  for key in API_URL OMR_API_URL OMR_SOCKET_URL PUBLIC_SITE_URL; do
    printf '%s=%s\n' "$key" "${!key:-}"
  done
}

# panel_build_current PANEL_DIR SETTINGS: succeeds when the last build there
# was made with SETTINGS and nothing has changed since.
panel_build_current() {
  local panel=$1 settings=$2 stamp="$1/.dist-stamp"
  [ -f "$stamp" ] && [ -f "$panel/dist/index.html" ] && [ "$(cat "$stamp")" = "$settings" ] || return 1
  local newer
  newer=$(find "$panel" -mindepth 1 \( -path "$panel/node_modules" -o -path "$panel/dist" -o -path "$panel/test-results" \
    -o -name '*.tsbuildinfo' -o -path "$stamp" \) -prune -o -newer "$stamp" -print -quit)
  [ -z "$newer" ]
}

# panel_build_record PANEL_DIR SETTINGS: marks a finished build.
panel_build_record() {
  printf '%s\n' "$2" >"$1/.dist-stamp"
}
