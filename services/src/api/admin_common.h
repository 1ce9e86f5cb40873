#pragma once

#include "api/fields.h"
#include "http/router.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvora::api::admin {

// A whole-number id member of the body ("id", "role_id"); a Turkish 400 when it is missing.
inline std::int64_t require_id(const nlohmann::json& body, std::string_view key, std::string message) {
    if (body.is_object())
        if (auto it = body.find(key); it != body.end())
            if (auto id = http::json_integer(*it); id && *id > 0) return *id;
    bad_request(std::move(message));
}

// A required, trimmed text of at most `limit` characters.
inline std::string require_text(const nlohmann::json& body, std::string_view key, std::string_view label,
                                std::size_t limit = 100) {
    auto text = trim(text_field(body, key).value_or(""));
    if (text.empty()) bad_request(std::string{label} + " zorunludur.");
    if (utf8_length(text) > limit)
        bad_request(std::string{label} + " en fazla " + std::to_string(limit) + " karakter olabilir.");
    return text;
}

[[noreturn]] inline void not_found(std::string message) {
    throw http::ApiError(http::ApiErrorCode::NotFound, std::move(message));
}

}  // namespace kelvora::api::admin
