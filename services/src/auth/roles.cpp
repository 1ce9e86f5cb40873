/*
 * Builds the permission lists of the two built-in roles from the seed's full id list and makes
 * sure a group has both roles. Roles are recognised by the builtin column and not by their display
 * name, so a renamed role is still found.
 */
#include "auth/roles.h"

#include "seed/permissions.h"

#include <string>

namespace kelvora::auth {

namespace {

bool is_action(std::string_view id) {
    return id.ends_with("_CREATE") || id.ends_with("_EDIT") || id.ends_with("_DELETE");
}

}  // namespace

nlohmann::json administrator_keys() {
    auto keys = nlohmann::json::array();
    for (auto id : seed::k_all_permission_ids) keys.push_back(std::string{id});
    return keys;
}

nlohmann::json read_only_keys() {
    auto keys = nlohmann::json::array();
    for (auto id : seed::k_all_permission_ids)
        if (!is_action(id)) keys.push_back(std::string{id});
    return keys;
}

std::int64_t ensure_builtin_roles(db::Session& session, std::int64_t group_id) {
    // Returns 0 for a missing role, which relies on real row ids never being 0.
    auto find = [&](std::string_view builtin) -> std::int64_t {
        auto row = session.prepare("SELECT id FROM roles WHERE group_id = ? AND builtin = ?");
        row.bind_all(group_id, builtin);
        return row.step() ? row.int64(0) : 0;
    };
    auto administrator = find(k_administrator_role);
    if (administrator == 0) {
        session.prepare("INSERT INTO roles (group_id, name, keys, builtin) VALUES (?, 'Yönetici', ?, ?)")
            .bind_all(group_id, administrator_keys().dump(), k_administrator_role)
            .run();
        administrator = session.last_insert_id();
    } else {
        // Runs on every call, so ids added to the seed list reach existing groups, and any other
        // edit to this role's keys is overwritten.
        session.prepare("UPDATE roles SET keys = ? WHERE id = ?")
            .bind_all(administrator_keys().dump(), administrator)
            .run();
    }
    // An existing read-only role is left as it is; only a missing one is written, so new page ids
    // do not reach it here.
    if (find(k_read_only_role) == 0)
        session.prepare("INSERT INTO roles (group_id, name, keys, builtin) VALUES (?, 'Salt Okunur', ?, ?)")
            .bind_all(group_id, read_only_keys().dump(), k_read_only_role)
            .run();
    return administrator;
}

std::int64_t group_of(db::Session& session, std::int64_t company_id) {
    auto row = session.prepare("SELECT group_id FROM companies WHERE id = ?");
    row.bind_all(company_id);
    // 0 means no such row, so callers must not take it for a group.
    return row.step() ? row.int64(0) : 0;
}

}  // namespace kelvora::auth
