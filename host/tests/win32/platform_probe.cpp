// The Win32 backend's native services, run for real under Wine: the main
// window's life (the view fitted to it, the close box and the updater's quit
// ending the run with 0, a start that fails late with 101), the update
// offer's box (its two named buttons and closing it), the save
// command through the system's save dialog (driven the way a user drives it:
// the suggested name read from the name field, a path typed in, Save pressed,
// the replace question answered), the clipboard, the opener's refusals, and
// starting a program with arguments that need quoting.
//
//     platform_probe                 runs the checks
//     platform_probe --echo FILE ... writes its own arguments to FILE, one per line

#include "platform.h"
#include "save_file.h"
#include "updater/update_pass.h"

#include "../../platform/win32/win32_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <commctrl.h>

// A view that only follows the window, in place of the build's own.
namespace kelvora::host::win32 {

// Remembers the last rectangle it was given, so check_window_life can compare it with the window's
// client area. Printing reports success without doing anything.
struct StubView final : Webview {
    RECT fitted{};
    void resize(const RECT& client) override { fitted = client; }
    void focus() override {}
    Result<void> print() override { return {}; }
};
// Set by create_webview but not the owner of the view, so it may be read only while the window
// holding that view is open. A later view replaces it.
StubView* stub_view = nullptr;

Result<std::unique_ptr<Webview>> create_webview(Win32Platform&, HWND, const WebviewSettings&, PageHandlers&) {
    auto view = std::make_unique<StubView>();
    stub_view = view.get();
    // The plain pointer is taken before this move empties view. Turning it into the interface type
    // here leaves the return with nothing to do but wrap it in a Result.
    std::unique_ptr<Webview> made = std::move(view);
    return made;
}

}  // namespace kelvora::host::win32

namespace {

using namespace kelvora::host;
namespace updater = kelvora::updater;
using win32::narrow;
using win32::widen;

// Changed by check alone, and check is called from the main thread alone. The helper threads
// record what they saw and the main thread judges it after joining them, so no lock is needed.
int failures = 0;
// The box's child windows as the user thread last read them.
std::vector<std::pair<HWND, std::wstring>> seen_children;

// A failed check is counted and the run goes on. The flush keeps the lines printed so far if a
// later step hangs or crashes.
void check(bool condition, const std::string& what) {
    std::printf("%s %s\n", condition ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!condition) ++failures;
}

// Gives at most 1023 characters, and an empty string for a window without text or a null handle.
// For windows of this process the text is asked for by message, so from a helper thread this waits
// until the main thread handles messages.
std::wstring text_of(HWND window) {
    wchar_t buffer[1024];
    int length = GetWindowTextW(window, buffer, 1024);
    return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

bool has_class(HWND window, const wchar_t* name) {
    wchar_t buffer[128];
    GetClassNameW(window, buffer, 128);
    return std::wstring(buffer) == name;
}

// Polls for `found` to give something, as long as a person would wait.
template <typename Find>
auto wait_for(Find found) -> decltype(found()) {
    // A value equal to a default-made one means "not yet": a null HWND, false or an empty string.
    // The first other value is returned at once, and the search is repeated about every 20 ms for
    // up to 30 seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        auto value = found();
        if (!(value == decltype(value){})) return value;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last try catches a result that came during the final sleep. Otherwise the empty value
    // goes back, so callers must test what they get.
    return found();
}

// A visible dialog of this process other than `except`.
HWND own_dialog(HWND except = nullptr) {
    // The callback can capture nothing, so what it looks for and what it finds travel through the
    // LPARAM. The struct may live on the stack because EnumWindows returns after its last
    // callback.
    struct Search {
        HWND except;
        HWND found;
    } search{except, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(data);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // The class #32770 is the system's own dialog class, which message boxes share with
            // the file dialog. Passing the file dialog as the exception therefore finds the
            // question opened on top of it; a null exception rules out no window.
            if (process != GetCurrentProcessId() || window == wanted->except || !IsWindowVisible(window) ||
                !has_class(window, L"#32770"))
                return TRUE;
            wanted->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Looks through children at any depth, not just direct ones, and stops at the first match. It
// returns null when nothing matches.
HWND find_child(HWND parent, const std::function<bool(HWND)>& match) {
    struct Search {
        const std::function<bool(HWND)>* match;
        HWND found;
    } search{&match, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(data);
            if (!(*wanted->match)(child)) return TRUE;
            wanted->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// True once the dialog's file list has an item for name. A missing list counts as not shown, so
// wait_for can call this while the dialog is still being filled.
bool list_shows(HWND dialog, const std::wstring& name) {
    HWND list = find_child(dialog, [](HWND child) { return has_class(child, L"SysListView32"); });
    if (!list) return false;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t buffer[MAX_PATH]{};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = buffer;
        item.cchTextMax = MAX_PATH;
        // The list writes into this thread's buffer through the pointer in item. That works
        // because the dialog belongs to this process; the message does not carry its buffer across
        // processes.
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        // The item's text has to be the start of the name, not the other way round, because the
        // list may hide extensions: "kelvora-probe-42" matches "kelvora-probe-42.txt". An empty
        // item is the start of any name, so it is ruled out separately.
        if (name.rfind(buffer, 0) == 0 && buffer[0]) return true;
    }
    return false;
}

// A file that is missing or cannot be opened reads as an empty string, which lets
// check_program_start poll for one. Binary mode keeps zero bytes and line ends as they are on
// disk.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_all(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names come without their folder and in no fixed order. Comparing the result with a list is
// therefore sound only for a single name, as check_save does.
std::vector<std::wstring> folder_entries(const std::filesystem::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    return names;
}

// What the user does in the dialog, on a thread of its own while the main
// thread runs the dialog.
struct UserAction {
    std::wstring suggested;  // what the name field showed
    // True once the dialog's list showed the marker file. The whole record is written on the user
    // thread and may be read only after that thread is joined, as run_save does before it returns.
    bool started_in_downloads{false};
    bool asked_to_replace{false};
};

// An empty type_path means the user cancels. If no dialog appears in time, the record keeps its
// default values and the checks that read it fail.
void choose_in_dialog(UserAction& seen, const std::filesystem::path& type_path, const std::wstring& marker) {
    HWND dialog = wait_for([] { return own_dialog(); });
    if (!dialog) return;
    // The first visible edit field is taken as the name field. The visibility test passes over
    // hidden edit controls the dialog may hold.
    HWND name =
        find_child(dialog, [](HWND child) { return has_class(child, L"Edit") && IsWindowVisible(child); });
    seen.suggested = name ? text_of(name) : L"";
    // The list may fill some time after the dialog shows, so this waits for the marker. The
    // suggested name is read beforehand, while nothing has been typed over it.
    seen.started_in_downloads = wait_for([&] { return list_shows(dialog, marker); });
    if (type_path.empty()) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SetWindowTextW(name, type_path.c_str());
    // Posted, not sent: a sent OK might not return while the dialog is asking about replacing the
    // file, and this same thread has to answer that question.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    // The system asks before it replaces an existing file: answer yes.
    HWND question = wait_for([&] { return own_dialog(dialog); });
    if (question && question != dialog) {
        seen.asked_to_replace = true;
        HWND yes = GetDlgItem(question, IDYES);
        // A question with a control numbered IDYES gets that button's command. One without it gets
        // the OK command instead, so that it is still answered.
        if (yes)
            PostMessageW(question, WM_COMMAND, IDYES, reinterpret_cast<LPARAM>(yes));
        else
            PostMessageW(question, WM_COMMAND, IDOK, 0);
    }
}

// Runs one save_file command on a worker thread, as the host does, while
// this (main) thread runs the platform's loop for the dialog.
CommandReply run_save(win32::Win32Platform& platform, std::string header, std::string body, UserAction& seen,
                      const std::filesystem::path& type_path, const std::wstring& marker) {
    // Three threads meet here: the worker runs the command, the main thread shows the dialog from
    // inside run(), and the user thread operates it. The file name goes into the header
    // percent-encoded.
    CommandRequest request;
    request.payload_kind = PayloadKind::Raw;
    request.headers["x-file-name"] = std::move(header);
    request.body = std::move(body);
    CommandReply reply;
    // May start before the dialog exists, because choose_in_dialog polls for it.
    std::thread user([&] { choose_in_dialog(seen, type_path, marker); });
    std::thread worker([&] {
        // save_file runs on the worker, but the dialog belongs on the main thread. The call is
        // handed over there and its result returned to the worker, which works only while run()
        // below is handling calls.
        SaveDialog ask = [&platform](const SaveDialogRequest& dialog) {
            return platform.call_on_main([&] { return platform.show_save_dialog(dialog); });
        };
        reply = save_file(request, ask, platform.downloads_folder());
        // Posted once reply is set, to end run(). PostQuitMessage acts on the queue of the thread
        // that calls it, so calling it directly on the worker would leave the main loop running.
        platform.post_to_main([] { PostQuitMessage(0); });
    });
    platform.run();
    // Both threads hold references to this function's locals and arguments, so they must end
    // before it returns. The joins also make reply and seen ready to read.
    worker.join();
    user.join();
    return reply;
}

void check_save(win32::Win32Platform& platform) {
    auto downloads = platform.downloads_folder();
    check(downloads.has_value(), "the Downloads folder is known");
    if (!downloads) return;
    // A file only the Downloads folder has, to tell where the dialog starts.
    std::wstring marker = L"kelvora-probe-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    // Has to exist before the first dialog opens and stays until both runs are over. The process
    // id in its name keeps probes running side by side apart.
    write_all(*downloads / marker, "x");

    auto folder =
        std::filesystem::temp_directory_path() / (L"Kayıtlar ğüş " + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    auto target = folder / L"Öğrenci listesi.xlsx";
    // The old content is 28 bytes in UTF-8 and the new one 12, so writing over the file without
    // cutting it would leave a tail that the comparison below notices.
    write_all(target, "eski içerik, daha uzun olan");

    UserAction seen;
    // "  ..Rapor: öğü.xlsx " as the page sends it.
    CommandReply saved = run_save(platform, "%20%20..Rapor%3A%20%C3%B6%C4%9F%C3%BC.xlsx%20",
                                  std::string("yeni\0içerik", 12), seen, target, marker);
    // Of the decoded name, the leading spaces and dots, the colon, which Windows allows in no file
    // name, and the trailing space are gone. The Turkish letters stay.
    check(seen.suggested == L"Rapor öğü.xlsx",
          "the dialog suggests the cleaned name (" + narrow(seen.suggested) + ")");
    check(seen.started_in_downloads, "the dialog starts in the Downloads folder");
    check(seen.asked_to_replace, "the system asks before replacing the existing file");
    check(saved.status == ReplyStatus::Ok && saved.body == "true",
          "the command answers true (" + saved.body + ")");
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // The 12 bytes are 4 for "yeni", 1 zero and 7 for "içerik", whose ç takes two.
    check(read_all(target) == std::string("yeni\0içerik", 12),
          "the file holds exactly the bytes sent, old content gone");
    check(folder_entries(folder) == std::vector<std::wstring>{L"Öğrenci listesi.xlsx"},
          "no temporary file is left beside it");

    // A fresh record, so nothing from the first run can pass for this one. The empty path below
    // makes choose_in_dialog cancel.
    UserAction cancelled_seen;
    auto other = folder / L"iptal.txt";
    CommandReply cancelled = run_save(platform, "", "içerik", cancelled_seen, {}, marker);
    check(cancelled_seen.suggested == L"dosya", "without a name the dialog suggests dosya");
    // Cancelling is an ordinary answer, not an error: the status stays Ok and the body alone tells
    // it from a finished save.
    check(cancelled.status == ReplyStatus::Ok && cancelled.body == "false", "cancelling answers false");
    check(!std::filesystem::exists(other) && folder_entries(folder).size() == 1, "cancelling writes nothing");

    std::filesystem::remove_all(folder);
    std::filesystem::remove(*downloads / marker);
}

// The updater's question as the user sees it: which button or key gives
// which answer.
void check_update_box(win32::Win32Platform& platform) {
    // The version number put into the text also serves the user thread below, which recognises the
    // control holding the message by it.
    updater::MessageBoxRequest request{updater::update_box_title, updater::update_box_text("2.1.0"),
                                       updater::update_button, updater::later_button};
    struct Case {
        const char* what;
        const wchar_t* press;  // a button's label, or nothing for closing the box
        updater::MessageBoxAnswer expected;
    };
    for (const Case& item :
         {Case{"Güncelle answers the first button", L"Güncelle", updater::MessageBoxAnswer::First},
          Case{"Sonra answers the second button", L"Sonra", updater::MessageBoxAnswer::Second},
          Case{"closing the box answers closed", nullptr, updater::MessageBoxAnswer::Closed}}) {
        // Filled on the user thread and read after the join, so they need no lock.
        std::wstring title, text;
        std::vector<std::wstring> buttons;
        std::thread user([&] {
            HWND box = wait_for([] { return own_dialog(); });
            if (!box) return;
            title = text_of(box);
            HWND target = nullptr;
            // Handles and labels are gathered first and sorted out afterwards, because the
            // callback cannot capture the locals that the sorting needs.
            EnumChildWindows(
                box,
                [](HWND child, LPARAM data) -> BOOL {
                    auto* seen = reinterpret_cast<std::vector<std::pair<HWND, std::wstring>>*>(data);
                    seen->emplace_back(child, text_of(child));
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&seen_children));
            for (const auto& [child, label] : seen_children) {
                if (has_class(child, L"Button")) buttons.push_back(label);
                if (label.find(L"2.1.0") != std::wstring::npos) text = label;
                if (item.press && label == item.press) target = child;
            }
            // The next case opens a new box. Handles left from this one would be searched along
            // with it and could be picked as the target.
            seen_children.clear();
            // A label that is not found leaves target null, so the box is closed instead.
            // show_message_box then returns and the case fails on its answer rather than hanging.
            if (target)
                PostMessageW(target, BM_CLICK, 0, 0);
            else
                PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
        });
        // Blocks the main thread until the box is answered, which is why the user thread is
        // already running by now.
        updater::MessageBoxAnswer answer = platform.show_message_box(request);
        user.join();
        check(answer == item.expected, std::string("update box: ") + item.what);
        // The three cases show the same request, so title, text and buttons are checked once, in
        // the case that closes the box.
        if (item.press) continue;
        check(title == L"Güncelleme hazır", "update box: titled Güncelleme hazır");
        check(narrow(text) == request.text,
              "update box: shows the whole text (" + narrow(text).substr(0, 40) + "…)");
        check(std::find(buttons.begin(), buttons.end(), L"Güncelle") != buttons.end() &&
                  std::find(buttons.begin(), buttons.end(), L"Sonra") != buttons.end(),
              "update box: offers the buttons Güncelle and Sonra");
    }
}

void check_clipboard(win32::Win32Platform& platform) {
    // The emoji needs a surrogate pair in UTF-16 and four bytes in UTF-8, so a conversion that
    // handles single units alone would damage it. The line break is already in the clipboard's own
    // \r\n form.
    const std::string text = "Öğrenci: Işıl Çağlar — 3 taksit ödendi ✓ 😀\r\nikinci satır";
    auto written = platform.write_clipboard_text(text);
    check(static_cast<bool>(written), "the clipboard takes the text");
    std::wstring read;
    // Read back with plain Win32 calls rather than through the platform, so a mistake in its
    // conversion shows up. If a step fails, read stays empty and the comparison fails.
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            // The handle still belongs to the clipboard: it is locked and unlocked but not freed,
            // and the text is copied out before the clipboard is closed.
            if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                read = chars;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    check(narrow(read) == text, "the clipboard holds the same text as UTF-16 (CF_UNICODETEXT)");
}

void check_opener_refusals(win32::Win32Platform& platform) {
    // Addresses the system would run or open as files: none reaches it.
    for (const char* address :
         {"file:///C:/windows/system32/notepad.exe", "C:\\windows\\system32\\notepad.exe", "notepad.exe",
          "javascript:alert(1)", "HTTPS://example.com", "ms-settings:", ""}) {
        // A refusal is a failed result whose message starts with the fixed words; what follows
        // them is left open. The list also expects https written in capitals to be refused.
        auto opened = platform.open_external(address);
        check(!opened && opened.error().message.rfind("Bu adres açılamaz", 0) == 0,
              std::string("the opener refuses \"") + address + "\"");
    }
}

void check_program_start(win32::Win32Platform& platform, const std::wstring& self) {
    auto out =
        std::filesystem::temp_directory_path() / (L"kelvora-echo-" + std::to_wstring(GetCurrentProcessId()));
    // A file left by an earlier process with the same id would otherwise be taken for the child's
    // answer.
    std::filesystem::remove(out);
    // Each needs its own quoting rule: spaces, quotes, backslashes before a
    // quote and at the end, an empty argument, Turkish letters.
    std::vector<std::string> arguments{"--echo",
                                       narrow(out.wstring()),
                                       "C:\\Program Files\\Kelvora\\",
                                       "say \"hi\"",
                                       "a\\\\\"b",
                                       "",
                                       "tab\there",
                                       "İğdır",
                                       "/passive"};
    // The program started is this probe itself. Its --echo branch writes back what arrived, so the
    // quoting is judged by how a real process splits its command line.
    auto started = platform.start_installer(std::filesystem::path(self), arguments);
    check(static_cast<bool>(started), "a program starts with its arguments");
    // The result is read from the file, so this polls until the closing <end> is there. Until then
    // the empty string tells wait_for to go on.
    std::string echoed = wait_for([&] {
        std::string text = read_all(out);
        return text.find("<end>") != std::string::npos ? text : std::string();
    });
    std::string expected;
    // The child uses up the first two entries, --echo and the file name. The other seven come back
    // one to a line, the empty one as an empty line.
    for (std::size_t i = 2; i < arguments.size(); ++i) expected += arguments[i] + "\n";
    check(echoed == expected + "<end>", "the program receives every argument unchanged");
    std::filesystem::remove(out);

    auto missing = platform.start_installer("kelvora-no-such-program.exe", {});
    check(!missing && missing.error().message.rfind("kurulum başlatılamadı: ", 0) == 0,
          "a missing program is an error with the system's reason");
}

// Position is ignored, so rectangles with different origins can be compared.
bool same_size(const RECT& a, const RECT& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

void check_window_life(win32::Win32Platform& platform) {
    const WindowSettings settings{"main", "Kelvora", 1280, 800, 1024, 700, true, {}};
    // Used for three windows in a row, each opened after the one before has closed. Default web
    // view settings are enough because the stub looks at none of them.
    auto open = [&] {
        auto shown = platform.create_main_window(settings, WebviewSettings{}, PageHandlers{});
        return shown && platform.window() && IsWindowVisible(platform.window());
    };

    check(open(), "the main window opens with a view");
    RECT client{};
    GetClientRect(platform.window(), &client);
    int scale = static_cast<int>(GetDpiForWindow(platform.window()));
    // A client rectangle starts at 0,0, so its right edge is its width. The 1280 is a width at 96
    // dpi: at 144 dpi the expected value is 1280 * 144 / 96 = 1920.
    check(same_size(win32::stub_view->fitted, client) && client.right == MulDiv(1280, scale, 96),
          "the view fills the window's inner area");
    // The size given is the outer one, so the client area is read again. The window handles the
    // change before SetWindowPos returns, so the view can be checked without running the loop.
    SetWindowPos(platform.window(), nullptr, 0, 0, 1500, 950, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(platform.window(), &client);
    check(same_size(win32::stub_view->fitted, client), "the view follows the window's new size");

    // The close box, pressed while the loop runs.
    HWND window = platform.window();
    // The message may arrive before run() starts; it then waits in the main thread's queue.
    std::thread user([window] { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); });
    int status = platform.run();
    user.join();
    check(status == 0 && !platform.window() && !IsWindow(window), "closing the window ends the run with 0");

    // The updater's quit comes from its own thread.
    check(open(), "the main window opens again");
    std::thread updater([&platform] { platform.post_to_main([&platform] { platform.quit(); }); });
    status = platform.run();
    updater.join();
    check(status == 0 && !platform.window(), "the updater's quit ends the run with 0");

    // The view fails after the window is up (as WebView2 does when its
    // environment cannot start): the user is told, then the run ends with 101.
    check(open(), "the main window opens a third time");
    // Stays empty if no box comes or if no control in it holds the reason, so one check covers
    // both.
    std::wstring told;
    std::thread answer([&told] {
        HWND box = wait_for([] { return own_dialog(); });
        if (!box) return;
        HWND button = find_child(box, [](HWND child) { return text_of(child) == L"Tamam"; });
        told = text_of(find_child(
            box, [](HWND child) { return text_of(child).find(L"motoru durdu") != std::wstring::npos; }));
        // Without the button the box itself is told to close. Leaving it open would keep the main
        // thread in run() and the probe would not finish.
        PostMessageW(button ? button : box, button ? BM_CLICK : WM_CLOSE, 0, 0);
    });
    // Posted so that it happens inside run(), with the window already open, which is what makes
    // the failure a late one.
    platform.post_to_main([&platform] { platform.fail_start("görünüm motoru durdu"); });
    status = platform.run();
    answer.join();
    check(!told.empty(), "a late start failure is shown to the user");
    check(status == 101 && !platform.window(), "a late start failure ends the run with 101, no window left");
}

// The child's half of check_program_start. argv[0] is the program, argv[1] is --echo and argv[2]
// the file, so the arguments under test start at 3. wmain has made sure that argv[2] exists.
int echo_arguments(int argc, wchar_t** argv) {
    std::ofstream out(std::filesystem::path(argv[2]) += L".part", std::ios::binary);
    for (int i = 3; i < argc; ++i) out << narrow(argv[i]) << "\n";
    out << "<end>";
    // Closed before the rename, since Windows does not rename a file that this stream still holds
    // open. The final name thus appears with the whole content in it.
    out.close();
    std::filesystem::rename(std::filesystem::path(argv[2]) += L".part", argv[2]);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Comes before the platform is created, because the echoing child needs neither a window nor
    // the platform.
    if (argc >= 3 && std::wstring(argv[1]) == L"--echo") return echo_arguments(argc, argv);
    int count = 0;
    char** none = nullptr;
    auto created = create_platform(count, none);
    check(static_cast<bool>(created), "the platform starts");
    if (!created) return 1;
    // In this build create_platform gives the Win32 platform, which the cast relies on. created
    // keeps owning it and so must outlive the checks.
    auto& platform = static_cast<win32::Win32Platform&>(*created.value());

    check_update_box(platform);
    check_save(platform);
    check_clipboard(platform);
    check_opener_refusals(platform);
    wchar_t self[MAX_PATH];
    // The probe's own path, which check_program_start uses to start a second copy.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    check_program_start(platform, self);
    check_window_life(platform);

    std::printf("%s\n", failures ? "platform probe: FAILED" : "platform probe: all checks passed");
    return failures ? 1 : 0;
}
