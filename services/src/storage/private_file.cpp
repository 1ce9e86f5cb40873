/*
 * Writes a file so that its name leads to either the old content or the complete new content, even
 * across a crash. The data goes to a temporary file in the same folder, gets its permissions, is
 * flushed to disk and closed, and only then takes the final name; flushing the folder makes the
 * new name durable. Every failing step throws FileError, while OwnedFd and TemporaryName clean up
 * on the way out.
 */
#include "storage/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace kelvora::storage {

namespace {

std::error_code last_error() {
    // Must run right after the failed call, before another one can overwrite errno.
    return {errno, std::generic_category()};
}

// Removes the temporary file unless the write got as far as renaming it.
class TemporaryName {
public:
    explicit TemporaryName(std::string path) : m_path(std::move(path)) {}
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    [[nodiscard]] const std::string& path() const { return m_path; }
    // An empty path tells the destructor that there is nothing left to remove.
    void placed() { m_path.clear(); }

private:
    std::string m_path;
};

std::error_code write_all(int fd, std::string_view data) {
    // write may take only part of the data, so the loop drops what was written and goes on with
    // the rest.
    while (!data.empty()) {
        auto n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) return std::make_error_code(std::errc::io_error);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Renames without replacing; file systems without RENAME_NOREPLACE get a
// hard link, which refuses an existing name just the same.
std::error_code rename_new(const std::string& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Only these two errors lead to the fallback; an existing target is reported to the caller as
    // it is.
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    if (::link(from.c_str(), to.c_str()) != 0) return last_error();
    ::unlink(from.c_str());
    return {};
}

}  // namespace

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        // release takes the descriptor away from the other object, so only one owner closes it.
        m_fd = other.release();
    }
    return *this;
}

OwnedFd::~OwnedFd() {
    if (m_fd >= 0) ::close(m_fd);
}

std::error_code OwnedFd::close() {
    if (m_fd < 0) return {};
    // Given up before closing, so the destructor cannot close the same number again.
    int fd = release();
    // Linux releases the descriptor even when close fails, so it is never retried.
    if (::close(fd) != 0 && errno != EINTR) return last_error();
    return {};
}

FileError::FileError(std::error_code code, const std::filesystem::path& file, std::string_view step)
    : std::system_error(code, "dosya yazılamadı (" + std::string{step} + ")"), m_file(file) {}

void write_private_file(const std::filesystem::path& file, std::string_view data, FileOptions options) {
    auto folder = file.parent_path();
    // A bare file name has no parent path and means the current folder.
    if (folder.empty()) folder = ".";
    auto fail = [&](std::error_code code, std::string_view step) { throw FileError(code, file, step); };

    OwnedFd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!dir) fail(last_error(), "klasör açılamadı");

    // Staying in the target's folder matters because rename cannot cross file systems.
    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkostemp replaces the X's in place and needs a writable, null-terminated buffer.
    name.push_back('\0');
    OwnedFd out{::mkostemp(name.data(), O_CLOEXEC)};
    if (!out) fail(last_error(), "geçici dosya açılamadı");
    TemporaryName temporary{std::string{name.data()}};

    if (auto error = write_all(out.get(), data)) fail(error, "yazma");
    // Set before the rename, so the final name never shows the file with the temporary one's
    // permissions.
    if (::fchmod(out.get(), options.mode) != 0) fail(last_error(), "izinler");
    // Without this flush, a crash after the rename could leave the final name on missing or
    // partial data.
    if (::fsync(out.get()) != 0) fail(last_error(), "diske yazma");
    if (auto error = out.close()) fail(error, "kapatma");

    if (options.existing == Existing::Replace) {
        if (::rename(temporary.path().c_str(), file.c_str()) != 0) fail(last_error(), "yerine koyma");
    } else if (auto error = rename_new(temporary.path(), file)) {
        fail(error, "yerine koyma");
    }
    // The temporary name is gone by now. If the folder flush below fails, the caller gets an error
    // although the new file is already in place.
    temporary.placed();
    if (::fsync(dir.get()) != 0) fail(last_error(), "klasörü diske yazma");
}

}  // namespace kelvora::storage
