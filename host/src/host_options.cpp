/*
 * Turns the command line into HostOptions in one pass, then checks the rule that spans two options
 * once the order no longer matters. The first bad argument ends parsing with an error, so no
 * partly filled options come back. A separate helper expands the chosen certificate into the list
 * to trust.
 */
#include "host_options.h"

namespace kelvora::host {

Result<HostOptions> parse_host_arguments(std::span<const std::string_view> arguments) {
    HostOptions options;
    // Starts at index 0, so the caller must already have dropped the program name.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument == "--dev") {
            options.development = true;
        } else if (argument == "--automation") {
            options.automation = true;
        } else if (argument == "--local-ca") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return Error{"arguments", "--local-ca bir sertifika dosyası bekliyor"};
            // The increment consumes the value, so the next round does not read the file name as
            // an option.
            options.local_ca = std::filesystem::path(arguments[++i]);
        } else if (argument == "--print-to-folder") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return Error{"arguments", "--print-to-folder bir klasör bekliyor"};
            options.print_folder = std::filesystem::path(arguments[++i]);
        } else {
            return Error{"arguments", "bilinmeyen argüman: " + std::string(argument)};
        }
    }
    // Printing without asking the user is for tests that drive the host, never for a normal run.
    if (options.print_folder && !options.automation)
        return Error{"arguments", "--print-to-folder yalnız --automation ile kullanılabilir"};
    return options;
}

std::vector<std::filesystem::path> local_certificates(const std::filesystem::path& local_ca) {
    std::vector<std::filesystem::path> certificates{local_ca};
    std::error_code ignored;
    auto server_certificate = local_ca.parent_path() / "cert.pem";
    // The comparison keeps a given "cert.pem" from being listed twice; a failed file check counts
    // as no such file.
    if (server_certificate != local_ca && std::filesystem::is_regular_file(server_certificate, ignored))
        certificates.push_back(server_certificate);
    return certificates;
}

}  // namespace kelvora::host
