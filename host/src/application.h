#pragma once

#include "engine/src/result.h"
#include "platform.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace kelvora::host {

inline constexpr int exit_start_failed = 101;
inline constexpr std::string_view start_failure_prefix = "Kelvora masaüstü uygulaması başlatılamadı: ";

struct HostOptions {
    // The local run profile: this certificate is trusted for 127.0.0.1 and
    // localhost, nothing else changes.
    std::optional<std::filesystem::path> local_ca;
    // Loads the development server instead of the embedded page.
    bool development {false};
    bool automation {false};
};

// Reads `kelvora [--local-ca FILE] [--dev] [--automation]`.
Result<HostOptions> parse_host_arguments(std::span<const std::string_view> arguments);

// The certificates to trust for the local services: the given file and, when
// the services keep their server certificate beside it, that one as well
// (WebKit compares the certificate the server presents).
std::vector<std::filesystem::path> local_certificates(const std::filesystem::path& local_ca);

// Starts the host: services, command table and set-up step, then the window
// and the event loop. Returns the process's exit status.
int run_host(int argc, char** argv);

}
