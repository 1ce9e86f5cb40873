#pragma once

#include <string>
#include <string_view>

namespace kelvora::updater {

// The updater's build settings. Each value sits in the executable behind a
// fixed marker with room to spare, so a release (or a test) can stamp its
// own origin and key into a built copy without compiling again; the running
// program can never change them.
std::string built_in_site_origin();
std::string built_in_public_key();
// Manifest key prefix of this machine and the installer kind of this copy.
std::string built_in_platform();
std::string built_in_installer_kind();
// Where the Debian install helper sits, relative to the host executable's
// folder (or absolute).
std::string built_in_install_helper();

inline constexpr std::string_view manifest_path = "/downloads/masaustu/latest.json";

std::string endpoint_for(std::string_view origin);

}  // namespace kelvora::updater
