/*
 * Checks that SecretBox seals text under a key kept in a file, and that a sealed text opens only
 * with the same key, the same owner and unchanged content. open_or_create makes the key file on
 * first use and reads it afterwards. TempDatabase is used here just for its temporary folder.
 */
#include "secrets/secret_box.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace kelvora::secrets {
namespace {

TEST(SecretBox, SealsForOneOwnerOnly) {
    testing::TempDatabase temp;
    auto box = SecretBox::open_or_create(temp.dir() / "secret.key");
    auto sealed = box->seal_for("gib:1", "portal-parolasi");
    EXPECT_EQ(sealed.find("portal-parolasi"), std::string::npos);
    EXPECT_EQ(box->open_for("gib:1", sealed).value_or(""), "portal-parolasi");
    EXPECT_FALSE(box->open_for("gib:2", sealed)) << "moved to another institution";
    // A text sealed for an owner does not open through the ownerless call either; seal_for pairs
    // with open_for, and seal with open.
    EXPECT_FALSE(box->open(sealed)) << "not a secretbox text";
    auto altered = sealed;
    // Swapping 'A' for 'B' and anything else for 'A' guarantees that the character really changes.
    altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(box->open_for("gib:1", altered));
}

TEST(SecretBox, SealsWithAPrivateKeyFileAndRefusesTampering) {
    testing::TempDatabase temp;
    auto key_file = temp.dir() / "secret.key";
    auto box = SecretBox::open_or_create(key_file);
    struct stat info {};
    ASSERT_EQ(::stat(key_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::filesystem::file_size(key_file), SecretBox::k_key_size);

    auto sealed = box->seal("gizli-parola");
    EXPECT_EQ(sealed.find("gizli-parola"), std::string::npos);
    EXPECT_NE(box->seal("gizli-parola"), sealed) << "a fresh nonce every time";
    EXPECT_EQ(box->open(sealed).value_or(""), "gizli-parola");

    // The same key file opens what was sealed before (a restart).
    auto again = SecretBox::open_or_create(key_file);
    EXPECT_EQ(again->open(sealed).value_or(""), "gizli-parola");

    auto altered = sealed;
    altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(box->open(altered));
    EXPECT_FALSE(box->open("gizli-parola"));
    testing::TempDatabase other;
    // The other folder has no key file yet, so a new key is created there, and it cannot open this
    // text.
    EXPECT_FALSE(SecretBox::open_or_create(other.dir() / "secret.key")->open(sealed));

    // A key file that others could read is narrowed; one of the wrong size is refused.
    ::chmod(key_file.c_str(), 0644);
    SecretBox::open_or_create(key_file);
    ASSERT_EQ(::stat(key_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The temporary stream is destroyed at the end of this statement, so the four bytes are on
    // disk before the key is read.
    std::ofstream(other.dir() / "short.key") << "kisa";
    EXPECT_THROW(SecretBox::open_or_create(other.dir() / "short.key"), std::runtime_error);
}

}  // namespace
}  // namespace kelvora::secrets
