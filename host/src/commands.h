#pragma once

// Commands the page sends through the bridge, the grant that decides which of
// them a window may call, and the table that runs them.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kelvora::host {

inline constexpr std::string_view main_window_label = "main";

namespace command_names {
inline constexpr std::string_view write_clipboard_text = "plugin:clipboard-manager|write_text";
inline constexpr std::string_view open_url = "plugin:opener|open_url";
inline constexpr std::string_view print = "plugin:webview|print";
inline constexpr std::string_view save_file = "save_file";
}  // namespace command_names

// Only the main window is granted anything, and only these four commands.
bool is_command_permitted(std::string_view window_label, std::string_view command);

enum class PayloadKind {
    Json,
    Raw,
};

struct CommandRequest {
    std::string window_label;
    std::string command;
    // Header names in lower case; values exactly as they arrived.
    std::map<std::string, std::string> headers;
    PayloadKind payload_kind{PayloadKind::Json};
    std::string body;
};

enum class ReplyStatus {
    Ok,
    // The command failed or its payload was unusable; `body` is the text.
    Failed,
    // The window may not call the command; `body` is the text.
    Refused,
};

struct CommandReply {
    ReplyStatus status{ReplyStatus::Ok};
    // The JSON answer when Ok ("null" for commands that answer nothing),
    // otherwise the error text for the page.
    std::string body;

    static CommandReply ok(std::string json = "null") { return {ReplyStatus::Ok, std::move(json)}; }
    static CommandReply failed(std::string text) { return {ReplyStatus::Failed, std::move(text)}; }
};

using CommandHandler = std::function<CommandReply(const CommandRequest&)>;

class CommandTable {
public:
    void add(std::string_view name, CommandHandler handler);

    // Checks the grant, then runs the handler on the calling thread. A handler
    // that throws answers with a text; nothing crosses the bridge but texts.
    CommandReply dispatch(const CommandRequest& request) const;

private:
    std::map<std::string, CommandHandler, std::less<>> m_handlers;
};

// Reads the named string argument of a JSON payload, or sets `error`.
bool read_string_argument(const CommandRequest& request, std::string_view name, std::string& value,
                          std::string& error);

}  // namespace kelvora::host
