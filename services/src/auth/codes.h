#pragma once

#include "db/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::auth {

constexpr std::int64_t k_code_lifetime_seconds = 10 * 60;
constexpr int k_code_attempts = 5;

// Stores a one-time code (hashed) for a purpose and subject; earlier codes of
// the same pair stop working.
void store_code(db::Session& session, std::string_view purpose, std::string_view subject,
                std::string_view code);

// True once for the newest live code of the pair when it matches. A wrong
// guess uses up one of its attempts.
bool consume_code(db::Session& session, std::string_view purpose, std::string_view subject,
                  std::string_view code);

// Seconds since the newest code of the pair was made; nullopt when none.
std::optional<std::int64_t> seconds_since_last_code(db::Session& session, std::string_view purpose,
                                                    std::string_view subject);

}  // namespace kelvora::auth
