#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kelvora/result.h"

namespace kelvora::updater {

// An Ed25519 public key as minisign writes it: the key line carries the
// algorithm "Ed", an 8-byte key id and the 32-byte key.
struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

enum class SignatureAlgorithm {
    // Signs the bytes themselves (minisign's legacy format).
    Legacy,
    // Signs the BLAKE2b-512 digest of the bytes (minisign's default since 0.8).
    Prehashed,
};

struct MinisignSignature {
    SignatureAlgorithm algorithm{SignatureAlgorithm::Prehashed};
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

// Anything malformed is refused with a Turkish description: a missing or
// misnamed comment line, bad Base64, a wrong length or algorithm.
Result<MinisignPublicKey> parse_public_key_file(std::string_view text);

// The build setting holds the Base64 of the whole public key file.
Result<MinisignPublicKey> parse_public_key_setting(std::string_view base64);

Result<MinisignSignature> parse_signature_file(std::string_view text);

// A release manifest carries the Base64 of the whole signature file.
Result<MinisignSignature> parse_signature_setting(std::string_view base64);

// Succeeds only when the key ids match, the signature covers `data` and the
// global signature covers the signature and its trusted comment.
Result<void> verify(std::span<const std::uint8_t> data, const MinisignSignature& signature,
                    const MinisignPublicKey& key);

// Key ids are shown the way minisign prints them: 16 upper-case hex digits
// of the id read as a little-endian number.
std::string key_id_text(const std::array<std::uint8_t, 8>& key_id);

// Strict standard Base64 (padding required, no line breaks).
Result<std::string> decode_base64(std::string_view text);

}  // namespace kelvora::updater
