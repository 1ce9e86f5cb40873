#include "api/registry.h"
#include "app/app_context.h"
#include "db/record_store.h"

namespace kelvora::api {

namespace {

// The institution's online-payment workplace record; an empty answer when it has none.
http::Response workplace_inquiry(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().session();
    auto records = db::records::all(session, "payment_workplaces", company_id);
    if (!records.is_array() || records.empty()) return http::Response::json(200, nullptr);
    return http::Response::json(200, records.front());
}

}  // namespace

void register_workplace_inquiry(http::Router& router) {
    router.get("/iyzipay/market-place/workplace-inquiry", http::needs("ROLE_ACCOUNT_SETTINGS"),
               workplace_inquiry);
}

}  // namespace kelvora::api
