# The Windows host's own tests under Wine, each on a virtual display of its own: two starts of
# the host (window title, inner and minimum size at 100 % and 150 %, icon, the box about the
# missing WebView2 runtime, exit status 101), the native services (update box, save dialog
# writing atomically, clipboard, opener, program start) and the release's installer package
# (built, listed, installed, upgraded passively, downgrade refused, removed).
# Source it after windows-build.sh; then windows_host_tests [RESULTS_DIR] builds the host and
# its test programs in the configured Windows tree and runs them (JUnit report
# RESULTS_DIR/windows-host.xml). About 40 s and 15 CPU-seconds of tests.
# Their displays are the first free numbers from KELVORA_WINE_DISPLAY_FROM (160 unless set), +6
# and +12, so trees that share a machine can keep to ranges of their own.
windows_host_tests() {
  local results=${1:-$KELVORA_WINDOWS_BUILD/test-results}
  mkdir -p "$results"
  log "Building the Windows host and its test programs"
  cmake --build "$KELVORA_WINDOWS_BUILD" -j "$KELVORA_JOBS" --target \
    kelvora kelvora-win32-window-probe kelvora-win32-platform-probe
  log "Under Wine on a virtual display: the host's window, native services and installer package"
  # The installer test has a prefix of its own and runs beside the two that share one.
  ctest --test-dir "$KELVORA_WINDOWS_BUILD" -L wine-host -j 2 --output-on-failure --timeout 240 \
    --output-junit "$results/windows-host.xml"
}
