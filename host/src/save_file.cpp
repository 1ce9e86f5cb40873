#include "save_file.h"

#include "file_name.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kelvora::host {

namespace {

#if defined(_WIN32)
struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

// The system's own text for a Windows error, in the user's language.
std::string windows_description(DWORD error) {
    return std::system_category().message(static_cast<int>(error));
}

// The same steps through the Windows calls: UTF-16 paths (the narrow calls
// take the ANSI code page, which cannot spell every folder a user may
// choose), a new file that nobody else has, a rename over the target that the
// system completes or leaves undone, and the system's own error texts (errno
// values are no Windows error codes).
Result<void> write_file_replacing_windows(const std::filesystem::path& target, std::string_view bytes) {
    // A file marked read-only is not replaced. Windows refuses the rename over
    // it anyway; asking first also holds where the rename would go through,
    // and spares writing the bytes.
    DWORD existing = GetFileAttributesW(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY) &&
        !(existing & FILE_ATTRIBUTE_DIRECTORY))
        return Error{"write", windows_description(ERROR_ACCESS_DENIED)};

    static std::atomic<unsigned> counter{0};
    auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::filesystem::path temporary;
    std::unique_ptr<void, HandleCloser> file(INVALID_HANDLE_VALUE);
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 16 && error == ERROR_FILE_EXISTS; ++attempt) {
        std::wstring name = L"." + target.filename().wstring() + L".kelvora-" + std::to_wstring(stamp) +
                            L"-" + std::to_wstring(counter.fetch_add(1)) + L".part";
        temporary = target.parent_path() / name;
        file.reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN, nullptr));
        error = file.get() == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (error != ERROR_SUCCESS) return Error{"write", windows_description(error)};

    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        written = WriteFile(file.get(), bytes.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
        done += wrote;
    }
    if (written) written = FlushFileBuffers(file.get());
    if (!written) error = GetLastError();
    file.reset();
    if (!written) {
        DeleteFileW(temporary.c_str());
        return Error{"write", windows_description(error)};
    }
    // The hidden mark was for the temporary name only.
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        DeleteFileW(temporary.c_str());
        return Error{"write", windows_description(error)};
    }
    return {};
}
#else
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string system_description(int error_number) {
    return std::system_category().message(error_number);
}

// Opens a new file beside `target` that nobody else has; "x" makes the open
// fail instead of reusing an existing name.
std::unique_ptr<std::FILE, FileCloser> create_temporary_beside(const std::filesystem::path& target,
                                                               std::filesystem::path& temporary,
                                                               int& error_number) {
    static std::atomic<unsigned> counter{0};
    auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Built as a path, never through a narrow string.
        std::filesystem::path name = ".";
        name += target.filename();
        name += ".kelvora-" + std::to_string(stamp) + "-" + std::to_string(counter.fetch_add(1)) + ".part";
        temporary = target.parent_path() / name;
        errno = 0;
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wbx"));
        if (file) return file;
        error_number = errno;
        if (error_number != EEXIST) return nullptr;
    }
    return nullptr;
}
#endif

}  // namespace

Result<void> write_file_replacing(const std::filesystem::path& target, std::string_view bytes) {
#if defined(_WIN32)
    return write_file_replacing_windows(target, bytes);
#else
    std::filesystem::path temporary;
    int error_number = 0;
    auto file = create_temporary_beside(target, temporary, error_number);
    if (!file) return Error{"write", system_description(error_number ? error_number : EIO)};

    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    error_number = errno;
    if (written && std::fflush(file.get()) != 0) {
        written = false;
        error_number = errno;
    }
    int close_result = std::fclose(file.release());
    if (written && close_result != 0) {
        written = false;
        error_number = errno;
    }
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Error{"write", system_description(error_number ? error_number : EIO)};
    }

    std::error_code rename_error;
    std::filesystem::rename(temporary, target, rename_error);
    if (rename_error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Error{"write", rename_error.message()};
    }
    return {};
#endif
}

CommandReply save_file(const CommandRequest& request, const SaveDialog& ask,
                       const std::optional<std::filesystem::path>& downloads_folder) {
    if (request.payload_kind != PayloadKind::Raw)
        return CommandReply::failed("Dosya içeriği ikili gövde olarak gönderilmeli");

    std::optional<std::string_view> header;
    if (auto it = request.headers.find("x-file-name"); it != request.headers.end()) header = it->second;
    auto proposed = decode_file_name_header(header);

    SaveDialogRequest dialog{clean_file_name(proposed), downloads_folder};
    SaveDialogAnswer answer = ask(dialog);
    switch (answer.kind) {
        case SaveDialogAnswer::Kind::Cancelled:
            return CommandReply::ok("false");
        case SaveDialogAnswer::Kind::NotAPath:
            return CommandReply::failed(answer.error);
        case SaveDialogAnswer::Kind::Chosen:
            break;
    }

    auto written = write_file_replacing(answer.path, request.body);
    if (!written) return CommandReply::failed("Dosya yazılamadı: " + written.error().message);
    return CommandReply::ok("true");
}

}  // namespace kelvora::host
