#pragma once

// The update checker runs on a thread of its own for the whole life of the
// process. It reaches the platform only through the callbacks below, which the
// host fills in before starting it; each callback may be called from the
// checker's thread.

#include "kelvora/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::updater {

enum class MessageBoxAnswer {
    First,   // the first of the two buttons
    Second,  // the second button
    Closed,  // the box was closed without pressing a button
};

struct MessageBoxRequest {
    std::string title;
    std::string text;
    std::string first_button;
    std::string second_button;
};

struct UpdaterContext {
    // Identity of the running copy.
    std::string running_version;
    // Installer kind of the running copy ("deb"; "nsis", "msi" on Windows).
    // Left empty, the updater's build setting is used.
    std::string installer_kind;
    // The manifest's address, already complete. Left empty, the updater's
    // own build setting (the public site's origin) is used.
    std::string endpoint;
    // Base64 of the whole minisign public key file (a build setting). Left
    // empty, the key stamped into the updater is used.
    std::string public_key;
    // When set, this PEM file is the one certificate trusted for 127.0.0.1 and
    // localhost (the local run profile); TLS checks stay on.
    std::optional<std::filesystem::path> local_ca_file;

    // Shows an information box on the main thread and blocks the caller until
    // the user answers.
    std::function<MessageBoxAnswer(const MessageBoxRequest&)> ask;
    // Starts the installer at `path` with `arguments`; returns once started.
    std::function<Result<void>(const std::filesystem::path& path, const std::vector<std::string>& arguments)>
        start_installer;
    // Starts a fresh copy of the host and ends this one.
    std::function<void()> restart;
    // Ends the host (closes the window and leaves the event loop).
    std::function<void()> quit;
};

// Starts the checker thread and returns at once; the thread is never joined.
void start_update_checker(UpdaterContext context);

}  // namespace kelvora::updater
