#pragma once

// The amounts of a draft invoice, recomputed from its lines in whole kuruş: each line's unit price is
// rounded half up to kuruş, its total is unit price × quantity and its tax is the total × rate ÷ 100
// rounded half up; the invoice's figures are the sums of those rounded line figures.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::earchive {

struct InvoiceLine {
    std::string name;
    std::int64_t quantity = 1;  // an empty or 0 quantity counts as 1
    std::string unit_type;
    std::int64_t unit_price = 0;  // kuruş
    int vat_rate = 20;
    std::int64_t total = 0;  // kuruş
    std::int64_t tax = 0;    // kuruş
};

struct InvoiceTotals {
    std::int64_t net = 0;
    std::int64_t tax = 0;
    std::int64_t gross = 0;
};

// A money value given as a number or a decimal text (a comma or a point), rounded half up to kuruş;
// nullopt when it is not one or is negative.
std::optional<std::int64_t> kurus_half_up(const nlohmann::json& value);

// value × numerator ÷ denominator rounded half up, for non-negative values.
std::int64_t scale_half_up(std::int64_t value, std::int64_t numerator, std::int64_t denominator);

InvoiceLine priced_line(std::string name, std::int64_t quantity, std::string unit_type,
                        std::int64_t unit_price, int vat_rate);
InvoiceTotals totals_of(const std::vector<InvoiceLine>& lines);

// The one line of a draft made for a payment of `gross` kuruş at the rate: the net unit price whose own
// tax brings the line to the payment's amount, or, where no such kuruş exists, the nearest below it.
InvoiceLine line_for_gross(std::string name, std::int64_t gross, int vat_rate);

// "1234.5" for 123450 kuruş, as the portal reads amounts.
std::string decimal_text(std::int64_t kurus);

}  // namespace kelvora::earchive
