#!/usr/bin/env bash
# The panel is built again exactly when its sources or baked-in settings changed.
set -euo pipefail
source "$(dirname "$0")/../lib/panel-build.sh"
panel=$(mktemp -d)
trap 'rm -rf "$panel"' EXIT
mkdir -p "$panel/shell" "$panel/dist" "$panel/node_modules/x"
echo a >"$panel/shell/a.ts"
echo b >"$panel/shell/b.ts"
echo '<html>' >"$panel/dist/index.html"
failures=0
expect() { # expect current|stale WHAT
  local got=stale
  panel_build_current "$panel" "$settings" && got=current
  if [ "$got" = "$1" ]; then echo "ok: $2"; else echo "FAIL: $2 (expected $1, got $got)"; failures=$((failures + 1)); fi
}
later() { touch -d '+2 seconds' "$@"; }

settings=$(panel_build_settings localhost)
expect stale "never built"
panel_build_record "$panel" "$settings"
expect current "built, nothing changed"
later "$panel/node_modules/x/y.js" "$panel/dist/index.html" "$panel/tsconfig.tsbuildinfo"
expect current "only installed packages, output and compiler caches changed"
settings=$(panel_build_settings test)
expect stale "another mode"
settings=$(API_URL=https://127.0.0.1:9443/v1 panel_build_settings localhost)
expect stale "another service address"
settings=$(panel_build_settings localhost)
expect current "back to the settings of the last build"
later "$panel/shell/a.ts"
expect stale "a source changed"
panel_build_record "$panel" "$settings"
rm "$panel/shell/b.ts" && later "$panel/shell"
expect stale "a source removed"
panel_build_record "$panel" "$settings"
rm "$panel/dist/index.html"
expect stale "the output is gone"
[ "$failures" -eq 0 ]
