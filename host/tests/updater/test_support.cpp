/*
 * Makes and reads the files the updater tests work with, and drives the minisign tool through
 * run(), which has a separate body for each platform. A key pair has to exist before anything is
 * signed, because signing hands the tool the secret key path kept in the KeyPair. A tool call that
 * exits with a nonzero status becomes an exception.
 */
#include "test_support.h"

#include <sodium.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelvora::updater::testing {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string base64(const std::string& bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts the terminating zero, so it is cut off here: 3 input bytes give a
    // 5-character buffer and 4 characters of text.
    text.resize(text.size() - 1);
    return text;
}

KeyPair make_key_pair(const std::filesystem::path& directory, const std::string& name) {
    KeyPair key{directory / (name + ".pub"), directory / (name + ".key"), {}};
    if (run({"minisign", "-G", "-W", "-p", key.public_key.string(), "-s", key.secret_key.string()}) != 0)
        throw std::runtime_error("minisign -G failed");
    key.setting = base64(read_file(key.public_key));
    return key;
}

std::string sign_file(const KeyPair& key, const std::filesystem::path& file, SignatureFormat format,
                      const std::string& trusted_comment) {
    auto signature = file.string() + ".minisig";
    std::vector<std::string> argv{"minisign", "-S",      "-s", key.secret_key.string(), "-m", file.string(),
                                  "-x",       signature, "-t", trusted_comment};
    // Goes in right after -S, ahead of the options that take a value, so no option is parted from
    // its argument.
    if (format == SignatureFormat::Legacy) argv.insert(argv.begin() + 2, "-l");
    if (run(argv) != 0) throw std::runtime_error("minisign -S failed");
    return read_file(signature);
}

}  // namespace kelvora::updater::testing
