/*
 * Accepts TLS connections on loopback ports and starts a session for each. listen() binds a port
 * and starts an accept loop, which gives every accepted socket a coroutine of its own; all of this
 * runs on one io_context. Call listen() before run(), since an io_context without pending work
 * returns at once.
 */
#include "net/server.h"

#include "net/http_session.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <cstdio>
#include <exception>
#include <thread>

namespace kelvora::net {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

asio::awaitable<void> accept_loop(std::shared_ptr<tcp::acceptor> acceptor, asio::ssl::context& tls,
                                  std::shared_ptr<const Endpoint> endpoint) {
    // Sessions of this listener still running (a WebSocket counts until it takes the stream over).
    auto open = std::make_shared<std::atomic<std::size_t>>(0);
    bool refusing = false;
    for (;;) {
        // Each socket gets its own strand, so the steps of one session do not overlap although
        // several threads run the context.
        auto [error, socket] = co_await acceptor->async_accept(asio::make_strand(acceptor->get_executor()),
                                                               asio::as_tuple(asio::use_awaitable));
        if (error) {
            if (error == asio::error::operation_aborted || !acceptor->is_open()) co_return;
            continue;
        }
        // With a limit of 256, the 257th connection is closed before its handshake. The refusing
        // flag keeps the log to one line until a connection is accepted again.
        if (open->load() >= endpoint->max_connections) {
            if (!refusing)
                std::fprintf(stderr, "%s: %zu bağlantı açık, yenileri kapatılıyor\n", endpoint->name.c_str(),
                             endpoint->max_connections);
            refusing = true;
            boost::system::error_code ignored;
            socket.close(ignored);
            continue;
        }
        refusing = false;
        ++*open;
        socket.set_option(tcp::no_delay(true));
        auto executor = socket.get_executor();
        // The completion handler runs whether the session returned or threw, so the count drops in
        // both cases.
        asio::co_spawn(executor, run_http_session(SslStream(std::move(socket), tls), endpoint),
                       [open](std::exception_ptr) { --*open; });
    }
}

}  // namespace

Server::Server(const TlsFiles& tls) : m_tls(make_server_context(tls)) {}

void Server::listen(std::uint16_t port, std::shared_ptr<const Endpoint> endpoint) {
    auto acceptor = std::make_shared<tcp::acceptor>(m_context);
    tcp::endpoint address{asio::ip::make_address("127.0.0.1"), port};
    acceptor->open(address.protocol());
    // Allows a restart to bind the port while old connections still linger in TIME_WAIT.
    acceptor->set_option(asio::socket_base::reuse_address(true));
    acceptor->bind(address);
    acceptor->listen(asio::socket_base::max_listen_connections);
    m_acceptors.push_back(acceptor);
    asio::co_spawn(m_context, accept_loop(acceptor, m_tls, std::move(endpoint)), asio::detached);
}

void Server::run(int threads) {
    // Starts at 1 because the caller is a thread too: run(4) creates three.
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back([this] { m_context.run(); });
    m_context.run();
    for (auto& thread : pool) thread.join();
}

// May be called from another thread, as the acceptors are closed on the context. Sessions still
// open are abandoned, not finished.
void Server::stop() {
    asio::post(m_context, [this] {
        for (auto& acceptor : m_acceptors) {
            boost::system::error_code ignored;
            acceptor->close(ignored);
        }
        m_context.stop();
    });
}

}  // namespace kelvora::net
