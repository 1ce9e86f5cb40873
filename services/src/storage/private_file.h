#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace kelvora::storage {

// A file descriptor that is closed exactly once, when its owner goes.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : m_fd(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    OwnedFd(OwnedFd&& other) noexcept : m_fd(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    ~OwnedFd();

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] explicit operator bool() const { return m_fd >= 0; }
    int release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now and reports the result (close can fail on some file systems).
    [[nodiscard]] std::error_code close();

private:
    int m_fd = -1;
};

// What to do when the target already exists.
enum class Existing {
    /** The old content is replaced in one step: readers see the old or the new file, never a part. */
    Replace,
    /** The write fails with std::errc::file_exists and the old file stays. */
    Keep,
};

struct FileOptions {
    mode_t mode = 0600;
    Existing existing = Existing::Replace;
};

// Thrown when a file could not be written; what() names the file and the cause.
class FileError : public std::system_error {
public:
    FileError(std::error_code code, const std::filesystem::path& file, std::string_view step);
    [[nodiscard]] const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// Writes data to file: into a temporary file in the same folder, which is
// synced, given its mode and renamed into place; the folder is synced after
// the rename, so the file survives a crash once this returns. Every step is
// checked; on any failure the temporary file is removed and FileError thrown.
// The folder must exist. A symbolic link at the target is replaced, never
// followed.
void write_private_file(const std::filesystem::path& file, std::string_view data, FileOptions options = {});

}  // namespace kelvora::storage
