// Turkish-aware text helpers: lower-casing, transliteration to ASCII and the
// keys that lesson names become.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::omr {

// Decodes UTF-8; returns false (and leaves `out` partial) on a malformed sequence.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out);
std::string encode_utf8(const std::vector<char32_t>& code_points);
void append_utf8(std::string& out, char32_t code_point);

// Decodes Windows-1254 (Turkish) bytes into UTF-8.
std::string windows1254_to_utf8(std::string_view bytes);

// Lower-cases the Turkish way: I → ı, İ → i, and the other Turkish capitals.
std::string turkish_lower(std::string_view utf8);
// Upper-cases the Turkish way: i → İ, ı → I.
std::string turkish_upper(std::string_view utf8);
// Replaces the twelve Turkish letters by their ASCII look-alikes.
std::string transliterate(std::string_view utf8);
// "Fen Bilimleri" → "fenbilimleri": lower-cased, transliterated, without white space.
std::string lesson_key(std::string_view name);
// Trims ASCII white space at both ends.
std::string_view trim(std::string_view text);

}  // namespace kelvora::omr
