/*
 * Takes text out of a JSON request body, tidies and tests it, and refuses bad input with an
 * exception. A caller usually reads a member with text_field, trims it and then applies a test.
 * The helpers keep no state, and a failed test only returns false: the caller decides whether to
 * go on to bad_request.
 */
#pragma once

#include "http/api_error.h"
#include "http/router.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace kelvora::api {

// A text member of a JSON body; numbers are taken as their decimal text.
inline std::optional<std::string> text_field(const nlohmann::json& body, std::string_view key) {
    if (!body.is_object()) return std::nullopt;
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // Unsigned is asked first because is_number_integer is true for unsigned values too; read as
    // int64, 9223372036854775808 would come out negative.
    if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return std::nullopt;
}

inline std::string trim(std::string_view text) {
    auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return std::string{text};
}

inline std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Number of characters (not bytes) of UTF-8 text.
inline std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    // A continuation byte has 10 as its top bits and is not counted: "Şube" takes 5 bytes and
    // counts 4.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// A plausible e-mail address: one @, a non-empty local part, a dotted host
// whose last label ends in a letter.
inline bool looks_like_email(std::string_view email) {
    auto at = email.find('@');
    if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos)
        return false;
    auto host = email.substr(at + 1);
    auto dot = host.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= host.size()) return false;
    for (char c : email) {
        if (c == ' ' || c == '\t' || c == '<' || c == '>' || c == ',') return false;
    }
    // Where char is signed, the bytes of non-ASCII letters are negative and would fail the 0x80
    // test without this cast.
    unsigned char last = static_cast<unsigned char>(host.back());
    return (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z') || last >= 0x80;
}

inline bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Never returns, so callers may dereference an optional right after refusing its empty case.
[[noreturn]] inline void bad_request(std::string message) {
    throw http::ApiError(http::ApiErrorCode::BadRequest, std::move(message));
}

}  // namespace kelvora::api
