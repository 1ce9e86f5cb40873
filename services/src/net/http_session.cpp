/*
 * Serves one TLS connection as a single coroutine: handshake, then a loop that reads a header,
 * picks the body limit for its route, reads the body, calls the endpoint's handler and writes the
 * answer. Requests on a connection are therefore answered one after another, in order. Each stage
 * sets or inherits a deadline on the TCP stream, and a stage that overruns it fails like a broken
 * connection. Any answer given without reading the whole body closes the connection, because the
 * leftover bytes would be taken for the next request. A WebSocket upgrade leaves the loop by
 * giving the stream away.
 */
#include "net/http_session.h"

#include "http/api_error.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <vector>

namespace kelvora::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

// Makes an awaited operation return its error code as the first tuple element instead of throwing,
// so each call site decides what an error means.
constexpr auto use_nothrow = asio::as_tuple(asio::use_awaitable);
// 128 MiB. A refused body declared larger than this is not read at all.
constexpr std::uint64_t k_drain_limit = 128 * 1024 * 1024;

// Converts a handler's answer. Its own headers are set after the server name, content type and
// nosniff, and set() replaces an earlier field of that name, so the handler's value wins; of a
// repeated header the last one stays.
bhttp::response<bhttp::string_body> to_beast(const http::Response& response, unsigned version,
                                             bool keep_alive) {
    bhttp::response<bhttp::string_body> out{static_cast<bhttp::status>(response.status), version};
    out.set(bhttp::field::server, "kelvora-services");
    if (!response.content_type.empty()) out.set(bhttp::field::content_type, response.content_type);
    out.set("X-Content-Type-Options", "nosniff");
    bool has_cache = false;
    for (const auto& [name, value] : response.headers) {
        out.set(name, value);
        has_cache = has_cache || beast::iequals(name, "cache-control");
    }
    // Answers are kept out of caches unless the handler chose a policy. The name is compared
    // without regard to case, so "cache-control" counts as well.
    if (!has_cache) out.set(bhttp::field::cache_control, "no-store");
    out.body() = response.body;
    out.keep_alive(keep_alive);
    // Derives Content-Length from the body, so it has to follow the assignment of the body.
    out.prepare_payload();
    return out;
}

// The views need not end in a null byte, hence the explicit lengths in the format.
void log_line(const std::string& name, std::string_view method, std::string_view path, int status,
              std::chrono::steady_clock::time_point start) {
    auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Only the path: query strings can carry identity numbers and codes.
    std::fprintf(stderr, "%s %.*s %.*s %d %.1fms\n", name.c_str(), static_cast<int>(method.size()),
                 method.data(), static_cast<int>(path.size()), path.data(), status, elapsed);
}

// Endings that are part of ordinary traffic and are not logged: the client hanging up, also
// without a TLS close or in mid-message, an expired deadline, and cancelled operations.
bool is_normal_close(const boost::system::error_code& ec) {
    return ec == bhttp::error::end_of_stream || ec == asio::error::eof ||
           ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
           ec == beast::error::timeout || ec == asio::ssl::error::stream_truncated ||
           ec == bhttp::error::partial_message;
}

// Reads and drops a refused body of moderate size, so the client is listening
// when the refusal arrives instead of seeing the connection reset.
asio::awaitable<void> drain_body(SslStream& stream, beast::flat_buffer& buffer, std::uint64_t remaining) {
    if (remaining > k_drain_limit) co_return;
    // Part of the body may have arrived together with the header and sit in the buffer, so it is
    // counted first. With 100000 bytes remaining and 4000 buffered, 96000 are left to read: at
    // most 65536 in the first read, then the rest.
    std::uint64_t buffered = std::min<std::uint64_t>(remaining, buffer.size());
    buffer.consume(static_cast<std::size_t>(buffered));
    remaining -= buffered;
    std::vector<char> scratch(64 * 1024);
    while (remaining > 0) {
        auto chunk = std::min<std::uint64_t>(remaining, scratch.size());
        auto [drain_error, n] = co_await stream.async_read_some(
            asio::buffer(scratch.data(), static_cast<std::size_t>(chunk)), use_nothrow);
        // Draining is a courtesy, so a hang-up or an expired deadline just ends it. The caller's
        // deadline applies here; none is set in this function.
        if (drain_error) co_return;
        remaining -= n;
    }
}

// Handlers look headers up by their lower-case name.
void copy_headers(const BeastRequest& message, http::Request& request) {
    // A header sent twice keeps its last value, since each assignment overwrites the one before.
    for (const auto& field : message) {
        std::string name{field.name_string()};
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers[name] = std::string{field.value()};
    }
}

}  // namespace

// Owns the stream, and shares the endpoint, for as long as the coroutine runs. Leaving the loop by
// break leads to the TLS shutdown at the end; a failed handshake and a WebSocket handover return
// directly and skip it.
asio::awaitable<void> run_http_session(SslStream stream, std::shared_ptr<const Endpoint> endpoint) {
    auto& tcp = beast::get_lowest_layer(stream);
    boost::system::error_code ignored;
    // If the peer has already gone, this yields the unspecified address, which is not loopback, so
    // the request does not count as local.
    auto peer = tcp.socket().remote_endpoint(ignored).address();
    bool loopback = peer.is_loopback();
    auto remote_address = peer.to_string();
    tcp.expires_after(std::chrono::seconds(15));
    auto [handshake_error] = co_await stream.async_handshake(asio::ssl::stream_base::server, use_nothrow);
    if (handshake_error) co_return;

    // Lives across requests, because a read may fetch bytes of the next request along with the
    // current one; they must still be there for the next parser.
    beast::flat_buffer buffer;
    for (;;) {
        // A parser handles exactly one message, so each round makes a new one.
        bhttp::request_parser<bhttp::string_body> parser;
        parser.header_limit(16 * 1024);
        // The real limit depends on the route, known once the header is read.
        parser.body_limit(boost::none);
        // Also covers the idle wait between requests: a kept-alive connection that stays silent
        // for 60 seconds ends here without a log entry.
        tcp.expires_after(std::chrono::seconds(60));
        auto [header_error, header_bytes] =
            co_await bhttp::async_read_header(stream, buffer, parser, use_nothrow);
        if (header_error == bhttp::error::header_limit) {
            // Answer before closing, and read on a little so that the client,
            // still sending, sees the answer instead of a reset.
            auto start = std::chrono::steady_clock::now();
            // The header was not fully parsed, so its version and path are unknown: the answer
            // uses HTTP/1.1 and the log shows dashes.
            auto out = to_beast(http::error_response(http::ApiErrorCode::HeaderTooLarge), 11, false);
            log_line(endpoint->name, "-", "-", 431, start);
            tcp.expires_after(std::chrono::seconds(10));
            auto [write_error, written] = co_await bhttp::async_write(stream, out, use_nothrow);
            if (!write_error) {
                tcp.expires_after(std::chrono::seconds(2));
                // How much the client still has to send is unknown here, so reading stops after 1
                // MiB or two seconds, whichever comes first.
                co_await drain_body(stream, buffer, 1024 * 1024);
            }
            break;
        }
        if (header_error) {
            if (!is_normal_close(header_error))
                std::fprintf(stderr, "%s bağlantı hatası: %s\n", endpoint->name.c_str(),
                             header_error.message().c_str());
            break;
        }
        auto start = std::chrono::steady_clock::now();
        const auto& header = parser.get();
        std::string method{header.method_string()};
        http::Request request;
        request.method = method;
        request.from_loopback = loopback;
        request.remote_address = remote_address;

        http::Response response;
        // True when the client sent "Connection: close", or speaks HTTP/1.0 without asking for
        // keep-alive.
        bool close_after = !header.keep_alive();
        if (!http::split_target(header.target(), request.path, request.query)) {
            response = http::error_response(http::ApiErrorCode::BadRequest, "İstek adresi çözülemedi.");
            // The body has not been read, so the connection cannot carry another request.
            close_after = true;
        } else if (endpoint->on_websocket && request.path == endpoint->socket_path &&
                   beast::websocket::is_upgrade(header)) {
            auto [read_error, read_bytes] = co_await bhttp::async_read(stream, buffer, parser, use_nothrow);
            if (read_error) break;
            log_line(endpoint->name, method, request.path, 101, start);
            // Removes the deadline set for the header; it would otherwise still be running and cut
            // the socket after the handover.
            tcp.expires_never();
            // The stream and the request are moved out here, so nothing after this may touch them;
            // hence the return instead of a break.
            endpoint->on_websocket(std::move(stream), parser.release());
            co_return;
        } else {
            std::size_t limit = endpoint->body_limit(method, request.path);
            // A declared length is judged before any body is read. With a limit of 1000, a
            // Content-Length of 1001 is refused and 1000 passes.
            if (parser.content_length() && *parser.content_length() > limit) {
                // A client that asked to continue has not sent the body yet.
                if (!beast::iequals(header[bhttp::field::expect], "100-continue"))
                    co_await drain_body(stream, buffer, *parser.content_length());
                response = http::error_response(http::ApiErrorCode::PayloadTooLarge);
                close_after = true;
            } else {
                // Enforces the limit while reading. This matters for chunked bodies, which declare
                // no length and so pass the test above.
                parser.body_limit(limit);
                if (beast::iequals(header[bhttp::field::expect], "100-continue")) {
                    // The client holds its body back until it sees this interim answer, so it has
                    // to go out before the body is read.
                    bhttp::response<bhttp::empty_body> proceed{bhttp::status::continue_, header.version()};
                    auto [continue_error, continue_bytes] =
                        co_await bhttp::async_write(stream, proceed, use_nothrow);
                    if (continue_error) break;
                }
                tcp.expires_after(std::chrono::seconds(120));
                auto [read_error, read_bytes] =
                    co_await bhttp::async_read(stream, buffer, parser, use_nothrow);
                if (read_error == bhttp::error::body_limit) {
                    response = http::error_response(http::ApiErrorCode::PayloadTooLarge);
                    close_after = true;
                } else if (read_error) {
                    if (!is_normal_close(read_error))
                        std::fprintf(stderr, "%s okuma hatası: %s\n", endpoint->name.c_str(),
                                     read_error.message().c_str());
                    break;
                } else {
                    auto& message = parser.get();
                    copy_headers(message, request);
                    request.body = std::move(message.body());
                    // The session waits for the pool without holding its I/O thread. Capturing by
                    // reference works because this coroutine, which owns the request, stays
                    // suspended until the handler is done, and then goes on with its own executor.
                    if (endpoint->work_pool && endpoint->on_work_pool &&
                        endpoint->on_work_pool(method, request.path))
                        response = co_await asio::co_spawn(
                            endpoint->work_pool->get_executor(),
                            [&]() -> asio::awaitable<http::Response> { co_return endpoint->handle(request); },
                            asio::use_awaitable);
                    else
                        response = endpoint->handle(request);
                }
            }
        }
        // A handler can set log_path to have something else logged than the requested path. The
        // time runs from the complete header to the finished answer and leaves out sending it.
        log_line(endpoint->name, method, response.log_path.empty() ? request.path : response.log_path,
                 response.status, start);
        auto out = to_beast(response, header.version(), !close_after);
        tcp.expires_after(std::chrono::seconds(60));
        auto [write_error, written] = co_await bhttp::async_write(stream, out, use_nothrow);
        if (write_error || close_after) break;
    }
    // Gives the TLS closing exchange three seconds. Its result is ignored, as the connection ends
    // either way.
    tcp.expires_after(std::chrono::seconds(3));
    co_await stream.async_shutdown(use_nothrow);
}

}  // namespace kelvora::net
