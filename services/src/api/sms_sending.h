#pragma once

// The one sending path for every SMS the services send (bulk SMS, payment notices, the notices of roll calls,
// homework and timetables): through the institution's own integration, under its originator, charged to its
// credit, as one package. Throws a Turkish 400 and queues nothing when the credit cannot cover the package.
// An institution without an integration loses nothing: its messages wait in the outbox as written, uncharged
// and in no package.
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
