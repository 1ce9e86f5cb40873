#pragma once

#include <string_view>

namespace kelvora::auth {

// Ten digits whose last is the check digit of the Turkish tax identity number.
bool is_valid_tax_number(std::string_view digits);

}  // namespace kelvora::auth
