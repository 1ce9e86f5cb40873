#pragma once

#include "net/endpoint.h"
#include "net/tls.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvora::net {

// TLS listeners on 127.0.0.1, one per endpoint, sharing one io_context.
class Server {
public:
    explicit Server(const TlsFiles& tls);

    // Binds and listens at once, so a busy port fails here, before "ready".
    void listen(std::uint16_t port, std::shared_ptr<const Endpoint> endpoint);
    // Runs until stop(); the calling thread is one of the threads.
    void run(int threads);
    void stop();
    boost::asio::io_context& context() { return m_context; }

private:
    boost::asio::io_context m_context;
    boost::asio::ssl::context m_tls;
    std::vector<std::shared_ptr<boost::asio::ip::tcp::acceptor>> m_acceptors;
};

}  // namespace kelvora::net
