#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::app {

struct Options {
    std::filesystem::path data_dir;
    std::uint16_t api_port = 8443;
    std::uint16_t omr_port = 8444;
    std::uint16_t site_port = 8445;
    std::filesystem::path site_root;  // empty: DATA/site
    bool reset = false;
    std::int64_t token_ttl_seconds = 8 * 3600;
    std::vector<std::string> cors_origins;
    int seed_students = 360;
    // Open connections each listener keeps at once; more are closed on arrival.
    int max_connections = 256;
    bool check_ledger = false;  // check the money journal, report and exit
    // The electronic-archive portal the invoice calls are relayed to, the one authority trusted for it
    // (empty: the services' own, DATA/tls/ca.pem) and how long one portal call may take.
    std::string gib_portal_url = "https://127.0.0.1:8446";
    std::filesystem::path gib_ca_file;
    std::int64_t gib_timeout_ms = 15000;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // set when options is empty and this is not a help request
    bool help = false;
};

ParsedOptions parse_options(const std::vector<std::string>& args);
std::string usage_text();

// Origins always allowed besides the --cors-origin ones.
const std::vector<std::string>& built_in_origins();

}  // namespace kelvora::app
