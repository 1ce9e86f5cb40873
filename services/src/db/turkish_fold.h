#pragma once

#include <string>
#include <string_view>

namespace kelvora::db {

// Lower-cases text the Turkish way (I → ı, İ → i, and Ç Ğ Ö Ş Ü), so that a
// search typed in small letters finds names written with capitals.
std::string turkish_fold(std::string_view text);

}  // namespace kelvora::db
