/*
 * Answers one search text with three short lists: registrations, users and current accounts of the
 * caller's company. The handler trims the text, turns it into a single LIKE pattern and passes
 * that pattern, with one shared database session, to three finders, each of which runs one
 * prepared statement and returns a JSON array. Text under two characters gets the same answer
 * shape with empty arrays, before a session is opened.
 */
#include "api/fields.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "db/record_store.h"

namespace kelvora::api {

namespace {

// Applied to each list separately, so one answer carries at most 15 rows.
constexpr int k_group_limit = 5;

// A hit on the parent's name or on the identity still returns the student's name, so the matched
// text may not show in the result.
nlohmann::json find_students(db::Session& session, std::int64_t company_id, const std::string& pattern) {
    auto rows = session.prepare(
        "SELECT id, json_extract(data, '$.name_lastname'), json_extract(data, '$.state'), json_extract(data, "
        "'$.classes.name'), "
        "json_extract(data, '$.parent_phone') FROM records WHERE collection = 'registrations' AND company_id "
        "= ? "
        "AND json_extract(data, '$.state') IN ('pre', 'certain') "
        "AND (json_extract(data, '$.name_lastname') LIKE ? ESCAPE '\\' OR json_extract(data, "
        "'$.parent_name_lastname') LIKE ? ESCAPE '\\' "
        "OR json_extract(data, '$.identity') LIKE ? ESCAPE '\\') ORDER BY id LIMIT ?");
    // The pattern is bound once per LIKE placeholder. Another searched column needs another
    // placeholder and another bind, in the same order.
    rows.bind_all(company_id, pattern, pattern, pattern, k_group_limit);
    auto list = nlohmann::json::array();
    while (rows.step()) {
        nlohmann::json student{
            {"id", rows.int64(0)},
            {"name_lastname", rows.optional_text(1).value_or("")},
            {"registration_type", rows.optional_text(2).value_or("") == "pre" ? "pre" : "certain"}};
        // A missing class or phone leaves its key out instead of sending null.
        if (auto class_name = rows.optional_text(3)) student["class_name"] = *class_name;
        if (auto phone = rows.optional_text(4)) student["parent_phone"] = *phone;
        list.push_back(std::move(student));
    }
    return list;
}

nlohmann::json find_users(db::Session& session, std::int64_t company_id, const std::string& pattern) {
    // In SQLite || binds tighter than LIKE, so the pattern meets the joined "name surname" and
    // text that spans both can match.
    auto rows = session.prepare(
        "SELECT u.id, u.name, u.surname, u.email FROM users u JOIN user_branches b ON b.user_id = u.id "
        "WHERE b.company_id = ? AND (u.name || ' ' || u.surname LIKE ? ESCAPE '\\' OR u.email LIKE ? ESCAPE "
        "'\\') "
        "ORDER BY u.id LIMIT ?");
    rows.bind_all(company_id, pattern, pattern, k_group_limit);
    auto list = nlohmann::json::array();
    while (rows.step())
        list.push_back({{"id", rows.int64(0)},
                        {"name", rows.text(1)},
                        {"surname", rows.text(2)},
                        {"email", rows.text(3)}});
    return list;
}

nlohmann::json find_current_accounts(db::Session& session, std::int64_t company_id,
                                     const std::string& pattern) {
    // An account is named as its pages name it: the company's name, else the person's name and surname.
    auto rows = session.prepare(
        "SELECT id, name FROM (SELECT id, COALESCE(NULLIF(json_extract(data, '$.company_name'), ''), "
        "TRIM(COALESCE(json_extract(data, '$.name'), '') || ' ' || COALESCE(json_extract(data, '$.surname'), "
        "''))) "
        "AS name FROM records WHERE collection = 'current_accounts' AND company_id = ?) "
        "WHERE name LIKE ? ESCAPE '\\' ORDER BY id LIMIT ?");
    rows.bind_all(company_id, pattern, k_group_limit);
    auto list = nlohmann::json::array();
    while (rows.step()) list.push_back({{"id", rows.int64(0)}, {"name", rows.optional_text(1).value_or("")}});
    return list;
}

// Students, users and current accounts of the institution whose names hold the text.
http::Response global_search(http::Call& call) {
    auto company_id = call.company_id();
    auto text = trim(call.query.get("q").value_or(""));
    nlohmann::json answer{{"students", nlohmann::json::array()},
                          {"users", nlohmann::json::array()},
                          {"current_accounts", nlohmann::json::array()}};
    if (utf8_length(text) < 2) return http::Response::json(200, answer);
    auto pattern = db::like_pattern(text);
    auto session = call.app.db().session();
    answer["students"] = find_students(session, company_id, pattern);
    answer["users"] = find_users(session, company_id, pattern);
    answer["current_accounts"] = find_current_accounts(session, company_id, pattern);
    return http::Response::json(200, answer);
}

}  // namespace

void register_global_search(http::Router& router) {
    router.get("/search/global", http::Access::Authenticated, global_search);
}

}  // namespace kelvora::api
