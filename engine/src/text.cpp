/*
 * Compares and normalises Turkish text held as UTF-8, without using the system locale. Each
 * function walks the bytes through decode, which reports a character and its length, and moves on
 * by that length. Lower-casing maps characters one by one and encodes them again, while bytes that
 * do not decode are copied as they are. normal_form collapses white space before lower-casing, and
 * turkish_compare works on the decoded characters directly, without building new strings.
 */
#include "text.h"

#include <cstdint>

namespace kelvora::engine {

namespace {

// Decodes one UTF-8 sequence at `at`; an invalid byte is returned as itself
// with length 1 and `valid` false, so text of any bytes survives unchanged.
struct Decoded {
    char32_t code = 0;
    size_t length = 1;
    bool valid = true;
};

// Needs `at` to be inside the text. The length is at least 1 in every result, so callers' loops
// move forward even on bad bytes.
Decoded decode(std::string_view text, size_t at) {
    auto const byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char const lead = byte(at);
    if (lead < 0x80) return {lead, 1, true};
    size_t length = 0;
    char32_t code = 0;
    // The lead byte's high bits give the length and its low bits start the code. For "ş", bytes C5
    // 9F, 0xC5 leaves 5, and 5 shifted by six with 0x1F added is 0x15F.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return {lead, 1, false};
    }
    // A sequence cut off by the end of the text gives up only its lead byte; the next call starts
    // at the byte after it.
    if (at + length > text.size()) return {lead, 1, false};
    for (size_t i = 1; i < length; ++i) {
        unsigned char const next = byte(at + i);
        if ((next & 0xC0) != 0x80) return {lead, 1, false};
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length, true};
}

// The inverse of decode: the size of the code selects one to four bytes.
void encode(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

char32_t lower_code(char32_t code) {
    // These two must come before the ranges: the A to Z rule would turn "I" into "i", and "İ"
    // (0x130) lies in none of the ranges below.
    if (code == U'I') return U'ı';
    if (code == U'İ') return U'i';
    if (code >= U'A' && code <= U'Z') return code + 0x20;
    // Accented capitals sit 0x20 below their small letters, as Ç 0xC7 and ç 0xE7. 0xD7 is the
    // multiplication sign and has no case.
    if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return code + 0x20;
    bool const even = code % 2 == 0;
    // Here capitals have even codes and the small letter follows, as Ğ 0x11E and ğ 0x11F.
    if ((code >= 0x100 && code <= 0x12F) || (code >= 0x132 && code <= 0x137) ||
        (code >= 0x14A && code <= 0x177))
        return even ? code + 1 : code;
    // In these two ranges the capitals are odd instead, as Ž 0x17D and ž 0x17E.
    if ((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E)) return even ? code : code + 1;
    // Ÿ is the exception whose small letter lies in the earlier block.
    if (code == 0x178) return 0xFF;
    return code;
}

bool is_space(char32_t code) {
    return code == U' ' || code == U'\t' || code == U'\n' || code == U'\r' || code == U'\f' ||
           code == U'\v' || code == 0xA0;
}

// Primary weight of a lower-case letter in the Turkish alphabet; other
// characters sort before the letters by their code.
uint32_t letter_weight(char32_t code) {
    static constexpr char32_t alphabet[] = U"abcçdefgğhıijklmnoöpqrsştuüvwxyz";
    // Circumflex vowels weigh the same as the plain ones, so they differ only in the tie-break.
    switch (code) {
        case U'â':
            code = U'a';
            break;
        case U'î':
            code = U'i';
            break;
        case U'û':
            code = U'u';
            break;
        default:
            break;
    }
    for (size_t i = 0; alphabet[i] != 0; ++i) {
        // The offset lies above every code that decode can return, so a letter's weight cannot
        // meet that of an ASCII digit or sign.
        if (alphabet[i] == code) return 0x200000u + static_cast<uint32_t>(i);
    }
    // ASCII characters keep their code and come before the letters; other characters outside the
    // alphabet are lifted past the letters.
    return static_cast<uint32_t>(code) + (code >= 0x80 ? 0x300000u : 0u);
}

bool is_digit(char32_t code) {
    return code >= U'0' && code <= U'9';
}

}  // namespace

std::string turkish_lower(std::string_view text) {
    std::string out;
    // Only an estimate, since lengths can change: "I" grows from one byte to two and "İ" shrinks
    // from two to one.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        auto const decoded = decode(text, at);
        if (decoded.valid)
            encode(lower_code(decoded.code), out);
        else
            out += text[at];
        at += decoded.length;
    }
    return out;
}

// Returns a view into the argument, so the text behind it must stay alive. All-blank text gives an
// empty view.
std::string_view trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        auto const decoded = decode(text, begin);
        if (!decoded.valid || !is_space(decoded.code)) break;
        begin += decoded.length;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back over continuation bytes to the start of the last character.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        auto const decoded = decode(text, start);
        // A character that does not end exactly at `end` means stray continuation bytes follow it;
        // they are not white space, so trimming stops.
        if (!decoded.valid || start + decoded.length != end || !is_space(decoded.code)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string normal_form(std::string_view text) {
    std::string collapsed;
    collapsed.reserve(text.size());
    bool pending_space = false;
    for (size_t at = 0; at < text.size();) {
        auto const decoded = decode(text, at);
        if (decoded.valid && is_space(decoded.code)) {
            // The space is only noted here and written before the next visible character. Leading
            // space is ignored because nothing is collected yet, and trailing space is never
            // written.
            pending_space = !collapsed.empty();
        } else {
            if (pending_space) collapsed += ' ';
            pending_space = false;
            collapsed.append(text.substr(at, decoded.length));
        }
        at += decoded.length;
    }
    return turkish_lower(collapsed);
}

int turkish_compare(std::string_view left, std::string_view right) {
    size_t i = 0;
    size_t j = 0;
    // Holds the first minor difference, which counts only if everything else is equal.
    int tie = 0;
    while (i < left.size() && j < right.size()) {
        auto const a = decode(left, i);
        auto const b = decode(right, j);
        // Both runs are taken whole and compared as text, so no number is too long to handle.
        if (is_digit(a.code) && is_digit(b.code)) {
            size_t end_i = i;
            size_t end_j = j;
            while (end_i < left.size() && is_digit(static_cast<unsigned char>(left[end_i]))) ++end_i;
            while (end_j < right.size() && is_digit(static_cast<unsigned char>(right[end_j]))) ++end_j;
            auto number_a = left.substr(i, end_i - i);
            auto number_b = right.substr(j, end_j - j);
            // Leading zeros matter only as a tie-break: "7" comes before "07".
            if (tie == 0 && number_a.size() != number_b.size())
                tie = number_a.size() < number_b.size() ? -1 : 1;
            while (number_a.size() > 1 && number_a.front() == '0') number_a.remove_prefix(1);
            while (number_b.size() > 1 && number_b.front() == '0') number_b.remove_prefix(1);
            // Without leading zeros the longer run is the larger number, so "9" comes before "10";
            // equal lengths compare digit by digit.
            if (number_a.size() != number_b.size()) return number_a.size() < number_b.size() ? -1 : 1;
            if (int const order = number_a.compare(number_b); order != 0) return order < 0 ? -1 : 1;
            i = end_i;
            j = end_j;
            continue;
        }
        // An invalid byte is no character, so its value must not be lower-cased as if it were one.
        char32_t const lower_a = a.valid ? lower_code(a.code) : a.code;
        char32_t const lower_b = b.valid ? lower_code(b.code) : b.code;
        uint32_t const weight_a = letter_weight(lower_a);
        uint32_t const weight_b = letter_weight(lower_b);
        if (weight_a != weight_b) return weight_a < weight_b ? -1 : 1;
        // For a plain letter such as "a" (0x61) and "A" (0x41), the larger code is the small
        // letter.
        if (tie == 0 && a.code != b.code) tie = a.code < b.code ? 1 : -1;  // lower case first
        i += a.length;
        j += b.length;
    }
    // One text is a prefix of the other here. The shorter comes first, whatever tie was noted.
    if (i < left.size()) return 1;
    if (j < right.size()) return -1;
    return tie;
}

std::string join_names(std::vector<std::string> const& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Only the last name gets " ve ", so two names have no comma.
        if (i > 0) out += i + 1 == names.size() ? " ve " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace kelvora::engine
