/*
 * Turns amounts from request bodies into whole kuruş and back. parse sorts the value by JSON type
 * and hands strings and floats to parse_text, so the two-decimal rule is decided in one place;
 * both report a fault inside the Amount instead of throwing. require and require_field turn that
 * fault into a 400 worded by message, and lira converts back for output.
 */
#include "api/money.h"

#include "http/api_error.h"

#include <charconv>
#include <cmath>

namespace kelvora::api::money {

namespace {

Amount fault(AmountFault why) {
    return {0, why};
}

}  // namespace

Amount parse_text(std::string_view text, Sign sign) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return fault(AmountFault::Missing);
    bool negative = false;
    if (text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int whole_digits = 0;
    int fraction_digits = 0;
    bool seen_point = false;
    bool too_large = false;
    // Digits are gathered as integers, so no binary rounding comes in: "1250.5" gives whole 1250,
    // fraction 5 and one fraction digit, which ends as 125050 kuruş.
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!seen_point) {
                ++whole_digits;
                // Growth stops once the limit is passed, so a long run of digits cannot overflow
                // int64. The scan still goes on, because a later letter must be reported as
                // Malformed and not as TooLarge.
                if (whole > k_max_lira)
                    too_large = true;
                else
                    whole = whole * 10 + (c - '0');
            } else {
                ++fraction_digits;
                // Further decimals are counted but not stored, and zeros count too: "1.500" is
                // refused as TooManyDecimals.
                if (fraction_digits <= 2) fraction = fraction * 10 + (c - '0');
            }
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            return fault(AmountFault::Malformed);
        }
    }
    // A digit is required on both sides of a point, so "-", ".5" and "5." are all malformed.
    if (whole_digits == 0 || (seen_point && fraction_digits == 0)) return fault(AmountFault::Malformed);
    if (fraction_digits > 2) return fault(AmountFault::TooManyDecimals);
    if (too_large || whole > k_max_lira) return fault(AmountFault::TooLarge);
    if (fraction_digits == 1) fraction *= 10;
    std::int64_t kurus = whole * 100 + fraction;
    // "-0" and "-0.00" pass as plain zero even when negative amounts are refused.
    if (negative && kurus != 0) {
        if (sign == Sign::NonNegative) return fault(AmountFault::Negative);
        kurus = -kurus;
    }
    return {kurus, AmountFault::None};
}

Amount parse(const nlohmann::json& value, Sign sign) {
    if (value.is_null()) return fault(AmountFault::Missing);
    // Unsigned values are tested first because is_number_integer is true for them as well.
    // Comparing as uint64 before the cast keeps a value beyond int64 from wrapping to a negative
    // one.
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(k_max_lira)) return fault(AmountFault::TooLarge);
        return {static_cast<std::int64_t>(n) * 100, AmountFault::None};
    }
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        if (n < 0 && sign == Sign::NonNegative) return fault(AmountFault::Negative);
        if (n > k_max_lira || n < -k_max_lira) return fault(AmountFault::TooLarge);
        return {n * 100, AmountFault::None};
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (!std::isfinite(d)) return fault(AmountFault::Malformed);
        if (d < 0 && sign == Sign::NonNegative) return fault(AmountFault::Negative);
        if (std::fabs(d) > static_cast<double>(k_max_lira)) return fault(AmountFault::TooLarge);
        // The shortest text that reads back as the same double is the text the
        // sender wrote (for up to 15 significant digits), so its decimals are
        // the sender's decimals.
        char text[400];
        // Fixed notation avoids an exponent, which parse_text would refuse; very small doubles
        // then need over 300 characters, hence the large buffer. A computed 0.1 + 0.2 is written
        // as 0.30000000000000004 and fails as TooManyDecimals.
        auto [end, error] = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed);
        if (error != std::errc{}) return fault(AmountFault::Malformed);
        return parse_text(std::string_view(text, static_cast<std::size_t>(end - text)), sign);
    }
    if (value.is_string()) return parse_text(value.get<std::string>(), sign);
    return fault(AmountFault::Malformed);
}

std::string message(AmountFault why, std::string_view label, std::string_view missing) {
    switch (why) {
        case AmountFault::None:
            return {};
        case AmountFault::Missing:
        case AmountFault::Malformed:
            return std::string{missing};
        case AmountFault::Negative:
            return std::string{label} + " negatif olamaz.";
        case AmountFault::TooManyDecimals:
            return std::string{label} + " en fazla iki ondalık basamak içerebilir (kuruş).";
        case AmountFault::TooLarge:
            return std::string{label} + " izin verilen en yüksek tutarı aşıyor.";
    }
    return std::string{missing};
}

std::int64_t require(const nlohmann::json& value, std::string_view label, std::string_view missing,
                     Sign sign) {
    auto amount = parse(value, sign);
    if (!amount.ok())
        throw http::ApiError(http::ApiErrorCode::BadRequest, message(amount.fault, label, missing));
    return amount.kurus;
}

std::int64_t require_field(const nlohmann::json& body, std::string_view key, std::string_view label,
                           std::string_view missing, Sign sign) {
    // A body that is no object is answered like an absent key, with the caller's own text for a
    // missing amount.
    if (!body.is_object()) return require(nlohmann::json(), label, missing, sign);
    auto it = body.find(key);
    return require(it == body.end() ? nlohmann::json() : *it, label, missing, sign);
}

nlohmann::json lira(std::int64_t kurus) {
    // 125000 kuruş becomes the integer 1250, while 125050 becomes the double 1250.5.
    if (kurus % 100 == 0) return kurus / 100;
    return static_cast<double>(kurus) / 100.0;
}

}  // namespace kelvora::api::money
