#!/usr/bin/env bash
# The unit tests of the Windows build under wine64: the host core's, the updater's and the engine's
# test runners, cross-built (scripts/build --target windows) and each run once, whole. The updater's
# peers (the minisign tool and its HTTPS test site) run on this machine's side, started here.
# Usage: scripts/lib/windows-tests.sh [RESULTS_DIR]; JUnit reports go to RESULTS_DIR/windows-*.xml.
source "$(dirname "$0")/common.sh"
source "$KELVORA_ROOT/scripts/lib/windows-build.sh"
results="$(realpath -m "${1:-$KELVORA_WINDOWS_BUILD/test-results}")"
# Wine sees the build machine's / as drive Z:.
mkdir -p "$results"

runners=(host/tests/kelvora-host-unit-tests engine/kelvora-engine-tests host/tests/updater/kelvora-updater-tests)
KELVORA_WINDOWS_UNIT_TESTS=ON windows_configure
log "Building the Windows test runners"
cmake --build "$KELVORA_WINDOWS_BUILD" -j "$KELVORA_JOBS" --target \
  kelvora-host-unit-tests kelvora-engine-tests kelvora-timetable kelvora-updater-tests

export WINEPREFIX="$KELVORA_WINDOWS_BUILD/wine"
wine_run="$KELVORA_ROOT/cmake/toolchains/wine-run.sh"
# A new prefix goes on setting itself up after its first program has started (the system's
# certificate store among it), so a runner started then could not check a chain: make it whole first.
"$wine_run" wineboot --init
WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -w

peers_dir=$(mktemp -d)
peers_pid=
finish() {
  if [ -n "$peers_pid" ]; then kill "$peers_pid" 2>/dev/null || true; wait "$peers_pid" 2>/dev/null || true; fi
  rm -rf "$peers_dir"
}
trap finish EXIT
mkfifo "$peers_dir/ready"
/usr/bin/python3 "$KELVORA_ROOT/host/tests/updater/windows_peers.py" --wine-prefix "$WINEPREFIX" \
  >"$peers_dir/ready" &
peers_pid=$!
read -r word port token <"$peers_dir/ready"
if [ "$word" != PEERS ]; then
  echo "windows-tests: the updater's peers did not start" >&2
  exit 1
fi
export KELVORA_TEST_PEERS="$port $token"

failed=0
cd "$KELVORA_WINDOWS_BUILD"
for runner in "${runners[@]}"; do
  name=$(basename "$runner")
  log "Under Wine: $name"
  if ! "$wine_run" "$runner.exe" --gtest_brief=1 --gtest_output="xml:Z:$results/windows-$name.xml"; then
    failed=1
  fi
done
# The host itself on a virtual display: its window, native services and installer package.
source "$KELVORA_ROOT/scripts/lib/windows-host-tests.sh"
windows_host_tests "$results" || failed=1
exit "$failed"
