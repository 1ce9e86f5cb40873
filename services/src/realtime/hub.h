#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::realtime {

// One end of a socket connection. send() may be called from any thread.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void send(std::string frame) = 0;
    virtual void close() = 0;
};

// The exam-procedure events between panels and mobile readers: a panel
// announces itself ("socket_info") and learns its id ("connect_app"); a
// reader pairs with that id and the page's key ("listenWebQrCode") and then
// sends sheet references ("webDocumentScannerImages") and progress
// ("loadingWeb"), which reach the paired panel and no other.
class Hub {
public:
    // Checks one sheet reference a reader sends against the uploads of the
    // institution it paired for; returns it as the panel should see it, or
    // nullopt to drop it (only that institution's stored sheets pass).
    using SheetCheck = std::function<std::optional<nlohmann::json>(const nlohmann::json& reference,
                                                                   std::int64_t company_id)>;

    explicit Hub(SheetCheck check = {});

    // Registers a new connection and sends its handshake; returns its id.
    std::string attach(std::shared_ptr<Peer> peer);
    void detach(const std::string& engine_sid);
    // One Engine.IO message payload (the text after "4"). Never throws: a
    // frame with a field of the wrong type is refused with an answer.
    void on_message(const std::string& engine_sid, std::string_view payload);
    void close_all();
    [[nodiscard]] std::size_t size() const;

private:
    struct Connection {
        std::weak_ptr<Peer> peer;
        std::string socket_sid;  // set once the default namespace is joined
        bool is_panel = false;
        std::string paired_panel;         // socket id of the panel a reader paired with
        std::int64_t paired_company = 0;  // the institution named in that panel's QR code
    };

    void handle_event(Connection& from, const std::string& name, const nlohmann::json& args,
                      std::optional<std::int64_t> ack_id);
    nlohmann::json checked_sheets(const nlohmann::json& payload, std::int64_t company_id) const;
    void send_to(const Connection& to, const std::string& frame);
    Connection* panel_by_socket(const std::string& socket_sid);

    SheetCheck m_check;
    // This mutex guards m_connections and m_engine_by_socket.
    mutable std::mutex m_mutex;
    std::map<std::string, Connection, std::less<>> m_connections;  // by Engine.IO id
    std::map<std::string, std::string, std::less<>> m_engine_by_socket;
};

std::string random_sid();

}  // namespace kelvora::realtime
