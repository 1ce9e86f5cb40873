#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::realtime {

// Engine.IO v4 packet types, the first character of every frame.
enum class EnginePacket : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6'
};

// Socket.IO packet types, the first character inside an Engine.IO message.
enum class SocketPacket : char {
    Connect = '0',
    Disconnect = '1',
    Event = '2',
    Ack = '3',
    ConnectError = '4',
    BinaryEvent = '5',
    BinaryAck = '6',
};

struct Packet {
    SocketPacket type = SocketPacket::Event;
    std::string nsp = "/";
    std::optional<std::int64_t> ack_id;
    nlohmann::json data;  // null when the packet carries none
};

constexpr int k_ping_interval_ms = 25000;
constexpr int k_ping_timeout_ms = 20000;
constexpr std::size_t k_max_payload = 1000000;

// Decodes the part after the Engine.IO "4". nullopt for anything malformed.
std::optional<Packet> decode_packet(std::string_view text);
// Encodes a Socket.IO packet as a full Engine.IO message frame ("4...").
std::string encode_packet(const Packet& packet);
// "42[name, payload]" (payload omitted when null).
std::string encode_event(std::string_view name, const nlohmann::json& payload);
// The Engine.IO handshake frame sent first on a new connection.
std::string open_frame(std::string_view engine_sid);

}  // namespace kelvora::realtime
