/*
 * Creates the main window, hosts the web view in it and runs the message loop of the main thread.
 * Messages reach the platform object through a pointer stored in the window, so one handler serves
 * sizing, scale changes, focus and destruction. Shutdown goes through destroying the window: its
 * WM_DESTROY handler posts the exit status, which ends the loop and becomes its result. Other
 * threads hand over work through a locked queue plus a posted message, and the tasks then run
 * outside the lock.
 */
#include "win32_platform.h"

#include <cstdint>
#include <cstring>

namespace kelvora::host::win32 {

namespace {

constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;
constexpr DWORD window_extended_style = WS_EX_APPWINDOW;

// The platform pointer given to CreateWindowExW arrives with WM_NCCREATE and is kept in the
// window's user data. Messages sent before that, such as the first WM_GETMINMAXINFO, find a null
// pointer and get the default handling.
LRESULT CALLBACK main_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (auto* platform = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return platform->handle_window_message(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

// An icon file's directory entry (ICONDIRENTRY).
struct IconEntry {
    int width;
    int height;
    std::uint32_t size;
    std::uint32_t offset;
};

// Builds the value from the last byte down, so bytes 10 02 (hex) give 0x0210, or 528. The unsigned
// cast keeps bytes above 0x7F from sign-extending into the result. There is no bounds check: the
// caller must know that at + count lies within the string.
std::uint32_t read_le(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The image of an ICO file closest to `size` (the smallest one not below it,
// else the largest), as an icon of that size.
HICON icon_from_ico_bytes(const std::string& bytes, int size) {
    if (bytes.size() < 6 || read_le(bytes, 0, 2) != 0 || read_le(bytes, 2, 2) != 1) return nullptr;
    std::size_t count = read_le(bytes, 4, 2);
    // The whole directory must be present before any entry is read: two entries need 6 + 2 * 16 =
    // 38 bytes.
    if (bytes.size() < 6 + count * 16) return nullptr;
    const IconEntry* best = nullptr;
    std::vector<IconEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = 6 + i * 16;
        int width = static_cast<unsigned char>(bytes[at]), height = static_cast<unsigned char>(bytes[at + 1]);
        // The directory stores each dimension in one byte, so 0 stands for 256.
        IconEntry entry{width ? width : 256, height ? height : 256, read_le(bytes, at + 8, 4),
                        read_le(bytes, at + 12, 4)};
        // The offset is tested first so that the unsigned subtraction cannot wrap around. Adding
        // offset and size instead could overflow 32 bits and let a bad entry through.
        if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset || entry.size == 0)
            continue;
        entries.push_back(entry);
    }
    // Only widths are compared, and the first of equal widths wins. With 16, 48 and 32 in the
    // file, a size of 24 picks 16, then 48, then settles on 32; a size of 64 ends with 48. The
    // pointer into the vector stays valid because nothing is added any more.
    for (const auto& entry : entries) {
        bool fits = entry.width >= size;
        if (!best || (fits && (best->width < size || entry.width < best->width)) ||
            (!fits && best->width < size && entry.width > best->width))
            best = &entry;
    }
    if (!best) return nullptr;
    auto* image = reinterpret_cast<PBYTE>(const_cast<char*>(bytes.data() + best->offset));
    return CreateIconFromResourceEx(image, best->size, TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
}

int system_icon_size(int metric, int fallback) {
    int size = GetSystemMetrics(metric);
    return size > 0 ? size : fallback;
}

}  // namespace

// 800 x 600 at 144 dpi becomes a client area of 1200 x 900 before the frame is added. The
// adjustment moves the left and top edges below zero, so the size is the difference of the edges,
// not right and bottom alone. The FALSE says that the window has no menu.
SIZE outer_size_for(int inner_width, int inner_height, UINT dpi, DWORD style, DWORD extended_style) {
    RECT rect{0, 0, MulDiv(inner_width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
              MulDiv(inner_height, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI)};
    AdjustWindowRectExForDpi(&rect, style, FALSE, extended_style, dpi);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void Win32Platform::load_icons(const std::string& ico_bytes) {
    // The executable's own icon resource, at the system's sizes (32 x 32
    // when it reports none); the page's icon only when the resource is gone.
    if (m_big_icon || m_small_icon) return;  // a window opened again keeps the icons it had
    int big = system_icon_size(SM_CXICON, 32), small = system_icon_size(SM_CXSMICON, 16);
    m_big_icon = static_cast<HICON>(
        LoadImageW(m_instance, MAKEINTRESOURCEW(application_icon_id), IMAGE_ICON, big, big, LR_DEFAULTCOLOR));
    m_small_icon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(application_icon_id),
                                                 IMAGE_ICON, small, small, LR_DEFAULTCOLOR));
    // Each size falls back on its own, so one icon may come from the resource and the other from
    // the page's bytes. If both sources fail, the handle stays null and set_icon skips it.
    if (!m_big_icon) m_big_icon = icon_from_ico_bytes(ico_bytes, big);
    if (!m_small_icon) m_small_icon = icon_from_ico_bytes(ico_bytes, small);
}

void Win32Platform::set_icon() {
    if (m_big_icon) SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_big_icon));
    if (m_small_icon) SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_small_icon));
}

Result<void> Win32Platform::create_main_window(const WindowSettings& window, const WebviewSettings& webview,
                                               PageHandlers handlers) {
    // Stored before the window exists, because WM_GETMINMAXINFO reads the minimum size from
    // m_settings while later calls here are still running. The view gets a reference to
    // m_handlers, the member, since the parameter ends with this call.
    m_settings = window;
    m_handlers = std::move(handlers);

    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_HREDRAW | CS_VREDRAW;
    type.lpfnWndProc = main_window_procedure;
    type.hInstance = m_instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = main_window_class;
    load_icons(window.icon);
    type.hIcon = m_big_icon;
    type.hIconSm = m_small_icon;
    // A class left from an earlier window is fine, so opening a window again does not fail here.
    if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return Error{"window", "pencere sınıfı kaydedilemedi: " + system_message(GetLastError())};

    DWORD style = window.resizable ? window_style : (window_style & ~(WS_THICKFRAME | WS_MAXIMIZEBOX));
    // The system places the window; its size follows once its monitor's
    // scale is known.
    std::wstring title = widen(window.title);
    m_window =
        CreateWindowExW(window_extended_style, main_window_class, title.c_str(), style, CW_USEDEFAULT,
                        CW_USEDEFAULT, window.width, window.height, nullptr, nullptr, m_instance, this);
    if (!m_window) return Error{"window", "pencere oluşturulamadı: " + system_message(GetLastError())};
    // GetDpiForWindow needs an existing window, hence the second step that turns the inner size
    // into the outer one.
    SIZE outer =
        outer_size_for(window.width, window.height, GetDpiForWindow(m_window), style, window_extended_style);
    SetWindowPos(m_window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    set_icon();
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
    SetForegroundWindow(m_window);

    auto view = create_webview(*this, m_window, webview, m_handlers);
    if (!view) {
        // The user hears why before the window goes; the caller reports the
        // reason on the standard error stream and ends with the start status.
        updater::MessageBoxRequest box{"Kelvora", view.error().message, "Tamam", ""};
        show_message_box(box);
        // WM_DESTROY is handled inside this call: it clears m_window and posts the quit message.
        DestroyWindow(m_window);
        return view.error();
    }
    m_webview = std::move(view).value();
    // WM_SIZE messages up to now were ignored because m_webview was still empty, so the view gets
    // its first size by hand.
    RECT client{};
    GetClientRect(m_window, &client);
    m_webview->resize(client);
    return {};
}

void Win32Platform::fail_start(const std::string& reason) {
    std::string line = "Kelvora masaüstü uygulaması başlatılamadı: " + reason + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Must be set before the window is destroyed, since the WM_DESTROY handler posts this value as
    // the exit status.
    m_exit_status = 101;
    if (m_window) {
        show_message_box(updater::MessageBoxRequest{"Kelvora", reason, "Tamam", ""});
        DestroyWindow(m_window);
    } else {
        PostQuitMessage(m_exit_status);
    }
}

LRESULT Win32Platform::handle_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_GETMINMAXINFO: {
            // The minimum is the inner size: the frame does not count
            // against it, at any scale.
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            // The styles are read from the window itself, so a window created without the sizing
            // frame is measured correctly. The parameter is used instead of m_window, which is
            // still null during creation.
            SIZE minimum =
                outer_size_for(m_settings.min_width, m_settings.min_height, GetDpiForWindow(window),
                               static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                               static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
            limits->ptMinTrackSize.x = minimum.cx;
            limits->ptMinTrackSize.y = minimum.cy;
            return 0;
        }
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE:
            // A minimized window has an empty client area, so the view keeps its last size until
            // the window is restored.
            if (m_webview && wparam != SIZE_MINIMIZED) {
                RECT client{};
                GetClientRect(window, &client);
                m_webview->resize(client);
            }
            return 0;
        case WM_SETFOCUS:
            if (m_webview) m_webview->focus();
            return 0;
        case WM_DESTROY:
            // The view is released while the window handle still exists. Clearing m_window
            // afterwards makes a later quit or fail_start post the quit message directly instead
            // of destroying the window twice.
            m_webview.reset();
            m_window = nullptr;
            PostQuitMessage(m_exit_status);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

void Win32Platform::post_to_main(std::function<void()> task) {
    {
        std::lock_guard lock(m_tasks_mutex);
        m_tasks.push_back(std::move(task));
    }
    // Posted after the task is queued, so the wake-up cannot arrive before there is something to
    // run.
    PostMessageW(m_task_window, WM_APP, 0, 0);
}

// Drains the queue in order. After three posts the first message may run all three tasks, and the
// other two then find the queue empty and return.
void Win32Platform::run_posted_tasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_tasks_mutex);
            if (m_tasks.empty()) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs without the lock, so a task may itself call post_to_main; with the mutex held that
        // would deadlock. A task added this way runs in the same drain.
        task();
    }
}

int Win32Platform::run() {
    MSG message;
    int status = m_exit_status;
    for (;;) {
        // The null window takes messages for every window of this thread, the task window
        // included. The result is 0 for WM_QUIT, whose wParam carries the posted status, and -1
        // for an error, when the message must not be dispatched.
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            status = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return status;
}

void Win32Platform::quit() {
    if (m_window)
        DestroyWindow(m_window);
    else
        PostQuitMessage(m_exit_status);
}

}  // namespace kelvora::host::win32
