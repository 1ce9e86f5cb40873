/*
 * Checks how the host reads its command line and which certificate files it loads. One test runs a
 * table of argument lists through parse_host_arguments and compares each parsed option, or expects
 * an error with a text. The other builds a small folder on disk step by step and asks
 * local_certificates for its list after each step.
 */
#include "host_options.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kelvora::host {
namespace {

TEST(HostArguments, ReadsTheOptionsAndRefusesTheRest) {
    struct Case {
        std::vector<std::string_view> arguments;
        bool ok;
        bool development;
        bool automation;
        std::optional<std::string> local_ca;
        // The default lets rows without a print folder leave the fifth value out; they then expect
        // none to be parsed.
        std::optional<std::string> print_folder{};
    };
    std::vector<Case> cases{
        {{}, true, false, false, std::nullopt},
        {{"--local-ca", "/data/tls/ca.pem"}, true, false, false, "/data/tls/ca.pem"},
        {{"--dev", "--automation"}, true, true, true, std::nullopt},
        {{"--automation", "--local-ca", "ca.pem", "--dev"}, true, true, true, "ca.pem"},
        {{"--local-ca"}, false, false, false, std::nullopt},
        {{"--local-ca", ""}, false, false, false, std::nullopt},
        {{"--insecure"}, false, false, false, std::nullopt},
        {{"kelvora://app/x"}, false, false, false, std::nullopt},
        // Printing with no dialog exists for tests that drive the host, never without automation.
        {{"--automation", "--print-to-folder", "/tmp/p"}, true, false, true, std::nullopt, "/tmp/p"},
        {{"--print-to-folder", "/tmp/p", "--automation"}, true, false, true, std::nullopt, "/tmp/p"},
        {{"--print-to-folder", "/tmp/p"}, false, false, false, std::nullopt},
        {{"--print-to-folder", "/tmp/p", "--dev"}, false, false, false, std::nullopt},
        {{"--automation", "--print-to-folder"}, false, false, false, std::nullopt},
        {{"--automation", "--print-to-folder", ""}, false, false, false, std::nullopt},
    };
    for (auto const& c : cases) {
        auto parsed = parse_host_arguments(c.arguments);
        // ASSERT rather than EXPECT: the lines below read error() or value() depending on c.ok, so
        // a mismatch has to end the test here. The number printed on failure is the count of
        // arguments in the row.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.arguments.size();
        if (!c.ok) {
            EXPECT_FALSE(parsed.error().message.empty());
            continue;
        }
        EXPECT_EQ(parsed.value().development, c.development);
        EXPECT_EQ(parsed.value().automation, c.automation);
        EXPECT_EQ(parsed.value().local_ca.has_value(), c.local_ca.has_value());
        if (c.local_ca) {
            EXPECT_EQ(parsed.value().local_ca->string(), *c.local_ca);
        }
        EXPECT_EQ(parsed.value().print_folder.has_value(), c.print_folder.has_value());
        if (c.print_folder) {
            EXPECT_EQ(parsed.value().print_folder->string(), *c.print_folder);
        }
    }
}

TEST(LocalCertificates, AddsTheServerCertificateKeptBesideTheAuthority) {
    namespace fs = std::filesystem;
    // The process id keeps two test runs at the same time out of each other's folder.
    auto folder = fs::temp_directory_path() / ("kelvora-tls-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // before the next call looks for it.
    std::ofstream(folder / "ca.pem") << "x";
    EXPECT_EQ(local_certificates(folder / "ca.pem"), std::vector<fs::path>{folder / "ca.pem"});
    std::ofstream(folder / "cert.pem") << "x";
    EXPECT_EQ(local_certificates(folder / "ca.pem"),
              (std::vector<fs::path>{folder / "ca.pem", folder / "cert.pem"}));
    // Handing over cert.pem itself gives one entry, not the same file twice.
    EXPECT_EQ(local_certificates(folder / "cert.pem"), std::vector<fs::path>{folder / "cert.pem"});
    fs::remove_all(folder);
}

}  // namespace
}  // namespace kelvora::host
