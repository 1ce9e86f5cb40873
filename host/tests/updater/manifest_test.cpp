/*
 * Feeds literal JSON to parse_release_manifest for a fixed Linux deb target and checks which
 * package it selects, which fields it keeps and which error code it gives. Two codes are told
 * apart: "manifest" for content that is malformed or incomplete, and "no_platform" for a
 * well-formed manifest that lacks this machine. The date-time checker is also tested directly,
 * with accepted and refused texts.
 */
#include "updater/manifest.h"

#include <gtest/gtest.h>

namespace kelvora::updater {
namespace {

// The two parts joined by a dash form the most specific platform key, linux-x86_64-deb; the first
// part alone is the fallback key.
const PlatformTarget linux_deb{"linux-x86_64", "deb"};

TEST(ReleaseManifest, PicksTheEntryForThisMachine) {
    struct Case {
        const char* name;
        const char* json;
        const char* url;
    };
    // Each case removes the better match of the one before. With all keys present kind.deb wins
    // over plain.deb; with only an rpm entry beside it, the plain machine entry is taken; with no
    // platforms at all, the top-level url is used. That last manifest gives its version under
    // "name", and it must still read as 2.1.0.
    const Case cases[] = {
        {"installer kind first",
         R"({"version":"2.1.0","platforms":{
              "linux-x86_64":{"url":"https://s/plain.deb","signature":"c2ln"},
              "linux-x86_64-deb":{"url":"https://s/kind.deb","signature":"c2ln"},
              "windows-x86_64-nsis":{"url":"https://s/setup.exe","signature":"c2ln"}}})",
         "https://s/kind.deb"},
        {"then the machine alone",
         R"({"version":"2.1.0","platforms":{"linux-x86_64":{"url":"https://s/plain.deb","signature":"c2ln"},
              "linux-x86_64-rpm":{"url":"https://s/other.rpm","signature":"c2ln"}}})",
         "https://s/plain.deb"},
        {"a one-package manifest", R"({"name":"2.1.0","url":"https://s/top.deb","signature":"c2ln"})",
         "https://s/top.deb"},
    };
    for (const auto& c : cases) {
        auto manifest = parse_release_manifest(c.json, linux_deb);
        ASSERT_TRUE(manifest) << c.name << ": " << manifest.error().message;
        EXPECT_EQ(manifest.value().url, c.url) << c.name;
        EXPECT_EQ(manifest.value().signature, "c2ln") << c.name;
        EXPECT_EQ(manifest.value().version.to_string(), "2.1.0") << c.name;
    }
}

TEST(ReleaseManifest, ReadsTheOptionalFields) {
    auto manifest = parse_release_manifest(
        R"({"version":"2.1.0-beta.1","notes":"Yenilikler","pub_date":"2026-12-20T09:30:00.125+03:00",
            "url":"https://s/k.deb","signature":"c2ln"})",
        linux_deb);
    ASSERT_TRUE(manifest) << manifest.error().message;
    EXPECT_EQ(manifest.value().notes, "Yenilikler");
    // The date is kept as the text that was sent, with its fraction and offset, not converted to
    // UTC.
    EXPECT_EQ(manifest.value().pub_date, "2026-12-20T09:30:00.125+03:00");
    // Pre-release identifiers are split at the dots and stay strings, even the numeric "1".
    EXPECT_EQ(manifest.value().version.pre_release, (std::vector<std::string>{"beta", "1"}));
}

TEST(ReleaseManifest, RefusesWhatCannotBeUsed) {
    struct Case {
        const char* name;
        const char* json;
        const char* code;
    };
    // Most cases spoil one thing in an otherwise usable manifest. A platforms value of the wrong
    // type is refused even though a top-level url and signature are there to fall back on.
    const Case cases[] = {
        {"not JSON", "<html>Bakımdayız</html>", "manifest"},
        {"cut short", R"({"version":"2.1.0","url":)", "manifest"},
        {"not an object", R"(["2.1.0"])", "manifest"},
        {"no version", R"({"url":"https://s/k.deb","signature":"c2ln"})", "manifest"},
        {"version not semantic", R"({"version":"2.1","url":"https://s/k.deb","signature":"c2ln"})",
         "manifest"},
        {"version a number", R"({"version":2,"url":"https://s/k.deb","signature":"c2ln"})", "manifest"},
        {"unreadable pub_date", R"({"version":"2.1.0","pub_date":"dün","url":"u","signature":"s"})",
         "manifest"},
        {"pub_date without zone",
         R"({"version":"2.1.0","pub_date":"2026-12-20T09:30:00","url":"u","signature":"s"})", "manifest"},
        {"no entry for this machine",
         R"({"version":"2.1.0","platforms":{"windows-x86_64":{"url":"https://s/s.exe","signature":"c2ln"}}})",
         "no_platform"},
        {"entry without url", R"({"version":"2.1.0","platforms":{"linux-x86_64":{"signature":"c2ln"}}})",
         "manifest"},
        {"entry without signature",
         R"({"version":"2.1.0","platforms":{"linux-x86_64-deb":{"url":"https://s/k"}}})", "manifest"},
        {"platforms not an object", R"({"version":"2.1.0","platforms":[],"url":"u","signature":"s"})",
         "manifest"},
        {"top level without signature", R"({"version":"2.1.0","url":"https://s/k.deb"})", "manifest"},
        {"empty url", R"({"version":"2.1.0","url":"","signature":"c2ln"})", "manifest"},
    };
    for (const auto& c : cases) {
        auto manifest = parse_release_manifest(c.json, linux_deb);
        ASSERT_FALSE(manifest) << c.name;
        EXPECT_EQ(manifest.error().code, c.code) << c.name << ": " << manifest.error().message;
    }
}

TEST(ReleaseManifest, ChecksRfc3339DateTimes) {
    // Lower-case t and z, a leap day in 2024, a leap second and a negative offset are all valid.
    for (const char* good : {"2026-12-20T09:30:00Z", "2026-12-20t09:30:00z", "2024-02-29T23:59:60Z",
                             "2026-12-20T09:30:00.5-05:30", "2026-01-01T00:00:00+00:00"})
        EXPECT_TRUE(is_rfc3339_date_time(good)) << good;
    // The refusals cover calendar rules as well as shape: 2025 has no 29 February and April no
    // 31st. A dot needs at least one digit after it, an offset needs its colon and an hour below
    // 24, and nothing may follow the zone.
    for (const char* bad : {"", "2026-12-20", "2026-12-20 09:30:00Z", "2026-13-01T00:00:00Z",
                            "2025-02-29T00:00:00Z", "2026-04-31T00:00:00Z", "2026-12-20T24:00:00Z",
                            "2026-12-20T09:60:00Z", "2026-12-20T09:30:00.Z", "2026-12-20T09:30:00+0300",
                            "2026-12-20T09:30:00+24:00", "2026-12-20T09:30:00Zjunk", "20261220T093000Z"})
        EXPECT_FALSE(is_rfc3339_date_time(bad)) << bad;
}

}  // namespace
}  // namespace kelvora::updater
