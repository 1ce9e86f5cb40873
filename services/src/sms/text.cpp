/*
 * Works out how a text travels as SMS and prepares the pieces of a personalised message. segment
 * and part_count both decode the UTF-8 text, let choose pick one encoding for the whole message,
 * and add up units_of for each character before splitting. The two walks must stay in step,
 * because credit is charged by part_count while segment yields the actual parts. substitute,
 * mobile_number and display_phone are separate text helpers that keep no state.
 */
#include "sms/text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kelvora::sms {

namespace {

// GSM 03.38 default alphabet, position = septet value (0x1B, the escape, is
// never a character of its own).
constexpr std::array<char32_t, 128> k_basic = {
    U'@', U'£', U'$', U'¥', U'è', U'é', U'ù', U'ì',  U'ò', U'Ç', U'\n', U'Ø', U'ø', U'\r', U'Å', U'å',
    U'Δ', U'_', U'Φ', U'Γ', U'Λ', U'Ω', U'Π', U'Ψ',  U'Σ', U'Θ', U'Ξ',  0,    U'Æ', U'æ',  U'ß', U'É',
    U' ', U'!', U'"', U'#', U'¤', U'%', U'&', U'\'', U'(', U')', U'*',  U'+', U',', U'-',  U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',  U'8', U'9', U':',  U';', U'<', U'=',  U'>', U'?',
    U'¡', U'A', U'B', U'C', U'D', U'E', U'F', U'G',  U'H', U'I', U'J',  U'K', U'L', U'M',  U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W',  U'X', U'Y', U'Z',  U'Ä', U'Ö', U'Ñ',  U'Ü', U'§',
    U'¿', U'a', U'b', U'c', U'd', U'e', U'f', U'g',  U'h', U'i', U'j',  U'k', U'l', U'm',  U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w',  U'x', U'y', U'z',  U'ä', U'ö', U'ñ',  U'ü', U'à',
};

// The default extension table (each character costs the escape and itself).
constexpr std::array<char32_t, 10> k_extension = {U'\f', U'^', U'{', U'}', U'\\',
                                                  U'[',  U'~', U']', U'|', U'€'};

// What the Turkish single-shift table adds to the extension characters.
constexpr std::array<char32_t, 7> k_turkish_shift = {U'Ğ', U'İ', U'Ş', U'ç', U'ğ', U'ı', U'ş'};

template <std::size_t N>
bool contains(const std::array<char32_t, N>& table, char32_t c) {
    return std::find(table.begin(), table.end(), c) != table.end();
}

// Where a character sits in the 7-bit tables.
enum class Place : std::uint8_t { None, Basic, Extension, TurkishShift };

Place place_slow(char32_t c) {
    // The escape slot in k_basic holds 0, so without this test a NUL character would be found
    // there and pass as a basic one.
    if (c != 0 && contains(k_basic, c)) return Place::Basic;
    if (contains(k_extension, c)) return Place::Extension;
    if (contains(k_turkish_shift, c)) return Place::TurkishShift;
    return Place::None;
}

// Latin, Latin-1 and Latin Extended-A (where the Turkish letters are) by
// table; the Greek capitals and € by search.
constexpr char32_t k_table_end = 0x180;

// Filled from place_slow on first use and kept, so the common letters cost one array lookup
// instead of up to three searches.
const std::array<Place, k_table_end>& place_table() {
    static const auto table = [] {
        std::array<Place, k_table_end> t{};
        for (char32_t c = 0; c < k_table_end; ++c) t[c] = place_slow(c);
        return t;
    }();
    return table;
}

Place place_of(char32_t c) {
    // The bound also keeps the index inside the table. '€' (U+20AC) and 'Ω' (U+03A9) lie beyond it
    // and are searched for.
    return c < k_table_end ? place_table()[c] : place_slow(c);
}

// One decoded character: its code point and where it sits in the UTF-8 text.
struct Char {
    char32_t code;
    std::size_t offset;
    std::size_t length;
};

// Trusts the input to be valid UTF-8 and does not check continuation bytes. The offsets it records
// let segment cut the original text only between characters.
std::vector<Char> decode(std::string_view text) {
    std::vector<Char> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A sequence cut off by the end of the text is shortened to the bytes that remain, so the
        // loop below cannot read past the end.
        if (i + length > text.size()) length = text.size() - i;
        // The mask drops the length bits of the lead byte, and each further byte adds six bits.
        // For 'ş' (C5 9F), 0xC5 & 0x1F is 5, and 5 shifted left by 6 plus 0x1F gives U+015F.
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back({code, i, length});
        i += length;
    }
    return out;
}

// Units one character takes in the encoding (0: it does not fit).
std::size_t units_of(char32_t c, Encoding encoding) {
    // Code points above U+FFFF need a surrogate pair, hence two units.
    if (encoding == Encoding::Ucs2) return c > 0xFFFF ? 2 : 1;
    switch (place_of(c)) {
        case Place::Basic:
            return 1;
        case Place::Extension:
            return 2;
        case Place::TurkishShift:
            // The 0 is not reached from segment or part_count, since choose does not return Gsm7
            // for a text that holds such a letter.
            return encoding == Encoding::Gsm7Turkish ? 2 : 0;
        case Place::None:
            return 0;
    }
    return 0;
}

// The encoding applies to the whole message, so a single character outside the tables, such as
// 'â', moves everything to UCS-2 and ends the search. A letter from the Turkish table only sets a
// flag, because a later character may still force UCS-2.
Encoding choose(const std::vector<Char>& chars) {
    bool shift = false;
    for (const auto& c : chars) {
        switch (place_of(c.code)) {
            case Place::None:
                return Encoding::Ucs2;
            case Place::TurkishShift:
                shift = true;
                break;
            case Place::Basic:
            case Place::Extension:
                break;
        }
    }
    return shift ? Encoding::Gsm7Turkish : Encoding::Gsm7;
}

}  // namespace

// 140 octets of user data: 160 septets or 70 UTF-16 units. A concatenated
// part loses 6 octets to its header (7 septets, 3 UCS-2 units); the national
// language indicator costs 3 octets more, rounded up to whole septets.
std::size_t single_capacity(Encoding encoding) {
    switch (encoding) {
        case Encoding::Gsm7:
            return 160;
        case Encoding::Gsm7Turkish:
            // The indicator also needs the header's length octet here: 140 - 4 = 136 octets, and
            // 136 * 8 / 7 gives 155 whole septets.
            return 155;
        case Encoding::Ucs2:
            return 70;
    }
    return 0;
}

std::size_t part_capacity(Encoding encoding) {
    switch (encoding) {
        case Encoding::Gsm7:
            // 140 - 6 = 134 octets hold 153 whole septets. The Turkish case below has 131 octets
            // left, which hold 149.
            return 153;
        case Encoding::Gsm7Turkish:
            return 149;
        case Encoding::Ucs2:
            return 67;
    }
    return 0;
}

const char* encoding_name(Encoding encoding) {
    switch (encoding) {
        case Encoding::Gsm7:
            return "gsm7";
        case Encoding::Gsm7Turkish:
            return "gsm7-turkish";
        case Encoding::Ucs2:
            return "ucs2";
    }
    return "";
}

Segmentation segment(std::string_view text) {
    auto chars = decode(text);
    Segmentation result;
    result.encoding = choose(chars);
    for (const auto& c : chars) result.units += units_of(c.code, result.encoding);
    // The total is tested first because a lone message has more room than a part: 160 basic
    // letters fit in one, while 161 are split into 153 and 8. An empty text passes here as well
    // and becomes one empty part.
    if (result.units <= single_capacity(result.encoding)) {
        result.parts.emplace_back(text);
        return result;
    }
    auto capacity = part_capacity(result.encoding);
    std::size_t used = 0;
    std::size_t start = 0;
    for (const auto& c : chars) {
        auto units = units_of(c.code, result.encoding);
        // Tested before the character is added, so a two-unit character moves on whole. With 152
        // of 153 septets used, '€' starts the next part and one septet stays empty.
        if (used + units > capacity) {
            result.parts.emplace_back(text.substr(start, c.offset - start));
            start = c.offset;
            used = 0;
        }
        used += units;
    }
    // The loop stores a part only when the next character overflows it, so the last one is still
    // open here.
    result.parts.emplace_back(text.substr(start));
    return result;
}

std::size_t part_count(std::string_view text) {
    auto chars = decode(text);
    auto encoding = choose(chars);
    std::size_t total = 0;
    for (const auto& c : chars) total += units_of(c.code, encoding);
    if (total <= single_capacity(encoding)) return 1;
    // Walk as segment() does: a two-unit character never straddles parts.
    auto capacity = part_capacity(encoding);
    // Dividing the total by the capacity would undercount: 223 times 'ş' is 446 units, under 3 *
    // 149 = 447, but only 74 fit in each part, so 4 parts are needed.
    std::size_t parts = 1, used = 0;
    for (const auto& c : chars) {
        auto units = units_of(c.code, encoding);
        if (used + units > capacity) {
            ++parts;
            used = 0;
        }
        used += units;
    }
    return parts;
}

std::string substitute(std::string_view message, const CodeValues& values) {
    struct Code {
        std::string_view key;
        const std::string* value;
    };
    // Holds pointers into values, so nothing is copied. The order of the entries does not matter,
    // since each key includes its closing brace and "{AD}" cannot match the start of "{AD_SOYAD}".
    const std::array<Code, 10> codes = {{
        {"{AD_SOYAD}", &values.full_name},
        {"{AD}", &values.first_name},
        {"{SOYAD}", &values.last_name},
        {"{TC}", &values.identity},
        {"{TELEFON}", &values.phone},
        {"{SINIF}", &values.class_name},
        {"{VELI_ADI}", &values.parent_name},
        {"{VELI_TELEFON}", &values.parent_phone},
        {"{TARIH}", &values.date},
        {"{SAAT}", &values.time},
    }};
    // One pass: a value that itself holds a code is never expanded again.
    std::string out;
    out.reserve(message.size() + 64);
    std::size_t i = 0;
    while (i < message.size()) {
        if (message[i] == '{') {
            bool replaced = false;
            for (const auto& code : codes) {
                // compare shortens the range at the end of the message, so an unfinished code
                // there simply does not match.
                if (message.compare(i, code.key.size(), code.key) == 0) {
                    out += *code.value;
                    i += code.key.size();
                    replaced = true;
                    break;
                }
            }
            // An unmatched brace is copied alone and the scan resumes right after it, so "{{AD}"
            // becomes "{" followed by the first name.
            if (replaced) continue;
        }
        out.push_back(message[i++]);
    }
    return out;
}

std::optional<std::string> mobile_number(std::string_view text) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else if (c == '+' && digits.empty()) {
        } else if (c != ' ' && c != '-' && c != '(' && c != ')' && c != '.') {
            // Any other character rejects the whole text instead of being dropped, and so does a
            // plus sign after the first digit.
            return std::nullopt;
        }
    }
    // A prefix is removed only when the digit count fits it: "0090 555 123 4567" has 14 digits and
    // loses four, while the forms with 90 and 0 have 12 and 11. A bare ten-digit number is left
    // alone.
    if (digits.size() == 14 && digits.compare(0, 4, "0090") == 0)
        digits.erase(0, 4);
    else if (digits.size() == 12 && digits.compare(0, 2, "90") == 0)
        digits.erase(0, 2);
    else if (digits.size() == 11 && digits[0] == '0')
        digits.erase(0, 1);
    // Ten digits that do not start with 5, such as a landline, are refused, and so is an empty
    // text.
    if (digits.size() != 10 || digits[0] != '5') return std::nullopt;
    return digits;
}

std::string display_phone(std::string_view digits) {
    if (digits.size() != 10) return std::string{digits};
    return std::string{digits.substr(0, 3)} + " " + std::string{digits.substr(3, 3)} + " " +
           std::string{digits.substr(6)};
}

}  // namespace kelvora::sms
