/*
 * Assembles the policy as one header value, with directives separated by semicolons. The profile
 * widens only the script and connection sources; the other directives are the same for both.
 */
#include "security_policy.h"

namespace kelvora::host {

std::string content_security_policy(PolicyProfile profile, std::span<const std::string> script_hashes) {
    bool development = profile == PolicyProfile::Development;
    std::string script_src = "script-src 'self' 'wasm-unsafe-eval'";
    if (development) script_src += " 'unsafe-inline'";
    // Browsers ignore 'unsafe-inline' once a hash is present in the same directive, so passing
    // hashes with the Development profile blocks inline scripts without a matching hash.
    for (auto const& hash : script_hashes) script_src += " 'sha256-" + hash + "'";

    // Card readers on the institution's network answer plain HTTP under their
    // multicast-DNS names; nothing else is reached without TLS.
    std::string connect_src = "connect-src 'self' ipc: " + std::string(bridge_origin) +
                              " blob: data: https: wss: " + std::string(local_device_origins);
    if (development) connect_src += " " + std::string(development_socket_origin);

    // default-src is the fallback for fetch directives not listed here; base-uri and form-action
    // have no such fallback and must be spelled out.
    return "default-src 'self'; " + script_src +
           "; style-src 'self' 'unsafe-inline'; font-src 'self' data:; img-src 'self' data: blob: https:; "
           "media-src 'self' data: blob: https:; " +
           connect_src +
           "; frame-src 'self' blob: data: https:; worker-src 'self' blob:; object-src 'none'; base-uri "
           "'self'; "
           "form-action 'self' https:";
}

}  // namespace kelvora::host
