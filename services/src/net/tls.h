#pragma once

#include <boost/asio/ssl/context.hpp>

#include <filesystem>

namespace kelvora::net {

struct TlsFiles {
    std::filesystem::path ca_cert;
    std::filesystem::path ca_key;
    std::filesystem::path cert;
    std::filesystem::path key;
};

// Makes the private certificate authority and the certificate for 127.0.0.1
// and localhost in DIR on first use (keys readable only by the user), and
// renews the leaf when it is close to expiry. Throws on failure.
TlsFiles ensure_tls_files(const std::filesystem::path& dir);

boost::asio::ssl::context make_server_context(const TlsFiles& files);

}  // namespace kelvora::net
