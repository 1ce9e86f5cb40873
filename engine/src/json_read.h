#pragma once

// Defensive reading of JSON values: every type is checked before a value is
// read, so malformed input can never abort the exception-free build.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::engine::json_read {

using nlohmann::json;

// The member, or nullptr when the value is not an object or lacks it.
json const* member(json const& object, std::string_view key);

// A number, or text that reads wholly as a finite number.
std::optional<double> number(json const* value);
// A number (or numeric text) with an integral value that fits an int.
std::optional<int> integer(json const* value);
// A number cut towards zero to an int (clamped to the int range).
std::optional<int> cut(json const* value);
// Text as it stands; numbers are written as text (ids arrive as either).
std::optional<std::string> text(json const* value);
// `text`, empty when absent.
std::string text_or_empty(json const* value);

// Parses without exceptions; a value that is not JSON, or that nests deeper
// than `max_depth` (copying and writing JSON recurse, and a stack is small in
// WebAssembly), comes back discarded.
inline constexpr int max_json_depth = 256;
json parse(std::string_view text, int max_depth = max_json_depth);

// Writes a minute count as an integer when it is one.
json minutes(double value);

}  // namespace kelvora::engine::json_read
