/*
 * Serves small read-only lists to signed-in callers: three collections returned whole, and the
 * companies the user is linked to. Each handler resolves the institution first, then opens a
 * reader session and answers without paging.
 */
#include "api/registry.h"
#include "app/app_context.h"
#include "db/record_store.h"

namespace kelvora::api {

namespace {

// A whole small collection of the caller's institution, as a bare list.
http::Handler whole_collection(std::string collection) {
    // The collection name is captured by value because the handler outlives this call and runs
    // again for later requests.
    return [collection](http::Call& call) {
        auto company_id = call.company_id();
        auto session = call.app.db().reader();
        return http::Response::json(200, db::records::all(session, collection, company_id));
    };
}

// The institutions of the caller's group that the caller may switch to.
http::Response switchable_branches(http::Call& call) {
    const auto& who = call.identity();
    (void)call.company_id();
    auto session = call.app.db().reader();
    auto rows = session.prepare(
        "SELECT c.id, json_extract(c.data, '$.company_name') FROM user_branches b "
        "JOIN companies c ON c.id = b.company_id WHERE b.user_id = ? ORDER BY c.id");
    // The result depends on the user id and not on the company id, so a user without rows in
    // user_branches gets an empty array.
    rows.bind_all(who.user_id);
    auto list = nlohmann::json::array();
    while (rows.step()) list.push_back({{"id", rows.int64(0)}, {"company_name", rows.text(1)}});
    return http::Response::json(200, list);
}

}  // namespace

void register_lookups(http::Router& router) {
    using http::Access;
    router.get("/periods/list", Access::Authenticated, whole_collection("periods"));
    router.get("/paymentmethod/list", Access::Authenticated, whole_collection("payment_methods"));
    router.get("/paymentinstallment/list", Access::Authenticated, whole_collection("payment_installments"));
    router.get("/branches/change/list", Access::Authenticated, switchable_branches);
}

}  // namespace kelvora::api
