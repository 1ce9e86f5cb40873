#pragma once

#include <string_view>

namespace kelvora::auth {

// Eleven digits, the first not 0, whose tenth and eleventh are the check
// digits of a Turkish identity number.
bool is_valid_identity_number(std::string_view digits);

}  // namespace kelvora::auth
