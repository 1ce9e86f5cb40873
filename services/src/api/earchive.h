#pragma once

// Electronic-archive invoices drafted for payments: the payments resource drafts one inside its own
// transaction when a collection is saved with the invoice switch on.
#include "app/app_context.h"
#include "db/database.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace kelvora::api::earchive_invoices {

// Drafts the payment's invoice on the portal, with the payment's registration as the buyer, and links
// it to the payment (`invoice_number`), all in the caller's transaction. Throws http::ApiError when the
// draft cannot be made, so that the caller's transaction, and with it the payment, is rolled back.
// Answers the draft's UUID.
std::string draft_for_payment(db::Session& tx, app::AppContext& app, std::int64_t company_id,
                              const nlohmann::json& payment, const nlohmann::json& registration);

// Deletes a draft made above whose transaction did not commit after all; failures are only reported on
// standard error, since the caller is already failing.
void withdraw_draft(app::AppContext& app, std::int64_t company_id, const std::string& uuid);

}  // namespace kelvora::api::earchive_invoices
