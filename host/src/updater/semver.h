#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelvora/result.h"

namespace kelvora::updater {

// A semantic version (semver 2.0). Build metadata is kept for display but
// takes no part in ordering.
struct SemanticVersion {
    std::uint64_t major{0};
    std::uint64_t minor{0};
    std::uint64_t patch{0};
    std::vector<std::string> pre_release;
    std::string build;

    std::string to_string() const;
};

// Accepts "MAJOR.MINOR.PATCH" with optional "-pre.release" and "+build"
// parts, and one leading "v" as release pages often write it. Leading zeros
// in numbers, empty identifiers and anything else are refused.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// Precedence: numbers first, a pre-release sorts before its release, and
// pre-release identifiers compare numerically when both are numbers,
// numbers before words otherwise, and a shorter list first when one is a
// prefix of the other.
std::strong_ordering compare(const SemanticVersion& left, const SemanticVersion& right);

inline bool operator<(const SemanticVersion& left, const SemanticVersion& right) {
    return compare(left, right) < 0;
}

inline bool operator>(const SemanticVersion& left, const SemanticVersion& right) {
    return compare(left, right) > 0;
}

}  // namespace kelvora::updater
