/*
 * Serves the role editor: it lists a group's roles with the number of users holding each one, and
 * creates, renames, re-keys and deletes them. Each handler that touches roles first turns the
 * caller's company into a group id, and lookups by role id include that group, so a role of
 * another group is answered as not found. Creating, updating and deleting do their checks and
 * their write in one transaction that is committed last, so a refused request never reaches the
 * commit. Permission ids are stored on the role row as the text of a JSON array.
 */
#include "auth/roles.h"
#include "api/admin_common.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "seed/permissions.h"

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
const Permission k_delete{{"ROLE_USERS"}, Action::Delete};

// Takes the session in use, so create, update and remove look the group up inside their own
// transaction.
std::int64_t caller_group(http::Call& call, db::Session& session) {
    return auth::group_of(session, call.company_id());
}

// The ids a role asks for, each one known and none twice, sorted.
nlohmann::json requested_keys(const nlohmann::json& body) {
    // A missing or null list means no permissions. Create then stores an empty array; update gets
    // here only when the key is present, so there an explicit null asks for all ids to be removed,
    // while leaving the key out keeps them.
    auto it = body.find("authorization_keys");
    if (it == body.end() || it->is_null()) return nlohmann::json::array();
    if (!it->is_array()) bad_request("Yetkiler bir liste olarak gönderilmelidir.");
    // The set drops duplicates and sorts in one go: ["B","A","B"] comes back as ["A","B"].
    std::set<std::string> keys;
    for (const auto& key : *it) {
        if (!key.is_string()) bad_request("Yetkiler bir liste olarak gönderilmelidir.");
        auto id = key.get<std::string>();
        // One unknown id refuses the whole request instead of being dropped, so the editor never
        // believes it saved a permission that was not stored.
        if (std::find(seed::k_all_permission_ids.begin(), seed::k_all_permission_ids.end(), id) ==
            seed::k_all_permission_ids.end())
            bad_request("Tanımsız yetki: " + id);
        keys.insert(std::move(id));
    }
    return nlohmann::json(std::vector<std::string>(keys.begin(), keys.end()));
}

struct RoleRow {
    std::int64_t id = 0;
    std::string name;
    std::string builtin;  // empty for the institution's own roles
    nlohmann::json keys;
};

// COALESCE turns a null builtin into an empty string, which is how update, remove and role_json
// recognise the institution's own roles.
std::optional<RoleRow> find_role(db::Session& session, std::int64_t group, std::int64_t id) {
    auto row = session.prepare(
        "SELECT id, name, COALESCE(builtin, ''), keys FROM roles WHERE id = ? AND group_id = ?");
    row.bind_all(id, group);
    if (!row.step()) return std::nullopt;
    // Parsing runs with exceptions off. Text that is not valid JSON, or not an array, reads as a
    // role without permissions, so one bad row does not fail the whole list.
    auto keys = nlohmann::json::parse(row.text(3), nullptr, false);
    return RoleRow{row.int64(0), row.text(1), row.text(2), keys.is_array() ? keys : nlohmann::json::array()};
}

RoleRow require_role(db::Session& session, std::int64_t group, std::int64_t id) {
    auto role = find_role(session, group, id);
    if (!role) admin::not_found("Rol bulunamadı.");
    return *role;
}

// Names are compared without regard to case within the group. Update passes the role's own id as
// the exception, so a role can keep its name or change only its letter case; create passes 0
// because it has no row yet.
void require_unique_name(db::Session& session, std::int64_t group, const std::string& name,
                         std::int64_t except) {
    auto row =
        session.prepare("SELECT 1 FROM roles WHERE group_id = ? AND lower(name) = lower(?) AND id != ?");
    row.bind_all(group, name, except);
    if (row.step()) bad_request("Bu isimde bir rol zaten var.");
}

// Runs one count query for each role. COUNT(*) yields a row even when nobody holds the role, so
// the result of step needs no check.
nlohmann::json role_json(db::Session& session, const RoleRow& role) {
    auto count = session.prepare("SELECT COUNT(*) FROM users WHERE role_id = ?");
    count.bind_all(role.id);
    count.step();
    return {{"id", role.id},
            {"authorization_name", role.name},
            {"builtin", role.builtin.empty() ? nlohmann::json() : nlohmann::json(role.builtin)},
            {"authorization_keys", role.keys},
            {"user_count", count.int64(0)}};
}

// Every permission id a role may hold, for the role editor.
http::Response all_keys(http::Call&) {
    return http::Response::json(200, auth::administrator_keys());
}

// Works in up to three steps: read whether the built-in roles exist, make them in a transaction if
// fewer than two do, then read the list. The sign of group carries the answer out of the first
// block: group 7 leaves it as -7 when roles must be made, and is turned back to 7 before use. The
// block also ends the first reader before the transaction starts.
http::Response list(http::Call& call) {
    std::int64_t group = 0;
    {
        auto session = call.app.db().reader();
        group = caller_group(call, session);
        auto builtin =
            session.prepare("SELECT COUNT(*) FROM roles WHERE group_id = ? AND builtin IS NOT NULL");
        builtin.bind_all(group);
        builtin.step();
        if (builtin.int64(0) < 2) group = -group;  // an older group: its built-in roles are made first
    }
    if (group < 0) {
        group = -group;
        auto tx = call.app.db().transaction();
        auth::ensure_builtin_roles(tx, group);
        tx.commit();
    }
    // A new reader is opened after the commit so that roles made just above appear in the list.
    auto session = call.app.db().reader();
    // "builtin IS NULL" is 0 for built-in roles and 1 for the others, so the built-in ones come
    // first; the id settles equal names.
    auto rows = session.prepare(
        "SELECT id FROM roles WHERE group_id = ? ORDER BY builtin IS NULL, builtin, lower(name), id");
    rows.bind_all(group);
    auto answer = nlohmann::json::array();
    while (rows.step()) answer.push_back(role_json(session, require_role(session, group, rows.int64(0))));
    return http::Response::json(200, answer);
}

http::Response create(http::Call& call) {
    const auto& body = call.body();
    auto name = require_text(body, "authorization_name", "Rol adı");
    auto keys = requested_keys(body);
    auto tx = call.app.db().transaction();
    auto group = caller_group(call, tx);
    require_unique_name(tx, group, name, 0);
    tx.prepare("INSERT INTO roles (group_id, name, keys) VALUES (?, ?, ?)")
        .bind_all(group, name, keys.dump())
        .run();
    auto role = require_role(tx, group, tx.last_insert_id());
    auto answer = role_json(tx, role);
    tx.commit();
    return http::Response::json(200, answer);
}

// Renames a role and, unless it is built in, sets its ids. A change reaches the role's users on their next
// call (the router reads the role every time) and in their next session refresh.
http::Response update(http::Call& call) {
    const auto& body = call.body();
    auto id = require_id(body, "id", "Rol seçin.");
    auto tx = call.app.db().transaction();
    auto group = caller_group(call, tx);
    auto role = require_role(tx, group, id);
    // Both parts are optional. What the body leaves out keeps the value read above, because the
    // UPDATE below writes both columns either way.
    if (body.contains("authorization_name")) {
        role.name = require_text(body, "authorization_name", "Rol adı");
        require_unique_name(tx, group, role.name, id);
    }
    if (body.contains("authorization_keys")) {
        auto keys = requested_keys(body);
        // A built-in role may still be sent with its ids, as long as they equal the stored array
        // element by element, so the editor can rename it without stripping the list from the
        // body.
        if (!role.builtin.empty() && keys != role.keys)
            bad_request("Hazır rollerin yetkileri değiştirilemez.");
        // Users may not take ROLE_USERS out of the role they hold themselves, since that would
        // shut them out of these very pages.
        auto own = tx.prepare("SELECT role_id FROM users WHERE id = ?");
        own.bind_all(call.identity().user_id);
        if (own.step() && own.int64(0) == id &&
            std::find(keys.begin(), keys.end(), "ROLE_USERS") == keys.end())
            bad_request("Kendi rolünüzden kullanıcı ve rol yönetimi yetkisini kaldıramazsınız.");
        role.keys = keys;
    }
    tx.prepare("UPDATE roles SET name = ?, keys = ? WHERE id = ?")
        .bind_all(role.name, role.keys.dump(), id)
        .run();
    auto answer = role_json(tx, role);
    tx.commit();
    return http::Response::json(200, answer);
}

http::Response remove(http::Call& call) {
    auto id = require_id(call.body(), "id", "Rol seçin.");
    auto tx = call.app.db().transaction();
    auto role = require_role(tx, caller_group(call, tx), id);
    if (!role.builtin.empty()) bad_request("Hazır roller silinemez.");
    // Deleting a role in use would leave users pointing at a row that is gone. The count shares
    // the transaction with the delete, and its number goes into the message.
    auto holders = tx.prepare("SELECT COUNT(*) FROM users WHERE role_id = ?");
    holders.bind_all(id);
    holders.step();
    if (auto count = holders.int64(0); count > 0)
        bad_request("Bu role sahip " + std::to_string(count) +
                    " kullanıcı var. Rolü silmeden önce kullanıcılara başka bir rol verin.");
    tx.prepare("DELETE FROM roles WHERE id = ?").bind_all(id).run();
    tx.commit();
    return http::Response::json(200, nlohmann::json::object());
}

}  // namespace

void register_roles(http::Router& router) {
    router.get("/roles/all-keys-list", k_view, all_keys);
    router.get("/roles/list", k_view, list);
    router.post("/roles/create", k_create, create);
    router.post("/roles/update", k_edit, update);
    router.post("/roles/delete", k_delete, remove);
}

}  // namespace kelvora::api
