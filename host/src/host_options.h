#pragma once

#include "kelvora/result.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kelvora::host {

struct HostOptions {
    // The local run profile: this certificate is trusted for 127.0.0.1 and
    // localhost, nothing else changes.
    std::optional<std::filesystem::path> local_ca;
    // Loads the development server instead of the embedded page.
    bool development{false};
    bool automation{false};
    // Under automation only: every print goes to a PDF file in this folder
    // instead of the print dialog, so tests can read what was printed.
    std::optional<std::filesystem::path> print_folder;
};

// Reads `kelvora [--local-ca FILE] [--dev] [--automation [--print-to-folder DIR]]`.
Result<HostOptions> parse_host_arguments(std::span<const std::string_view> arguments);

// The certificates to trust for the local services: the given file and, when
// the services keep their server certificate beside it, that one as well
// (WebKit compares the certificate the server presents).
std::vector<std::filesystem::path> local_certificates(const std::filesystem::path& local_ca);

}  // namespace kelvora::host
