/*
 * Reads users, their branches and permissions, and assembles the JSON a client receives on signing
 * in. sign_in_answer builds on session_user, which in turn uses load_company. Stored JSON is
 * parsed without exceptions, and a value of the wrong shape is replaced by an empty one, so a
 * damaged column does not stop a sign-in. The company is passed in by the caller and is not
 * checked here against the user's branches; user_has_branch is the separate test for that.
 */
#include "auth/session_user.h"

#include "auth/tokens.h"

#include <algorithm>

namespace kelvora::auth {

namespace {

// Reads by position, so the order here must follow k_user_columns exactly; a column added in one
// place has to be added in the other.
UserRow read_user(const db::Statement& statement) {
    return UserRow{statement.int64(0), statement.int64(1),      statement.text(2),
                   statement.text(3),  statement.int64(4) != 0, statement.int64(5) != 0};
}

// Ends with a space because the callers append their WHERE clause directly.
constexpr const char* k_user_columns =
    "SELECT id, company_id, email, password_hash, is_two_factor, is_active FROM users ";

}  // namespace

// Returns inactive users as well, with is_active telling them apart; the comparison uses the
// address exactly as given.
std::optional<UserRow> find_user_by_email(db::Session& session, std::string_view email) {
    auto statement = session.prepare(std::string{k_user_columns} + "WHERE email = ?");
    statement.bind_all(email);
    if (!statement.step()) return std::nullopt;
    return read_user(statement);
}

std::optional<UserRow> find_user(db::Session& session, std::int64_t id) {
    auto statement = session.prepare(std::string{k_user_columns} + "WHERE id = ?");
    statement.bind_all(id);
    if (!statement.step()) return std::nullopt;
    return read_user(statement);
}

bool user_has_branch(db::Session& session, std::int64_t user_id, std::int64_t company_id) {
    auto statement = session.prepare("SELECT 1 FROM user_branches WHERE user_id = ? AND company_id = ?");
    statement.bind_all(user_id, company_id);
    // A row is enough for a yes; its content does not matter.
    return statement.step();
}

std::optional<nlohmann::json> load_company(db::Session& session, std::int64_t company_id) {
    auto statement = session.prepare("SELECT data, group_id FROM companies WHERE id = ?");
    statement.bind_all(company_id);
    if (!statement.step()) return std::nullopt;
    // The last argument turns parse exceptions off: bad text yields a discarded value, which is
    // not an object and so becomes {} on the next line.
    auto company = nlohmann::json::parse(statement.text(0), nullptr, false);
    if (!company.is_object()) company = nlohmann::json::object();
    // Set after parsing, so the table's own id and group win over fields of the same name inside
    // the stored data.
    company["id"] = company_id;
    company["group_id"] = statement.int64(1);
    return company;
}

// An unknown user, a user without a role and an unreadable key list all give an empty list, which
// means no permissions. Entries that are not strings are passed over.
std::vector<std::string> permission_keys(db::Session& session, std::int64_t user_id) {
    auto statement =
        session.prepare("SELECT r.keys FROM users u JOIN roles r ON r.id = u.role_id WHERE u.id = ?");
    statement.bind_all(user_id);
    std::vector<std::string> keys;
    if (!statement.step()) return keys;
    auto parsed = nlohmann::json::parse(statement.text(0), nullptr, false);
    if (parsed.is_array()) {
        for (const auto& key : parsed)
            if (key.is_string()) keys.push_back(key.get<std::string>());
    }
    // Gives a fixed order that does not depend on how the role's list was stored.
    std::sort(keys.begin(), keys.end());
    return keys;
}

nlohmann::json session_user(db::Session& session, std::int64_t user_id, std::int64_t company_id) {
    // The inner join drops a user whose role row is missing, so such a user gets the same empty
    // object as an unknown id.
    auto statement = session.prepare(
        "SELECT u.id, u.email, u.name, u.surname, u.phone, u.is_two_factor, u.password_update_recommended, "
        "r.id, r.name, r.keys "
        "FROM users u JOIN roles r ON r.id = u.role_id WHERE u.id = ?");
    statement.bind_all(user_id);
    if (!statement.step()) return nlohmann::json::object();
    auto keys = nlohmann::json::parse(statement.text(9), nullptr, false);
    nlohmann::json user{
        {"id", statement.int64(0)},
        {"email", statement.text(1)},
        {"name", statement.text(2)},
        {"surname", statement.text(3)},
        {"phone", statement.optional_text(4).value_or("")},
        {"is_two_factor", statement.int64(5) != 0},
        {"password_update_recommended", statement.int64(6) != 0},
        {"authorization", {{"id", statement.int64(7)}, {"authorization_name", statement.text(8)}}},
        {"authorization_keys", keys.is_array() ? keys : nlohmann::json::array()},
        {"company_id", company_id},
    };
    // Without a company row the client still gets an object holding the id, so the field is never
    // absent from a filled answer.
    user["company"] = load_company(session, company_id).value_or(nlohmann::json{{"id", company_id}});

    auto branches = nlohmann::json::array();
    // Lists the branches the user is linked to, whichever company the session is for. The name is
    // pulled out of the stored JSON by the query, so whole company records need not be parsed
    // here.
    auto rows = session.prepare(
        "SELECT c.id, json_extract(c.data, '$.company_name') FROM user_branches b "
        "JOIN companies c ON c.id = b.company_id WHERE b.user_id = ? ORDER BY c.id");
    rows.bind_all(user_id);
    while (rows.step()) branches.push_back({{"id", rows.int64(0)}, {"company_name", rows.text(1)}});
    user["branches"] = branches;
    return user;
}

nlohmann::json sign_in_answer(db::Session& session, std::int64_t user_id, std::int64_t company_id,
                              std::int64_t ttl_seconds) {
    auto user = session_user(session, user_id, company_id);
    // The fallback for a company whose data holds no site object. A stored one replaces it whole;
    // the two are not merged, so a stored object lacking has_v2_pages is sent without it.
    nlohmann::json site{{"engine", "legacy"}, {"has_v2_pages", false}};
    if (user["company"].contains("site") && user["company"]["site"].is_object())
        site = user["company"]["site"];
    return {
        {"tokens", issue_tokens(session, user_id, company_id, ttl_seconds)}, {"user", user}, {"site", site}};
}

}  // namespace kelvora::auth
