#pragma once

#include "app/app_context.h"
#include "db/database.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::api {

// The notices one change sends to students and parents. Mobile pushes go to
// the outbox; SMS notices are gathered and sent as one package through the
// SMS module's sending path (sms_sending.h), inside the change's own
// transaction, so that they follow the same rules as every other SMS.
class Notices {
public:
    explicit Notices(std::string subject) : m_subject(std::move(subject)) {}

    void push(std::string_view token, std::string_view text);
    void sms(std::string phone, std::string text);

    // Sends what was gathered. Returns a Turkish warning when the SMS part
    // could not be sent (the change itself still stands), else empty text.
    std::string send(db::Session& session, app::AppContext& app, std::int64_t company_id);

    [[nodiscard]] std::int64_t count() const {
        return static_cast<std::int64_t>(m_push.size() + m_sms.size());
    }

private:
    struct Sms {
        std::string phone;
        std::string text;
    };
    std::string m_subject;
    std::vector<Sms> m_sms;
    std::vector<std::pair<std::string, std::string>> m_push;
};

}  // namespace kelvora::api
