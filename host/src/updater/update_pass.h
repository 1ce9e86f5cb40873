#pragma once

#include <filesystem>
#include <string>

#include "kelvora/result.h"
#include "updater/https_client.h"
#include "updater/manifest.h"
#include "updater/update_checker.h"

namespace kelvora::updater {

enum class PassOutcome {
    // Nothing to do, or the user was not asked: check again later.
    KeepChecking,
    // The user declined, or the installer has taken over: no more checks in
    // this run.
    StopChecking,
};

// What this build fixes beyond the context the host hands over.
struct PassSettings {
    // Manifest key prefix of this machine ("linux-x86_64").
    std::string platform;
    TransferLimits manifest_limits;
    TransferLimits download_limits;
    // Where the package is written before the installer starts.
    std::filesystem::path temp_root;
    // The helper that installs a Debian package, and the host to start after.
    std::filesystem::path install_helper;
    std::filesystem::path restart_program;
};

PassSettings default_pass_settings();

inline constexpr const char* update_box_title = "Güncelleme hazır";
inline constexpr const char* update_button = "Güncelle";
inline constexpr const char* later_button = "Sonra";

std::string update_box_text(const std::string& version);

// One check: fetch the manifest, compare versions, ask, download, verify,
// write the package and start its installer. Every failure is returned as
// an error and nothing is started unless the signature checks out.
Result<PassOutcome> run_update_pass(const UpdaterContext& context, const PassSettings& settings);

}  // namespace kelvora::updater
