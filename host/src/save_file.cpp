#include "save_file.h"

#include "file_name.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

namespace kelvora::host {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string system_description(int error_number) {
    return std::system_category().message(error_number);
}

// Creates `path` for writing, failing when it exists. On Windows the path
// goes to the system as UTF-16: the narrow functions take the ANSI code page,
// which cannot spell every folder a user may choose.
std::FILE* create_new_file(const std::filesystem::path& path) {
#ifdef _WIN32
    int descriptor = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return nullptr;
    std::FILE* file = _fdopen(descriptor, "wb");
    if (!file) _close(descriptor);
    return file;
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

// Opens a new file beside `target` that nobody else has; "x" makes the open
// fail instead of reusing an existing name.
std::unique_ptr<std::FILE, FileCloser> create_temporary_beside(const std::filesystem::path& target,
                                                               std::filesystem::path& temporary,
                                                               int& error_number) {
    static std::atomic<unsigned> counter{0};
    auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Built as a path, never through a narrow string, so that the name
        // keeps every letter on Windows too.
        std::filesystem::path name = ".";
        name += target.filename();
        name += ".kelvora-" + std::to_string(stamp) + "-" + std::to_string(counter.fetch_add(1)) + ".part";
        temporary = target.parent_path() / name;
        errno = 0;
        std::unique_ptr<std::FILE, FileCloser> file(create_new_file(temporary));
        if (file) return file;
        error_number = errno;
        if (error_number != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

Result<void> write_file_replacing(const std::filesystem::path& target, std::string_view bytes) {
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
