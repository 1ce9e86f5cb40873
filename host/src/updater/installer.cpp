/*
 * Puts a downloaded update package on disk and builds the command line that installs it.
 * write_package_file makes a new directory with a random name, restricts access to it, derives a
 * file name from the download address and writes the bytes there. The PackageFile it returns is
 * the input of passive_installer_command, which starts nothing itself and only returns a program
 * with its arguments. The two share no state, but the directory must be private before the package
 * goes in.
 */
#include "installer.h"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <sddl.h>
#endif

namespace kelvora::updater {

namespace {

std::string random_suffix() {
    unsigned char bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::string file_name_from(std::string_view url) {
    auto end = url.find_first_of("?#");
    url = url.substr(0, end);
    auto slash = url.rfind('/');
    auto name = slash == std::string_view::npos ? std::string_view{} : url.substr(slash + 1);
    // The name comes from the address, so only a short ASCII set passes; with no separators and no
    // leading dot it cannot lead out of the directory.
    bool plain = !name.empty() && name.size() <= 100 && name.front() != '.' &&
                 std::all_of(name.begin(), name.end(), [](char c) {
                     return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '.' || c == '-' || c == '_' || c == '+';
                 });
    return plain ? std::string(name) : std::string("kelvora-guncelleme");
}

#if defined(_WIN32)
struct LocalMemory {
    void operator()(void* memory) const { LocalFree(memory); }
};

// A folder whose access list is this user's, the system's and the
// administrators' alone and inherits nothing from its parent: the installer
// (which may run elevated) must read exactly the package that was checked.
bool create_private_directory(const std::filesystem::path& path, std::error_code& ec) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return false;
    }
    // TOKEN_USER is followed by the SID its pointer refers to, so the buffer must be larger than
    // the struct and stay alive until the SID has become text.
    std::vector<unsigned char> user(256);
    DWORD size = static_cast<DWORD>(user.size());
    bool got_user = GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    wchar_t* sid_text = nullptr;
    if (!got_user ||
        !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid_text)) {
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return false;
    }
    std::unique_ptr<wchar_t, LocalMemory> owned_sid(sid_text);
    // OICI hands each entry on to files and subfolders, so the package written later gets the same
    // access list.
    std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid_text) + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return false;
    }
    std::unique_ptr<void, LocalMemory> owned_descriptor(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    if (CreateDirectoryW(path.c_str(), &attributes)) return true;
    DWORD error = GetLastError();
    // An existing name is "not created" without an error, as below.
    if (error != ERROR_ALREADY_EXISTS) ec = std::error_code(static_cast<int>(error), std::system_category());
    return false;
}
#endif

}  // namespace

Result<PackageFile> write_package_file(const std::filesystem::path& temp_root, std::string_view url,
                                       std::span<const std::uint8_t> bytes) {
    // sodium_init returns 1 when it has already run, so only a negative value is a failure.
    if (sodium_init() < 0) return Error{"sodium", "şifreleme kitaplığı başlatılamadı"};
    namespace fs = std::filesystem;
    std::error_code ec;
    PackageFile package;
    // create_directory reports an existing directory as "not created", so a
    // name someone else prepared is never reused.
    for (int attempt = 0; attempt < 8 && package.directory.empty(); ++attempt) {
        // A taken name leaves ec clear and leads to another try with a new suffix, up to 8 in all;
        // a real error ends the loop at once.
        auto candidate = temp_root / ("kelvora-guncelleme-" + random_suffix());
#if defined(_WIN32)
        if (create_private_directory(candidate, ec))
#else
        if (fs::create_directory(candidate, ec))
#endif
            package.directory = candidate;
        else if (ec)
            break;
    }
    if (package.directory.empty())
        return Error{"temp_file",
                     "geçici klasör oluşturulamadı: " + (ec ? ec.message() : temp_root.string())};
#if !defined(_WIN32)
    fs::permissions(package.directory, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) return Error{"temp_file", "geçici klasörün izinleri ayarlanamadı: " + ec.message()};
#endif

    package.path = package.directory / file_name_from(url);
    std::ofstream out(package.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last buffered bytes, so the stream is tested only afterwards; a full
    // disk may show up only here.
    out.close();
    if (!out) return Error{"temp_file", "paket geçici dosyaya yazılamadı: " + package.path.string()};
    return package;
}

Result<InstallerCommand> passive_installer_command(std::string_view kind, const PackageFile& package,
                                                   const std::filesystem::path& helper,
                                                   const RestartCommand& restart) {
    if (kind == "deb") {
        InstallerCommand command{helper, {"--passive", "--restart", restart.program.string()}};
        // Each argument gets its own flag: for a and b the helper receives --restart-arg a
        // --restart-arg b, and the package path comes last.
        for (const auto& argument : restart.arguments) {
            command.arguments.push_back("--restart-arg");
            command.arguments.push_back(argument);
        }
        command.arguments.push_back(package.path.string());
        return command;
    }
    // /norestart concerns a reboot of Windows, not the restart command, which has no part in this
    // branch.
    if (kind == "msi")
        return InstallerCommand{"msiexec.exe", {"/i", package.path.string(), "/passive", "/norestart"}};
    return Error{"installer_kind", "bu kurulum türü desteklenmiyor: " + std::string(kind)};
}

}  // namespace kelvora::updater
