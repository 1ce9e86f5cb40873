/*
 * Checks parsing, ordering and printing of semantic versions. The helper v() turns literals into
 * versions for the ordering tests, while refused texts go straight to the parser.
 */
#include "updater/semver.h"

#include <gtest/gtest.h>

namespace kelvora::updater {
namespace {

SemanticVersion v(const char* text) {
    auto parsed = parse_semantic_version(text);
    EXPECT_TRUE(parsed) << text;
    // A failed parse is recorded above, and the default version lets the test carry on.
    return parsed ? parsed.value() : SemanticVersion{};
}

TEST(SemanticVersion, OrdersByPrecedence) {
    // Each entry is lower than the next.
    const char* ascending[] = {
        "1.0.0-alpha",
        "1.0.0-alpha.1",
        "1.0.0-alpha.beta",
        "1.0.0-beta",
        "1.0.0-beta.2",
        "1.0.0-beta.11",
        "1.0.0-rc.1",
        "1.0.0",
        "1.0.1",
        "1.2.0",
        "1.10.0",
        "2.0.3-rc.1",
        "2.0.3",
        "2.0.4-0",
        "2.0.4",
        "10.0.0",
        "18446744073709551615.0.0",
    };
    // Neighbours are compared in both directions. The list has numeric identifiers compared as
    // numbers, so beta.2 is below beta.11, and ends at the largest 64-bit major number.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(v(ascending[i + 1]), v(ascending[i])) << ascending[i + 1] << " > " << ascending[i];
    }
}

TEST(SemanticVersion, IgnoresBuildMetadataAndALeadingV) {
    EXPECT_EQ(compare(v("2.0.3+linux.7"), v("2.0.3")), std::strong_ordering::equal);
    EXPECT_EQ(compare(v("v2.0.3"), v("2.0.3")), std::strong_ordering::equal);
    EXPECT_EQ(compare(v("1.0.0-rc.1+b"), v("1.0.0-rc.1")), std::strong_ordering::equal);
    // Printing keeps the build metadata that compare() ignores, but drops the leading v.
    EXPECT_EQ(v("v2.1.0-beta.1+x").to_string(), "2.1.0-beta.1+x");
}

TEST(SemanticVersion, RefusesWhatIsNotOne) {
    // The last entry is 2^64, one more than the parser can hold.
    for (const char* text :
         {"", "2", "2.0", "2.0.3.1", "02.0.3", "2.00.3", "2.0.3-", "2.0.3-01", "2.0.3-a..b", "2.0.3+",
          "2.0.3-a_b", " 2.0.3", "2.0.3 ", "2.0.x", "-1.0.0", "vv2.0.3", "18446744073709551616.0.0"})
        EXPECT_FALSE(parse_semantic_version(text)) << '"' << text << '"';
}

}  // namespace
}  // namespace kelvora::updater
