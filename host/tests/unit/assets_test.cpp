/*
 * Checks the lookup and serving of embedded assets through a table filled by TestAssets. The
 * fixture holds pages, scripts and images; its tests resolve request paths to keys, then serve
 * them and look at status, headers and body. Separate tests cover a table without a start page, a
 * corrupt entry, and the percent decoding of paths.
 */
#include "assets.h"

#include "test_assets.h"

#include <gtest/gtest.h>

namespace kelvora::host {
namespace {

// Returns a marker for a missing header, so that a header sent with an empty value is not mistaken
// for one that was left out. Names are compared exactly, including case.
std::string header(const AssetResponse& response, std::string_view name) {
    for (auto const& [key, value] : response.headers) {
        if (key == name) return value;
    }
    return "<none>";
}

class AssetLookup : public ::testing::Test {
protected:
    AssetLookup() {
        assets.add("index.html", "<!doctype html><title>start</title>");
        assets.add("boot.js", "document.documentElement.dataset.theme = 'light';");
        assets.add("about.html", "<!doctype html>about");
        assets.add("docs/index.html", "<!doctype html>docs");
        assets.add("assets/index-Jk1Q9qZa.js", "export {};");
        assets.add("media/app/logo.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
        // The key is stored as plain UTF-8 with a space in it, while the request below spells the
        // same name in percent escapes.
        assets.add("media/ğüş ı.png", "\x89PNG\r\n\x1A\nrest");
        // The length is given because the bytes contain NULs: 4 for RIFF, 4 for the size field and
        // 8 for the rest make 16. Without it the string would end after five bytes.
        assets.add("templates/kolej/photo", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16));
    }
    testing::TestAssets assets;
};

TEST_F(AssetLookup, ResolvesPathsWithStartPageFallbacks) {
    auto table = assets.table();
    struct Case {
        std::string path;
        std::string_view expected;
    };
    // A path that matches nothing ends at the start page instead of failing, even when it looks
    // like a script, as /assets/index-missing.js does. The bad inputs must land there too:
    // /assets/../boot.js is not folded into /boot.js, and a NUL does not cut the path short at a
    // name that exists.
    std::vector<Case> cases{
        {"", "index.html"},
        {"/", "index.html"},
        {"/index.html", "index.html"},
        {"/boot.js", "boot.js"},
        {"/boot.js/", "boot.js"},
        {"/about", "about.html"},
        {"/docs", "docs/index.html"},
        {"/docs/", "docs/index.html"},
        {"/assets/index-Jk1Q9qZa.js", "assets/index-Jk1Q9qZa.js"},
        {"/media/%C4%9F%C3%BC%C5%9F%20%C4%B1.png", "media/ğüş ı.png"},
        {"/kayitlar/liste", "index.html"},
        {"/assets/index-missing.js", "index.html"},
        // Only one trailing slash is dropped.
        {"/boot.js//", "index.html"},
        // Bad input: escapes that decode to nothing valid, traversal, NUL.
        {"/%zz%4", "index.html"},
        {"/%FF%FE", "index.html"},
        {"/../boot.js", "index.html"},
        {"/assets/../boot.js", "index.html"},
        {"/%2e%2e/%2e%2e/etc/passwd", "index.html"},
        {"/boot.js%00", "index.html"},
        {std::string("/boot.js\0.html", 14), "index.html"},
        {"/" + std::string(200000, 'a'), "index.html"},
        {std::string(100000, '/'), "index.html"},
    };
    for (auto const& c : cases) {
        const EmbeddedAsset* asset = table.resolve(c.path);
        // Stops the test before the null pointer would be used below. The path is cut to 60
        // characters because two rows are 100000 characters or longer.
        ASSERT_NE(asset, nullptr) << c.path.substr(0, 60);
        EXPECT_EQ(asset->key, c.expected) << c.path.substr(0, 60);
    }
}

TEST_F(AssetLookup, PagesCarryThePolicyAndNothingElseDoes) {
    auto table = assets.table();
    // The last two paths match no asset and get the start page, so they are answered with status
    // 200 and as HTML, with the policy like other pages.
    for (std::string_view path : {"/", "", "/about", "/kayitlar/liste", "/assets/missing.js"}) {
        auto response = serve_asset(table, path, "POLICY");
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_EQ(header(response, "Content-Security-Policy"), "POLICY") << path;
        EXPECT_EQ(header(response, "Content-Type"), "text/html; charset=utf-8") << path;
    }
    // The same policy text is passed in here, yet files that are not pages must come back without
    // the header.
    for (std::string_view path : {"/boot.js", "/media/app/logo.svg", "/templates/kolej/photo"}) {
        auto response = serve_asset(table, path, "POLICY");
        EXPECT_EQ(header(response, "Content-Security-Policy"), "<none>") << path;
    }
}

TEST_F(AssetLookup, ServesDecompressedBytesWithTheirType) {
    auto table = assets.table();
    auto script = serve_asset(table, "/boot.js", "P");
    EXPECT_EQ(script.body, "document.documentElement.dataset.theme = 'light';");
    EXPECT_EQ(header(script, "Content-Type"), "text/javascript; charset=utf-8");
    // No extension: the bytes tell.
    EXPECT_EQ(header(serve_asset(table, "/templates/kolej/photo", "P"), "Content-Type"), "image/webp");
}

TEST(AssetTableFailures, WithoutAStartPageOrWithCorruptBytesAnswersNotFound) {
    testing::TestAssets assets;
    assets.add("boot.js", "x");
    assets.add_corrupt("broken.js");
    auto table = assets.table();
    // There is no index.html in this table, so the usual fallback has nothing to return and the
    // lookup gives null.
    EXPECT_EQ(table.resolve("/missing"), nullptr);
    EXPECT_EQ(serve_asset(table, "/missing", "P").status, 404);
    auto broken = serve_asset(table, "/broken.js", "P");
    EXPECT_EQ(broken.status, 404);
    EXPECT_EQ(header(broken, "Content-Security-Policy"), "<none>");
}

TEST(PercentDecoding, ReplacesInsteadOfRefusing) {
    struct Case {
        std::string_view encoded;
        std::string decoded;
    };
    // Broken escapes stay as written, while decoded bytes that are not UTF-8 become U+FFFD, the
    // bytes EF BF BD. The count matters: %C0%AF gives two replacements and %ED%A0%80 gives three,
    // one for each byte.
    std::vector<Case> cases{
        {"a%20b", "a b"},
        {"%C4%9F", "ğ"},
        {"%c4%9f", "ğ"},
        {"%", "%"},
        {"%4", "%4"},
        {"%zz", "%zz"},
        {"100%", "100%"},
        {"%FF", "\xEF\xBF\xBD"},
        {"%C4", "\xEF\xBF\xBD"},
        {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong "/"
        {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a lone surrogate
        {"%00", std::string(1, '\0')},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(percent_decode_lossy(c.encoded), c.decoded) << c.encoded;
        EXPECT_TRUE(is_valid_utf8(percent_decode_lossy(c.encoded))) << c.encoded;
    }
}

}  // namespace
}  // namespace kelvora::host
