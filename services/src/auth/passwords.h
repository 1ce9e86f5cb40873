#pragma once

#include <string>
#include <string_view>

namespace kelvora::auth {

// Argon2id, tuned so one sign-in costs roughly 50 to 250 ms of server time.
std::string hash_password(std::string_view password);
bool verify_password(std::string_view hash, std::string_view password);

// 256 random bits as URL-safe base64 without padding.
std::string random_token();
// A one-time code of the given length from the alphabet (letters and digits,
// or digits only for SMS codes).
enum class CodeAlphabet { Digits, LettersAndDigits };
std::string random_code(std::size_t length, CodeAlphabet alphabet);
// A password that satisfies the panel's strength rule.
std::string random_password();

// SHA-256 in lower-case hex: how tokens and codes are kept at rest.
std::string sha256_hex(std::string_view text);

// At least 8 characters with an ASCII capital, an ASCII small letter, a digit
// and a character that is none of these.
bool is_strong_password(std::string_view password);

}  // namespace kelvora::auth
