#pragma once

// The relay between the panel and the electronic-archive portal: the institution's portal credentials
// (the password sealed at rest, bound to the institution, never answered, never logged) and one portal
// session per institution, signed in on first use and again when the portal ends it.
#include "db/database.h"
#include "earchive/portal_client.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kelvora::app {
struct AppContext;
}

namespace kelvora::earchive {

struct Credentials {
    std::string username;
    std::string password;
    // What the panel holds in place of the password: random, changed with every save.
    std::string handle;
    bool verified = false;
};

std::optional<Credentials> load_credentials(db::Session& session, app::AppContext& app,
                                            std::int64_t company_id);
// Seals and stores them as verified; answers the new handle.
std::string store_credentials(db::Session& session, app::AppContext& app, std::int64_t company_id,
                              const std::string& username, const std::string& password);
void forget_credentials(db::Session& session, std::int64_t company_id);

// A download link's single use: which institution's invoice it opens, until when.
struct DocumentTicket {
    std::int64_t company_id = 0;
    std::string uuid;
    std::string approval;
    std::chrono::steady_clock::time_point expires;
};

// The portal session token of each institution, and the download links handed out.
class PortalSessions {
public:
    std::optional<std::string> token(std::int64_t company_id);
    void keep(std::int64_t company_id, std::string token);
    void forget(std::int64_t company_id);

    // A random ticket for a link that opens the invoice once, within a few minutes.
    std::string issue_ticket(DocumentTicket ticket);
    // The ticket's document, once; nullopt when unknown, used or expired.
    std::optional<DocumentTicket> redeem(const std::string& ticket);

private:
    std::mutex m_mutex;  // guards m_tokens and m_tickets
    std::map<std::int64_t, std::string> m_tokens;
    std::map<std::string, DocumentTicket> m_tickets;
};

PortalClient portal_client(const app::AppContext& app);

// Runs work with a session token of the institution's portal account: the kept one, else a fresh
// sign-in; when the portal says the session ended, signs in again and runs it once more. A portal
// failure becomes an http::ApiError with a Turkish message.
nlohmann::json with_portal(
    app::AppContext& app, std::int64_t company_id, const Credentials& credentials,
    const std::function<nlohmann::json(const PortalClient&, const std::string&)>& work);

// The http::ApiError a portal failure is answered with.
[[noreturn]] void refuse(const PortalError& error);

}  // namespace kelvora::earchive
