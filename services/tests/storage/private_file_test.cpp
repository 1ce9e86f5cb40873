/*
 * Checks that write_private_file puts a complete file in place with the requested mode, replaces
 * or keeps an existing one as asked, and leaves nothing behind on failure. Each fixture test works
 * in its own random folder and compares the full listing at the end, so a stray temporary file
 * fails it. The last test covers OwnedFd, which owns a file descriptor and passes it on by move.
 */
#include "storage/private_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace kelvora::storage {
namespace {

namespace fs = std::filesystem;

class PrivateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        m_dir = fs::temp_directory_path() / ("kelvora-file-" + std::to_string(random()));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // With an error code remove_all does not throw for file system errors, so a failed cleanup
        // cannot hide the result of the test.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    static std::string read(const fs::path& file) {
        // Binary mode and a whole-buffer copy keep zero bytes and line ends as they are, which the
        // ikili.bin case depends on.
        std::ifstream in{file, std::ios::binary};
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Everything in the folder, so a left-over temporary file shows.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(m_dir)) out.push_back(entry.path().filename());
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared with a fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path m_dir;
};

TEST_F(PrivateFileTest, WritesTheContentWithTheGivenModeAndLeavesNoTemporaryFile) {
    struct Case {
        std::string name;
        std::string data;
        mode_t mode;
    };
    // The last row passes its length explicitly; built from the literal alone, the string would
    // end at its first zero byte and be empty.
    const std::vector<Case> cases{
        {"hesaplar.json", "[{\"email\":\"a@b.c\"}]\n", 0600},
        {"ca.pem", "-----BEGIN CERTIFICATE-----\n", 0644},
        {"boş", "", 0600},
        {"ikili.bin", std::string("\0\x01\xff\n", 4), 0600},
    };
    // Under this mask a file created with 0644 would end up as 0600, so the ca.pem row shows that
    // the mode is set regardless of the mask. The mask belongs to the whole process and is put
    // back after the loop.
    auto old_mask = ::umask(0077);
    for (const auto& c : cases) {
        write_private_file(m_dir / c.name, c.data, {.mode = c.mode});
        EXPECT_EQ(read(m_dir / c.name), c.data) << c.name;
        struct stat info {};
        ASSERT_EQ(::stat((m_dir / c.name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode) << c.name << ": the mask must not change the mode";
    }
    ::umask(old_mask);
    EXPECT_EQ(names(), (std::vector<std::string>{"boş", "ca.pem", "hesaplar.json", "ikili.bin"}));
}

TEST_F(PrivateFileTest, ReplacesAnExistingFileOrKeepsItAsAsked) {
    auto file = m_dir / "not.txt";
    write_private_file(file, "ilk hâli, uzun bir metin");
    write_private_file(file, "ikinci");
    EXPECT_EQ(read(file), "ikinci") << "nothing of the longer old content remains";

    try {
        write_private_file(file, "üçüncü", {.existing = Existing::Keep});
        FAIL() << "an existing file must be kept";
    } catch (const FileError& error) {
        // The caller can tell "already there" from other failures by the code, and the error also
        // names the file concerned.
        EXPECT_EQ(error.code(), std::errc::file_exists);
        EXPECT_EQ(error.file(), file);
    }
    EXPECT_EQ(read(file), "ikinci");
    write_private_file(m_dir / "yeni.png", "png", {.existing = Existing::Keep});
    EXPECT_EQ(read(m_dir / "yeni.png"), "png");
    EXPECT_EQ(names(), (std::vector<std::string>{"not.txt", "yeni.png"}));
}

TEST_F(PrivateFileTest, ReplacesASymbolicLinkWithoutWritingThroughIt) {
    auto outside = m_dir / "dışarıdaki";
    write_private_file(outside, "dokunulmamalı");
    auto link = m_dir / "bağ";
    fs::create_symlink(outside, link);
    write_private_file(link, "yeni içerik");
    // Opening the link for writing would have changed the file it points to. Instead the link
    // itself is replaced by a regular file, so both contents exist side by side.
    EXPECT_EQ(read(outside), "dokunulmamalı");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(read(link), "yeni içerik");
}

TEST_F(PrivateFileTest, ReportsAFailureWithoutLeavingAnything) {
    write_private_file(m_dir / "dosya", "bir dosya, klasör değil");
    // Two ways in which the parent cannot be used: a folder that does not exist and is not
    // created, and a plain file standing where a folder is needed.
    const std::vector<fs::path> unusable{m_dir / "olmayan-klasör" / "a.txt", m_dir / "dosya" / "a.txt"};
    for (const auto& target : unusable) {
        EXPECT_THROW(write_private_file(target, "x"), FileError) << target;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"dosya"}));
}

TEST(OwnedFdTest, ClosesOnceAndReportsTheResult) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    OwnedFd read_end{fds[0]};
    {
        OwnedFd write_end{fds[1]};
        // Ownership moves to the inner handle and the source becomes empty, so just one of the two
        // closes the descriptor when the block ends.
        OwnedFd moved = std::move(write_end);
        EXPECT_FALSE(write_end);
        EXPECT_TRUE(moved);
    }
    // The write end was closed once, by its last owner: the reader sees the end.
    char byte = 0;
    // A pipe reports its end (0) only once every write descriptor is closed; with one still open
    // this read would block.
    EXPECT_EQ(::read(read_end.get(), &byte, 1), 0);
    // close() gives a value that tests false on success, and the handle is empty afterwards.
    EXPECT_FALSE(read_end.close());
    EXPECT_FALSE(read_end);
    EXPECT_FALSE(read_end.close()) << "closing again does nothing";
}

}  // namespace
}  // namespace kelvora::storage
