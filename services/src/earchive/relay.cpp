/*
 * Stands between its callers and PortalClient: it stores portal credentials in the database with
 * the password sealed, and keeps session tokens and download tickets in memory, so those vanish on
 * restart. with_portal is the centre: it takes the company's kept token or signs in with the given
 * Credentials, runs the caller's work, and repeats it once after a new sign-in if the session had
 * ended. Portal failures leave it through refuse as http::ApiError. PortalSessions guards both its
 * maps with one mutex, which is not held while the portal is being called.
 */
#include "earchive/relay.h"

#include "app/app_context.h"
#include "db/record_store.h"
#include "http/api_error.h"
#include "secrets/secret_box.h"

#include <sodium.h>

namespace kelvora::earchive {

using nlohmann::json;

namespace {

// Sealing and opening must use the same context, "gib:7" for company 7; with a changed prefix,
// passwords already stored would no longer open.
std::string context_of(std::int64_t company_id) {
    return "gib:" + std::to_string(company_id);
}

std::string random_handle() {
    unsigned char bytes[24];
    randombytes_buf(bytes, sizeof bytes);
    // 24 bytes become 48 hex digits, and sodium_bin2hex also writes a terminating zero, hence 49.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string("gib-") + hex;
}

}  // namespace

std::optional<Credentials> load_credentials(db::Session& session, app::AppContext& app,
                                            std::int64_t company_id) {
    auto row = session.prepare(
        "SELECT username, sealed_password, handle, verified FROM gib_credentials WHERE company_id = ?");
    row.bind_all(company_id);
    if (!row.step()) return std::nullopt;
    auto password = app.secret_box().open_for(context_of(company_id), row.text(1));
    // No row gives nullopt, but a row whose password cannot be opened is an error that asks the
    // user to enter it again.
    if (!password)
        throw http::ApiError(
            http::ApiErrorCode::Internal,
            "Kayıtlı GİB erişim bilgileri çözülemedi. Hesap ayarlarından bilgilerinizi yeniden "
            "girin.");
    return Credentials{row.text(0), std::move(*password), row.text(2), row.int64(3) != 0};
}

std::string store_credentials(db::Session& session, app::AppContext& app, std::int64_t company_id,
                              const std::string& username, const std::string& password) {
    auto handle = random_handle();
    // One row per company: a second save replaces it, handle included, so an earlier handle no
    // longer matches the stored one.
    session
        .prepare(
            "INSERT INTO gib_credentials (company_id, username, sealed_password, handle, verified, "
            "updated_at) "
            "VALUES (?, ?, ?, ?, 1, ?) ON CONFLICT(company_id) DO UPDATE SET username = excluded.username, "
            "sealed_password = excluded.sealed_password, handle = excluded.handle, verified = 1, "
            "updated_at = excluded.updated_at")
        .bind_all(company_id, username, app.secret_box().seal_for(context_of(company_id), password), handle,
                  db::now_iso())
        .run();
    return handle;
}

void forget_credentials(db::Session& session, std::int64_t company_id) {
    session.prepare("DELETE FROM gib_credentials WHERE company_id = ?").bind_all(company_id).run();
}

std::optional<std::string> PortalSessions::token(std::int64_t company_id) {
    std::lock_guard lock(m_mutex);
    auto it = m_tokens.find(company_id);
    if (it == m_tokens.end()) return std::nullopt;
    return it->second;
}

void PortalSessions::keep(std::int64_t company_id, std::string token) {
    std::lock_guard lock(m_mutex);
    m_tokens[company_id] = std::move(token);
}

void PortalSessions::forget(std::int64_t company_id) {
    std::lock_guard lock(m_mutex);
    m_tokens.erase(company_id);
}

std::string PortalSessions::issue_ticket(DocumentTicket ticket) {
    unsigned char bytes[24];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    std::lock_guard lock(m_mutex);
    auto now = std::chrono::steady_clock::now();
    // Expired tickets that nobody redeemed are cleared out here, on each new issue, which keeps
    // them from piling up in the map.
    std::erase_if(m_tickets, [&](const auto& entry) { return entry.second.expires < now; });
    m_tickets[hex] = std::move(ticket);
    return hex;
}

std::optional<DocumentTicket> PortalSessions::redeem(const std::string& ticket) {
    std::lock_guard lock(m_mutex);
    auto it = m_tickets.find(ticket);
    if (it == m_tickets.end()) return std::nullopt;
    auto found = std::move(it->second);
    // Erased before the expiry test and under the same lock, so two requests cannot both redeem a
    // ticket, and a late one is used up as well.
    m_tickets.erase(it);
    if (found.expires < std::chrono::steady_clock::now()) return std::nullopt;
    return found;
}

PortalClient portal_client(const app::AppContext& app) {
    auto ca =
        app.options.gib_ca_file.empty() ? app.options.data_dir / "tls" / "ca.pem" : app.options.gib_ca_file;
    return PortalClient(
        {app.options.gib_portal_url, ca, std::chrono::milliseconds(app.options.gib_timeout_ms)});
}

void refuse(const PortalError& error) {
    using http::ApiErrorCode;
    switch (error.kind()) {
        case PortalFailure::BadCredentials:
            throw http::ApiError(ApiErrorCode::BadRequest,
                                 "GİB e-Arşiv portalı kullanıcı kodunu veya şifreyi kabul etmedi. Hesap "
                                 "ayarlarından GİB bilgilerinizi kontrol edin.");
        case PortalFailure::SessionExpired:
            throw http::ApiError(ApiErrorCode::Unavailable,
                                 "GİB e-Arşiv oturumu sona erdi ve yenilenemedi. Lütfen yeniden deneyin.");
        case PortalFailure::Refused:
            throw http::ApiError(ApiErrorCode::BadRequest,
                                 std::string("GİB e-Arşiv portalı işlemi reddetti: ") + error.what());
        case PortalFailure::Unavailable:
        case PortalFailure::TimedOut:
        case PortalFailure::Unreachable:
            throw http::ApiError(ApiErrorCode::Unavailable, error.what());
    }
    throw http::ApiError(ApiErrorCode::Unavailable, error.what());
}

// work can run twice: with a kept token that the portal rejects, then with a fresh one. It
// therefore has to bear repeating and use the token it is given each time.
json with_portal(app::AppContext& app, std::int64_t company_id, const Credentials& credentials,
                 const std::function<json(const PortalClient&, const std::string&)>& work) {
    auto client = portal_client(app);
    auto& sessions = app.portal_sessions();
    try {
        auto token = sessions.token(company_id);
        if (token) {
            try {
                return work(client, *token);
            } catch (const PortalError& error) {
                // Other failures go on to the outer catch; an ended session falls through to the
                // sign-in below.
                if (error.kind() != PortalFailure::SessionExpired) throw;
                sessions.forget(company_id);
            }
        }
        auto fresh = client.sign_in(credentials.username, credentials.password);
        sessions.keep(company_id, fresh);
        return work(client, fresh);
    } catch (const PortalError& error) {
        // A fresh token that was rejected too is dropped, so the next call starts with a sign-in;
        // there is no third try here.
        if (error.kind() == PortalFailure::SessionExpired || error.kind() == PortalFailure::BadCredentials)
            sessions.forget(company_id);
        refuse(error);
    }
}

}  // namespace kelvora::earchive
