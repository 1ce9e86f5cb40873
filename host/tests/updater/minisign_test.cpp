/*
 * Checks the minisign reader and verifier against keys and signatures made during the run by the
 * test support code. The suite signs one package once in both formats and once with a second key,
 * then shares the results as static strings. Tests alter copies of those files and pass them
 * through check(), which parses the key, parses the signature and verifies the data. The format
 * tests need no signing and give hand-built text to the parsers.
 */
#include "updater/minisign.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kelvora::updater {
namespace {

using testing::KeyPair;
using testing::SignatureFormat;

// The span only points into text and owns nothing, so the string has to outlive it.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Replaces line `index` (0-based) of a signature file.
std::string with_line(const std::string& file, std::size_t index, const std::string& line) {
    std::vector<std::string> lines;
    std::istringstream in(file);
    for (std::string each; std::getline(in, each);) lines.push_back(each);
    // at() throws when the file has too few lines, so a bad index cannot pass unnoticed. The
    // rebuilt file ends each line with a newline, the last one included.
    lines.at(index) = line;
    std::string out;
    for (const auto& each : lines) out += each + "\n";
    return out;
}

// In a signature file the indexes are 0 for the untrusted comment, 1 for the signature, 2 for the
// trusted comment and 3 for the global signature.
std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(file);
    for (std::string each; std::getline(in, each);) lines.push_back(each);
    return lines;
}

class MinisignTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new testing::TempDir;
        release = new KeyPair(testing::make_key_pair(dir->path(), "release"));
        other = new KeyPair(testing::make_key_pair(dir->path(), "other"));
        package = std::string("!<arch>\ndebian-binary   ") + std::string(70000, '\x7f') + "kelvora 2.1.0";
        // The package must be on disk before the calls below, which sign it by path. The same
        // bytes stay in memory for check().
        testing::write_file(dir->path() / "kelvora.deb", package);
        prehashed = testing::sign_file(*release, dir->path() / "kelvora.deb", SignatureFormat::Prehashed);
        legacy = testing::sign_file(*release, dir->path() / "kelvora.deb", SignatureFormat::Legacy);
        by_other = testing::sign_file(*other, dir->path() / "kelvora.deb");
    }
    static void TearDownTestSuite() {
        delete release;
        delete other;
        delete dir;
    }

    // Follows the route of real settings: the whole signature file is wrapped in base64 once more
    // before it is parsed. The first step that fails returns its own error, so the code tells
    // which stage refused.
    static Result<void> check(const std::string& data, const std::string& signature_file,
                              const KeyPair& key) {
        auto public_key = parse_public_key_setting(key.setting);
        if (!public_key) return public_key.error();
        auto signature = parse_signature_setting(testing::base64(signature_file));
        if (!signature) return signature.error();
        return verify(bytes_of(data), signature.value(), public_key.value());
    }

    static inline testing::TempDir* dir = nullptr;
    static inline KeyPair* release = nullptr;
    static inline KeyPair* other = nullptr;
    static inline std::string package, prehashed, legacy, by_other;
};

TEST_F(MinisignTest, AcceptsSignaturesTheToolMakesInBothFormats) {
    // Base64 turns the leading algorithm bytes into fixed letters: "ED" is 0x45 0x44 and starts
    // with RU, while "Ed" is 0x45 0x64 and starts with RW.
    ASSERT_TRUE(lines_of(prehashed)[1].starts_with("RU")) << "minisign's default is the prehashed \"ED\"";
    ASSERT_TRUE(lines_of(legacy)[1].starts_with("RW")) << "-l writes the legacy \"Ed\"";
    for (const auto* signature : {&prehashed, &legacy}) {
        auto result = check(package, *signature, *release);
        EXPECT_TRUE(result) << result.error().message;
        auto parsed = parse_signature_file(*signature);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed.value().trusted_comment, "file:kelvora.deb");
    }
}

TEST_F(MinisignTest, RefusesEveryTamperedCase) {
    std::string flipped = package;
    // The package is 70037 bytes, so this hits offset 35018 inside the filler and turns 0x7f into
    // 0x7e. The length stays the same, and only the content can give the change away.
    flipped[flipped.size() / 2] ^= 0x01;

    auto lines = lines_of(prehashed);
    // The key id sits in bytes 2..9 of the signature line; change one of them.
    auto signature_line = decode_base64(lines[1]).value();
    // Offset 5 lies within the id, and the signature bytes after it stay intact. The expected
    // key_mismatch therefore comes from comparing ids.
    signature_line[5] ^= 0x40;
    // Another key's signature relabelled with the release key's id.
    auto other_lines = lines_of(by_other);
    auto relabelled = decode_base64(other_lines[1]).value();
    // With the ids now equal, the id comparison passes and the signature itself has to fail, hence
    // bad_signature rather than key_mismatch.
    relabelled.replace(2, 8, decode_base64(lines[1]).value().substr(2, 8));
    auto tampered_global = decode_base64(lines[3]).value();
    // The global signature covers the trusted comment, so breaking it gives the same code as
    // editing the comment.
    tampered_global[0] ^= 0x01;

    struct Case {
        const char* name;
        std::string data;
        std::string signature;
        const char* code;
    };
    std::vector<Case> cases{
        {"signed by another key", package, by_other, "key_mismatch"},
        {"another key under the release key's id", package,
         with_line(by_other, 1, testing::base64(relabelled)), "bad_signature"},
        {"a flipped byte in the package", flipped, prehashed, "bad_signature"},
        {"a flipped byte, legacy format", flipped, legacy, "bad_signature"},
        {"an edited trusted comment", package, with_line(prehashed, 2, "trusted comment: file:other.deb"),
         "bad_trusted_comment"},
        {"a broken global signature", package, with_line(prehashed, 3, testing::base64(tampered_global)),
         "bad_trusted_comment"},
        {"a truncated signature file", package, prehashed.substr(0, prehashed.size() / 2),
         "malformed_signature"},
        {"a wrong key id", package, with_line(prehashed, 1, testing::base64(signature_line)), "key_mismatch"},
        {"an empty package", "", prehashed, "bad_signature"},
    };
    for (const auto& c : cases) {
        auto result = check(c.data, c.signature, *release);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().code, c.code) << c.name << ": " << result.error().message;
    }
}

TEST_F(MinisignTest, ReadsThePublicKeyAndNamesItsIdAsTheToolDoes) {
    auto file = testing::read_file(release->public_key);
    // The tool names the id without leading zeros, so the file is shorter
    // for some keys.
    EXPECT_GE(release->setting.size(), 132u);
    // The bounds follow from the base64 of the key file: 39 characters before the id, 1 to 16 id
    // digits, a 56-character key line and two newlines. That is 98 to 113 bytes, which encode to
    // 132 and 152 characters.
    EXPECT_LE(release->setting.size(), 152u);
    auto key = parse_public_key_setting(release->setting);
    ASSERT_TRUE(key) << key.error().message;
    // "untrusted comment: minisign public key <ID>"; the tool writes the id
    // without leading zeros.
    auto start = file.find("key ") + 4;
    auto printed = file.substr(start, file.find('\n') - start);
    auto ours = key_id_text(key.value().key_id);
    EXPECT_EQ(ours.size(), 16u);
    // key_id_text pads to 16 digits, so the zeros are stripped before comparing with the tool's
    // form.
    EXPECT_EQ(ours.substr(ours.find_first_not_of('0')), printed);
}

TEST(MinisignFormat, RefusesMalformedFiles) {
    const std::string key_line = "RWR0IKzCpj1ia4/+l7zyKxF3cqkR+Bjml2DDOdV1n0CZB+1A4BZ6bHhu";
    ASSERT_TRUE(parse_public_key_file("untrusted comment: k\n" + key_line + "\n"));
    // Windows line ends and a missing final newline are both accepted.
    ASSERT_TRUE(parse_public_key_file("untrusted comment: k\r\n" + key_line));

    // 2 + 40 bytes is the right length for a key, so only the algorithm can be the reason for
    // refusal.
    const std::string wrong_algorithm = testing::base64("EX" + std::string(40, 'k'));
    // The 52-character cut is still valid base64 but decodes to 39 bytes instead of 42.
    for (const std::string& text : {
             std::string(""),
             key_line,
             "comment: k\n" + key_line,
             "untrusted comment: k\n" + key_line + "\nextra",
             "untrusted comment: k\n" + key_line.substr(0, 52),
             "untrusted comment: k\n" + key_line + "!",
             "untrusted comment: k\n" + wrong_algorithm,
             "untrusted comment: " + std::string(2000, 'k') + "\n" + key_line,
         })
        EXPECT_FALSE(parse_public_key_file(text)) << text;

    // After the algorithm come 72 bytes, 8 of key id and 64 of signature. Filler will do, since
    // parsing does not verify.
    const std::string signature_line = testing::base64("ED" + std::string(72, 's'));
    const std::string global = testing::base64(std::string(64, 'g'));
    auto file = [&](const std::string& first, const std::string& second, const std::string& third,
                    const std::string& fourth) {
        return first + "\n" + second + "\n" + third + "\n" + fourth + "\n";
    };
    // This accepted file is the baseline: each refused one below differs from it in a single line.
    ASSERT_TRUE(
        parse_signature_file(file("untrusted comment: s", signature_line, "trusted comment: t", global)));
    for (const std::string& text : {
             file("untrusted comment: s", signature_line, "comment: t", global),
             file("signature", signature_line, "trusted comment: t", global),
             file("untrusted comment: s", testing::base64("Xd" + std::string(72, 's')), "trusted comment: t",
                  global),
             file("untrusted comment: s", testing::base64("ED" + std::string(71, 's')), "trusted comment: t",
                  global),
             file("untrusted comment: s", signature_line, "trusted comment: t",
                  testing::base64(std::string(63, 'g'))),
             file("untrusted comment: s", signature_line, "trusted comment: t", "not base64"),
         })
        EXPECT_FALSE(parse_signature_file(text)) << text;
    EXPECT_FALSE(parse_signature_setting("not base64 at all"));
}

TEST(MinisignFormat, TheReleaseKeyBuiltByDefaultIsReadable) {
    // The macro must expand to a string literal, because it is joined to the file name at compile
    // time.
    std::ifstream in(KELVORA_UPDATER_SOURCE_DIR "/release-public-key.txt");
    std::string setting;
    std::getline(in, setting);
    auto key = parse_public_key_setting(setting);
    EXPECT_TRUE(key) << key.error().message;
}

}  // namespace
}  // namespace kelvora::updater
