/*
 * Reads minisign public keys and signatures and checks package bytes against them. Both kinds of
 * file take the same path: split into lines, check the comment prefixes, decode the Base64 lines,
 * test the exact length, then copy fields out by fixed offsets. The setting variants first undo
 * one more Base64 layer around the whole file. Verification takes the parsed structures and needs
 * two signatures to hold, one over the data and one over the first signature with its comment.
 */
#include "minisign.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace kelvora::updater {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::size_t public_key_bytes = 2 + 8 + 32;
constexpr std::size_t signature_bytes = 2 + 8 + 64;
// minisign caps a comment line at 1024 bytes; a longer one is not its output.
constexpr std::size_t max_comment_bytes = 1024;

Error malformed_key(std::string message) {
    return Error{"malformed_key", "açık anahtar okunamadı: " + std::move(message)};
}

Error malformed_signature(std::string message) {
    return Error{"malformed_signature", "imza okunamadı: " + std::move(message)};
}

// sodium_init returns 0 the first time, 1 when already initialised and -1 on failure, hence the
// `>= 0`. The result is kept, so a failure is not retried.
bool sodium_ready() {
    // sodium_init is safe to call from any thread and any number of times.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Splits on '\n', drops one '\r' before it, and drops empty lines at the end
// so that a file with or without a final line break reads the same.
std::vector<std::string_view> split_lines(std::string_view text) {
    // The views point into `text`, which must outlive them. Empty lines in the middle are kept and
    // count towards the totals the parsers demand.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

bool is_comment_line(std::string_view line, std::string_view prefix) {
    // The cap applies to the text after the prefix, so a trusted comment line may have 17 + 1024 =
    // 1041 bytes.
    return line.starts_with(prefix) && line.size() <= prefix.size() + max_comment_bytes;
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
    if (!sodium_ready()) return Error{"sodium", "şifreleme kitaplığı başlatılamadı"};
    // Four characters decode to at most three bytes, and the extra three cover a partial group: 56
    // characters get 45 bytes of room for 42 decoded ones.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    int rc = sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                               text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL);
    // Because `end` is passed, sodium can report success after stopping at a character it does not
    // accept. Comparing `end` with the end of the text is what refuses trailing characters, line
    // breaks included.
    if (rc != 0 || end != text.data() + text.size()) return Error{"base64", "Base64 metni geçersiz"};
    bytes.resize(length);
    return bytes;
}

std::string key_id_text(const std::array<std::uint8_t, 8>& key_id) {
    std::string text;
    // The id is stored lowest byte first, so walking backwards prints the highest first: bytes 01
    // to 08 give "0807060504030201".
    for (auto it = key_id.rbegin(); it != key_id.rend(); ++it) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", *it);
        text += digits;
    }
    return text;
}

Result<MinisignPublicKey> parse_public_key_file(std::string_view text) {
    auto lines = split_lines(text);
    if (lines.size() != 2) return malformed_key("iki satır bekleniyordu");
    if (!is_comment_line(lines[0], untrusted_prefix))
        return malformed_key("ilk satır \"untrusted comment: \" ile başlamıyor");
    auto decoded = decode_base64(lines[1]);
    if (!decoded) return malformed_key(decoded.error().message);
    const auto& bytes = decoded.value();
    if (bytes.size() != public_key_bytes) return malformed_key("anahtar satırının uzunluğu yanlış");
    if (bytes.compare(0, 2, "Ed") != 0) return malformed_key("anahtar algoritması Ed25519 değil");
    MinisignPublicKey key;
    // The decoded line holds the algorithm in bytes 0-1, the id in 2-9 and the key in 10-41. The
    // exact length test above keeps both copies in bounds.
    std::memcpy(key.key_id.data(), bytes.data() + 2, key.key_id.size());
    std::memcpy(key.key.data(), bytes.data() + 10, key.key.size());
    return key;
}

Result<MinisignPublicKey> parse_public_key_setting(std::string_view base64) {
    // There are two Base64 layers: this one wraps the whole file, and the file's second line is
    // Base64 again.
    auto file = decode_base64(base64);
    if (!file) return malformed_key(file.error().message);
    return parse_public_key_file(file.value());
}

Result<MinisignSignature> parse_signature_file(std::string_view text) {
    auto lines = split_lines(text);
    if (lines.size() != 4) return malformed_signature("dört satır bekleniyordu");
    if (!is_comment_line(lines[0], untrusted_prefix))
        return malformed_signature("ilk satır \"untrusted comment: \" ile başlamıyor");
    if (!is_comment_line(lines[2], trusted_prefix))
        return malformed_signature("üçüncü satır \"trusted comment: \" ile başlamıyor");

    auto signature_line = decode_base64(lines[1]);
    if (!signature_line) return malformed_signature(signature_line.error().message);
    const auto& bytes = signature_line.value();
    if (bytes.size() != signature_bytes) return malformed_signature("imza satırının uzunluğu yanlış");

    MinisignSignature signature;
    // Only the case of the second letter separates the two formats, so the comparison must stay
    // case-sensitive.
    if (bytes.compare(0, 2, "Ed") == 0)
        signature.algorithm = SignatureAlgorithm::Legacy;
    else if (bytes.compare(0, 2, "ED") == 0)
        signature.algorithm = SignatureAlgorithm::Prehashed;
    else
        return malformed_signature("imza algoritması tanınmıyor");
    std::memcpy(signature.key_id.data(), bytes.data() + 2, signature.key_id.size());
    std::memcpy(signature.signature.data(), bytes.data() + 10, signature.signature.size());

    // These bytes are part of what the global signature covers, so they are kept exactly, without
    // the prefix or the line break. Trimming spaces here would make verification fail.
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));

    auto global = decode_base64(lines[3]);
    if (!global) return malformed_signature(global.error().message);
    if (global.value().size() != signature.global_signature.size())
        return malformed_signature("genel imzanın uzunluğu yanlış");
    std::memcpy(signature.global_signature.data(), global.value().data(), signature.global_signature.size());
    return signature;
}

Result<MinisignSignature> parse_signature_setting(std::string_view base64) {
    auto file = decode_base64(base64);
    if (!file) return malformed_signature(file.error().message);
    return parse_signature_file(file.value());
}

Result<void> verify(std::span<const std::uint8_t> data, const MinisignSignature& signature,
                    const MinisignPublicKey& key) {
    if (!sodium_ready()) return Error{"sodium", "şifreleme kitaplığı başlatılamadı"};
    // Testing the ids first lets the message name both keys. A matching id proves nothing by
    // itself; the signature checks below decide.
    if (signature.key_id != key.key_id)
        return Error{"key_mismatch", "paket başka bir anahtarla imzalanmış (" +
                                         key_id_text(signature.key_id) + ", beklenen " +
                                         key_id_text(key.key_id) + ")"};

    int rc = 0;
    if (signature.algorithm == SignatureAlgorithm::Prehashed) {
        // BYTES_MAX is 64, which selects BLAKE2b-512. The signature covers this digest, not the
        // package bytes, so another digest size would never verify.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
        rc = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(),
                                         key.key.data());
    } else {
        rc =
            crypto_sign_verify_detached(signature.signature.data(), data.data(), data.size(), key.key.data());
    }
    if (rc != 0) return Error{"bad_signature", "paketin imzası doğrulanamadı"};

    // The trusted comment is covered by a second signature over the first
    // one followed by the comment, so it cannot be edited on its own.
    std::vector<unsigned char> global_message(signature.signature.begin(), signature.signature.end());
    // The comment follows the 64 signature bytes directly, with no prefix or separator: a 20-byte
    // comment gives an 84-byte message.
    global_message.insert(global_message.end(), signature.trusted_comment.begin(),
                          signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(),
                                    global_message.size(), key.key.data()) != 0)
        return Error{"bad_trusted_comment", "imzanın güvenilir açıklaması doğrulanamadı"};
    return {};
}

}  // namespace kelvora::updater
