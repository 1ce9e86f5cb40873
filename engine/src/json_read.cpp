/*
 * Turns loosely typed JSON values into checked C++ values. Callers look a field up with member()
 * and pass the pointer straight to a reader, which treats nullptr as absent, so lookups need no
 * test in between. number() is the base of integer() and cut(), which differ in how they treat
 * fractions and large values. parse() guards the nesting depth before the library sees the text.
 */
#include "json_read.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace kelvora::engine::json_read {

json const* member(json const& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<double> number(json const* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_number()) {
        double const result = value->get<double>();
        // NaN and infinity are refused here, so integer() and cut() can truncate and compare
        // without handling them.
        return std::isfinite(result) ? std::optional<double>(result) : std::nullopt;
    }
    if (value->is_string()) {
        auto const& text = value->get_ref<std::string const&>();
        size_t begin = text.find_first_not_of(" \t\n\r");
        if (begin == std::string::npos) return std::nullopt;
        // Surrounding whitespace is cut first because the test below demands that strtod stops
        // exactly at the end: " 12 " reads as 12, "12a" as nothing.
        std::string const trimmed = text.substr(begin, text.find_last_not_of(" \t\n\r") - begin + 1);
        char* end = nullptr;
        double const result = std::strtod(trimmed.c_str(), &end);
        if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(result)) return std::nullopt;
        // strtod also reads hexadecimal and "inf"; stored numbers are decimal.
        if (trimmed.find_first_of("xXpPnN") != std::string::npos) return std::nullopt;
        return result;
    }
    return std::nullopt;
}

std::optional<int> integer(json const* value) {
    auto const result = number(value);
    // 3.0 passes and 3.5 does not.
    if (!result || std::trunc(*result) != *result) return std::nullopt;
    if (*result < std::numeric_limits<int>::min() || *result > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*result);
}

std::optional<int> cut(json const* value) {
    auto const result = number(value);
    if (!result) return std::nullopt;
    double const truncated = std::trunc(*result);
    // Clamped before the cast, as converting a double outside the int range is undefined
    // behaviour.
    if (truncated <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (truncated >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(truncated);
}

std::optional<std::string> text(json const* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_string()) return value->get_ref<std::string const&>();
    if (value->is_number_integer()) return value->dump();
    if (value->is_number_float()) {
        double const result = value->get<double>();
        // Whole floats lose their fraction, so 5.0 becomes "5" and matches an id written as the
        // integer 5. The bound keeps the cast to long long in range.
        if (std::isfinite(result) && std::trunc(result) == result && std::fabs(result) < 1e15)
            return std::to_string(static_cast<long long>(result));
        return value->dump();
    }
    return std::nullopt;
}

std::string text_or_empty(json const* value) {
    return text(value).value_or(std::string());
}

json parse(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (in_string) {
            // Skips the escaped character, so that \" does not end the string; brackets inside
            // strings must not count as nesting.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 1, the second bracket of [[1]] raises the depth to 2 and ends the
            // scan before any parsing.
            if (++depth > max_depth) return json(json::value_t::discarded);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // The false argument turns exceptions off, so a syntax error also yields a discarded value.
    return json::parse(text, nullptr, false);
}

json minutes(double value) {
    if (std::trunc(value) == value && std::fabs(value) < 1e15) return static_cast<long long>(value);
    return value;
}

}  // namespace kelvora::engine::json_read
