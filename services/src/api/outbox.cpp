/*
 * Lists the messages kept in the outbox table as a JSON array, newest first, on a route open to
 * loopback callers only.
 */
#include "api/registry.h"

#include "app/app_context.h"

namespace kelvora::api {

namespace {

http::Response list_outbox(http::Call& call) {
    // Everything unless ?limit=N asks for only the newest N.
    std::int64_t limit = -1;
    // A limit of zero or below leaves the -1 in place, which SQLite reads as no limit at all.
    if (auto wanted = call.query.integer("limit"); wanted && *wanted > 0) limit = *wanted;
    auto session = call.app.db().reader();
    auto rows = session.prepare(
        "SELECT channel, to_addr, text, created_at, package_id FROM outbox ORDER BY id DESC LIMIT ?");
    rows.bind_all(limit);
    auto list = nlohmann::json::array();
    while (rows.step()) {
        nlohmann::json row = {{"channel", rows.text(0)},
                              {"to", rows.text(1)},
                              {"text", rows.text(2)},
                              {"created_at", rows.text(3)}};
        // The member is left out when the column is NULL. As text, a large 64-bit id keeps all its
        // digits in clients that read JSON numbers as doubles.
        if (!rows.is_null(4)) row["package_id"] = std::to_string(rows.int64(4));
        list.push_back(std::move(row));
    }
    return http::Response::json(200, list);
}

}  // namespace

void register_outbox(http::Router& router) {
    router.add_unprefixed(http::Route{"GET", "/_local/outbox", http::Access::LoopbackOnly, list_outbox, 0});
}

}  // namespace kelvora::api
