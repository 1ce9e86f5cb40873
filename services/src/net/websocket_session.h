#pragma once

#include "net/endpoint.h"

namespace kelvora::realtime {
class Hub;
}

namespace kelvora::net {

// Takes over an upgraded connection and speaks Engine.IO v4 over WebSocket
// with the hub until either side closes or pings stop being answered.
void start_socket_io(SslStream&& stream, BeastRequest&& request, realtime::Hub& hub);

}  // namespace kelvora::net
