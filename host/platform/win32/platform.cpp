/*
 * Starts the Windows host and gives the rest of the program its system services: posted tasks,
 * child processes, the clipboard, opening addresses and text conversion. Startup enters a COM
 * apartment, creates a hidden message window and then ties the platform object to it, so that a
 * WM_APP message runs the queued tasks on the main thread. Text is UTF-8 outside and UTF-16 at the
 * system calls, with conversions at that border. Failures come back as an error with a short
 * category and a message ending in the system's own text.
 */
#include "win32_platform.h"

#include "open_url.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelvora::host {

namespace {

// Splits the process's command line by the system's rules and keeps it as UTF-16, program name
// first. A failed split gives an empty list, which restart() treats as having no arguments.
std::vector<std::wstring> own_command_line() {
    std::vector<std::wstring> arguments;
    int count = 0;
    if (LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count)) {
        arguments.assign(list, list + count);
        // The list is a single block holding the strings too, so one call frees it after they have
        // been copied.
        LocalFree(list);
    }
    return arguments;
}

}  // namespace

Result<std::unique_ptr<Platform>> create_platform(int&, char**&) {
    // The dialogs and the view are COM objects of a single-threaded
    // apartment on the main thread.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(com))
        return Error{"com", "COM başlatılamadı: " + win32::system_message(static_cast<DWORD>(com))};

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW tasks{};
    tasks.cbSize = sizeof tasks;
    tasks.hInstance = instance;
    tasks.lpszClassName = win32::task_window_class;
    tasks.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        if (message == WM_APP) {
            // The pointer is zero until the platform object exists, so a WM_APP that arrives
            // earlier is swallowed without running anything.
            if (auto* platform =
                    reinterpret_cast<win32::Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                platform->run_posted_tasks();
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    };
    if (!RegisterClassExW(&tasks))
        return Error{"window", "pencere sınıfı kaydedilemedi: " + win32::system_message(GetLastError())};
    // A message-only window: tasks posted to it run inside modal loops too
    // (message boxes, the save dialog), which thread messages would not.
    HWND task_window = CreateWindowExW(0, win32::task_window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       instance, nullptr);
    if (!task_window)
        return Error{"window", "ileti penceresi oluşturulamadı: " + win32::system_message(GetLastError())};

    auto platform = std::make_unique<win32::Win32Platform>(instance, own_command_line(), task_window);
    // The window keeps a plain pointer. Moving the unique_ptr below moves ownership and not the
    // object, so the pointer stays valid until the destructor destroys the window.
    SetWindowLongPtrW(task_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(platform.get()));
    std::unique_ptr<Platform> result = std::move(platform);
    return result;
}

namespace win32 {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The first call measures and the second one fills. With an explicit length the count has no
    // terminator, so the string gets exactly the converted characters. A failed measurement gives
    // an empty string.
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// The reverse of widen(), with the same two passes: measure the UTF-8 bytes, then fill a string of
// that size.
std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), text.data(), size,
                            nullptr, nullptr);
    return text;
}

std::string system_message(DWORD code) {
    LPWSTR buffer = nullptr;
    // The system allocates the buffer, which is why the address of the pointer is passed. Inserts
    // are ignored because messages with placeholders such as %1 would need arguments that are not
    // available here.
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer) LocalFree(buffer);
    // System messages usually end in a line break, which would split the sentences they are
    // appended to.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    // Codes without a text still give something to report: code 5 would read "hata 0x00000005".
    if (text.empty()) {
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "hata 0x%08lX", static_cast<unsigned long>(code));
        return fallback;
    }
    return narrow(text);
}

// Quotes one argument so that the usual Windows splitting rules give back the same text. Plain
// arguments pass unchanged, while an empty one becomes a pair of quotes, without which it would
// vanish from the command line.
std::wstring quote_argument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    // Backslashes count only before a quote: doubled there, literal elsewhere.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // The pending backslashes are doubled and one more escapes the quote: none before it
            // gives 1, two before it give 5.
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // A trailing run is doubled because the closing quote follows it: a folder with a space that
    // ends in one backslash gets two, otherwise the closing quote would be read as text.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

Win32Platform::Win32Platform(HINSTANCE instance, std::vector<std::wstring> command_line, HWND task_window)
    : m_instance(instance), m_command_line(std::move(command_line)), m_task_window(task_window) {}

Win32Platform::~Win32Platform() {
    // The view lives inside the main window, so it is released before that window is destroyed.
    // The icons go last, after the window that may show them.
    m_webview.reset();
    if (m_window) DestroyWindow(m_window);
    if (m_task_window) DestroyWindow(m_task_window);
    if (m_big_icon) DestroyIcon(m_big_icon);
    if (m_small_icon) DestroyIcon(m_small_icon);
}

std::optional<std::filesystem::path> Win32Platform::downloads_folder() {
    PWSTR folder = nullptr;
    std::optional<std::filesystem::path> found;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_DEFAULT, nullptr, &folder)) && folder) {
        // The error_code overload does not throw. A folder that is missing or cannot be examined
        // leaves the result empty.
        std::error_code ignored;
        std::filesystem::path path(folder);
        if (std::filesystem::is_directory(path, ignored)) found = path;
    }
    // Needed after a failed call as well; a null pointer is accepted.
    CoTaskMemFree(folder);
    return found;
}

Result<void> Win32Platform::start_installer(const std::filesystem::path& path,
                                            const std::vector<std::string>& arguments) {
    // A bare program name (msiexec.exe) is the system's own: it is taken
    // from the system folder, never searched for in the current folder.
    std::filesystem::path program = path;
    if (!program.has_parent_path()) {
        wchar_t system[MAX_PATH];
        UINT length = GetSystemDirectoryW(system, MAX_PATH);
        // A buffer that is too small makes the call return the size it needs, which is at least
        // MAX_PATH, so that counts as failure too.
        if (length == 0 || length >= MAX_PATH)
            return Error{"installer", "sistem klasörü bulunamadı: " + system_message(GetLastError())};
        program = std::filesystem::path(std::wstring(system, length)) / program;
    }
    // The program is repeated as the first argument, as programs expect, so the real arguments
    // start at index 1.
    std::wstring command_line = quote_argument(program.wstring());
    for (const auto& argument : arguments) command_line += L" " + quote_argument(widen(argument));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program path is passed separately, so Windows does not have to guess where it ends in
    // the command line. The command line itself must be writable, because CreateProcessW may
    // change it in place.
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return Error{"installer", "kurulum başlatılamadı: " + system_message(GetLastError())};
    // Closing the handles does not end the process; the installer runs on and nothing here waits
    // for it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

// Starts a second copy of this executable with the same arguments, then quits. Quitting is posted
// rather than done in place, and happens even when the path or the start failed.
void Win32Platform::restart() {
    std::wstring executable(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
        if (length == 0) {
            executable.clear();
            break;
        }
        // A truncated path returns the full buffer size, so a shorter length proves it complete.
        // Otherwise the buffer doubles, from 260 to 520 characters and so on.
        if (length < executable.size()) {
            executable.resize(length);
            break;
        }
        executable.resize(executable.size() * 2);
    }
    if (!executable.empty()) {
        std::vector<std::string> arguments;
        for (std::size_t i = 1; i < m_command_line.size(); ++i)
            arguments.push_back(narrow(m_command_line[i]));
        start_installer(std::filesystem::path(executable), arguments)
            .ignore_error_because_caller_reports_it();
    }
    post_to_main([this] { quit(); });
}

Result<void> Win32Platform::open_external(const std::string& url) {
    // ShellExecute runs programs as readily as it opens addresses: only the
    // opener's address patterns ever reach it.
    if (!is_openable_url(url))
        return Error{"opener",
                     "Bu adres açılamaz: yalnızca https, http, mailto, tel ve sms adresleri açılabilir"};
    std::wstring wide = widen(url);
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(m_window, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // The returned handle is really a number: above 32 means success, and lower values are error
    // codes, used when GetLastError has nothing to say.
    if (result <= 32) {
        DWORD code = GetLastError();
        return Error{"opener",
                     "Adres açılamadı: " + system_message(code ? code : static_cast<DWORD>(result))};
    }
    return {};
}

Result<void> Win32Platform::write_clipboard_text(const std::string& text) {
    std::wstring wide = widen(text);
    // Another program may hold the clipboard for a moment.
    bool opened = false;
    // Ten attempts with 20 ms between them block the thread for roughly 200 ms at worst. An owner
    // window is passed because SetClipboardData fails after EmptyClipboard when the clipboard was
    // opened without one.
    for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
        opened = OpenClipboard(m_window ? m_window : m_task_window);
        if (!opened) Sleep(20);
    }
    if (!opened) return Error{"clipboard", "Pano açılamadı: " + system_message(GetLastError())};

    Result<void> result;
    // The terminator is part of the CF_UNICODETEXT format: a text of two UTF-16 units takes (2 +
    // 1) * 2 = 6 bytes.
    std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    // Clipboard data must be movable memory, which is locked to be written and unlocked before it
    // is handed over.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* target = memory ? GlobalLock(memory) : nullptr;
    if (!target) {
        result = Error{"clipboard", "Panoya yazılamadı: " + system_message(GetLastError())};
    } else {
        std::memcpy(target, wide.c_str(), bytes);
        GlobalUnlock(memory);
        if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
            result = Error{"clipboard", "Panoya yazılamadı: " + system_message(GetLastError())};
        } else {
            memory = nullptr;  // the clipboard owns it now
        }
    }
    // Still set if locking or handing over failed, in which case the block is ours to free.
    if (memory) GlobalFree(memory);
    CloseClipboard();
    return result;
}

// Without a view there is nothing to print; otherwise the view starts printing through the page.
Result<void> Win32Platform::print_page() {
    if (!m_webview) return Error{"print", "Yazdırılacak sayfa yok"};
    return m_webview->print();
}

}  // namespace win32

}  // namespace kelvora::host
