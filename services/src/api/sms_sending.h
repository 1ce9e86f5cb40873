#pragma once

// The SMS module's one sending path for other resources (bulk SMS, payment notices): the institution's own
// integration, its originator and its credit. Nothing is queued when the integration is missing or the
// credit cannot cover the send (a Turkish 400).
#include "app/app_context.h"
#include "db/database.h"
#include "sms/provider.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvora::api::sms_sending {

sms::SendResult send(db::Session& session, app::AppContext& app, std::int64_t company_id,
                     const std::string& message, const std::vector<sms::Outgoing>& outgoing);

}  // namespace kelvora::api::sms_sending
