#pragma once

#include "db/database.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::auth {

struct UserRow {
    std::int64_t id = 0;
    std::int64_t company_id = 0;  // home branch
    std::string email;
    std::string password_hash;
    bool is_two_factor = false;
    bool is_active = true;  // a deactivated user cannot sign in and their tokens are refused
};

std::optional<UserRow> find_user_by_email(db::Session& session, std::string_view email);
std::optional<UserRow> find_user(db::Session& session, std::int64_t id);
bool user_has_branch(db::Session& session, std::int64_t user_id, std::int64_t company_id);

// The institution record as the panel reads it: its stored fields plus id.
std::optional<nlohmann::json> load_company(db::Session& session, std::int64_t company_id);

// The permission ids of the user's role, sorted (the session user's
// authorization_keys); empty for an unknown user.
std::vector<std::string> permission_keys(db::Session& session, std::int64_t user_id);

// The session user of the panel for this user signed in to this branch.
nlohmann::json session_user(db::Session& session, std::int64_t user_id, std::int64_t company_id);

// tokens + user + site, the answer of every sign-in call.
nlohmann::json sign_in_answer(db::Session& session, std::int64_t user_id, std::int64_t company_id,
                              std::int64_t ttl_seconds);

}  // namespace kelvora::auth
