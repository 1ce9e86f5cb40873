#pragma once

// Backend-private: the Win32 platform (window, dialogs, clipboard, opener,
// installer start) with a WebView2 view when the build has the WebView2 SDK.
// Nothing outside host/platform/win32/ includes this header.

#include "platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::host::win32 {

inline constexpr wchar_t main_window_class[] = L"KelvoraMainWindow";
inline constexpr wchar_t task_window_class[] = L"KelvoraMainThreadTasks";
// The executable's icon resource (kelvora.rc).
inline constexpr int application_icon_id = 1;

// What the user and the standard error stream are told when the WebView2
// runtime cannot be used.
inline constexpr std::string_view missing_webview_runtime =
    "WebView2 çalışma ortamı bulunamadı. Kelvora'nın açılabilmesi için Microsoft Edge WebView2 Runtime "
    "kurulu "
    "olmalıdır; kurduktan sonra Kelvora'yı yeniden başlatın.";

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// The system's description of a Win32 error code or HRESULT, in UTF-8,
// without the trailing line break.
std::string system_message(DWORD code);

// Quotes one argument so that CommandLineToArgvW reads it back unchanged.
std::wstring quote_argument(std::wstring_view argument);

// The window's outer size for an inner (client) size in logical pixels at
// `dpi` (96 is 100 %).
SIZE outer_size_for(int inner_width, int inner_height, UINT dpi, DWORD style, DWORD extended_style);

// The WebView2 view inside the main window. Without the WebView2 SDK the
// build has only the variant that reports the missing runtime.
class Webview {
public:
    virtual ~Webview() = default;
    // Fits the view into the window's client area.
    virtual void resize(const RECT& client) = 0;
    virtual void focus() = 0;
    virtual Result<void> print() = 0;
};

class Win32Platform;
// Starts creating the view: an error at once when no runtime can be used;
// otherwise the creation finishes later on the main thread, and a late
// failure goes to Win32Platform::fail_start.
Result<std::unique_ptr<Webview>> create_webview(Win32Platform& platform, HWND window,
                                                const WebviewSettings& settings, PageHandlers& handlers);

class Win32Platform final : public Platform {
public:
    Win32Platform(HINSTANCE instance, std::vector<std::wstring> command_line, HWND task_window);
    ~Win32Platform() override;

    Result<void> create_main_window(const WindowSettings& window, const WebviewSettings& webview,
                                    PageHandlers handlers) override;
    int run() override;
    void post_to_main(std::function<void()> task) override;
    updater::MessageBoxAnswer show_message_box(const updater::MessageBoxRequest& request) override;
    SaveDialogAnswer show_save_dialog(const SaveDialogRequest& request) override;
    Result<void> write_clipboard_text(const std::string& text) override;
    Result<void> open_external(const std::string& url) override;
    Result<void> print_page() override;
    void quit() override;
    std::optional<std::filesystem::path> downloads_folder() override;
    Result<void> start_installer(const std::filesystem::path& path,
                                 const std::vector<std::string>& arguments) override;
    void restart() override;

    // Tells the user why the start failed, closes the window and makes the
    // run end with the start-failure status.
    void fail_start(const std::string& reason);
    HWND window() const { return m_window; }
    HINSTANCE instance() const { return m_instance; }

    // Window procedures' entry points.
    LRESULT handle_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void run_posted_tasks();

private:
    void load_icons(const std::string& ico_bytes);
    void set_icon();

    HINSTANCE m_instance;
    std::vector<std::wstring> m_command_line;
    HWND m_task_window;
    HWND m_window{nullptr};
    HICON m_big_icon{nullptr};
    HICON m_small_icon{nullptr};
    WindowSettings m_settings;
    PageHandlers m_handlers;
    std::unique_ptr<Webview> m_webview;
    int m_exit_status{0};

    std::mutex m_tasks_mutex;
    std::deque<std::function<void()>> m_tasks;
};

}  // namespace kelvora::host::win32
