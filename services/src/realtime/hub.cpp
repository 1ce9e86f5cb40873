#include "realtime/hub.h"

#include "auth/passwords.h"
#include "realtime/socket_io.h"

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
        m_connections[sid] = Connection{peer, {}, false, {}, {}};
    }
    peer->send(open_frame(sid));
    return sid;
}

void Hub::detach(const std::string& engine_sid) {
    std::lock_guard lock{m_mutex};
    auto it = m_connections.find(engine_sid);
    if (it == m_connections.end()) return;
    if (!it->second.socket_sid.empty()) m_engine_by_socket.erase(it->second.socket_sid);
    m_connections.erase(it);
}

void Hub::close_all() {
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
    if (auto peer = to.peer.lock()) peer->send(frame);
}

Hub::Connection* Hub::panel_by_socket(const std::string& socket_sid) {
    auto engine = m_engine_by_socket.find(socket_sid);
    if (engine == m_engine_by_socket.end()) return nullptr;
    auto it = m_connections.find(engine->second);
    if (it == m_connections.end() || !it->second.is_panel) return nullptr;
    return &it->second;
}

void Hub::on_message(const std::string& engine_sid, std::string_view payload) {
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
            if (from.socket_sid.empty()) {
                from.socket_sid = random_sid();
                m_engine_by_socket[from.socket_sid] = engine_sid;
            }
            Packet accepted{SocketPacket::Connect, "/", std::nullopt, {{"sid", from.socket_sid}}};
            send_to(from, encode_packet(accepted));
            return;
        }
        case SocketPacket::Disconnect:
            if (!from.socket_sid.empty()) m_engine_by_socket.erase(from.socket_sid);
            from.socket_sid.clear();
            from.is_panel = false;
            return;
        case SocketPacket::Event:
            if (from.socket_sid.empty()) return;
            handle_event(from, packet->data[0].get<std::string>(), packet->data, packet->ack_id);
            return;
        default:
            return;
    }
}

namespace {

// Only the two fields the panel reads, with their types settled here.
nlohmann::json progress_of(const nlohmann::json& payload) {
    bool loading = payload.is_object() && payload.value("loading", false) == true;
    bool has_percent = payload.is_object() && payload.contains("percent") && payload["percent"].is_number();
    return {{"loading", loading}, {"percent", has_percent ? payload["percent"] : nlohmann::json(0)}};
}

}  // namespace

// Only stored images of the panel's own institution ("<company>/…") are relayed.
nlohmann::json Hub::checked_sheets(const nlohmann::json& payload, const std::string& company) const {
    auto sheets = nlohmann::json::array();
    if (!payload.is_array() || company.empty()) return sheets;
    for (const auto& reference : payload) {
        const bool own = reference.is_object() && reference.contains("path") &&
                         reference["path"].is_string() &&
                         reference["path"].get<std::string>().starts_with(company + "/");
        if (!own) continue;
        if (!m_check)
            sheets.push_back(reference);
        else if (auto checked = m_check(reference))
            sheets.push_back(*checked);
    }
    return sheets;
}

void Hub::handle_event(Connection& from, const std::string& name, const nlohmann::json& args,
                       std::optional<std::int64_t> ack_id) {
    const nlohmann::json payload = args.size() > 1 ? args[1] : nlohmann::json{};
    auto reply = [&](bool ok, std::string_view message) {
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
        std::string panel_sid =
            payload.is_object() ? payload.value("webQrSocketId", std::string{}) : std::string{};
        std::string key = payload.is_object() ? payload.value("uniqueKey", std::string{}) : std::string{};
        Connection* panel = panel_sid.empty() ? nullptr : panel_by_socket(panel_sid);
        if (!panel || key.empty() || panel == &from) {
            reply(false, "Eşleşecek panel bulunamadı. QR kodunu yeniden okutun.");
            return;
        }
        from.paired_panel = panel_sid;
        const auto company = payload.value("company_id", nlohmann::json{});
        from.company = company.is_number_integer() ? std::to_string(company.get<std::int64_t>())
                       : company.is_string() && !company.get<std::string>().empty() &&
                               company.get<std::string>().find_first_not_of("0123456789") == std::string::npos
                           ? company.get<std::string>()
                           : std::string{};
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
        if (name == "loadingWeb")
            send_to(*panel, encode_event("loadingWeb", progress_of(payload)));
        else
            send_to(*panel, encode_event("webDocumentScannerImages", checked_sheets(payload, from.company)));
        reply(true, {});
        return;
    }
    reply(false, "Bilinmeyen olay.");
}

}  // namespace kelvora::realtime
