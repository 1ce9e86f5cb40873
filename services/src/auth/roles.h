#pragma once

#include "db/database.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace kelvora::auth {

// The two roles every institution group has and cannot delete.
inline constexpr std::string_view k_administrator_role = "administrator";  // every permission id
inline constexpr std::string_view k_read_only_role = "read_only";          // every page, no action

// Every permission id, as the JSON list a role keeps.
nlohmann::json administrator_keys();
// The ids that open a page: every id that is not an action (…_CREATE, …_EDIT, …_DELETE).
nlohmann::json read_only_keys();

// Creates the group's missing built-in roles and gives the administrator role every id the services
// know today; returns the administrator role's id.
std::int64_t ensure_builtin_roles(db::Session& session, std::int64_t group_id);

// The group an institution (a branch) belongs to; 0 when there is no such institution.
std::int64_t group_of(db::Session& session, std::int64_t company_id);

}  // namespace kelvora::auth
