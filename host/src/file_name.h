#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvora::host {

// The proposed name carried by the "x-file-name" header: counted only when
// every byte is a tab or visible ASCII, then percent-decoded; nothing when
// the header is absent, carries other bytes or does not decode to UTF-8.
std::optional<std::string> decode_file_name_header(std::optional<std::string_view> header_value);

inline constexpr std::string_view default_file_name = "dosya";
inline constexpr std::size_t max_file_name_code_points = 200;

// Turns a proposed name into one the save dialog can suggest: no control
// characters, none of " * / : < > ? \ |, no outer white space, no leading
// dots, at most 200 code points; "dosya" when nothing is left. On Windows
// also no dots or spaces at the end (the system would drop them) and no
// device name (CON, NUL, COM1, …, with any extension), which gets a leading
// "_".
std::string clean_file_name(std::optional<std::string_view> proposed);

}  // namespace kelvora::host
