/*
 * Translates between Socket.IO text and Packet values, and builds the Engine.IO frames that carry
 * them. Decoding reads type, namespace, ack id and JSON in that fixed order and rejects malformed
 * text with nullopt; encoding writes the same order behind the message type.
 */
#include "realtime/socket_io.h"

namespace kelvora::realtime {

// For example, 2/admin,17["x",1] gives an Event in namespace "/admin" with ack id 17 and a
// two-element array.
std::optional<Packet> decode_packet(std::string_view text) {
    if (text.empty()) return std::nullopt;
    char kind = text.front();
    if (kind < '0' || kind > '6') return std::nullopt;
    Packet packet;
    packet.type = static_cast<SocketPacket>(kind);
    if (packet.type == SocketPacket::BinaryEvent || packet.type == SocketPacket::BinaryAck)
        return std::nullopt;  // binary attachments are not accepted
    std::size_t pos = 1;
    if (pos < text.size() && text[pos] == '/') {
        auto comma = text.find(',', pos);
        // A namespace with no comma runs to the end of the text, as in "1/admin".
        if (comma == std::string_view::npos) {
            packet.nsp = std::string{text.substr(pos)};
            pos = text.size();
        } else {
            packet.nsp = std::string{text.substr(pos, comma - pos)};
            pos = comma + 1;
        }
    }
    std::size_t digits_start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos > digits_start) {
        // Fifteen digits always fit in 64 bits, so stoll cannot throw.
        if (pos - digits_start > 15) return std::nullopt;
        packet.ack_id = std::stoll(std::string{text.substr(digits_start, pos - digits_start)});
    }
    if (pos < text.size()) {
        // With exceptions turned off, bad JSON comes back as a discarded value.
        auto data = nlohmann::json::parse(text.substr(pos), nullptr, false);
        if (data.is_discarded()) return std::nullopt;
        packet.data = std::move(data);
    }
    // Hub::on_message reads data[0] as a string without testing it, and relies on this check.
    if ((packet.type == SocketPacket::Event || packet.type == SocketPacket::Ack) &&
        !(packet.data.is_array() &&
          (packet.type == SocketPacket::Ack || (!packet.data.empty() && packet.data[0].is_string()))))
        return std::nullopt;
    return packet;
}

std::string encode_packet(const Packet& packet) {
    std::string frame{static_cast<char>(EnginePacket::Message), static_cast<char>(packet.type)};
    if (packet.nsp != "/") frame += packet.nsp + ",";
    if (packet.ack_id) frame += std::to_string(*packet.ack_id);
    // Null data is left out entirely. The replace handler substitutes invalid UTF-8, which would
    // otherwise make dump() throw.
    if (!packet.data.is_null())
        frame += packet.data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return frame;
}

std::string encode_event(std::string_view name, const nlohmann::json& payload) {
    Packet packet;
    packet.data = nlohmann::json::array({std::string{name}});
    if (!payload.is_null()) packet.data.push_back(payload);
    return encode_packet(packet);
}

std::string open_frame(std::string_view engine_sid) {
    nlohmann::json handshake{
        {"sid", std::string{engine_sid}},     {"upgrades", nlohmann::json::array()},
        {"pingInterval", k_ping_interval_ms}, {"pingTimeout", k_ping_timeout_ms},
        {"maxPayload", k_max_payload},
    };
    std::string frame(1, static_cast<char>(EnginePacket::Open));
    frame += handshake.dump();
    return frame;
}

}  // namespace kelvora::realtime
