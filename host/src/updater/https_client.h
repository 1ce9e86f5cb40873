#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kelvora/result.h"

namespace kelvora::updater {

struct TransferLimits {
    std::size_t max_bytes{1 << 20};
    std::chrono::seconds connect_timeout{15};
    // Zero means no cap on the whole transfer; the stall rule still applies.
    std::chrono::seconds total_timeout{60};
    // A transfer slower than this many bytes per second for `stall_time`
    // is given up.
    long stall_bytes_per_second{512};
    std::chrono::seconds stall_time{30};
    int max_redirects{5};
};

// HTTPS GET with certificate and host name checks always on. Only https
// addresses are fetched, redirects included. When a local certificate
// authority is given, it is trusted for 127.0.0.1 and localhost only (the
// local services' own CA); every other host is checked against the system's
// store.
class HttpsClient {
public:
    explicit HttpsClient(std::string user_agent,
                         std::optional<std::filesystem::path> local_ca = std::nullopt);

    Result<std::string> get(std::string_view url, const TransferLimits& limits) const;

private:
    Result<std::string> get_once(const std::string& url, const TransferLimits& limits,
                                 std::string& redirect) const;

    std::string m_user_agent;
    std::optional<std::filesystem::path> m_local_ca;
};

}  // namespace kelvora::updater
