#pragma once

// Real peers for the updater's tests: temporary folders, the minisign tool
// and an HTTPS public site served by site_server.py.

#include <sys/types.h>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvora::updater::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Runs a program to completion and returns its exit status; stdout goes to
// `output` when given.
int run(const std::vector<std::string>& argv, std::string* output = nullptr);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string base64(const std::string& bytes);

struct KeyPair {
    std::filesystem::path public_key;
    std::filesystem::path secret_key;
    // What the build setting holds: the Base64 of the public key file.
    std::string setting;
};

// A fresh password-less key pair made by `minisign -G`.
KeyPair make_key_pair(const std::filesystem::path& directory, const std::string& name);

enum class SignatureFormat { Prehashed, Legacy };

// The signature file `minisign -S` writes for `file`.
std::string sign_file(const KeyPair& key, const std::filesystem::path& file,
                      SignatureFormat format = SignatureFormat::Prehashed,
                      const std::string& trusted_comment = "file:kelvora.deb");

#if defined(_WIN32)
// The folder's access list grants only this user, the system and the
// administrators. (Whether it is also marked protected is not asked: Wine
// keeps the grants but not that mark.)
bool only_this_user_and_the_system_may_open(const std::filesystem::path& folder);
#endif

class TestSite {
public:
    TestSite();
    ~TestSite();
    TestSite(const TestSite&) = delete;
    TestSite& operator=(const TestSite&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path ca_file() const { return m_tls / "ca.pem"; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    std::string url(const std::string& path) const { return origin() + path; }

private:
    TempDir m_dir;
    std::filesystem::path m_root;
    std::filesystem::path m_tls;
    pid_t m_pid{-1};
    int m_port{0};
};

}  // namespace kelvora::updater::testing
