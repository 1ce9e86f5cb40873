/*
 * Does invoice arithmetic in whole hundredths held as int64, so sums pick up no binary fractions.
 * Amounts are read by kurus_half_up, lines are priced with the tax rounded per line, totals_of
 * adds the rounded figures, and decimal_text writes an amount out. line_for_gross works backwards
 * from a total that already includes tax.
 */
#include "earchive/amounts.h"

#include <algorithm>
#include <cctype>

namespace kelvora::earchive {

// Signs, exponents and a second separator give nullopt: "1.234,50" stops at the comma.
std::optional<std::int64_t> kurus_half_up(const nlohmann::json& value) {
    std::string text;
    if (value.is_number_integer() || value.is_number_unsigned()) {
        text = value.dump();
    } else if (value.is_number_float()) {
        // The shortest text that reads back as the same double: "33.33", never "33.329999…".
        text = value.dump();
    } else if (value.is_string()) {
        text = value.get<std::string>();
    } else {
        return std::nullopt;
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (text.empty() || text.size() > 24) return std::nullopt;
    if (text.find_first_of("eE") != std::string::npos) return std::nullopt;
    std::int64_t whole = 0;
    std::size_t i = 0;
    bool digits = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        whole = whole * 10 + (text[i] - '0');
        digits = true;
        // The cap keeps whole * 100 far inside an int64.
        if (whole > 1'000'000'000'000) return std::nullopt;
    }
    std::int64_t fraction = 0;
    int places = 0;
    bool round_up = false;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            digits = true;
            if (places < 2) {
                fraction = fraction * 10 + (text[i] - '0');
            } else if (places == 2) {
                // Only the third decimal decides: 33.335 gives 3334 and 33.3349 gives 3333. The
                // carry can reach the whole part, as 0.995 gives 100.
                round_up = text[i] >= '5';
            }
            ++places;
        }
    }
    if (!digits || i != text.size()) return std::nullopt;
    for (; places < 2; ++places) fraction *= 10;
    return whole * 100 + fraction + (round_up ? 1 : 0);
}

std::int64_t scale_half_up(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
    // Adding half the denominator before dividing rounds halves up for values of zero or more: 25
    // at 10 / 100 is (500 + 100) / 200 = 3.
    return (2 * value * numerator + denominator) / (2 * denominator);
}

InvoiceLine priced_line(std::string name, std::int64_t quantity, std::string unit_type,
                        std::int64_t unit_price, int vat_rate) {
    InvoiceLine line{std::move(name), quantity <= 0 ? 1 : quantity, std::move(unit_type), unit_price,
                     vat_rate};
    line.total = line.unit_price * line.quantity;
    line.tax = scale_half_up(line.total, vat_rate, 100);
    return line;
}

InvoiceTotals totals_of(const std::vector<InvoiceLine>& lines) {
    InvoiceTotals totals;
    for (const auto& line : lines) {
        totals.net += line.total;
        totals.tax += line.tax;
    }
    totals.gross = totals.net + totals.tax;
    return totals;
}

InvoiceLine line_for_gross(std::string name, std::int64_t gross, int vat_rate) {
    auto guess = scale_half_up(gross, 100, 100 + vat_rate);
    std::int64_t best = 0;
    // Rounding makes some totals unreachable, so nets near the guess are tried from high to low,
    // and the first one that falls below gross is the fallback. At 20 percent, 100 is met by net
    // 83 plus tax 17, but 99 is not: 82 plus 16 gives 98, and 83 already gives 100.
    for (auto net = guess + 2; net >= std::max<std::int64_t>(0, guess - 2); --net) {
        auto sum = net + scale_half_up(net, vat_rate, 100);
        if (sum == gross) return priced_line(std::move(name), 1, "C62", net, vat_rate);
        if (sum < gross && best == 0) best = net;
    }
    return priced_line(std::move(name), 1, "C62", best, vat_rate);
}

std::string decimal_text(std::int64_t kurus) {
    auto negative = kurus < 0;
    // The sign comes off first, since -5 / 100 is 0 and would lose it: -5 becomes -0.05.
    if (negative) kurus = -kurus;
    auto cents = kurus % 100;
    return (negative ? "-" : "") + std::to_string(kurus / 100) + "." + (cents < 10 ? "0" : "") +
           std::to_string(cents);
}

}  // namespace kelvora::earchive
