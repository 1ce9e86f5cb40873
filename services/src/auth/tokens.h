#pragma once

#include "db/database.h"
#include "http/router.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace kelvora::auth {

// Issues a fresh access and refresh token for the user in the branch and
// returns the token pair in its wire form. Only hashes are stored.
nlohmann::json issue_tokens(db::Session& session, std::int64_t user_id, std::int64_t company_id,
                            std::int64_t access_ttl_seconds);

// The caller behind an access token; nullopt when unknown or expired.
std::optional<http::Identity> authenticate(db::Session& session, const std::string& token);

void revoke_token(db::Session& session, const std::string& token_hash);
void revoke_user_tokens(db::Session& session, std::int64_t user_id);

std::int64_t epoch_seconds();
std::string iso_from_epoch(std::int64_t seconds);

}  // namespace kelvora::auth
