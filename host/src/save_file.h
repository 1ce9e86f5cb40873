#pragma once

// The save_file command: the page hands over bytes and a proposed name, the
// user picks the place in the system's save dialog, the host writes the file.

#include "commands.h"
#include "kelvora/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::host {

struct SaveDialogRequest {
    std::string suggested_name;
    // The user's Downloads folder when the system can tell it.
    std::optional<std::filesystem::path> start_folder;
};

struct SaveDialogAnswer {
    enum class Kind {
        Chosen,
        Cancelled,
        // The user chose a location that is no file-system path.
        NotAPath,
    };
    Kind kind{Kind::Cancelled};
    std::filesystem::path path;
    // For NotAPath: the system's description of why.
    std::string error;
};

// Shows the dialog (on the main thread) and blocks until the user answers.
using SaveDialog = std::function<SaveDialogAnswer(const SaveDialogRequest&)>;

// Writes `bytes` to a temporary file beside `target` and renames it into
// place, so `target` is never left half written; the temporary file is removed
// on failure. The error's message is the system's description.
Result<void> write_file_replacing(const std::filesystem::path& target, std::string_view bytes);

// Runs one save_file request on the calling (worker) thread.
CommandReply save_file(const CommandRequest& request, const SaveDialog& ask,
                       const std::optional<std::filesystem::path>& downloads_folder);

}  // namespace kelvora::host
