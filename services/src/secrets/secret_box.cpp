/*
 * Encrypts short texts with a 32-byte key kept in a file, and turns them into prefixed base64
 * strings that can be stored as text. The key file is created on first use and read back
 * afterwards; the key then lives in the box until its destructor wipes it. There are two formats:
 * a plain sealed box, and one bound to a context that must be given again to open it. Each has its
 * own prefix, and opening returns nullopt for a wrong prefix, damaged data or the wrong key.
 */
#include "secrets/secret_box.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kelvora::secrets {

namespace {

constexpr std::string_view k_prefix = "v1:";
constexpr auto k_base64 = sodium_base64_VARIANT_ORIGINAL;

void ensure_sodium() {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and repeated calls are fine.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::array<unsigned char, SecretBox::k_key_size> read_key(int fd, const std::filesystem::path& file) {
    std::array<unsigned char, SecretBox::k_key_size> key{};
    std::size_t got = 0;
    while (got < key.size()) {
        auto n = ::read(fd, key.data() + got, key.size() - got);
        // A signal can interrupt the read before any byte arrives; that is retried, while end of
        // file or a real error leaves the loop with a short count.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    unsigned char extra = 0;
    // The one-byte read must report end of file, so a file longer than the key is refused as well
    // as a shorter one.
    if (got != key.size() || ::read(fd, &extra, 1) != 0) {
        sodium_memzero(key.data(), key.size());
        throw std::runtime_error("the key file " + file.string() + " does not hold a 32-byte key");
    }
    return key;
}

}  // namespace

std::unique_ptr<SecretBox> SecretBox::open_or_create(const std::filesystem::path& key_file) {
    ensure_sodium();
    std::filesystem::create_directories(key_file.parent_path());
    // O_EXCL makes creation atomic: only one caller can create the file, and an existing key is
    // never overwritten. The 0600 mode applies from the start, so the key is at no time readable
    // by others.
    int fd = ::open(key_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::array<unsigned char, k_key_size> key{};
        randombytes_buf(key.data(), key.size());
        std::size_t written = 0;
        while (written < key.size()) {
            auto n = ::write(fd, key.data() + written, key.size() - written);
            if (n < 0 && errno == EINTR) continue;
            // The partial file is removed, or the next start would find a key of the wrong length
            // and refuse it.
            if (n <= 0) {
                ::close(fd);
                ::unlink(key_file.c_str());
                throw std::runtime_error("the key file " + key_file.string() + " could not be written");
            }
            written += static_cast<std::size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
        // The box takes its own copy of the key, so the local one can be wiped.
        auto box = std::make_unique<SecretBox>(key);
        sodium_memzero(key.data(), key.size());
        return box;
    }
    // EEXIST is the normal case after the first run and leads on to reading the file; other errors
    // are final.
    if (errno != EEXIST)
        throw std::runtime_error("the key file " + key_file.string() +
                                 " could not be created: " + std::strerror(errno));
    // O_NOFOLLOW makes the open fail if the key path itself is a symbolic link.
    fd = ::open(key_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        throw std::runtime_error("the key file " + key_file.string() +
                                 " could not be read: " + std::strerror(errno));
    struct stat info {};
    // Takes group and other permissions away from an existing file. With mode 0640, 0640 & 077 is
    // 040, so the file is set to 0600.
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, 0600);
    try {
        auto key = read_key(fd, key_file);
        ::close(fd);
        auto box = std::make_unique<SecretBox>(key);
        sodium_memzero(key.data(), key.size());
        return box;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

SecretBox::SecretBox(const std::array<unsigned char, k_key_size>& key) : m_key(key) {
    static_assert(k_key_size == crypto_secretbox_KEYBYTES);
    // The constructor can be called without open_or_create, so it initialises the library itself.
    ensure_sodium();
}

SecretBox::~SecretBox() {
    // Unlike a plain memset, sodium_memzero is not optimised away just before the object dies.
    sodium_memzero(m_key.data(), m_key.size());
}

// The bytes before encoding are nonce, authentication tag, then ciphertext. "hello" takes 24 + 16
// + 5 = 45 bytes, which is 60 base64 characters, or 63 with the prefix. The nonce is random each
// time, so sealing the same text twice gives different results.
std::string SecretBox::seal(std::string_view plain) const {
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          m_key.data());
    std::string text(sodium_base64_encoded_len(box.size(), k_base64), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), k_base64);
    // The encoded length counts a terminating zero, which is cut off here.
    text.resize(std::strlen(text.c_str()));
    return std::string{k_prefix} + text;
}

std::optional<std::string> SecretBox::open(std::string_view sealed) const {
    if (sealed.substr(0, k_prefix.size()) != k_prefix) return std::nullopt;
    sealed.remove_prefix(k_prefix.size());
    // Decoded base64 is never longer than its text, so this size is enough.
    std::vector<unsigned char> box(sealed.size());
    std::size_t length = 0;
    // With no end pointer passed, decoding fails unless the whole text is valid base64.
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &length, nullptr,
                          k_base64) != 0)
        return std::nullopt;
    // Without this check the unsigned subtractions below would wrap around on short input.
    if (length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    const unsigned char* nonce = box.data();
    const unsigned char* cipher = nonce + crypto_secretbox_NONCEBYTES;
    std::size_t cipher_length = length - crypto_secretbox_NONCEBYTES;
    std::string plain(cipher_length - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified before anything is returned, so altered text or another key yields
    // nullopt.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher, cipher_length,
                                   nonce, m_key.data()) != 0)
        return std::nullopt;
    return plain;
}

namespace {

constexpr std::string_view k_aead_prefix = "a1:";

// A key of its own for the AEAD, so the box key is never used by two algorithms.
std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES> aead_key(
    const std::array<unsigned char, SecretBox::k_key_size>& master) {
    static_assert(SecretBox::k_key_size == crypto_kdf_KEYBYTES);
    std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES> key{};
    // The subkey number and the eight-character context are inputs to the derivation. Changing
    // either gives a different key, and texts already sealed with seal_for would no longer open.
    // Callers wipe the returned key.
    crypto_kdf_derive_from_key(key.data(), key.size(), 1, "kvaead01", master.data());
    return key;
}

}  // namespace

// The context is authenticated but neither encrypted nor stored in the result, so open_for must be
// given exactly the same bytes. Text sealed for "a" does not open for "b".
std::string SecretBox::seal_for(std::string_view context, std::string_view plain) const {
    auto key = aead_key(m_key);
    constexpr auto nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    std::vector<unsigned char> box(nonce_size + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    randombytes_buf(box.data(), nonce_size);
    unsigned long long cipher_length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        box.data() + nonce_size, &cipher_length, reinterpret_cast<const unsigned char*>(plain.data()),
        plain.size(), reinterpret_cast<const unsigned char*>(context.data()), context.size(), nullptr,
        box.data(), key.data());
    sodium_memzero(key.data(), key.size());
    // cipher_length includes the 16-byte tag, which this algorithm places after the ciphertext.
    box.resize(nonce_size + cipher_length);
    std::string text(sodium_base64_encoded_len(box.size(), k_base64), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), k_base64);
    text.resize(std::strlen(text.c_str()));
    return std::string{k_aead_prefix} + text;
}

std::optional<std::string> SecretBox::open_for(std::string_view context, std::string_view sealed) const {
    if (sealed.substr(0, k_aead_prefix.size()) != k_aead_prefix) return std::nullopt;
    sealed.remove_prefix(k_aead_prefix.size());
    std::vector<unsigned char> box(sealed.size());
    std::size_t length = 0;
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &length, nullptr,
                          k_base64) != 0)
        return std::nullopt;
    constexpr auto nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // At least 24 + 16 = 40 bytes are needed; exactly 40 is a sealed empty text.
    if (length < nonce_size + crypto_aead_xchacha20poly1305_ietf_ABYTES) return std::nullopt;
    std::string plain(length - nonce_size - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long plain_length = 0;
    auto key = aead_key(m_key);
    auto result = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(plain.data()), &plain_length, nullptr, box.data() + nonce_size,
        length - nonce_size, reinterpret_cast<const unsigned char*>(context.data()), context.size(),
        box.data(), key.data());
    // Wiped before the result is examined, so failure and success both clear the derived key.
    sodium_memzero(key.data(), key.size());
    if (result != 0) return std::nullopt;
    plain.resize(plain_length);
    return plain;
}

}  // namespace kelvora::secrets
