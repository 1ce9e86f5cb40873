/*
 * Turns the JSON text of a release manifest into a version and one package's address and
 * signature, chosen for a given machine. Both parsing entry points share one version reader; the
 * full read goes on to check the optional fields, pick the object that carries the package and
 * require its two fields. The first failure ends the read and comes back as an Error.
 */
#include "manifest.h"

#include <nlohmann/json.hpp>

namespace kelvora::updater {

namespace {

using Json = nlohmann::json;

Error unreadable(std::string why) {
    return Error{"manifest", "sürüm bildirimi okunamadı: " + std::move(why)};
}

// Reads exactly `count` decimal digits, with no sign or space allowed. The length test keeps every
// index in range; after a failure `out` may hold a partial number.
bool read_digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// `month` must already be 1 to 12, since it indexes the table directly. 2000 is a leap year
// through the 400 rule, while 1900 is not.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool is_separator(char c, char lower) {
    return c == lower || c == lower - 'a' + 'A';
}

// Reads a string member that may be absent; a present value of another type
// is an error rather than silently ignored.
Result<std::optional<std::string>> optional_string(const Json& object, const char* key) {
    auto it = object.find(key);
    // An explicit null counts as absent, so callers cannot tell the two apart.
    if (it == object.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return unreadable(std::string("\"") + key + "\" alanı metin değil");
    return std::optional<std::string>{it->get<std::string>()};
}

Result<std::string> required_string(const Json& object, const char* key, const std::string& where) {
    auto value = optional_string(object, key);
    if (!value) return value.error();
    if (!value.value() || value.value()->empty()) return unreadable(where + "\"" + key + "\" alanı eksik");
    return *value.value();
}

}  // namespace

bool is_rfc3339_date_time(std::string_view text) {
    int year, month, day, hour, minute, second;
    // The shortest accepted text has 20 characters: 19 for date and time, then "Z". The length is
    // tested before the first direct index, so shorter text stops there.
    if (!read_digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' ||
        !read_digits(text, 5, 2, month) || text[7] != '-' || !read_digits(text, 8, 2, day) ||
        !is_separator(text[10], 't') || !read_digits(text, 11, 2, hour) || text[13] != ':' ||
        !read_digits(text, 14, 2, minute) || text[16] != ':' || !read_digits(text, 17, 2, second))
        return false;
    // The month range is tested before days_in_month runs, which keeps its table index in bounds.
    // Second 60 is let through for leap seconds.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59 ||
        second > 60)
        return false;

    std::size_t at = 19;
    if (text[at] == '.') {
        std::size_t digits = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == digits) return false;
    }
    // Nothing may follow the zone: "Z" must be the last character, and a numeric offset must take
    // exactly six, as in "+03:00". Text that ends after the fraction fails both length tests.
    if (at < text.size() && is_separator(text[at], 'z')) return at + 1 == text.size();
    int offset_hour, offset_minute;
    return at + 6 == text.size() && (text[at] == '+' || text[at] == '-') &&
           read_digits(text, at + 1, 2, offset_hour) && text[at + 3] == ':' &&
           read_digits(text, at + 4, 2, offset_minute) && offset_hour <= 23 && offset_minute <= 59;
}

namespace {

Result<SemanticVersion> read_version(const Json& document, std::string& text) {
    auto version = optional_string(document, "version");
    // `name` is consulted only when `version` is absent or null. A `version` of another type stays
    // an error, and an empty one is left for the version parser to refuse.
    if (version && !version.value()) version = optional_string(document, "name");
    if (!version) return version.error();
    if (!version.value()) return unreadable("\"version\" alanı eksik");
    auto parsed = parse_semantic_version(*version.value());
    if (!parsed) return unreadable(parsed.error().message);
    text = *version.value();
    return parsed.value();
}

// The object that holds `url` and `signature` for this machine: its entry
// under `platforms`, or the document itself when it has no `platforms`.
Result<const Json*> package_entry(const Json& document, const PlatformTarget& target, std::string& where) {
    auto platforms = document.find("platforms");
    if (platforms == document.end() || platforms->is_null()) return &document;
    if (!platforms->is_object()) return unreadable("\"platforms\" alanı bir nesne değil");
    // With name "linux" and kind "deb", "linux-deb" is tried before "linux". A specific key that
    // exists wins even if its value is not an object: that is an error, not a fallback.
    auto found = platforms->find(target.name + "-" + target.installer_kind);
    if (found == platforms->end()) found = platforms->find(target.name);
    if (found == platforms->end())
        return Error{"no_platform", "sürüm bildiriminde bu bilgisayar için (" + target.name + ") paket yok"};
    if (!found->is_object()) return unreadable("\"" + found.key() + "\" girdisi bir nesne değil");
    where = "\"" + found.key() + "\" girdisinde ";
    // The pointer refers into `document`, which must outlive its use.
    return &*found;
}

}  // namespace

Result<ReleaseManifest> parse_release_manifest(std::string_view json_text, const PlatformTarget& target) {
    // With exceptions turned off, bad JSON comes back as a discarded value, so that is tested
    // first.
    Json document = Json::parse(json_text, nullptr, false);
    if (document.is_discarded()) return unreadable("geçerli bir JSON belgesi değil");
    if (!document.is_object()) return unreadable("bir JSON nesnesi bekleniyordu");

    ReleaseManifest manifest;
    auto version = read_version(document, manifest.version_text);
    if (!version) return version.error();
    manifest.version = version.value();

    auto notes = optional_string(document, "notes");
    if (!notes) return notes.error();
    manifest.notes = notes.value();

    auto pub_date = optional_string(document, "pub_date");
    if (!pub_date) return pub_date.error();
    if (pub_date.value() && !is_rfc3339_date_time(*pub_date.value()))
        return unreadable("\"pub_date\" bir RFC 3339 tarihi değil: " + *pub_date.value());
    manifest.pub_date = pub_date.value();

    std::string where;
    auto entry = package_entry(document, target, where);
    if (!entry) return entry.error();
    auto url = required_string(*entry.value(), "url", where);
    if (!url) return url.error();
    auto signature = required_string(*entry.value(), "signature", where);
    if (!signature) return signature.error();
    manifest.url = url.value();
    manifest.signature = signature.value();
    return manifest;
}

Result<SemanticVersion> parse_manifest_version(std::string_view json_text) {
    Json document = Json::parse(json_text, nullptr, false);
    if (document.is_discarded()) return unreadable("geçerli bir JSON belgesi değil");
    if (!document.is_object()) return unreadable("bir JSON nesnesi bekleniyordu");
    std::string text;
    return read_version(document, text);
}

}  // namespace kelvora::updater
