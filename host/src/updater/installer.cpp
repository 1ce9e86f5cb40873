#include "installer.h"

#include <sodium.h>

#include <algorithm>
#include <fstream>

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
    bool plain = !name.empty() && name.size() <= 100 && name.front() != '.' &&
                 std::all_of(name.begin(), name.end(), [](char c) {
                     return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '.' || c == '-' || c == '_' || c == '+';
                 });
    return plain ? std::string(name) : std::string("kelvora-guncelleme");
}

}  // namespace

Result<PackageFile> write_package_file(const std::filesystem::path& temp_root, std::string_view url,
                                       std::span<const std::uint8_t> bytes) {
    if (sodium_init() < 0) return Error{"sodium", "şifreleme kitaplığı başlatılamadı"};
    namespace fs = std::filesystem;
    std::error_code ec;
    PackageFile package;
    // create_directory reports an existing directory as "not created", so a
    // name someone else prepared is never reused.
    for (int attempt = 0; attempt < 8 && package.directory.empty(); ++attempt) {
        auto candidate = temp_root / ("kelvora-guncelleme-" + random_suffix());
        if (fs::create_directory(candidate, ec))
            package.directory = candidate;
        else if (ec)
            break;
    }
    if (package.directory.empty())
        return Error{"temp_file",
                     "geçici klasör oluşturulamadı: " + (ec ? ec.message() : temp_root.string())};
    fs::permissions(package.directory, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) return Error{"temp_file", "geçici klasörün izinleri ayarlanamadı: " + ec.message()};

    package.path = package.directory / file_name_from(url);
    std::ofstream out(package.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return Error{"temp_file", "paket geçici dosyaya yazılamadı: " + package.path.string()};
    return package;
}

Result<InstallerCommand> passive_installer_command(std::string_view kind, const PackageFile& package,
                                                   const std::filesystem::path& helper,
                                                   const RestartCommand& restart) {
    if (kind == "deb") {
        InstallerCommand command{helper, {"--passive", "--restart", restart.program.string()}};
        for (const auto& argument : restart.arguments) {
            command.arguments.push_back("--restart-arg");
            command.arguments.push_back(argument);
        }
        command.arguments.push_back(package.path.string());
        return command;
    }
    if (kind == "msi")
        return InstallerCommand{"msiexec.exe", {"/i", package.path.string(), "/passive", "/norestart"}};
    return Error{"installer_kind", "bu kurulum türü desteklenmiyor: " + std::string(kind)};
}

}  // namespace kelvora::updater
