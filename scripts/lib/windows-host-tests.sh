# The Windows host's own tests under Wine, each on a virtual display of its own: two starts of
# the host (window title, inner and minimum size, icon, the box about the missing WebView2
# runtime, exit status 101), the native services (save dialog writing atomically, clipboard,
# opener, program start) and the release's installer package (built, listed, installed,
# upgraded passively, downgrade refused, removed).
# Source it; then windows_host_tests BUILD_DIR runs them in the Windows build tree.
windows_host_tests() {
  local build=$1
  ctest --test-dir "$build" -L wine-host --output-on-failure --timeout 240
}
