#include "https_client.h"

namespace kelvora::updater {

Result<std::string> HttpsClient::get(std::string_view url, const TransferLimits& limits) const {
    // Redirects are followed here rather than by the system's HTTPS stack so
    // that each hop is checked on its own: the scheme, and which authority its
    // host may use.
    std::string current(url);
    for (int hop = 0;; ++hop) {
        std::string redirect;
        auto body = get_once(current, limits, redirect);
        if (!body || redirect.empty()) return body;
        if (hop >= limits.max_redirects)
            return Error{"too_many_redirects", "çok fazla yönlendirme (" + std::string(url) + ")"};
        current = std::move(redirect);
    }
}

}  // namespace kelvora::updater
