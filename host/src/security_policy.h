#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kelvora::host {

// The command bridge's transport: `fetch` POSTs to ipc://localhost/<command>.
inline constexpr std::string_view bridge_origin = "ipc://localhost";

// Card readers on the local network, by their multicast-DNS names, any port:
// the only plain-http connections the page may open.
inline constexpr std::string_view local_device_origins = "http://*.local:*";

enum class PolicyProfile {
    Shipped,
    // Loads the page from the development server: inline scripts (its hot
    // reload client) and its unencrypted socket are allowed as well.
    Development,
};

inline constexpr std::string_view development_server_origin = "http://localhost:1431";
inline constexpr std::string_view development_socket_origin = "ws://localhost:1431";

// The content security policy sent with every page. `script_hashes` are
// optional 'sha256-…' sources (Base64 digests, without quotes) added to
// script-src; with 'self' present they permit nothing more.
std::string content_security_policy(PolicyProfile profile, std::span<const std::string> script_hashes = {});

}  // namespace kelvora::host
