/*
 * Keeps the table of live connections and relays events from a reader to the panel it paired with.
 * A connection is attached under an Engine.IO id, gets a second, Socket.IO id when it joins the
 * default namespace, and is found by other connections through that second id. Each incoming
 * message is decoded, then handled from start to finish under one mutex, which also covers the
 * pairing state stored in each connection. Peers are held weakly, so the hub never keeps a
 * connection alive.
 */
#include "realtime/hub.h"

#include "auth/passwords.h"
#include "realtime/socket_io.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace kelvora::realtime {

std::string random_sid() {
    return auth::random_token().substr(0, 20);
}

Hub::Hub(SheetCheck check) : m_check(std::move(check)) {}

std::string Hub::attach(std::shared_ptr<Peer> peer) {
    auto sid = random_sid();
    {
        std::lock_guard lock{m_mutex};
        m_connections[sid] = Connection{peer, {}, false, {}, 0};
    }
    // Sent before the id is returned, so the handshake is queued before the caller can pass in any
    // message that needs an answer.
    peer->send(open_frame(sid));
    return sid;
}

void Hub::detach(const std::string& engine_sid) {
    std::lock_guard lock{m_mutex};
    auto it = m_connections.find(engine_sid);
    if (it == m_connections.end()) return;
    // The index entry goes first, because its key is stored in the connection erased below.
    // Readers paired with this panel keep its id, but their next lookup fails and they are told to
    // scan again.
    if (!it->second.socket_sid.empty()) m_engine_by_socket.erase(it->second.socket_sid);
    m_connections.erase(it);
}

void Hub::close_all() {
    // Strong references are collected under the lock and closed after it is released, so a close()
    // that led back into detach() would not deadlock. Entries stay in the map until each
    // connection detaches itself.
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard lock{m_mutex};
        for (auto& [sid, connection] : m_connections) {
            if (auto peer = connection.peer.lock()) peers.push_back(peer);
        }
    }
    for (auto& peer : peers) peer->close();
}

std::size_t Hub::size() const {
    std::lock_guard lock{m_mutex};
    return m_connections.size();
}

void Hub::send_to(const Connection& to, const std::string& frame) {
    // A peer that is already gone is skipped, and the frame is dropped without an error.
    if (auto peer = to.peer.lock()) peer->send(frame);
}

// The caller must hold m_mutex, and the returned pointer is good only while it does. A connection
// that has not announced itself with socket_info is not found, even if its id is right.
Hub::Connection* Hub::panel_by_socket(const std::string& socket_sid) {
    auto engine = m_engine_by_socket.find(socket_sid);
    if (engine == m_engine_by_socket.end()) return nullptr;
    auto it = m_connections.find(engine->second);
    if (it == m_connections.end() || !it->second.is_panel) return nullptr;
    return &it->second;
}

void Hub::on_message(const std::string& engine_sid, std::string_view payload) {
    // Decoded before the lock is taken, so parsing a large message does not hold up other
    // connections.
    auto packet = decode_packet(payload);
    std::lock_guard lock{m_mutex};
    auto it = m_connections.find(engine_sid);
    if (it == m_connections.end()) return;
    Connection& from = it->second;
    if (!packet) {
        if (auto peer = from.peer.lock()) peer->close();
        return;
    }
    if (packet->nsp != "/") {
        Packet refused{
            SocketPacket::ConnectError, packet->nsp, std::nullopt, {{"message", "Invalid namespace"}}};
        send_to(from, encode_packet(refused));
        return;
    }
    switch (packet->type) {
        case SocketPacket::Connect: {
            // A repeated Connect keeps the first id, so an id already handed to a reader stays
            // valid.
            if (from.socket_sid.empty()) {
                from.socket_sid = random_sid();
                m_engine_by_socket[from.socket_sid] = engine_sid;
            }
            Packet accepted{SocketPacket::Connect, "/", std::nullopt, {{"sid", from.socket_sid}}};
            send_to(from, encode_packet(accepted));
            return;
        }
        case SocketPacket::Disconnect:
            // Only the Socket.IO session ends here. The connection stays attached, and a later
            // Connect gives it a new id with no panel role or pairing.
            if (!from.socket_sid.empty()) m_engine_by_socket.erase(from.socket_sid);
            from.socket_sid.clear();
            from.is_panel = false;
            from.paired_panel.clear();
            from.paired_company = 0;
            return;
        case SocketPacket::Event:
            // Events before Connect are ignored, without an acknowledgement even if one was asked
            // for.
            if (from.socket_sid.empty()) return;
            try {
                // decode_packet accepts an Event only when its first element is a string, so
                // data[0] exists and converts.
                handle_event(from, packet->data[0].get<std::string>(), packet->data, packet->ack_id);
            } catch (const std::exception& error) {
                // Every field is checked before use; this is the last guard, so
                // one bad frame never takes the connection or the hub down.
                std::fprintf(stderr, "soket olayı işlenemedi: %s\n", error.what());
                if (packet->ack_id)
                    send_to(from,
                            encode_packet(Packet{
                                SocketPacket::Ack, "/", packet->ack_id,
                                nlohmann::json::array({{{"ok", false}, {"message", "Olay işlenemedi."}}})}));
            }
            return;
        default:
            return;
    }
}

namespace {

// A field of an event payload: absent, of the expected type, or of another.
enum class FieldState { Absent, Valid, WrongType };

// Writes to out only for Valid, so the caller's initial value survives an absent field.
FieldState text_field(const nlohmann::json& payload, const char* key, std::string& out) {
    auto it = payload.find(key);
    if (it == payload.end() || it->is_null()) return FieldState::Absent;
    if (!it->is_string()) return FieldState::WrongType;
    out = it->get<std::string>();
    return FieldState::Valid;
}

// The institution in a QR payload: a positive whole number, given as number or digits.
FieldState company_field(const nlohmann::json& payload, std::int64_t& out) {
    auto it = payload.find("company_id");
    if (it == payload.end() || it->is_null()) return FieldState::Absent;
    std::optional<std::int64_t> value;
    if (it->is_number_integer()) {
        value = it->get<std::int64_t>();
    } else if (it->is_number_unsigned()) {
        if (it->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
            value = it->get<std::int64_t>();
    } else if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        // Eighteen digits fit in 64 bits, so stoll cannot overflow. "42" gives 42, while "-5",
        // "1.5" and an empty string leave value unset and count as WrongType.
        if (!text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos)
            value = std::stoll(text);
    }
    // Zero is refused here, so a company id still 0 in the caller means that the field was absent.
    if (!value || *value <= 0) return FieldState::WrongType;
    out = *value;
    return FieldState::Valid;
}

// Progress with the two fields the panel reads; nullopt when a field has the wrong type.
std::optional<nlohmann::json> progress_of(const nlohmann::json& payload) {
    // An event without a payload is relayed as not loading, at 0 percent.
    if (payload.is_null()) return nlohmann::json{{"loading", false}, {"percent", 0}};
    if (!payload.is_object()) return std::nullopt;
    bool loading = false;
    if (auto it = payload.find("loading"); it != payload.end() && !it->is_null()) {
        if (!it->is_boolean()) return std::nullopt;
        loading = it->get<bool>();
    }
    // Kept as JSON rather than converted, so 37.5 reaches the panel as 37.5. No range is enforced.
    nlohmann::json percent = 0;
    if (auto it = payload.find("percent"); it != payload.end() && !it->is_null()) {
        if (!it->is_number()) return std::nullopt;
        percent = *it;
    }
    return nlohmann::json{{"loading", loading}, {"percent", percent}};
}

}  // namespace

// References that fail a test are left out silently, so the result may be shorter than the input
// or empty, and the reader is still answered with ok. The slash in the prefix matters: for company
// 1 it is "1/", which does not match "12/a.png".
nlohmann::json Hub::checked_sheets(const nlohmann::json& payload, std::int64_t company_id) const {
    auto sheets = nlohmann::json::array();
    // Only stored images of the institution the QR code names ("<company>/…") are relayed.
    const auto prefix = std::to_string(company_id) + "/";
    for (const auto& reference : payload) {
        const bool own = reference.is_object() && reference.contains("path") &&
                         reference["path"].is_string() &&
                         reference["path"].get<std::string>().starts_with(prefix);
        if (!own) continue;
        // Without a check function the reference is relayed unchanged; with one, its returned
        // version is sent instead. The check runs while m_mutex is held, so it must not call back
        // into the hub.
        if (!m_check)
            sheets.push_back(reference);
        else if (auto checked = m_check(reference, company_id))
            sheets.push_back(*checked);
    }
    return sheets;
}

// Runs with m_mutex held by on_message. args[0] is the event name and args[1] the payload, which
// is null when missing.
void Hub::handle_event(Connection& from, const std::string& name, const nlohmann::json& args,
                       std::optional<std::int64_t> ack_id) {
    const nlohmann::json payload = args.size() > 1 ? args[1] : nlohmann::json{};
    auto reply = [&](bool ok, std::string_view message) {
        // Answers only when the sender asked for one. An event with ack id 17 that succeeds is
        // answered with 4317[{"ok":true}].
        if (!ack_id) return;
        nlohmann::json answer{{"ok", ok}};
        if (!message.empty()) answer["message"] = std::string{message};
        send_to(from, encode_packet(Packet{SocketPacket::Ack, "/", ack_id, nlohmann::json::array({answer})}));
    };

    if (name == "socket_info") {
        from.is_panel = true;
        send_to(from, encode_event("connect_app", from.socket_sid));
        reply(true, {});
        return;
    }
    if (name == "listenWebQrCode") {
        std::string panel_sid;
        std::string key;
        std::int64_t company_id = 0;
        // Absent fields pass this test and are caught below by their empty or zero defaults, so
        // unreadable and incomplete codes get different replies.
        bool well_typed = payload.is_object() &&
                          text_field(payload, "webQrSocketId", panel_sid) != FieldState::WrongType &&
                          text_field(payload, "uniqueKey", key) != FieldState::WrongType &&
                          company_field(payload, company_id) != FieldState::WrongType;
        if (!well_typed) {
            reply(false, "QR kodundaki bilgiler okunamadı. QR kodunu yeniden okutun.");
            return;
        }
        Connection* panel = panel_sid.empty() ? nullptr : panel_by_socket(panel_sid);
        // The last condition stops a panel from pairing with itself.
        if (!panel || key.empty() || company_id == 0 || panel == &from) {
            reply(false, "Eşleşecek panel bulunamadı. QR kodunu yeniden okutun.");
            return;
        }
        // The pairing is stored as an id, not a pointer, and looked up again for each later event,
        // so it cannot dangle when the panel leaves. Scanning another code replaces it.
        from.paired_panel = panel_sid;
        from.paired_company = company_id;
        send_to(*panel, encode_event("listenWebQrCode", {{"uniqueKey", key}}));
        reply(true, {});
        return;
    }
    if (name == "webDocumentScannerImages" || name == "loadingWeb") {
        Connection* panel = from.paired_panel.empty() ? nullptr : panel_by_socket(from.paired_panel);
        if (!panel) {
            reply(false, "Önce paneldeki QR kodunu okutun.");
            return;
        }
        if (name == "loadingWeb") {
            auto progress = progress_of(payload);
            if (!progress) {
                reply(false, "İlerleme bilgisi okunamadı.");
                return;
            }
            send_to(*panel, encode_event("loadingWeb", *progress));
        } else {
            if (!payload.is_array()) {
                reply(false, "Optik form listesi okunamadı.");
                return;
            }
            // The company comes from the pairing, so nothing in this payload can change whose
            // sheets are accepted.
            send_to(*panel,
                    encode_event("webDocumentScannerImages", checked_sheets(payload, from.paired_company)));
        }
        reply(true, {});
        return;
    }
    reply(false, "Bilinmeyen olay.");
}

}  // namespace kelvora::realtime
