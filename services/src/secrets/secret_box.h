#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::secrets {

// Seals short secrets (provider passwords, portal credentials) for storage at
// rest with XSalsa20-Poly1305 (libsodium's secretbox). The key lives in a file
// of its own in the data folder, readable by the owner only; neither the key
// nor a plain secret is ever written to a log or answered to a caller.
class SecretBox {
public:
    static constexpr std::size_t k_key_size = 32;

    // Reads the key file, creating it with a fresh random key (mode 0600) when
    // it does not exist; a key file that others may read is narrowed to 0600.
    // Throws std::runtime_error when the file exists but is not a key.
    static std::unique_ptr<SecretBox> open_or_create(const std::filesystem::path& key_file);
    explicit SecretBox(const std::array<unsigned char, k_key_size>& key);
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;
    ~SecretBox();

    // "v1:" followed by base64 of a random nonce and the ciphertext with its tag.
    [[nodiscard]] std::string seal(std::string_view plain) const;
    // The plain text, or nullopt when the text was not sealed with this key
    // or has been altered.
    [[nodiscard]] std::optional<std::string> open(std::string_view sealed) const;

    // XChaCha20-Poly1305 (libsodium's AEAD) under a key derived from the box key, bound to `context`
    // (the owner of the secret, "gib:42"): a sealed text moved to another owner does not open.
    // "a1:" followed by base64 of a random nonce and the ciphertext with its tag.
    [[nodiscard]] std::string seal_for(std::string_view context, std::string_view plain) const;
    [[nodiscard]] std::optional<std::string> open_for(std::string_view context,
                                                      std::string_view sealed) const;

private:
    std::array<unsigned char, k_key_size> m_key{};
};

}  // namespace kelvora::secrets
