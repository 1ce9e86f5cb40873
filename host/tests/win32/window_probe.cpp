// Starts the Windows host twice, as a user would, and reads its windows back
// with Win32 calls: title, inner size, minimum size, icon and frame of the
// main window, then the start-failure box of a machine without the WebView2
// runtime, which it answers; each host must then end with status 101 and
// the start-failure line on its standard error stream.
//
//     window_probe HOST.exe [--hold FOLDER]
//
// With --hold, once the windows are checked it prints "holding" and waits for
// FOLDER\go, so that a script can read the windows from the X side (the
// icon, which Wine does not hand to other processes) before they close.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Decides between exit status 0 and 1 at the end. Status 2 is kept for wrong usage and for a host
// that cannot be started.
int failures = 0;

void check(bool condition, const std::string& what) {
    std::printf("%s %s\n", condition ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!condition) ++failures;
}

// Cuts the text at 2047 characters. For another process's window the system hands out the caption
// it holds without asking that process, so a busy host does not block the read.
std::wstring text_of(HWND window) {
    wchar_t buffer[2048];
    int length = GetWindowTextW(window, buffer, 2048);
    return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::wstring class_of(HWND window) {
    wchar_t buffer[256];
    int length = GetClassNameW(window, buffer, 256);
    return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

// Carries the wanted process and class into the EnumWindows callback and the handle back out.
struct Search {
    DWORD process;
    std::wstring class_name;
    HWND found{nullptr};
};

// Goes through top-level windows. A message box is one of these even when another window owns it,
// so the same search finds main windows and boxes. It returns null when nothing matches.
HWND find_window(DWORD process, const std::wstring& class_name) {
    Search search{process, class_name};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // Hidden windows are passed over, so a window counts as there once it is visible, not
            // when it is created.
            if (owner != wanted->process || !IsWindowVisible(window) ||
                class_of(window) != wanted->class_name)
                return TRUE;
            wanted->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits for a window the way a user does: until it is there, within a
// generous limit for a slow first start of Wine.
HWND wait_for_window(DWORD process, const std::wstring& class_name) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (HWND window = find_window(process, class_name)) return window;
        // With no handles to wait for, this is a pause of up to 50 ms that ends early when a
        // message arrives for this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return nullptr;
}

// Collects children at any depth, so text inside nested panes is found too.
std::vector<HWND> descendants(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// Any failure to read the attributes counts as missing. Folders count as existing.
bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void hold(const std::wstring& folder) {
    std::puts("holding");
    // Output to a pipe is buffered, so without the flush the script might not see "holding" until
    // the wait is over.
    std::fflush(stdout);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!exists(folder + L"\\go") && std::chrono::steady_clock::now() < deadline)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    // The loop also ends after 60 seconds, so the file is looked for once more. Running out of
    // time is a failed check, but the probe goes on to answer the boxes.
    check(exists(folder + L"\\go"), "the script read the windows");
}

// The process and thread handles stay open until the last loop of wmain closes them. The error
// file is read and deleted there too.
struct Host {
    PROCESS_INFORMATION process{};
    std::wstring error_file;
};

Host start_host(const std::wstring& executable, const std::wstring& error_file) {
    // The TRUE makes the file handle inheritable. Together with the inherit argument of
    // CreateProcessW it lets the host write through this very handle.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Sharing for reading lets read_file open the file even while a writer still has it open.
    // CREATE_ALWAYS empties a leftover file of the same name.
    HANDLE errors = CreateFileW(error_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The three handles below take effect only with this flag.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // Both streams go into one file, so anything the host prints on standard output before its
    // error line makes the check on the file's beginning fail.
    startup.hStdOutput = errors;
    startup.hStdError = errors;
    Host host;
    host.error_file = error_file;
    // CreateProcessW may write into the command line, so it needs a string of its own. The quotes
    // keep a path with spaces together as one argument.
    std::wstring command_line = L"\"" + executable + L"\"";
    if (!CreateProcessW(executable.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &host.process)) {
        std::printf("FAIL cannot start the host (error %lu)\n", GetLastError());
        ExitProcess(2);
    }
    // The host has its own inherited copy; this one is no longer needed.
    CloseHandle(errors);
    return host;
}

// Returns at most the first 65536 bytes, and an empty string if the file cannot be opened.
std::string read_file(const std::wstring& path) {
    // Sharing for writing has to be granted as well, or the open would fail while some process
    // still holds the file for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // Cuts the buffer to what was read; a failed read leaves read at 0 and so gives an empty
    // string.
    bytes.resize(read);
    return bytes;
}

// The main window as it opens: title, inner size at its scale, frame.
void check_main_window(HWND window, const std::string& name) {
    check(text_of(window) == L"Kelvora", name + ": title is Kelvora");
    UINT dpi = GetDpiForWindow(window);
    RECT client{};
    GetClientRect(window, &client);
    // Brings the inner size back to 96 dpi: at 144 dpi a client area of 1920 x 1200 counts as 1280
    // x 800.
    int width = MulDiv(client.right, 96, static_cast<int>(dpi)),
        height = MulDiv(client.bottom, 96, static_cast<int>(dpi));
    check(width == 1280 && height == 800, name + ": inner size 1280 x 800 (got " + std::to_string(width) +
                                              " x " + std::to_string(height) + " at " + std::to_string(dpi) +
                                              " dpi)");
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    // WS_CAPTION is made of two bits, one of which is the plain border, so it is compared as a
    // whole. The other styles are single bits and a non-zero test is enough.
    check((style & WS_CAPTION) == WS_CAPTION && (style & WS_THICKFRAME) && (style & WS_MAXIMIZEBOX) &&
              (style & WS_MINIMIZEBOX) && (style & WS_SYSMENU),
          name + ": framed, resizable, can be minimized and maximized");
    check(!IsZoomed(window) && !IsIconic(window), name + ": opens neither maximized nor minimized");
    check(!(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST), name + ": not always on top");
    // The system places the window; the host does not centre it.
    RECT frame{};
    GetWindowRect(window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    // The sum of two opposite edges is twice the middle, so a difference of 2 means one pixel off
    // centre. On a work area from 0 to 1920, a window from 320 to 1600 gives 1920 on both sides
    // and counts as centred in that direction.
    bool centred = std::abs((frame.left + frame.right) - (area.left + area.right)) <= 2 &&
                   std::abs((frame.top + frame.bottom) - (area.top + area.bottom)) <= 2;
    check(!centred, name + ": placed by the system, not centred (at " + std::to_string(frame.left) + ", " +
                        std::to_string(frame.top) + ")");
}

// Asks for a far smaller window and reads back what the window accepted.
void check_minimum_size(HWND window, const std::string& name) {
    RECT before{};
    GetWindowRect(window, &before);
    // The size is the outer one and far below the limit. The call returns after the host's window
    // has handled it, so the accepted size can be read straight away.
    SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    UINT dpi = GetDpiForWindow(window);
    RECT client{};
    GetClientRect(window, &client);
    // The limit holds for the inner size at 96 dpi: at 120 dpi the window should stop at 1280 x
    // 875, which comes back as 1024 x 700.
    int width = MulDiv(client.right, 96, static_cast<int>(dpi)),
        height = MulDiv(client.bottom, 96, static_cast<int>(dpi));
    check(width == 1024 && height == 700, name + ": cannot be made smaller than 1024 x 700 inside (got " +
                                              std::to_string(width) + " x " + std::to_string(height) + ")");
    // Restores the size the window opened with, so a script reading it during --hold does not find
    // the shrunken one.
    SetWindowPos(window, nullptr, 0, 0, before.right - before.left, before.bottom - before.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box that tells the user the WebView2 runtime is missing, owned by the
// main window; pressing its button ends that host.
void answer_start_failure(DWORD process, HWND main_window, const std::string& name) {
    HWND box = wait_for_window(process, L"#32770");
    check(box != nullptr, name + ": shows a message box");
    // The host is left running here; wmain then waits for it in vain, reports that and terminates
    // it.
    if (!box) return;
    check(text_of(box) == L"Kelvora", name + ": the box is titled Kelvora");
    check(GetWindow(box, GW_OWNER) == main_window, name + ": the box belongs to the main window");
    // The texts of the controls are joined, so it does not matter which control holds the message
    // or whether it is split over several.
    std::wstring all_text;
    HWND button = nullptr;
    for (HWND child : descendants(box)) {
        std::wstring text = text_of(child);
        all_text += text + L"\n";
        if (text == L"Tamam") button = child;
    }
    check(all_text.find(L"WebView2") != std::wstring::npos &&
              all_text.find(L"kurulu olmalıdır") != std::wstring::npos,
          name + ": the box says the WebView2 runtime must be installed");
    check(button != nullptr, name + ": the box has the button Tamam");
    // Without the expected button the box is closed instead, which still gives the host a chance
    // to end and its exit status to be checked.
    if (button)
        SendMessageW(button, BM_CLICK, 0, 0);
    else
        PostMessageW(box, WM_CLOSE, 0, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Must come before the first window call. Without it the system may scale the sizes it reports
    // to this process, and converting them by the window's dpi would give wrong numbers.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    bool holding = argc == 4 && std::wstring(argv[2]) == L"--hold";
    if (argc != 2 && !holding) {
        std::fputs("usage: window_probe HOST.exe [--hold FOLDER]\n", stderr);
        return 2;
    }
    // The path comes back with a backslash at its end, so file names are appended to it directly.
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);

    // Two starts, each with its own process and window; neither waits for
    // the other.
    std::vector<Host> hosts;
    // The probe's process id and the index keep the error files apart: probe 42 uses
    // kelvora-probe-42-0.err and kelvora-probe-42-1.err.
    for (int i = 0; i < 2; ++i)
        hosts.push_back(start_host(argv[1], std::wstring(temporary) + L"kelvora-probe-" +
                                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                                std::to_wstring(i) + L".err"));

    std::vector<HWND> windows;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        std::string name = "host " + std::to_string(i + 1);
        HWND window = wait_for_window(hosts[i].process.dwProcessId, L"KelvoraMainWindow");
        check(window != nullptr, name + ": opens its main window");
        // A missing window is stored as null, so that windows and hosts keep the same index. The
        // later loops skip such entries.
        windows.push_back(window);
    }
    check(windows[0] && windows[1] && windows[0] != windows[1], "two starts open two windows at once");

    for (std::size_t i = 0; i < hosts.size(); ++i) {
        std::string name = "host " + std::to_string(i + 1);
        if (!windows[i]) continue;
        check_main_window(windows[i], name);
        // One host is enough to show the limit, so the second window is left at the size it opened
        // with.
        if (i == 0) check_minimum_size(windows[i], name);
    }
    // Has to come before the boxes are answered, since answering them ends the hosts and closes
    // the windows the script wants to read.
    if (holding) hold(argv[3]);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (windows[i])
            answer_start_failure(hosts[i].process.dwProcessId, windows[i], "host " + std::to_string(i + 1));
    }

    for (std::size_t i = 0; i < hosts.size(); ++i) {
        std::string name = "host " + std::to_string(i + 1);
        // Waits up to 30 seconds for the process itself to end, because its exit status and its
        // complete error output are there only after that.
        bool ended = WaitForSingleObject(hosts[i].process.hProcess, 30000) == WAIT_OBJECT_0;
        check(ended, name + ": ends once the box is answered");
        // Keeps a stuck host from outliving the probe; its status 1 cannot be mistaken for the
        // expected 101.
        if (!ended) TerminateProcess(hosts[i].process.hProcess, 1);
        DWORD status = 0;
        GetExitCodeProcess(hosts[i].process.hProcess, &status);
        check(status == 101, name + ": exit status 101 (got " + std::to_string(status) + ")");
        // The process handle is still open here, which keeps the system from giving the id to
        // another process, so the search cannot hit a stranger's window.
        check(find_window(hosts[i].process.dwProcessId, L"KelvoraMainWindow") == nullptr,
              name + ": no window remains");
        std::string errors = read_file(hosts[i].error_file);
        // The order matters: back() may not be called on an empty string, and the prefix test
        // before it has already failed for one. The prefix must stand at the very start of the
        // output.
        check(errors.rfind("Kelvora masaüstü uygulaması başlatılamadı: ", 0) == 0 &&
                  errors.find("WebView2") != std::string::npos && errors.back() == '\n',
              name + ": writes the start-failure line (" + errors.substr(0, errors.find('\n')) + ")");
        DeleteFileW(hosts[i].error_file.c_str());
        CloseHandle(hosts[i].process.hThread);
        CloseHandle(hosts[i].process.hProcess);
    }
    std::printf("%s\n", failures ? "window probe: FAILED" : "window probe: all checks passed");
    return failures ? 1 : 0;
}
