/*
 * Gathers pushes and SMS messages in memory and passes them on when send is called with the
 * caller's session. Pushes go first; a refused SMS package does not undo them. send leaves both
 * lists filled, so a second call would send the same notices again.
 */
#include "api/notices.h"

#include "api/sms_sending.h"
#include "http/api_error.h"
#include "sms/provider.h"

namespace kelvora::api {

void Notices::push(std::string_view token, std::string_view text) {
    m_push.emplace_back(std::string(token), std::string(text));
}

void Notices::sms(std::string phone, std::string text) {
    m_sms.push_back({std::move(phone), std::move(text)});
}

std::string Notices::send(db::Session& session, app::AppContext& app, std::int64_t company_id) {
    for (const auto& [token, text] : m_push) app::send_to_outbox(session, "push", token, text);
    if (m_sms.empty()) return {};
    std::vector<sms::Outgoing> outgoing;
    outgoing.reserve(m_sms.size());
    for (const auto& message : m_sms) outgoing.push_back({message.phone, message.text});
    try {
        // Nothing is written when the credit cannot cover the package.
        sms_sending::send(session, app, company_id, m_subject, outgoing);
    } catch (const http::ApiError& refused) {
        // A BadRequest becomes a warning text; other errors leave this method, so the caller does
        // not take them for a finished change.
        if (refused.code() != http::ApiErrorCode::BadRequest) throw;
        return "Kayıt yapıldı ancak " + std::to_string(m_sms.size()) +
               " SMS bildirimi gönderilemedi: " + refused.what();
    }
    return {};
}

}  // namespace kelvora::api
