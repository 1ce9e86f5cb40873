/*
 * Converts text between bytes and code points and maps it letter by letter for Turkish case and
 * ASCII spelling. The case functions and `transliterate` all go through `map_text`, which decodes,
 * applies one mapping to each code point and encodes again with `append_utf8`. `lesson_key` chains
 * two of them, lower-casing before transliterating. No state is kept between calls.
 */
#include "omr/text.h"

#include <array>

namespace kelvora::omr {

// Code points are appended to `out`, which is not cleared first. For "Ş", bytes C5 9E, the lead
// gives 5 and the next byte 1E, so (5 << 6) | 1E = 15E.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            // Leads C0 and C1 are refused below because they could only spell ASCII in two bytes.
            // A stray continuation byte matches no branch either.
            code = lead;
        } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // The sequence must end inside the text; this keeps the loop below from reading past it.
        if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses three- and four-byte forms of values that fit in fewer bytes, surrogates, and
        // values above the Unicode range.
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        out.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// The value's size picks the number of bytes, and each byte after the first carries six bits: 20AC
// becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encode_utf8(const std::vector<char32_t>& code_points) {
    std::string out;
    for (char32_t c : code_points) append_utf8(out, c);
    return out;
}

std::string windows1254_to_utf8(std::string_view bytes) {
    // 0x80–0x9F as Windows-1254 defines them (0 where the code page leaves a hole).
    static constexpr std::array<char32_t, 32> high = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178};
    std::string out;
    out.reserve(bytes.size());
    for (char raw : bytes) {
        const auto b = static_cast<unsigned char>(raw);
        // Outside the cases below, the code page agrees with Latin-1, where the byte value is the
        // code point.
        char32_t c = b;
        if (b >= 0x80 && b <= 0x9F) {
            // A hole becomes the replacement character, so each input byte still yields one
            // character.
            c = high[b - 0x80] != 0 ? high[b - 0x80] : 0xFFFD;
        } else if (b == 0xD0) {
            c = 0x011E;  // Ğ
        } else if (b == 0xDD) {
            c = 0x0130;  // İ
        } else if (b == 0xDE) {
            c = 0x015E;  // Ş
        } else if (b == 0xF0) {
            c = 0x011F;  // ğ
        } else if (b == 0xFD) {
            c = 0x0131;  // ı
        } else if (b == 0xFE) {
            c = 0x015F;  // ş
        }
        append_utf8(out, c);
    }
    return out;
}

namespace {

char32_t lower_one(char32_t c) {
    if (c == U'I') return 0x0131;
    if (c == 0x0130) return U'i';
    if (c >= U'A' && c <= U'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c == 0x011E || c == 0x015E) return c + 1;
    return c;
}

// The reverse of `lower_one`, with i and ı again ahead of the range. F7 is the division sign, and
// ß and ÿ fall outside the range and stay unchanged.
char32_t upper_one(char32_t c) {
    if (c == U'i') return 0x0130;
    if (c == 0x0131) return U'I';
    if (c >= U'a' && c <= U'z') return c - 32;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0x011F || c == 0x015F) return c - 1;
    return c;
}

template <typename Map>
std::string map_text(std::string_view utf8, Map map) {
    std::vector<char32_t> points;
    if (!decode_utf8(utf8, points)) {
        // Text that is not valid UTF-8 is taken byte by byte as Latin-1 instead of failing. The
        // clear drops what the decoder had stored before it gave up.
        points.clear();
        for (char raw : utf8) points.push_back(static_cast<unsigned char>(raw));
    }
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : points) {
        const char32_t mapped = map(c);
        // A mapping can drop a character by returning 0; NUL characters in the input disappear the
        // same way.
        if (mapped != 0) append_utf8(out, mapped);
    }
    return out;
}

}  // namespace

std::string turkish_lower(std::string_view utf8) {
    return map_text(utf8, lower_one);
}
std::string turkish_upper(std::string_view utf8) {
    return map_text(utf8, upper_one);
}

// Both cases are covered, so it works after either case function. Other accented letters, such as
// â, pass through.
std::string transliterate(std::string_view utf8) {
    return map_text(utf8, [](char32_t c) -> char32_t {
        switch (c) {
            case 0x00E7:
                return U'c';
            case 0x00C7:
                return U'C';
            case 0x011F:
                return U'g';
            case 0x011E:
                return U'G';
            case 0x0131:
                return U'i';
            case 0x0130:
                return U'I';
            case 0x00F6:
                return U'o';
            case 0x00D6:
                return U'O';
            case 0x015F:
                return U's';
            case 0x015E:
                return U'S';
            case 0x00FC:
                return U'u';
            case 0x00DC:
                return U'U';
            default:
                return c;
        }
    });
}

std::string lesson_key(std::string_view name) {
    std::string key;
    // Lower-casing first brings I, ı, İ and i all to a plain i. Filtering single bytes is fine
    // because UTF-8 uses no ASCII bytes inside longer sequences.
    for (char c : transliterate(turkish_lower(name)))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') key += c;
    return key;
}

// The result is a view into the argument's storage, so the caller must keep that text alive.
// All-blank text gives an empty view.
std::string_view trim(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace kelvora::omr
