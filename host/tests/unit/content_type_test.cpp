/*
 * Checks how content_type_for picks a MIME type from an asset's name and its bytes. One table
 * covers both steps: rows with a known extension, where the bytes are empty or even contradict it,
 * and rows where only the bytes can decide. What neither step recognises is expected as
 * application/octet-stream.
 */
#include "content_type.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kelvora::host {
namespace {

TEST(ContentTypes, ByExtensionThenByBytes) {
    using namespace std::string_literals;
    struct Case {
        std::string name;
        // Rows with NUL bytes use the s suffix, which keeps their full length. As a plain literal
        // the icon row would be an empty string.
        std::string bytes;
        std::string_view expected;
    };
    // The extension is matched without regard to case, as logo.SVG shows. In the page row a byte
    // order mark and two spaces come before the doctype and must not hide it.
    std::vector<Case> cases{
        {"assets/index-Jk1Q9qZa.js", "", "text/javascript; charset=utf-8"},
        {"assets/index-a.css", "", "text/css; charset=utf-8"},
        {"index.html", "", "text/html; charset=utf-8"},
        {"stats.json", "", "application/json"},
        {"logo.SVG", "", "image/svg+xml"},
        {"favicon.png", "", "image/png"},
        {"photo.webp", "", "image/webp"},
        {"favicon.ico", "", "image/x-icon"},
        {"inter.woff2", "", "font/woff2"},
        {"engine.wasm", "", "application/wasm"},
        // The extension wins over the bytes.
        {"misnamed.js", "\x89PNG\r\n\x1A\n"s, "text/javascript; charset=utf-8"},
        // No or unknown extension: the bytes tell.
        {"image", "\x89PNG\r\n\x1A\n...."s, "image/png"},
        {"image.bin", "RIFF\0\0\0\0WEBPVP8 "s, "image/webp"},
        {"font", "wOF2\0\1\0\0"s, "font/woff2"},
        {"icon", "\0\0\1\0\1\0"s, "image/x-icon"},
        {"module", "\0asm\1\0\0\0"s, "application/wasm"},
        {"page", "\xEF\xBB\xBF  <!DOCTYPE html><html>"s, "text/html; charset=utf-8"},
        {"drawing", "<?xml version=\"1.0\"?>\n<svg xmlns=\"\"></svg>"s, "image/svg+xml"},
        {"record", " {\"a\": 1}", "application/json"},
        {".hidden", "plain", "application/octet-stream"},
        {"empty", "", "application/octet-stream"},
        {"short", "RI", "application/octet-stream"},
    };
    for (auto const& c : cases) EXPECT_EQ(content_type_for(c.name, c.bytes), c.expected) << c.name;
}

}  // namespace
}  // namespace kelvora::host
