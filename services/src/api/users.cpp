/*
 * Manages the user accounts of an institution group: listing, creating, editing, switching on and
 * off, and mailing a link to set the password. The group is derived from the caller's company, and
 * users, roles and branches are looked up against it. The writing handlers work in one
 * transaction, check first, then write, and commit last, so an error on the way leaves neither a
 * half-changed account nor a queued mail. No password is accepted here: a new account gets the
 * hash of a random token that is not kept, and the user replaces it through the mailed code.
 */
#include "api/admin_common.h"
#include "api/list_params.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "auth/codes.h"
#include "auth/passwords.h"
#include "auth/roles.h"
#include "auth/tokens.h"
#include "db/record_store.h"

#include <algorithm>
#include <set>

namespace kelvora::api {

namespace {

using admin::require_id;
using admin::require_text;
using http::Action;
using http::Permission;

const Permission k_view{{"ROLE_USERS"}, Action::View};
const Permission k_create{{"ROLE_USERS"}, Action::Create};
const Permission k_edit{{"ROLE_USERS"}, Action::Edit};

// user_json reads these columns by position, 0 to 10, so a column added or moved here must be
// matched there. The callers append their own WHERE using the aliases u and c.
constexpr const char* k_user_select =
    "SELECT u.id, u.name, u.surname, u.email, u.phone, u.is_active, u.is_two_factor, u.role_id, r.name, "
    "u.created_at, u.company_id FROM users u JOIN roles r ON r.id = u.role_id "
    "JOIN companies c ON c.id = u.company_id ";

// The name lives in the company's JSON data and may be absent there, which gives an empty text.
nlohmann::json branches_of(db::Session& session, std::int64_t user_id) {
    auto rows = session.prepare(
        "SELECT c.id, json_extract(c.data, '$.company_name') FROM user_branches b "
        "JOIN companies c ON c.id = b.company_id WHERE b.user_id = ? ORDER BY c.id");
    rows.bind_all(user_id);
    auto list = nlohmann::json::array();
    while (rows.step())
        list.push_back({{"id", rows.int64(0)}, {"company_name", rows.optional_text(1).value_or("")}});
    return list;
}

// Expects a row of k_user_select on which step() has succeeded. It runs a further query for the
// branches, so a list page costs one extra query per user.
nlohmann::json user_json(db::Session& session, const db::Statement& row) {
    auto id = row.int64(0);
    return {{"id", id},
            {"name", row.text(1)},
            {"surname", row.text(2)},
            {"email", row.text(3)},
            {"phone", row.optional_text(4).value_or("")},
            {"is_active", row.int64(5) != 0},
            {"is_two_factor", row.int64(6) != 0},
            {"authorization", {{"id", row.int64(7)}, {"authorization_name", row.text(8)}}},
            {"created_at", row.text(9)},
            {"company_id", row.int64(10)},
            {"branches", branches_of(session, id)}};
}

// A user of the caller's institution group, or 404.
nlohmann::json require_user(db::Session& session, std::int64_t group, std::int64_t id) {
    // The group is part of the condition, so a user of another group looks the same as one that
    // does not exist. Handlers use this both as the check before writing and to read the answer
    // back afterwards.
    auto row = session.prepare(std::string{k_user_select} + "WHERE u.id = ? AND c.group_id = ?");
    row.bind_all(id, group);
    if (!row.step()) admin::not_found("Kullanıcı bulunamadı.");
    return user_json(session, row);
}

// Missing and null give the fallback, 0 is false and other integers are true. A value that cannot
// be read is refused rather than silently taken as false.
bool flag(const nlohmann::json& body, std::string_view key, bool fallback) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    if (auto n = http::json_integer(*it)) return *n != 0;
    bad_request("Geçersiz değer: " + std::string{key});
}

struct UserFields {
    std::string name, surname, email, phone;
    std::int64_t role_id = 0;
    std::vector<std::int64_t> branches;
    bool two_factor = false;
};

// The fields of the create and edit forms; a role and branches of the caller's group.
UserFields read_fields(db::Session& session, std::int64_t group, const nlohmann::json& body) {
    UserFields f;
    f.name = require_text(body, "name", "Ad");
    f.surname = require_text(body, "surname", "Soyad");
    // Lower-cased before it is compared or stored, because require_free_email uses a plain
    // equality that would otherwise treat "ALI" and "ali" as different.
    f.email = ascii_lower(require_text(body, "email", "Email adresi", 254));
    if (!looks_like_email(f.email)) bad_request("Geçersiz email adresi girdiniz");
    f.phone = trim(text_field(body, "phone").value_or(""));
    // The phone may be left empty. A number written with a leading 0 or a country code has the
    // wrong length and is refused, not shortened.
    if (!f.phone.empty() && (f.phone.size() != 10 || !all_digits(f.phone) || f.phone.front() != '5'))
        bad_request("Telefon numarası 5 ile başlayan 10 haneli bir numara olmalıdır.");
    f.role_id = require_id(body, "role_id", "Lütfen bir rol seçin.");
    auto role = session.prepare("SELECT 1 FROM roles WHERE id = ? AND group_id = ?");
    role.bind_all(f.role_id, group);
    if (!role.step()) bad_request("Seçilen rol bulunamadı.");
    // The set drops duplicates and sorts: 7, 3, 7 becomes 3, 7. Hence front() of the result, which
    // create and update use as a fallback home, is the lowest id.
    std::set<std::int64_t> branches;
    if (auto it = body.find("branches"); it != body.end() && it->is_array()) {
        for (const auto& item : *it) {
            // Accepts both plain ids and objects with an id, the form in which user_json returns
            // branches.
            auto id = http::json_integer(item.is_object() && item.contains("id") ? item["id"] : item);
            if (!id || auth::group_of(session, *id) != group) bad_request("Seçilen şube bulunamadı.");
            branches.insert(*id);
        }
    }
    // Also catches a missing list and one that is not an array. After this the list has at least
    // one entry, which the callers' use of front() depends on.
    if (branches.empty()) bad_request("Kullanıcının çalışacağı en az bir şube seçin.");
    f.branches.assign(branches.begin(), branches.end());
    f.two_factor = flag(body, "is_two_factor", false);
    return f;
}

// The except id is the user being edited, who may keep the present address; create passes 0 to
// except nobody. Call it in the transaction that writes, so the address cannot be taken in
// between.
void require_free_email(db::Session& session, const std::string& email, std::int64_t except) {
    auto row = session.prepare("SELECT 1 FROM users WHERE email = ? AND id != ?");
    row.bind_all(email, except);
    if (row.step()) bad_request("Bu email adresiyle kayıtlı bir kullanıcı zaten var.");
}

// Replaces the whole set, so a branch left out is taken away. It needs the caller's transaction: a
// failure after the delete would otherwise leave the user without branches.
void store_branches(db::Session& session, std::int64_t user_id, const std::vector<std::int64_t>& branches) {
    session.prepare("DELETE FROM user_branches WHERE user_id = ?").bind_all(user_id).run();
    for (auto branch : branches)
        session.prepare("INSERT INTO user_branches (user_id, company_id) VALUES (?, ?)")
            .bind_all(user_id, branch)
            .run();
}

// Percent-encodes text for a query string, byte by byte: "@" becomes "%40" and "+" becomes "%2B",
// where a bare plus could be read as a space.
std::string url_component(std::string_view text) {
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned on purpose: with a signed char, a UTF-8 byte such as 0xC3 could be negative and
    // index outside k_hex.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(k_hex[c >> 4]);
            out.push_back(k_hex[c & 15]);
        }
    }
    return out;
}

// A one-time code by e-mail and the panel's link that sets the password with it.
void send_password_mail(db::Session& session, const std::string& email) {
    // The code is stored under the address it is mailed to. Both the code and the mail go through
    // the given session, so they take effect together when the caller commits.
    auto code = auth::random_code(6, auth::CodeAlphabet::LettersAndDigits);
    auth::store_code(session, "reset", email, code);
    // Only the address needs encoding, since the code consists of letters and digits. The ten
    // minutes are fixed text, so a change to the code's lifetime has to be repeated here.
    app::send_to_outbox(
        session, "email", email,
        "Kelvora hesabınızın şifresini belirlemek için bağlantı: /auth/forgot-password?email=" +
            url_component(email) + "&code=" + code + " (doğrulama kodu: " + code +
            "). Bağlantı 10 dakika geçerlidir.");
}

http::Response list(http::Call& call) {
    auto session = call.app.db().reader();
    auto group = auth::group_of(session, call.company_id());
    auto query = list_query(call);
    // Three states: no filter when the parameter is missing or empty, active for "1" or "true",
    // and inactive for any other text.
    std::optional<bool> active;
    if (auto given = call.query.get("is_active"); given && !given->empty())
        active = *given == "1" || *given == "true";
    // The numbered parameters switch a filter off by a neutral value: empty text for the search, 0
    // for the role, -1 for the active state. The joined name lets a search for a full name match,
    // which neither column alone would.
    const std::string where =
        "WHERE c.group_id = ?1 AND (?2 = '' OR u.name LIKE ?2 ESCAPE '\\' OR u.surname LIKE ?2 ESCAPE '\\' "
        "OR "
        "(u.name || ' ' || u.surname) LIKE ?2 ESCAPE '\\' OR u.email LIKE ?2 ESCAPE '\\' OR "
        "u.phone LIKE ?2 ESCAPE '\\') AND (?3 = 0 OR u.role_id = ?3) AND (?4 < 0 OR u.is_active = ?4) ";
    // Shared by the count and the page query, so the total describes exactly the filter that the
    // rows were chosen with.
    auto bind = [&](db::Statement& statement) {
        statement.bind_all(group, query.search ? db::like_pattern(*query.search) : std::string{},
                           call.query.integer("role_id").value_or(0), active ? (*active ? 1 : 0) : -1);
    };
    auto limit = std::clamp<std::int64_t>(query.limit, 1, db::records::k_max_page_size);
    auto page = std::max<std::int64_t>(query.page, 1);
    auto count =
        session.prepare("SELECT COUNT(*) FROM users u JOIN companies c ON c.id = u.company_id " + where);
    bind(count);
    count.step();
    db::Page answer;
    answer.page = page;
    answer.limit = limit;
    answer.total = count.int64(0);
    // Limit and offset are clamped integers written into the statement: page 3 with limit 20 gives
    // OFFSET 40. The id at the end of the order settles equal names, so a user does not move
    // between pages.
    auto rows =
        session.prepare(std::string{k_user_select} + where + "ORDER BY u.name, u.surname, u.id LIMIT " +
                        std::to_string(limit) + " OFFSET " + std::to_string((page - 1) * limit));
    bind(rows);
    while (rows.step()) answer.results.push_back(user_json(session, rows));
    return http::Response::json(200, answer.envelope());
}

http::Response create(http::Call& call) {
    auto tx = call.app.db().transaction();
    auto company = call.company_id();
    auto group = auth::group_of(tx, company);
    auto f = read_fields(tx, group, call.body());
    require_free_email(tx, f.email, 0);
    // The home company must be one of the user's branches. With the caller in company 5, branches
    // 3 and 5 give 5, while branches 3 and 4 give 3.
    auto home = std::find(f.branches.begin(), f.branches.end(), company) != f.branches.end()
                    ? company
                    : f.branches.front();
    auto now = db::now_iso();
    // No password until the user sets one through the e-mailed link.
    tx.prepare(
          "INSERT INTO users (company_id, email, password_hash, name, surname, phone, role_id, "
          "is_two_factor, "
          "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(home, f.email, auth::hash_password(auth::random_token()), f.name, f.surname, f.phone,
                  f.role_id, f.two_factor ? 1 : 0, now, now)
        .run();
    // Read before store_branches, whose own inserts would change the last id.
    auto id = tx.last_insert_id();
    store_branches(tx, id, f.branches);
    send_password_mail(tx, f.email);
    auto answer = require_user(tx, group, id);
    tx.commit();
    return http::Response::json(200, answer);
}

http::Response update(http::Call& call) {
    const auto& body = call.body();
    auto id = require_id(body, "id", "Kullanıcı seçin.");
    auto tx = call.app.db().transaction();
    auto group = auth::group_of(tx, call.company_id());
    // Read before the form is checked: it gives the 404, and the old role, home and address that
    // the steps below compare with.
    auto current = require_user(tx, group, id);
    auto f = read_fields(tx, group, body);
    require_free_email(tx, f.email, id);
    // Only a different role is refused, so users can still edit their own name or phone with the
    // role resent unchanged.
    if (id == call.identity().user_id && f.role_id != current["authorization"]["id"].get<std::int64_t>())
        bad_request("Kendi rolünüzü değiştiremezsiniz.");
    auto home = current["company_id"].get<std::int64_t>();
    // The home stays as it was while it is among the chosen branches; otherwise it moves to the
    // lowest id of the new list.
    if (std::find(f.branches.begin(), f.branches.end(), home) == f.branches.end()) home = f.branches.front();
    bool email_changed = f.email != current["email"].get<std::string>();
    tx.prepare(
          "UPDATE users SET email = ?, name = ?, surname = ?, phone = ?, role_id = ?, is_two_factor = ?, "
          "company_id = ?, updated_at = ? WHERE id = ?")
        .bind_all(f.email, f.name, f.surname, f.phone, f.role_id, f.two_factor ? 1 : 0, home, db::now_iso(),
                  id)
        .run();
    // Must come before the token cleanup, which reads the new rows of user_branches to decide what
    // to keep.
    store_branches(tx, id, f.branches);
    // A token is bound to a branch: those of branches taken away stop at once.
    tx.prepare(
          "DELETE FROM tokens WHERE user_id = ? AND company_id NOT IN (SELECT company_id FROM user_branches "
          "WHERE "
          "user_id = ?)")
        .bind_all(id, id)
        .run();
    // A new address ends all the user's sessions, including the caller's own when editing
    // themselves.
    if (email_changed) auth::revoke_user_tokens(tx, id);
    auto answer = require_user(tx, group, id);
    tx.commit();
    return http::Response::json(200, answer);
}

// Builds the handler for both routes. The flag is captured by value because the handler outlives
// this call.
http::Handler set_active(bool active) {
    return [active](http::Call& call) {
        auto id = require_id(call.body(), "id", "Kullanıcı seçin.");
        if (!active && id == call.identity().user_id) bad_request("Kendi hesabınızı pasif yapamazsınız.");
        auto tx = call.app.db().transaction();
        auto group = auth::group_of(tx, call.company_id());
        require_user(tx, group, id);
        tx.prepare("UPDATE users SET is_active = ?, updated_at = ? WHERE id = ?")
            .bind_all(active ? 1 : 0, db::now_iso(), id)
            .run();
        // Done in the same transaction as the flag. Activating again does not bring the tokens
        // back, so the user has to sign in anew.
        if (!active) auth::revoke_user_tokens(tx, id);
        auto answer = require_user(tx, group, id);
        tx.commit();
        return http::Response::json(200, answer);
    };
}

http::Response send_password(http::Call& call) {
    auto id = require_id(call.body(), "id", "Kullanıcı seçin.");
    auto tx = call.app.db().transaction();
    auto user = require_user(tx, auth::group_of(tx, call.company_id()), id);
    // Refused before a code is created, so an inactive account gets neither a stored code nor a
    // mail.
    if (!user["is_active"].get<bool>())
        bad_request("Pasif kullanıcıya şifre belirleme bağlantısı gönderilemez.");
    send_password_mail(tx, user["email"].get<std::string>());
    tx.commit();
    return http::Response::json(200, {{"email", user["email"]}});
}

}  // namespace

void register_users(http::Router& router) {
    router.get("/users/list", k_view, list);
    router.post("/users/create", k_create, create);
    router.post("/users/update", k_edit, update);
    router.post("/users/deactivate", k_edit, set_active(false));
    router.post("/users/activate", k_edit, set_active(true));
    router.post("/users/send-password", k_edit, send_password);
    // Argon2id hashing.
    router.on_work_pool("POST", "/users/create");
}

}  // namespace kelvora::api
