/*
 * Runs HttpsClient against a local TLS site and checks both the bodies it returns and the error
 * codes it ends with. One TestSite is started for the suite and shared through a static pointer,
 * while trusting() makes a new client that accepts the site's own certificate authority. Requests
 * carry small limits, so oversized or stalled transfers end quickly.
 */
#include "updater/https_client.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace kelvora::updater {
namespace {

class HttpsClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        site = new testing::TestSite;
        testing::write_file(site->root() / "downloads/masaustu/latest.json", R"({"version":"2.1.0"})");
        // The size matters: 300000 bytes fit under the 1 MiB cap of small_limits(), while the
        // over-the-cap case below sets 299999, one byte too few.
        testing::write_file(site->root() / "paket.deb", std::string(300000, 'p'));
    }
    static void TearDownTestSuite() { delete site; }

    HttpsClient trusting() const { return HttpsClient("Kelvora/test", site->ca_file()); }

    static TransferLimits small_limits() {
        TransferLimits limits;
        limits.max_bytes = 1 << 20;
        limits.connect_timeout = std::chrono::seconds(5);
        limits.total_timeout = std::chrono::seconds(30);
        return limits;
    }

    static inline testing::TestSite* site = nullptr;
};

TEST_F(HttpsClientTest, FetchesOverVerifiedTls) {
    auto body = trusting().get(site->url("/downloads/masaustu/latest.json"), small_limits());
    ASSERT_TRUE(body) << body.error().message;
    EXPECT_EQ(body.value(), R"({"version":"2.1.0"})");

    // The port is whatever follows the last colon of the origin. Asking for localhost means the
    // certificate has to be valid for that name too.
    auto by_name = trusting().get(
        "https://localhost:" + site->origin().substr(site->origin().rfind(':') + 1) + "/paket.deb",
        small_limits());
    ASSERT_TRUE(by_name) << by_name.error().message;
    EXPECT_EQ(by_name.value().size(), 300000u);

    // Locations as servers send them: absolute paths and paths relative to
    // the address that redirected.
    for (const char* to : {"/paket.deb", "../paket.deb", "https://localhost:PORT/paket.deb"}) {
        std::string location = to;
        // The site's port is known only at run time, so the placeholder is swapped here. The
        // relative entry resolves against /special/redirect-to, so ../paket.deb becomes
        // /paket.deb.
        if (auto at = location.find("PORT"); at != std::string::npos)
            location.replace(at, 4, site->origin().substr(site->origin().rfind(':') + 1));
        auto redirected = trusting().get(site->url("/special/redirect-to?to=" + location), small_limits());
        ASSERT_TRUE(redirected) << to << ": " << redirected.error().message;
        EXPECT_EQ(redirected.value().size(), 300000u) << to;
    }
}

TEST_F(HttpsClientTest, NeverSkipsCertificateChecks) {
    // Without the local authority the site's certificate is unknown.
    auto untrusted =
        HttpsClient("Kelvora/test").get(site->url("/downloads/masaustu/latest.json"), small_limits());
    ASSERT_FALSE(untrusted);
    EXPECT_EQ(untrusted.error().code, "network");
    // A refused connection also gives the code "network", so the message has to show that the
    // certificate was the cause.
    EXPECT_NE(untrusted.error().message.find("sertifika"), std::string::npos) << untrusted.error().message;
}

TEST_F(HttpsClientTest, EndsBadTransfersWithAnError) {
    struct Case {
        const char* name;
        std::string url;
        std::size_t max_bytes;
        const char* code;
    };
    // Port 9 appears with both schemes: the http address must give not_https and the https one
    // network, which shows that the scheme is judged apart from whether the host answers.
    const Case cases[] = {
        {"100 MB streamed without a length", site->url("/special/huge"), 1 << 20, "too_large"},
        {"100 MB announced up front", site->url("/special/huge-declared"), 1 << 20, "too_large"},
        {"a body just over the cap", site->url("/paket.deb"), 299999, "too_large"},
        {"a redirect loop", site->url("/special/redirect-loop"), 1 << 20, "too_many_redirects"},
        {"a download that stops half-way", site->url("/special/half/paket.deb"), 1 << 20, "network"},
        {"a missing file", site->url("/yok.json"), 1 << 20, "http_status"},
        {"a server error", site->url("/special/status/503"), 1 << 20, "http_status"},
        {"a redirect to plain http", site->url("/special/redirect-to?to=http://127.0.0.1:9/x"), 1 << 20,
         "not_https"},
        {"plain http", "http://127.0.0.1:9/downloads/masaustu/latest.json", 1 << 20, "not_https"},
        {"nothing listening", "https://127.0.0.1:9/latest.json", 1 << 20, "network"},
    };
    for (const auto& c : cases) {
        auto limits = small_limits();
        limits.max_bytes = c.max_bytes;
        auto body = trusting().get(c.url, limits);
        // The assertion has to come first, because error() is read next and a fetch that succeeded
        // has none.
        ASSERT_FALSE(body) << c.name;
        EXPECT_EQ(body.error().code, c.code) << c.name << ": " << body.error().message;
    }
}

}  // namespace
}  // namespace kelvora::updater
