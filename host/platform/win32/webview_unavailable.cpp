// The view of a build without the WebView2 SDK: it has no way to show the
// page, which is what a machine without the WebView2 runtime looks like.

#include "win32_platform.h"

namespace kelvora::host::win32 {

Result<std::unique_ptr<Webview>> create_webview(Win32Platform&, HWND, const WebviewSettings&, PageHandlers&) {
    return Error{"webview", std::string(missing_webview_runtime)};
}

}  // namespace kelvora::host::win32
