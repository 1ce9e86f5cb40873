/*
 * Checks an identity number by its form and its two check digits alone, without any lookup.
 */
#include "auth/identity_number.h"

namespace kelvora::auth {

bool is_valid_identity_number(std::string_view digits) {
    if (digits.size() != 11 || digits[0] == '0') return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    auto at = [&](int i) { return digits[static_cast<std::size_t>(i)] - '0'; };
    int odd = at(0) + at(2) + at(4) + at(6) + at(8);
    int even = at(1) + at(3) + at(5) + at(7);
    // The difference can be negative, and % keeps the sign in C++: 1 * 7 - 36 = -29 gives -9, and
    // adding 10 before the second % turns it into 1.
    if (((odd * 7 - even) % 10 + 10) % 10 != at(9)) return false;
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += at(i);
    return sum % 10 == at(10);
}

}  // namespace kelvora::auth
