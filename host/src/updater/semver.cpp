/*
 * Parses semantic versions, prints them and orders them by precedence. The parser cuts optional
 * parts off the end, build first and then pre-release, until three plain numbers remain. The
 * comparison relies on what the parser refuses, above all leading zeros in numeric identifiers, so
 * a version assembled by hand must keep the same rules.
 */
#include "semver.h"

#include <algorithm>
#include <charconv>

namespace kelvora::updater {

namespace {

Error invalid(std::string_view text, std::string_view why) {
    return Error{"invalid_version", "sürüm \"" + std::string(text) + "\" geçersiz: " + std::string(why)};
}

bool is_digits(std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

bool parse_number(std::string_view part, std::uint64_t& out) {
    // "0" passes but "01" does not. A value beyond 64 bits, such as 18446744073709551616, is
    // refused by from_chars through `ec` rather than wrapped.
    if (!is_digits(part) || (part.size() > 1 && part.front() == '0')) return false;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc{} && end == part.data() + part.size();
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        auto at = text.find(separator);
        // Empty parts are kept: "1..2" gives three parts and an empty text gives one. Callers
        // depend on this to refuse doubled or trailing separators.
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::strong_ordering compare_identifiers(const std::string& left, const std::string& right) {
    bool left_numeric = is_digits(left);
    bool right_numeric = is_digits(right);
    if (left_numeric && right_numeric) {
        // Both are free of leading zeros, so the longer one is the larger.
        if (left.size() != right.size()) return left.size() <=> right.size();
        // With equal lengths, text order is numeric order, and no conversion can overflow. "9"
        // against "10" was already settled by length.
        return left.compare(right) <=> 0;
    }
    if (left_numeric != right_numeric)
        return left_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    // Words compare by character code, so "Beta" sorts before "alpha".
    return left.compare(right) <=> 0;
}

}  // namespace

std::string SemanticVersion::to_string() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t i = 0; i < pre_release.size(); ++i) text += (i == 0 ? "-" : ".") + pre_release[i];
    if (!build.empty()) text += "+" + build;
    return text;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    std::string_view rest = text;
    if (rest.starts_with('v')) rest.remove_prefix(1);

    SemanticVersion version;
    // Build metadata goes first because it may contain dashes: in "1.0.0+a-b" the dash must not
    // start a pre-release. Leading zeros are allowed here, unlike in pre-release numbers.
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        auto build = rest.substr(plus + 1);
        for (auto part : split(build, '.'))
            if (!is_identifier(part)) return invalid(text, "derleme bilgisi bozuk");
        version.build = std::string(build);
        rest = rest.substr(0, plus);
    }
    // Only the first dash separates; later ones belong to the identifiers, so "1.0.0-x-y" has the
    // single identifier "x-y".
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        for (auto part : split(rest.substr(dash + 1), '.')) {
            if (!is_identifier(part)) return invalid(text, "ön sürüm bilgisi bozuk");
            if (is_digits(part) && part.size() > 1 && part.front() == '0')
                return invalid(text, "ön sürüm numarası sıfırla başlıyor");
            version.pre_release.emplace_back(part);
        }
        rest = rest.substr(0, dash);
    }
    auto numbers = split(rest, '.');
    if (numbers.size() != 3) return invalid(text, "üç sayı bekleniyordu");
    if (!parse_number(numbers[0], version.major) || !parse_number(numbers[1], version.minor) ||
        !parse_number(numbers[2], version.patch))
        return invalid(text, "sayılar bozuk");
    return version;
}

std::strong_ordering compare(const SemanticVersion& left, const SemanticVersion& right) {
    if (auto order = left.major <=> right.major; order != 0) return order;
    if (auto order = left.minor <=> right.minor; order != 0) return order;
    if (auto order = left.patch <=> right.patch; order != 0) return order;
    // 1.0.0-rc sorts before 1.0.0-rc.1, and both before 1.0.0. Versions that differ only in build
    // compare equal, so neither counts as newer.
    if (left.pre_release.empty() != right.pre_release.empty())
        return left.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    auto count = std::min(left.pre_release.size(), right.pre_release.size());
    for (std::size_t i = 0; i < count; ++i)
        if (auto order = compare_identifiers(left.pre_release[i], right.pre_release[i]); order != 0)
            return order;
    return left.pre_release.size() <=> right.pre_release.size();
}

}  // namespace kelvora::updater
