#pragma once

// What differs per operating system: the window with its webview, the two
// schemes, posting to the main thread, native dialogs, the clipboard, the
// system opener, printing, starting an installer and restarting. Everything
// else (policy, permissions, commands) lives in the portable core.

#include "assets.h"
#include "commands.h"
#include "kelvora/result.h"
#include "save_file.h"
#include "updater/update_checker.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::host {

struct WindowSettings {
    std::string label;
    std::string title;
    int width{0};
    int height{0};
    int min_width{0};
    int min_height{0};
    bool resizable{true};
    // Image bytes (ICO, PNG) of the window icon; empty for the system's.
    std::string icon;
};

struct WebviewSettings {
    // The address loaded first ("kelvora://app/index.html" or the dev server).
    std::string start_url;
    // The only origin the view may show; the bridge answers only it.
    std::string page_origin;
    // Names the per-user profile folder (the reverse-domain identifier).
    std::string data_folder_name;
    std::string application_name;
    std::string application_version;
    // Injected before any script of the page.
    std::string bridge_script;
    // Only for the development server, whose answers carry no policy header.
    std::optional<std::string> document_policy;
    // Certificates (PEM) trusted for 127.0.0.1 and localhost only.
    std::vector<std::filesystem::path> local_certificates;
    // Lets WebDriver control the view; only ever from an explicit argument.
    bool automation{false};
    // Set only under automation: prints are written there as PDF files, with no dialog.
    std::optional<std::filesystem::path> print_folder;
};

// A bridge call as it arrived from the page.
struct IncomingCommand {
    std::string window_label;
    // The request's Origin header ("" when absent).
    std::string origin;
    // Path of ipc://localhost/<command>, still percent-encoded.
    std::string path;
    std::map<std::string, std::string> headers;
    // Reads the whole body, refusing more than `limit` bytes. Blocking: call
    // it off the main thread.
    std::function<Result<std::string>(std::size_t limit)> read_body;
    // Answers the page; callable from any thread.
    std::function<void(const CommandReply&)> finish;
};

// What the platform calls back into: the asset protocol (on the main thread)
// and the bridge (on the main thread; the core moves the work to its pool).
struct PageHandlers {
    std::function<AssetResponse(std::string_view request_path)> serve_asset;
    std::function<void(IncomingCommand)> accept_command;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Creates the window and its webview, registers the schemes and loads
    // the start address. An error means nothing is shown.
    virtual Result<void> create_main_window(const WindowSettings& window, const WebviewSettings& webview,
                                            PageHandlers handlers) = 0;
    // Runs the event loop until the window closes; returns the exit status.
    virtual int run() = 0;

    // Runs `task` on the main thread, soon; callable from any thread.
    virtual void post_to_main(std::function<void()> task) = 0;

    // Main thread only.
    virtual updater::MessageBoxAnswer show_message_box(const updater::MessageBoxRequest& request) = 0;
    virtual SaveDialogAnswer show_save_dialog(const SaveDialogRequest& request) = 0;
    virtual Result<void> write_clipboard_text(const std::string& text) = 0;
    virtual Result<void> open_external(const std::string& url) = 0;
    virtual Result<void> print_page() = 0;
    virtual void quit() = 0;

    // Any thread.
    virtual std::optional<std::filesystem::path> downloads_folder() = 0;
    virtual Result<void> start_installer(const std::filesystem::path& path,
                                         const std::vector<std::string>& arguments) = 0;
    virtual void restart() = 0;

    // Runs `task` on the main thread and waits for its value. Never call it
    // from the main thread itself.
    template <typename Task>
    auto call_on_main(Task task) -> decltype(task());
};

// The backend compiled into this executable. `arguments` is the process's
// command line; an error means the windowing system is unusable.
Result<std::unique_ptr<Platform>> create_platform(int& argc, char**& argv);

}  // namespace kelvora::host

#include "platform_call.h"
