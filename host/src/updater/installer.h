#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelvora/result.h"

namespace kelvora::updater {

// A verified package written where only this user can reach it.
struct PackageFile {
    std::filesystem::path directory;
    std::filesystem::path path;
};

// Creates a fresh directory under `temp_root` that only the owner may open
// and writes `bytes` there under a name taken from the download address
// (its last segment when that is a plain file name).
Result<PackageFile> write_package_file(const std::filesystem::path& temp_root, std::string_view url,
                                       std::span<const std::uint8_t> bytes);

struct InstallerCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// How the new version is started once the package is installed.
struct RestartCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// What starts the installer of `kind` in passive mode (it shows progress and
// asks nothing). A Debian package is installed by the helper that ships with
// the host (`helper`): it installs the package and then runs `restart`, the
// new copy of the host. A Windows Installer package goes to msiexec.
Result<InstallerCommand> passive_installer_command(std::string_view kind, const PackageFile& package,
                                                   const std::filesystem::path& helper,
                                                   const RestartCommand& restart);

}  // namespace kelvora::updater
