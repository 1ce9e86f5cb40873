/*
 * Decodes a raw query string into an ordered list of key and value pairs and reads typed values
 * back from it. Parsing keeps duplicates and order, and the lookups scan the list from the front,
 * so the first of several equal keys wins. The typed readers build on the plain text lookup and
 * give nullopt for text that does not convert, whereas a broken escape already throws during
 * parsing.
 */
#include "http/query.h"

#include "http/api_error.h"

#include <charconv>

namespace kelvora::http {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding with "+" as a blank. Brackets, colons and commas arrive
// unescaped from the panel, so a strict RFC 3986 parser would refuse them.
std::string decode_component(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, "A", while "100%"
            // is refused. Bytes are decoded one by one, so a multi-byte UTF-8 character is put
            // together from several escapes.
            bool complete = i + 2 < text.size();
            int high = complete ? hex_value(text[i + 1]) : -1;
            int low = complete ? hex_value(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                throw ApiError(ApiErrorCode::BadRequest, "Adresteki sorgu parametreleri çözülemedi.");
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// Splits on "&" and the first "=" before decoding, so an escaped %26 or %3D stays part of its
// value. "a=1&&b&=5" gives a with "1" and b with an empty value; the empty item and the one
// without a key are dropped.
Query Query::parse(std::string_view raw) {
    Query query;
    std::size_t pos = 0;
    while (pos <= raw.size() && !raw.empty()) {
        auto amp = raw.find('&', pos);
        auto item = raw.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
        if (!item.empty()) {
            auto equals = item.find('=');
            std::string key = decode_component(item.substr(0, equals));
            std::string value =
                equals == std::string_view::npos ? std::string{} : decode_component(item.substr(equals + 1));
            if (!key.empty()) query.m_items.emplace_back(std::move(key), std::move(value));
        }
        if (amp == std::string_view::npos) break;
        pos = amp + 1;
    }
    return query;
}

std::optional<std::string> Query::get(std::string_view key) const {
    for (const auto& [name, value] : m_items) {
        if (name == key) return value;
    }
    return std::nullopt;
}

std::vector<std::string> Query::list(std::string_view key) const {
    std::vector<std::string> values;
    std::string array_key = std::string{key} + "[]";
    for (const auto& [name, value] : m_items) {
        if (name == array_key) values.push_back(value);
    }
    // The plain key counts only when no bracketed one was given: "id[]=1&id[]=2&id=3" yields 1 and
    // 2.
    if (values.empty()) {
        if (auto single = get(key)) values.push_back(*single);
    }
    return values;
}

std::optional<nlohmann::json> Query::json(std::string_view key) const {
    auto text = get(key);
    if (!text) return std::nullopt;
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    // A bare scalar such as 5 is valid JSON but is refused too, so callers get either an object or
    // an array.
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return std::nullopt;
    return parsed;
}

std::optional<std::int64_t> Query::integer(std::string_view key) const {
    auto text = get(key);
    return text ? parse_integer(*text) : std::nullopt;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "12a", and the error check refuses values
    // outside int64. from_chars itself accepts neither leading blanks nor a plus sign.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace kelvora::http
