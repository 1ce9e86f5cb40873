/*
 * Brings the ways a reader writes a card number to one upper-case hexadecimal string. Trimming
 * comes first, then one pass checks the characters and notes separators, a 0x prefix and whether
 * there are only digits; those notes choose between the decimal, the separated and the plain
 * hexadecimal reading. Each of the three ends in whole bytes.
 */
#include "devices/card_serial.h"

#include <cstdint>

namespace kelvora::devices {

namespace {

constexpr std::size_t k_max_bytes = 10;  // triple-size ISO 14443 UIDs

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char upper(char c) {
    return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::optional<std::string> normalise_card_serial(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Line ends and outer blanks go before the scan, where a blank would count as a separator and
    // turn a decimal number into hexadecimal.
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;

    bool separated = false, only_digits = true;
    bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (prefixed) text.remove_prefix(2);
    std::string digits;
    for (char c : text) {
        if (c == ':' || c == '-' || c == ' ') {
            separated = true;
            continue;
        }
        if (!is_hex(c)) return std::nullopt;
        if (c < '0' || c > '9') only_digits = false;
        digits.push_back(upper(c));
    }
    if (digits.empty()) return std::nullopt;

    if (only_digits && !separated && !prefixed && digits.size() >= 9) {
        // Decimal: the UID bytes as one big-endian number.
        // Up to seven-byte UIDs, which need at most 17 decimal digits.
        if (digits.size() > 19) return std::nullopt;
        // Nineteen digits stay below 2^64, so this cannot overflow. 0077798188 gives 4A31B2C here
        // and is padded below to 04A31B2C.
        std::uint64_t value = 0;
        for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
        std::string hex;
        while (value > 0) {
            hex.insert(hex.begin(), "0123456789ABCDEF"[static_cast<unsigned>(value & 0xF)]);
            value >>= 4;
        }
        // Ten decimal digits hold a four-byte UID: pad to whole bytes, at least four.
        while (hex.size() < 8 || hex.size() % 2 != 0) hex.insert(hex.begin(), '0');
        if (hex.size() / 2 > k_max_bytes) return std::nullopt;
        return hex;
    }
    if (separated) {
        // Each group is one byte; "4:A3" means 04 A3.
        std::string bytes;
        std::string group;
        // Doubled separators leave empty groups, which are skipped; a group of three or more
        // digits is refused, since it is not one byte.
        auto flush = [&]() -> bool {
            if (group.empty()) return true;
            if (group.size() > 2) return false;
            if (group.size() == 1) group.insert(group.begin(), '0');
            bytes += group;
            group.clear();
            return true;
        };
        for (char c : text) {
            if (c == ':' || c == '-' || c == ' ') {
                if (!flush()) return std::nullopt;
            } else {
                group.push_back(upper(c));
            }
        }
        if (!flush() || bytes.empty() || bytes.size() / 2 > k_max_bytes) return std::nullopt;
        return bytes;
    }
    // A missing leading zero is restored: 4A31B2C becomes 04A31B2C.
    if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
    if (digits.size() / 2 > k_max_bytes) return std::nullopt;
    return digits;
}

}  // namespace kelvora::devices
