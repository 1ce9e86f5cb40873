/*
 * Feeds fixed examples to the tax number and password rules, then recomputes the check digits of
 * generated identity numbers and IBANs. The tests share no state and need no database. The seed
 * numbers are checked with arithmetic written out here, so a mistake in the generator cannot
 * confirm itself.
 */
#include "auth/passwords.h"
#include "auth/tax_number.h"
#include "seed/seed.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(TaxNumberTest, CheckDigit) {
    struct Case {
        const char* number;
        bool valid;
    };
    for (auto [number, valid] :
         {Case{"1234567890", true}, Case{"1234567892", false}, Case{"0123456789", true},
          Case{"0123456788", false}, Case{"4840847211", true}, Case{"7750409379", true},
          Case{"123456789", false}, Case{"12345678901", false}, Case{"12345abcde", false}}) {
        EXPECT_EQ(auth::is_valid_tax_number(number), valid) << number;
    }
}

TEST(PasswordRuleTest, NeedsAsciiClassesAndEightCharacters) {
    struct Case {
        const char* password;
        bool strong;
    };
    // Length counts characters, not bytes: "Aa1!ğğğ" has all four classes and takes 10 bytes in
    // UTF-8, but is refused for its 7 characters.
    for (auto [password, strong] :
         {Case{"Kelvora1!", true}, Case{"kelvora1!", false}, Case{"KELVORA1!", false},
          Case{"Kelvora!!", false}, Case{"Kelvora11", false}, Case{"Ke1!", false},
          // Turkish capitals count as special characters, not capitals.
          Case{"şifre1İĞ", false}, Case{"Şifre1ğüA", true}, Case{"Aa1!ğğğ", false}}) {
        EXPECT_EQ(auth::is_strong_password(password), strong) << password;
    }
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(auth::is_strong_password(auth::random_password()));
}

TEST(PasswordHashTest, VerifiesOnlyTheRightPassword) {
    auto hash = auth::hash_password("Kelvora1!");
    EXPECT_TRUE(hash.starts_with("$argon2id$"));
    EXPECT_TRUE(auth::verify_password(hash, "Kelvora1!"));
    EXPECT_FALSE(auth::verify_password(hash, "kelvora1!"));
    // Hashing one password twice gives different text, so hashes must be checked with
    // verify_password and not compared with each other.
    EXPECT_NE(auth::hash_password("Kelvora1!"), hash);
    EXPECT_NE(auth::random_token(), auth::random_token());
    EXPECT_EQ(auth::random_token().size(), 43u);
}

TEST(SeedNumbersTest, IdentityNumbersAndIbansPassTheirChecks) {
    for (std::uint64_t n = 1; n < 500; ++n) {
        auto id = seed::identity_number(n);
        ASSERT_EQ(id.size(), 11u);
        ASSERT_NE(id[0], '0');
        int d[11];
        for (int i = 0; i < 11; ++i) d[i] = id[static_cast<std::size_t>(i)] - '0';
        // The remainder of a negative number is negative in C++, so 10 is added and the remainder
        // taken again: -29 gives -9, then 1.
        int tenth = (((d[0] + d[2] + d[4] + d[6] + d[8]) * 7 - (d[1] + d[3] + d[5] + d[7])) % 10 + 10) % 10;
        EXPECT_EQ(d[9], tenth) << id;
        int sum = 0;
        for (int i = 0; i < 10; ++i) sum += d[i];
        EXPECT_EQ(d[10], sum % 10) << id;
    }
    for (std::uint64_t account : {1ULL, 42ULL, 9999999999ULL}) {
        auto iban = seed::turkish_iban("00062", account);
        ASSERT_EQ(iban.size(), 26u);
        // ISO 13616: move the first four characters to the end, letters to numbers, mod 97 is 1.
        std::string moved = iban.substr(4) + "2927" + iban.substr(2, 2);
        int remainder = 0;
        // The 28 digits overflow 64 bits, so the remainder is carried digit by digit and stays at
        // or below 96 * 10 + 9 = 969 before the division.
        for (char c : moved) remainder = (remainder * 10 + (c - '0')) % 97;
        EXPECT_EQ(remainder, 1) << iban;
    }
}

}  // namespace
}  // namespace kelvora
