/*
 * Rejects anything but ten ASCII digits, then compares the last digit with a checksum of the first
 * nine.
 */
#include "auth/tax_number.h"

namespace kelvora::auth {

bool is_valid_tax_number(std::string_view digits) {
    if (digits.size() != 10) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    int sum = 0;
    for (int i = 0; i < 9; ++i) {
        int d = digits[static_cast<std::size_t>(i)] - '0';
        int r = (d + 9 - i) % 10;
        int v = (r * (1 << (9 - i))) % 9;
        // Only r = 9 gets here, and it counts as 9.
        if (r != 0 && v == 0) v = 9;
        sum += v;
    }
    int check = (10 - sum % 10) % 10;
    return check == digits[9] - '0';
}

}  // namespace kelvora::auth
