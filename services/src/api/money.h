#pragma once

// Money as the services keep it: whole kuruş in an int64. Amounts arrive as
// JSON numbers or as text with a decimal point ("1250", "1250.5", "1250.50")
// and carry at most two decimals; a third decimal is refused, never rounded.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvora::api::money {

// The largest amount accepted anywhere, in lira (well inside int64 kuruş).
inline constexpr std::int64_t k_max_lira = 100'000'000'000;

enum class Sign {
    NonNegative,
    /** Corrections and refunds may be below zero. */
    Any,
};

enum class AmountFault {
    None,
    /** Absent, null or empty text. */
    Missing,
    /** Not a number: letters, two points, a comma, an exponent in text. */
    Malformed,
    Negative,
    TooManyDecimals,
    TooLarge,
};

struct Amount {
    std::int64_t kurus = 0;
    AmountFault fault = AmountFault::None;

    [[nodiscard]] bool ok() const { return fault == AmountFault::None; }
};

Amount parse(const nlohmann::json& value, Sign sign = Sign::NonNegative);
Amount parse_text(std::string_view text, Sign sign = Sign::NonNegative);

// The Turkish message for a fault, naming the amount: label is the amount's
// name at the start of a sentence ("Kayıt ücreti"); `missing` is used for a
// missing or malformed amount (the form's own "Lütfen … belirtin.").
std::string message(AmountFault fault, std::string_view label, std::string_view missing);

// The amount in whole kuruş; a 400 with message(…) otherwise.
std::int64_t require(const nlohmann::json& value, std::string_view label, std::string_view missing,
                     Sign sign = Sign::NonNegative);
// body[key] read with require(); an absent key is a missing amount.
std::int64_t require_field(const nlohmann::json& body, std::string_view key, std::string_view label,
                           std::string_view missing, Sign sign = Sign::NonNegative);

// Kuruş back to lira as a JSON number: whole lira as an integer, else two decimals.
nlohmann::json lira(std::int64_t kurus);

}  // namespace kelvora::api::money
