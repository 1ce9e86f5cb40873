/*
 * Finds the full path of the running program through the Windows API, retrying with a larger
 * buffer whenever the path was cut short.
 */
#include "updater/running_executable.h"

#include <windows.h>

#include <string>

namespace kelvora::updater {

Result<std::filesystem::path> running_executable() {
    // The path may be longer than MAX_PATH; the buffer grows until it fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return Error{"executable", "çalışan programın yolu bulunamadı: " +
                                           std::system_category().message(static_cast<int>(GetLastError()))};
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        // Sizes double from 260 to 520, 1040 and so on; 33280 is the first to reach the limit, so
        // it is the last one tried.
        if (buffer.size() >= 32768) return Error{"executable", "çalışan programın yolu çok uzun"};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace kelvora::updater
