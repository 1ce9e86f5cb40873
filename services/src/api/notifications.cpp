/*
 * Serves the unread counters and the notification list, and records when a user last opened that
 * list. Notifications are not flagged one by one: mark_read stores a single time per user and
 * institution, and unread_counts counts what was created after it. Private messages work
 * differently, with an is_read value of their own that mark_read leaves alone.
 */
#include "api/list_params.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "db/record_store.h"
#include "http/api_error.h"

namespace kelvora::api {

namespace {

// When the caller last opened the institution's notifications; empty when never.
std::string last_read_at(db::Session& session, std::int64_t company_id, std::int64_t user_id) {
    // The highest id wins, so the latest mark is used even if several rows exist for one user.
    auto row = session.prepare(
        "SELECT json_extract(data, '$.read_at') FROM records WHERE collection = 'notification_reads' "
        "AND company_id = ? AND json_extract(data, '$.user_id') = ? ORDER BY id DESC LIMIT 1");
    row.bind_all(company_id, user_id);
    // A missing row and a row without read_at give the same result, so the caller need not tell
    // them apart.
    return row.step() ? row.optional_text(0).value_or("") : "";
}

std::int64_t count_of(db::Statement& statement) {
    return statement.step() ? statement.int64(0) : 0;
}

// The header's two counters for the signed-in user.
http::Response unread_counts(http::Call& call) {
    auto company_id = call.company_id();
    auto user_id = call.identity().user_id;
    // The user_id parameter is optional and is merely compared; the queries below use the
    // signed-in user's id in either case.
    if (auto asked = call.query.integer("user_id"); asked && *asked != user_id)
        throw http::ApiError(http::ApiErrorCode::Forbidden,
                             "Başka bir kullanıcının sayaçları görüntülenemez.");
    auto session = call.app.db().session();
    auto messages = session.prepare(
        "SELECT COUNT(*) FROM records WHERE collection = 'private_messages' AND company_id = ? "
        "AND json_extract(data, '$.to_user_id') = ? AND json_extract(data, '$.is_read') = 0");
    messages.bind_all(company_id, user_id);
    auto notifications = session.prepare(
        "SELECT COUNT(*) FROM records WHERE collection = 'notifications' AND company_id = ? AND created_at > "
        "?");
    // The comparison needs created_at and read_at in the same sortable format. mark_read writes
    // read_at with db::now_iso(), so a change of format there would upset this count.
    notifications.bind_all(company_id, last_read_at(session, company_id, user_id));
    return http::Response::json(200, {{"messages_unread_count", count_of(messages)},
                                      {"notifications_unread_count", count_of(notifications)}});
}

// The institution's notifications; the institution travels as "notifications_id".
http::Response notification_list(http::Call& call) {
    auto company_id = call.company_id("notifications_id");
    auto query = list_query(call);
    auto session = call.app.db().session();
    return http::Response::json(200,
                                db::records::list(session, "notifications", company_id, query).envelope());
}

// Marks every notification of the institution as seen by the caller.
http::Response mark_read(http::Call& call) {
    auto company_id = call.company_id("notifications_id");
    auto user_id = call.identity().user_id;
    auto tx = call.app.db().transaction();
    // Delete and insert share one transaction, so the old mark is replaced as a whole: one row per
    // user remains, and a failed insert does not cost the user the earlier mark.
    tx.prepare(
          "DELETE FROM records WHERE collection = 'notification_reads' AND company_id = ? AND "
          "json_extract(data, '$.user_id') = ?")
        .bind_all(company_id, user_id)
        .run();
    db::records::insert(tx, "notification_reads", company_id,
                        {{"user_id", user_id}, {"read_at", db::now_iso()}});
    tx.commit();
    return http::Response::json(200, nlohmann::json::object());
}

}  // namespace

void register_notifications(http::Router& router) {
    using http::Access;
    router.get("/unreads/list", Access::Authenticated, unread_counts);
    router.get("/notifications/list", Access::Authenticated, notification_list);
    router.post("/notifications/read", Access::Authenticated, mark_read);
}

}  // namespace kelvora::api
