#pragma once

#include "http/message.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kelvora::net {

using SslStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
using BeastRequest = boost::beast::http::request<boost::beast::http::string_body>;

// What one listener serves. Sessions only read and write; all decisions are
// made by these functions.
struct Endpoint {
    std::string name;
    std::function<std::size_t(std::string_view method, std::string_view path)> body_limit;
    std::function<http::Response(const http::Request&)> handle;
    // Requests for which this is true are answered on work_pool, not on the I/O thread.
    std::function<bool(std::string_view method, std::string_view path)> on_work_pool;
    boost::asio::thread_pool* work_pool = nullptr;
    // Set on the OMR listener: the Socket.IO path and what takes over the stream.
    std::string socket_path;
    std::function<void(SslStream&&, BeastRequest&&)> on_websocket;
    // Connections served at once; a connection beyond them is closed on arrival.
    std::size_t max_connections = 256;
};

}  // namespace kelvora::net
