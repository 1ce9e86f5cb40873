/*
 * Wraps libsodium for password hashing, random secrets and SHA-256 digests, and holds the password
 * strength rule. Each function that calls the library first goes through ensure_sodium, so callers
 * need no set-up step. Passwords get the slow salted hash; sha256_hex is fast and unsalted, so
 * equal texts give equal digests that can be compared directly.
 */
#include "auth/passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace kelvora::auth {

namespace {

// Passes over the memory, and the memory in bytes below (32 MiB). Both are written into each hash,
// so changing them affects new hashes while stored ones still verify.
constexpr unsigned long long k_ops_limit = 3;
constexpr std::size_t k_mem_limit = 32 * 1024 * 1024;

void ensure_sodium() {
    // The static runs sodium_init once, even with several threads arriving together, and remembers
    // the outcome.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium başlatılamadı");
}

}  // namespace

std::string hash_password(std::string_view password) {
    ensure_sodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), k_ops_limit, k_mem_limit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("şifre özeti için bellek yetersiz");
    return out;
}

bool verify_password(std::string_view hash, std::string_view password) {
    ensure_sodium();
    // The library wants a zero-terminated string, which a string_view does not promise.
    std::string copy{hash};
    return crypto_pwhash_str_verify(copy.c_str(), password.data(), password.size()) == 0;
}

std::string random_token() {
    ensure_sodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 32 bytes become 43 characters without padding; the macro also counts the closing zero.
    char out[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(out, sizeof out, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return out;
}

std::string random_code(std::size_t length, CodeAlphabet alphabet) {
    ensure_sodium();
    // No 0/O or 1/I: codes are read off a phone and typed by hand.
    static constexpr std::string_view letters_and_digits = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    static constexpr std::string_view digits = "0123456789";
    auto set = alphabet == CodeAlphabet::Digits ? digits : letters_and_digits;
    std::string code;
    // randombytes_uniform gives every character the same chance for any set size, which a plain
    // remainder would not.
    for (std::size_t i = 0; i < length; ++i)
        code.push_back(set[randombytes_uniform(static_cast<std::uint32_t>(set.size()))]);
    return code;
}

std::string random_password() {
    // Four words of random letters plus fixed classes keeps it strong and typeable.
    std::string password = random_code(4, CodeAlphabet::LettersAndDigits);
    std::string lower = random_code(6, CodeAlphabet::LettersAndDigits);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // The fixed K, x and hyphens plus the two digits meet every class of is_strong_password
    // whatever the random parts hold. The length is always 1 + 4 + 1 + 6 + 1 + 2 + 1 = 16.
    return "K" + password + "-" + lower + "-" + random_code(2, CodeAlphabet::Digits) + "x";
}

std::string sha256_hex(std::string_view text) {
    ensure_sodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool is_strong_password(std::string_view password) {
    bool upper = false, lower = false, digit = false, other = false;
    std::size_t characters = 0;
    for (unsigned char c : password) {
        // Skips UTF-8 continuation bytes, so a two-byte letter such as "ş" counts as one
        // character. Its bytes fall outside the ASCII ranges and therefore set other.
        if ((c & 0xC0) != 0x80) ++characters;
        if (c >= 'A' && c <= 'Z')
            upper = true;
        else if (c >= 'a' && c <= 'z')
            lower = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            other = true;
    }
    return characters >= 8 && upper && lower && digit && other;
}

}  // namespace kelvora::auth
