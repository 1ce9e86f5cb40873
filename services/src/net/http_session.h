#pragma once

#include "net/endpoint.h"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace kelvora::net {

// Serves HTTP/1.1 requests on one TLS connection until it closes.
boost::asio::awaitable<void> run_http_session(SslStream stream, std::shared_ptr<const Endpoint> endpoint);

}  // namespace kelvora::net
