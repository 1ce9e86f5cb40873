#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora::http {

// A query string as the panel encodes it: "+" for blanks, arrays as repeated
// keys ending in "[]", objects as JSON text, dates as ISO text.
class Query {
public:
    // Throws ApiError(BadRequest) on a broken escape.
    static Query parse(std::string_view raw);

    [[nodiscard]] std::optional<std::string> get(std::string_view key) const;
    // Values given as "key[]" (in order), or a single plain "key".
    [[nodiscard]] std::vector<std::string> list(std::string_view key) const;
    // A value that holds JSON object or array text; nullopt when absent or not JSON.
    [[nodiscard]] std::optional<nlohmann::json> json(std::string_view key) const;
    // Whole decimal numbers only; nullopt when absent or not a number.
    [[nodiscard]] std::optional<std::int64_t> integer(std::string_view key) const;
    [[nodiscard]] bool has(std::string_view key) const { return get(key).has_value(); }
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& items() const { return m_items; }

private:
    std::vector<std::pair<std::string, std::string>> m_items;
};

// Whole decimal number in text, with an optional minus; nullopt otherwise.
std::optional<std::int64_t> parse_integer(std::string_view text);

}  // namespace kelvora::http
