/*
 * Gives any kind of per-student record the same list, create, update and delete handlers, driven
 * by a StudentRecords description. Registration moves the description into shared read-only
 * ownership and binds it into the four routes. Update and delete go through owned_record, which
 * ties the record to the student named in the call, in the same transaction as the write. The
 * kind's own checks live in its fields function, which runs before the transaction opens.
 */
#include "api/student_records.h"

#include "api/registrations_common.h"
#include "app/app_context.h"

#include <memory>

namespace kelvora::api {

namespace {

using Kind = std::shared_ptr<const StudentRecords>;

// A missing, non-integer, zero or negative id gives nothing, which owned_record answers like an
// unknown record.
std::optional<std::int64_t> record_id(const nlohmann::json& body) {
    if (!body.is_object() || !body.contains("id")) return std::nullopt;
    auto id = http::json_integer(body["id"]);
    if (!id || *id <= 0) return std::nullopt;
    return id;
}

// The record the body names, checked to belong to the student the call names.
nlohmann::json owned_record(const StudentRecords& kind, db::Session& session, std::int64_t company_id,
                            const http::Call& call) {
    auto id = record_id(call.body());
    auto student_id = student_id_of(call, kind.owner_param);
    auto record = id ? db::records::find(session, kind.collection, company_id, *id) : std::nullopt;
    // A bad id, a missing record and another student's record share one answer, so the caller does
    // not learn that the record exists elsewhere.
    if (!record || http::json_integer((*record)[kind.owner_field]) != student_id)
        throw http::ApiError(http::ApiErrorCode::NotFound, kind.not_found);
    return *record;
}

http::Response list(const StudentRecords& kind, http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call, kind.owner_param);
    auto session = call.app.db().reader();
    if (!kind.paged)
        return http::Response::json(200, records_where(session, kind.collection, company_id, kind.owner_field,
                                                       std::to_string(student_id)));
    // A page or limit left out of the query keeps the default of ListQuery.
    db::ListQuery query;
    if (auto page = call.query.integer("page")) query.page = *page;
    if (auto limit = call.query.integer("limit")) query.limit = *limit;
    query.filters.emplace_back(kind.owner_field, std::to_string(student_id));
    return http::Response::json(200,
                                db::records::list(session, kind.collection, company_id, query).envelope());
}

http::Response create(const StudentRecords& kind, http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call, kind.owner_param);
    auto fields = kind.fields(call.body());
    // Set after the fields function has run, so the student named in the call wins over any owner
    // id it returned.
    fields[kind.owner_field] = student_id;
    // The registration is looked up only for its check, and its result is discarded. It shares the
    // transaction with the insert, so the student cannot stop being live between the two.
    auto tx = call.app.db().transaction();
    (void)live_registration(tx, company_id, student_id);
    auto created = db::records::insert(tx, kind.collection, company_id, std::move(fields));
    tx.commit();
    return http::Response::json(200, created);
}

http::Response update(const StudentRecords& kind, http::Call& call) {
    auto company_id = call.company_id();
    auto fields = kind.fields(call.body());
    // Without this, a body naming another student could move the record to that student.
    fields.erase(kind.owner_field);
    auto tx = call.app.db().transaction();
    auto record = owned_record(kind, tx, company_id, call);
    auto updated =
        db::records::update(tx, kind.collection, company_id, record["id"].get<std::int64_t>(), fields);
    tx.commit();
    // Dereferenced without a check because owned_record has just found the row in this
    // transaction.
    return http::Response::json(200, *updated);
}

http::Response remove(const StudentRecords& kind, http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    auto record = owned_record(kind, tx, company_id, call);
    db::records::remove(tx, kind.collection, company_id, record["id"].get<std::int64_t>());
    tx.commit();
    return http::Response::json(200, {{"success", true}});
}

// The lambda holds a share of the description, which keeps it alive after registration returns.
http::Handler bound(Kind kind, http::Response (*handler)(const StudentRecords&, http::Call&)) {
    return [kind = std::move(kind), handler](http::Call& call) { return handler(*kind, call); };
}

}  // namespace

void register_student_records(http::Router& router, const std::string& base, StudentRecords kind) {
    using http::Access;
    using http::Action;
    auto shared = std::make_shared<const StudentRecords>(std::move(kind));
    auto add = [&](const char* method, const std::string& path, http::Handler handler,
                   std::optional<http::Permission> permission) {
        // An empty area drops whatever permission was passed, including a set update_permission,
        // and leaves sign-in as the only condition.
        http::Route route{method,
                          path,
                          Access::Authenticated,
                          std::move(handler),
                          http::k_default_body_limit,
                          shared->area.empty() ? std::nullopt : std::move(permission)};
        // The list reads its input from the query, so its route accepts no body.
        if (route.method == "GET") route.body_limit = 0;
        router.add(std::move(route));
    };
    auto update_permission = shared->update_permission.value_or(http::needs(shared->area, Action::Edit));
    add("GET", base + "/list", bound(shared, list), http::needs(shared->area));
    add("POST", base + "/create", bound(shared, create), http::needs(shared->area, Action::Create));
    add("POST", base + "/update", bound(shared, update), update_permission);
    add("POST", base + "/delete", bound(shared, remove), http::needs(shared->area, Action::Delete));
}

}  // namespace kelvora::api
