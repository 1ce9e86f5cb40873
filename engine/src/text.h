#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvora::engine {

// Lower-cases in the Turkish manner: "I" becomes "ı", "İ" becomes "i", and the
// other Turkish capitals their small letters. Invalid UTF-8 passes unchanged.
std::string turkish_lower(std::string_view text);

// Trimmed, inner white space made single spaces, lower-cased the Turkish way.
// Subjects and names are compared in this form.
std::string normal_form(std::string_view text);

// Collation for Turkish names: letters in alphabet order (ç after c, ğ after
// g, ı before i, ö after o, ş after s, ü after u), case only breaking ties,
// and runs of digits compared as numbers. Negative, zero or positive.
int turkish_compare(std::string_view left, std::string_view right);

// "a", "a ve b", "a, b ve c".
std::string join_names(std::vector<std::string> const& names);

// The text without leading and trailing white space.
std::string_view trim(std::string_view text);

}  // namespace kelvora::engine
