#include "http/query.h"

#include "http/api_error.h"

#include <boost/url/encoding_opts.hpp>
#include <boost/url/parse_query.hpp>

#include <charconv>

namespace kelvora::http {

Query Query::parse(std::string_view raw)
{
    Query query;
    if (raw.empty())
        return query;
    auto parsed = boost::urls::parse_query(raw);
    if (!parsed)
        throw ApiError(ApiErrorCode::BadRequest, "Adresteki sorgu parametreleri çözülemedi.");
    boost::urls::encoding_opts options;
    options.space_as_plus = true;
    for (auto param : *parsed) {
        std::string key = param.key.decode(options);
        std::string value = param.has_value ? param.value.decode(options) : std::string{};
        if (key.empty())
            continue;
        query.m_items.emplace_back(std::move(key), std::move(value));
    }
    return query;
}

std::optional<std::string> Query::get(std::string_view key) const
{
    for (const auto& [name, value] : m_items) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

std::vector<std::string> Query::list(std::string_view key) const
{
    std::vector<std::string> values;
    std::string array_key = std::string{key} + "[]";
    for (const auto& [name, value] : m_items) {
        if (name == array_key)
            values.push_back(value);
    }
    if (values.empty()) {
        if (auto single = get(key))
            values.push_back(*single);
    }
    return values;
}

std::optional<nlohmann::json> Query::json(std::string_view key) const
{
    auto text = get(key);
    if (!text)
        return std::nullopt;
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array()))
        return std::nullopt;
    return parsed;
}

std::optional<std::int64_t> Query::integer(std::string_view key) const
{
    auto text = get(key);
    return text ? parse_integer(*text) : std::nullopt;
}

std::optional<std::int64_t> parse_integer(std::string_view text)
{
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace kelvora::http
