// The check loop and its passes against a real HTTPS site, packages signed
// by the minisign tool, a scripted message box and a recording launcher.

#include "updater/check_loop.h"
#include "updater/update_pass.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

namespace kelvora::updater {
namespace {

using namespace std::chrono_literals;
using testing::KeyPair;

// One recorded start request. The package member holds the bytes of the file, not its path, as
// they were at the moment of the request.
struct StartedInstaller {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::string package;
};

// Plays the host: answers boxes from a script and records what it is asked
// to start, without starting anything.
struct ScriptedHost {
    // Used from the front, one per box. Once the script runs out, a further box is answered as
    // Closed, so an unexpected question shows up in boxes and does not crash the test.
    std::deque<MessageBoxAnswer> answers;
    std::vector<MessageBoxRequest> boxes;
    std::vector<StartedInstaller> started;
    int quits{0};
    // Makes start_installer return an error before it records anything, so started stays empty.
    bool installer_fails{false};

    // The callbacks hold a pointer to this host, so the host must outlive the returned context and
    // must not be moved or copied away while the context is in use.
    UpdaterContext context(const std::string& endpoint, const std::string& key,
                           const std::filesystem::path& ca) {
        UpdaterContext context;
        context.running_version = "2.0.3";
        context.installer_kind = "deb";
        context.endpoint = endpoint;
        context.public_key = key;
        context.local_ca_file = ca;
        context.ask = [this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            if (answers.empty()) return MessageBoxAnswer::Closed;
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        };
        context.start_installer = [this](const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments) -> Result<void> {
            if (installer_fails) return Error{"spawn", "program bulunamadı"};
            // The package path is expected as the last argument. The file is read now, so the
            // later comparison does not depend on it still being on disk.
            started.push_back({program, arguments, testing::read_file(arguments.back())});
            return {};
        };
        // The packages here are of kind "deb", so a call to restart from the updater itself fails
        // the test.
        context.restart = [] { FAIL() << "the Debian helper restarts the host itself"; };
        context.quit = [this] { ++quits; };
        return context;
    }
};

// The site, the two key pairs and the signatures are made once for the suite, since each of them
// takes a child process, while temp and settings are new for each test. The manifest lives on the
// shared site and stays there from test to test, so a test publishes its own before running a pass
// that reads it.
class UpdateChecksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        site = new testing::TestSite;
        keys = new testing::TempDir;
        release = new KeyPair(testing::make_key_pair(keys->path(), "release"));
        other = new KeyPair(testing::make_key_pair(keys->path(), "other"));
        package = "!<arch>\n" + std::string(200000, 'k');
        // The package must be on disk before it is signed, and its place under the site root has
        // to match package_path, from which the manifest URL is built.
        auto file = site->root() / "downloads/masaustu/kelvora_2.1.0_amd64.deb";
        testing::write_file(file, package);
        // Both signings write to the same .minisig file beside the package. sign_file returns the
        // content each time, so the second one does not disturb the first result.
        good_signature = testing::base64(testing::sign_file(*release, file));
        other_signature = testing::base64(testing::sign_file(*other, file));
    }
    static void TearDownTestSuite() {
        delete other;
        delete release;
        delete keys;
        delete site;
    }

    void SetUp() override {
        settings = default_pass_settings();
        settings.platform = "linux-x86_64";
        // Downloads land in a folder owned by this one test, which lets a test check both where
        // the package was written and that nothing stays behind.
        settings.temp_root = temp.path();
        settings.install_helper = "/opt/kelvora/lib/kelvora/kelvora-install";
        settings.restart_program = "/opt/kelvora/bin/kelvora";
        settings.manifest_limits.connect_timeout = 5s;
        settings.download_limits.connect_timeout = 5s;
    }

    // The platform key is settings.platform joined with the host's installer_kind: "linux-x86_64"
    // and "deb". The arguments are pasted into the JSON without escaping, so they must not contain
    // quotes or backslashes.
    static void publish(const std::string& version, const std::string& url_path,
                        const std::string& signature) {
        testing::write_file(site->root() / "downloads/masaustu/latest.json",
                            R"({"version":")" + version + R"(","pub_date":"2026-12-20T09:00:00Z","platforms":{
                                "linux-x86_64-deb":{"url":")" +
                                site->url(url_path) + R"(","signature":")" + signature + R"("}}})");
    }

    static void publish_raw(const std::string& json) {
        testing::write_file(site->root() / "downloads/masaustu/latest.json", json);
    }

    std::string endpoint() const { return site->url("/downloads/masaustu/latest.json"); }

    // Runs the loop for at most `passes` passes; returns the sleeps it asked for.
    std::vector<std::chrono::seconds> run_loop(UpdaterContext context, int passes, std::string& errors) {
        std::vector<std::chrono::seconds> sleeps;
        std::ostringstream err;
        // The sleep callback records the interval without waiting and tells the loop whether to go
        // on. With passes = 3 it returns true after the first and second sleep and false after the
        // third, as 3 < 3 does not hold. A loop that ends by itself therefore leaves fewer sleeps
        // than passes, and one that ends in its first pass leaves none.
        run_check_loop([&] { return run_update_pass(context, settings); },
                       [&](std::chrono::seconds interval) {
                           sleeps.push_back(interval);
                           return static_cast<int>(sleeps.size()) < passes;
                       },
                       err);
        errors = err.str();
        return sleeps;
    }

    static inline testing::TestSite* site = nullptr;
    static inline testing::TempDir* keys = nullptr;
    static inline KeyPair* release = nullptr;
    static inline KeyPair* other = nullptr;
    static inline std::string package, good_signature, other_signature;
    static constexpr const char* package_path = "/downloads/masaustu/kelvora_2.1.0_amd64.deb";

    testing::TempDir temp;
    PassSettings settings;
};

TEST_F(UpdateChecksTest, OffersOnlyNewerVersions) {
    struct Case {
        const char* version;
        bool offered;
    };
    // The order is that of semantic versioning. A pre-release comes before its release, so
    // 2.0.3-rc.1 is older than the running 2.0.3 while 2.0.4-beta.1 is newer, and build metadata
    // such as +rebuild does not count.
    const Case cases[] = {
        {"2.0.3", false},         {"2.0.2", false}, {"1.9.9", false},       {"2.0.3-rc.1", false},
        {"2.0.3+rebuild", false}, {"2.0.4", true},  {"2.0.4-beta.1", true}, {"3.0.0", true},
    };
    for (const auto& c : cases) {
        publish(c.version, package_path, good_signature);
        ScriptedHost host;
        // Declines the offer. An offered version thus shows one box and ends in StopChecking,
        // while for the others the answer stays unused and the outcome is KeepChecking.
        host.answers = {MessageBoxAnswer::Second};
        auto outcome = run_update_pass(host.context(endpoint(), release->setting, site->ca_file()), settings);
        ASSERT_TRUE(outcome) << c.version << ": " << outcome.error().message;
        EXPECT_EQ(host.boxes.size(), c.offered ? 1u : 0u) << c.version;
        EXPECT_EQ(outcome.value(), c.offered ? PassOutcome::StopChecking : PassOutcome::KeepChecking)
            << c.version;
    }
}

TEST_F(UpdateChecksTest, UpToDateChecksAgainEveryFourHours) {
    publish("2.0.3", package_path, good_signature);
    ScriptedHost host;
    std::string errors;
    auto sleeps = run_loop(host.context(endpoint(), release->setting, site->ca_file()), 3, errors);
    // Four hours are 4 * 3600 = 14400 seconds. The third sleep is recorded too, because the limit
    // on passes is applied inside the sleep callback.
    EXPECT_EQ(sleeps, (std::vector<std::chrono::seconds>{14400s, 14400s, 14400s}));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(errors, "");
}

TEST_F(UpdateChecksTest, TheRunningVersionNeedsNoPackageForThisMachine) {
    // What a site with no release yet serves: the running version, no packages.
    publish_raw(R"({"version":"2.0.3","pub_date":"2026-12-01T00:00:00Z","platforms":{}})");
    ScriptedHost host;
    std::string errors;
    auto sleeps = run_loop(host.context(endpoint(), release->setting, site->ca_file()), 2, errors);
    EXPECT_EQ(sleeps.size(), 2u);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(errors, "");
}

TEST_F(UpdateChecksTest, LaterOrClosingStopsAllChecks) {
    publish("2.1.0", package_path, good_signature);
    for (auto answer : {MessageBoxAnswer::Second, MessageBoxAnswer::Closed}) {
        ScriptedHost host;
        host.answers = {answer};
        std::string errors;
        auto sleeps = run_loop(host.context(endpoint(), release->setting, site->ca_file()), 5, errors);
        // Five passes were allowed, so an empty list shows that the loop stopped by itself and not
        // because of the limit.
        EXPECT_TRUE(sleeps.empty()) << "no further check after the user declined";
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].title, "Güncelleme hazır");
        EXPECT_EQ(host.boxes[0].text,
                  "Kelvora 2.1.0 sürümü yayınlandı. Şimdi güncellensin mi?\n\nGüncelleme kısa "
                  "sürer ve uygulama yeniden başlar. Kaydetmediğiniz bir işlem varsa önce "
                  "tamamlayın.");
        EXPECT_EQ(host.boxes[0].first_button, "Güncelle");
        EXPECT_EQ(host.boxes[0].second_button, "Sonra");
        EXPECT_TRUE(host.started.empty());
        EXPECT_EQ(host.quits, 0);
        EXPECT_EQ(errors, "");
    }
}

TEST_F(UpdateChecksTest, UpdateVerifiesWritesAndStartsThePassiveInstaller) {
    publish("2.1.0", package_path, good_signature);
    ScriptedHost host;
    host.answers = {MessageBoxAnswer::First};
    std::string errors;
    auto sleeps = run_loop(host.context(endpoint(), release->setting, site->ca_file()), 5, errors);
    EXPECT_EQ(errors, "");
    // Once the installer has been started the loop ends without another sleep, and the host is
    // asked to quit once, as checked at the end.
    EXPECT_TRUE(sleeps.empty());
    ASSERT_EQ(host.started.size(), 1u);
    const auto& started = host.started[0];
    EXPECT_EQ(started.program, "/opt/kelvora/lib/kelvora/kelvora-install");
    // The new version restarts in the same local profile.
    const std::vector<std::string> expected_head{
        "--passive",  "--restart",     "/opt/kelvora/bin/kelvora", "--restart-arg",
        "--local-ca", "--restart-arg", site->ca_file().string()};
    // The length is asserted first, so that the comparison below leaves out exactly one argument,
    // the package path, whose folder name differs from run to run.
    ASSERT_EQ(started.arguments.size(), expected_head.size() + 1);
    EXPECT_EQ(std::vector<std::string>(started.arguments.begin(), started.arguments.end() - 1),
              expected_head);
    std::filesystem::path written = started.arguments.back();
    EXPECT_EQ(written.filename(), "kelvora_2.1.0_amd64.deb");
    // The package sits one level down, in a folder of its own inside temp_root, and it is that
    // folder whose access rights are checked next.
    EXPECT_EQ(written.parent_path().parent_path(), temp.path());
#if defined(_WIN32)
    EXPECT_TRUE(testing::only_this_user_and_the_system_may_open(written.parent_path()));
#else
    EXPECT_EQ(std::filesystem::status(written.parent_path()).permissions(),
              std::filesystem::perms::owner_all);
#endif
    EXPECT_EQ(started.package, package);
    EXPECT_EQ(host.quits, 1);
}

TEST_F(UpdateChecksTest, AFailedInstallAsksAgainAfterTheInterval) {
    struct Case {
        const char* name;
        std::string url_path;
        std::string signature;
        bool installer_fails;
        const char* reason;
    };
    // Each case spoils one step and leaves the rest valid: the signing key, the download, the
    // address, the encoding of the signature or the start of the installer. That way the reason in
    // the error line can be tied to the step.
    const Case cases[] = {
        {"signed by another key", package_path, other_signature, false, "başka bir anahtarla"},
        {"download stops half-way", std::string("/special/half") + package_path, good_signature, false,
         "yarıda kesildi"},
        {"package missing", "/downloads/masaustu/yok.deb", good_signature, false, "HTTP 404"},
        {"signature not Base64", package_path, "%%%", false, "imza okunamadı"},
        {"installer cannot start", package_path, good_signature, true, "kurulum başlatılamadı"},
    };
    for (const auto& c : cases) {
        publish("2.1.0", c.url_path, c.signature);
        ScriptedHost host;
        host.installer_fails = c.installer_fails;
        // The first pass accepts the update and fails. The second pass asks again and is declined,
        // which ends the loop. This is why exactly two boxes and one sleep are expected, although
        // five passes are allowed.
        host.answers = {MessageBoxAnswer::First, MessageBoxAnswer::Second};
        std::string errors;
        auto sleeps = run_loop(host.context(endpoint(), release->setting, site->ca_file()), 5, errors);
        EXPECT_EQ(sleeps, (std::vector<std::chrono::seconds>{14400s})) << c.name;
        EXPECT_EQ(host.boxes.size(), 2u) << c.name << ": asked again after the failure";
        EXPECT_EQ(host.quits, 0) << c.name;
        if (!c.installer_fails) {
            EXPECT_TRUE(host.started.empty()) << c.name;
        }
        EXPECT_TRUE(errors.starts_with("Güncelleme denetlenemedi: ")) << c.name << ": " << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << c.name << ": " << errors;
        // Only the failed first pass writes a line; declining in the second adds none.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.name << ": " << errors;
        // The folder made for the download has to be gone as well, not just the package in it.
        EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << c.name << ": no package left behind";
    }
}

TEST_F(UpdateChecksTest, BadManifestsWriteOneLinePerPassAndAskNothing) {
    struct Case {
        const char* name;
        std::string manifest;
        std::string endpoint;
        const char* reason;
    };
    // The fields are well formed, so the two cases that use this entry fail for the platform key
    // or the date and not for the entry.
    const std::string entry = R"({"url":"https://127.0.0.1/k.deb","signature":"c2ln"})";
    // An empty endpoint selects the usual manifest address. An empty manifest means nothing is
    // published for that case, which is fine where the endpoint leads elsewhere and the file on
    // the site is not read.
    const Case cases[] = {
        {"unreachable endpoint", "", "https://127.0.0.1:9/downloads/masaustu/latest.json", "bağlanılamadı"},
        {"100 MB manifest", "", site->url("/special/huge"), "sınırını aşıyor"},
        {"not JSON", "<html>bakım</html>", "", "JSON"},
        {"redirect loop", "", site->url("/special/redirect-loop"), "yönlendirme"},
        {"no entry for this machine", R"({"version":"2.1.0","platforms":{"windows-x86_64":)" + entry + "}}",
         "", "bu bilgisayar için"},
        {"unreadable pub_date",
         R"({"version":"2.1.0","pub_date":"20.12.2026","platforms":{"linux-x86_64":)" + entry + "}}", "",
         "pub_date"},
    };
    for (const auto& c : cases) {
        if (!c.manifest.empty()) publish_raw(c.manifest);
        ScriptedHost host;
        std::string errors;
        auto sleeps = run_loop(
            host.context(c.endpoint.empty() ? endpoint() : c.endpoint, release->setting, site->ca_file()), 2,
            errors);
        // An error in a pass does not end the loop: both allowed passes run and both ask for a
        // sleep. Since the fault is still there the second time, two error lines are expected.
        EXPECT_EQ(sleeps.size(), 2u) << c.name << ": retried after the interval";
        EXPECT_TRUE(host.boxes.empty()) << c.name;
        EXPECT_TRUE(host.started.empty()) << c.name;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << c.name << ": one line per pass\n"
                                                                     << errors;
        EXPECT_TRUE(errors.starts_with("Güncelleme denetlenemedi: ")) << c.name;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << c.name << ": " << errors;
    }
}

TEST_F(UpdateChecksTest, BrokenSettingsAreThePassError) {
    // A newer and properly signed version is on offer, so the absence of a box comes from the
    // broken setting and not from a lack of updates.
    publish("2.1.0", package_path, good_signature);
    struct Case {
        const char* name;
        std::string key;
        std::string endpoint;
    };
    // Cutting the key at 100 characters keeps whole Base64 groups: 100 / 4 * 3 = 75 bytes. The
    // text still decodes, but the key file inside it ends too early.
    const Case cases[] = {
        {"public key not Base64", "????", endpoint()},
        {"public key truncated", release->setting.substr(0, 100), endpoint()},
        {"endpoint not https", release->setting, "http://127.0.0.1/downloads/masaustu/latest.json"},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        // The pass is called directly, without the loop, because the loop gives back only printed
        // text and the error code is needed here.
        auto outcome = run_update_pass(host.context(c.endpoint, c.key, site->ca_file()), settings);
        ASSERT_FALSE(outcome) << c.name;
        EXPECT_EQ(outcome.error().code, "settings") << c.name;
        EXPECT_TRUE(host.boxes.empty()) << c.name;
    }
}

}  // namespace
}  // namespace kelvora::updater
