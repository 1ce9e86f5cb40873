#include "updater/running_executable.h"

#include <system_error>

namespace kelvora::updater {

// FIXME: Linux only; the Windows build asks GetModuleFileNameW instead.
Result<std::filesystem::path> running_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return Error{"executable", "çalışan programın yolu bulunamadı: " + ec.message()};
    return path;
}

}  // namespace kelvora::updater
