/*
 * Runs one WebSocket connection for the realtime hub, as a coroutine on the stream's executor.
 * After the upgrade is accepted the connection joins the hub, then a reader, a writer and a pinger
 * run side by side until one of them returns, which cancels the others; the connection then leaves
 * the hub and closes the stream if it is still open. Outgoing frames from any thread pass through
 * one queue that the writer drains. The queue, the closing flag and the pong time are touched only
 * on the connection's executor, so they need no lock.
 */
#include "net/websocket_session.h"

#include "realtime/hub.h"
#include "realtime/socket_io.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <cstdio>
#include <deque>

namespace kelvora::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using namespace asio::experimental::awaitable_operators;

namespace {

constexpr auto use_nothrow = asio::as_tuple(asio::use_awaitable);

class HubMembership {
public:
    HubMembership(realtime::Hub& hub, std::string sid) : m_hub(hub), m_sid(std::move(sid)) {}
    // Not copyable, because a copy's destructor would detach the connection while the original is
    // still in scope.
    HubMembership(const HubMembership&) = delete;
    HubMembership& operator=(const HubMembership&) = delete;
    ~HubMembership() { m_hub.detach(m_sid); }

private:
    realtime::Hub& m_hub;
    std::string m_sid;
};

class SocketConnection : public realtime::Peer, public std::enable_shared_from_this<SocketConnection> {
public:
    SocketConnection(SslStream&& stream, realtime::Hub& hub)
        : m_ws(std::move(stream)),
          m_hub(hub),
          m_wakeup(m_ws.get_executor()),
          m_last_pong(std::chrono::steady_clock::now()) {
        // The timer serves as a condition variable: it never expires by itself, and cancelling it
        // wakes write_loop.
        m_wakeup.expires_at(std::chrono::steady_clock::time_point::max());
    }

    // The captured shared_from_this keeps the connection alive until the handler has run. post
    // never runs the handler inline, so the hub can call this while it holds its own mutex.
    void send(std::string frame) override {
        // Post to the connection's strand: m_queue and m_ws are only used there.
        asio::post(m_ws.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
            self->m_queue.push_back(std::move(frame));
            self->m_wakeup.cancel();
        });
    }

    void close() override {
        asio::post(m_ws.get_executor(), [self = shared_from_this()] {
            // write_loop checks this flag before each frame, so frames still queued when it is set
            // are not sent.
            self->m_closing = true;
            self->m_wakeup.cancel();
        });
    }

    auto executor() { return m_ws.get_executor(); }

    asio::awaitable<void> run(BeastRequest request) {
        m_ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        // The same limit is announced to the client as maxPayload in the handshake; a longer
        // message makes async_read fail and ends the connection.
        m_ws.read_message_max(realtime::k_max_payload);
        auto [accept_error] = co_await m_ws.async_accept(request, use_nothrow);
        // Nothing has been attached yet, so a failed upgrade has no membership to undo.
        if (accept_error) co_return;
        // attach queues the handshake frame through send(), and m_sid must be set before read_loop
        // passes it to on_message.
        m_sid = m_hub.attach(shared_from_this());
        {
            // Leaves the hub however the loops end, an exception included, so
            // a dead connection is never left behind as a pairable panel.
            HubMembership membership{m_hub, m_sid};
            co_await (read_loop() || write_loop() || ping_loop());
        }
        if (m_ws.is_open()) {
            auto [close_error] = co_await m_ws.async_close(websocket::close_code::normal, use_nothrow);
            (void)close_error;
        }
    }

private:
    asio::awaitable<void> read_loop() {
        beast::flat_buffer buffer;
        for (;;) {
            auto [error, bytes] = co_await m_ws.async_read(buffer, use_nothrow);
            if (error) {
                if (error != websocket::error::closed && error != asio::error::operation_aborted &&
                    error != asio::error::eof && error != asio::error::connection_reset &&
                    error != asio::ssl::error::stream_truncated)
                    std::fprintf(stderr, "soket okuma hatası: %s\n", error.message().c_str());
                co_return;
            }
            std::string frame = beast::buffers_to_string(buffer.data());
            // async_read appends to the buffer, so without this the next frame would start with
            // the old one.
            buffer.consume(buffer.size());
            // An empty frame has no type character, and front() on an empty string is undefined.
            if (frame.empty()) continue;
            switch (static_cast<realtime::EnginePacket>(frame.front())) {
                case realtime::EnginePacket::Pong:
                    m_last_pong = std::chrono::steady_clock::now();
                    break;
                case realtime::EnginePacket::Ping:
                    // The text after the type is echoed, so "2probe" is answered with "3probe". It
                    // goes through the queue because only write_loop may write to the stream.
                    send(std::string{static_cast<char>(realtime::EnginePacket::Pong)} + frame.substr(1));
                    break;
                case realtime::EnginePacket::Message:
                    m_hub.on_message(m_sid, std::string_view{frame}.substr(1));
                    break;
                case realtime::EnginePacket::Close:
                    co_return;
                default:
                    break;
            }
        }
    }

    asio::awaitable<void> write_loop() {
        for (;;) {
            while (!m_queue.empty() && !m_closing) {
                // The local string owns the bytes until async_write completes; asio::buffer only
                // points at them.
                std::string frame = std::move(m_queue.front());
                m_queue.pop_front();
                m_ws.text(true);
                auto [error, bytes] = co_await m_ws.async_write(asio::buffer(frame), use_nothrow);
                if (error) co_return;
            }
            if (m_closing) co_return;
            // No suspension lies between the empty-queue check and this wait, so a handler posted
            // by send() cannot slip in between and have its wakeup lost.
            m_wakeup.expires_at(std::chrono::steady_clock::time_point::max());
            auto [wait_error] = co_await m_wakeup.async_wait(use_nothrow);
            (void)wait_error;
            // A wakeup by m_wakeup.cancel() also ends the wait with an error, so the error cannot
            // tell new work from shutdown. Only the coroutine's cancellation state shows that
            // another loop has finished.
            if ((co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none)
                co_return;
        }
    }

    asio::awaitable<void> ping_loop() {
        asio::steady_timer timer{m_ws.get_executor()};
        const auto interval = std::chrono::milliseconds(realtime::k_ping_interval_ms);
        const auto timeout = std::chrono::milliseconds(realtime::k_ping_timeout_ms);
        for (;;) {
            timer.expires_after(interval);
            auto [error] = co_await timer.async_wait(use_nothrow);
            if (error) co_return;
            // Taken before the ping is queued, so any answer to it is later than this. With the 25
            // s interval and 20 s timeout, the first ping goes out at 25 s and is judged at 45 s;
            // a pong at 26 s passes.
            auto sent = std::chrono::steady_clock::now();
            send(std::string{static_cast<char>(realtime::EnginePacket::Ping)});
            timer.expires_after(timeout);
            auto [wait_error] = co_await timer.async_wait(use_nothrow);
            if (wait_error) co_return;
            if (m_last_pong < sent) co_return;  // the client stopped answering
        }
    }

    websocket::stream<SslStream> m_ws;
    realtime::Hub& m_hub;
    asio::steady_timer m_wakeup;
    std::deque<std::string> m_queue;
    bool m_closing = false;
    std::chrono::steady_clock::time_point m_last_pong;
    std::string m_sid;
};

// The frame owns a reference, so the connection lives as long as it runs.
asio::awaitable<void> run_connection(std::shared_ptr<SocketConnection> connection, BeastRequest request) {
    co_await connection->run(std::move(request));
}

}  // namespace

void start_socket_io(SslStream&& stream, BeastRequest&& request, realtime::Hub& hub) {
    auto connection = std::make_shared<SocketConnection>(std::move(stream), hub);
    // The coroutine holds its own reference to the connection, so this function can return at
    // once.
    asio::co_spawn(connection->executor(), run_connection(connection, std::move(request)), asio::detached);
}

}  // namespace kelvora::net
