/*
 * Checks invoice arithmetic in whole kuruş: line totals and tax, reading money from JSON, and
 * splitting a payment into net and tax. Amounts stay integers throughout, so the expected values
 * are exact.
 */
#include "earchive/amounts.h"

#include <gtest/gtest.h>

namespace kelvora::earchive {
namespace {

TEST(InvoiceAmounts, LinesRoundEachStepHalfUpInKurus) {
    struct Case {
        const char* name;
        std::vector<InvoiceLine> lines;
        InvoiceTotals expected;
    };
    // Tax is rounded per line and then added. Two lines of 5 at 10 % carry 0.5 each, rounded to 1,
    // so 2 in all; tax on their sum of 10 would be only 1.
    const Case cases[] = {
        {"3 x 33,33 at 20 %", {priced_line("Kurs", 3, "C62", 3333, 20)}, {9999, 2000, 11999}},
        {"two lines of 0,05 at 10 % each round their tax up",
         {priced_line("A", 1, "C62", 5, 10), priced_line("B", 1, "C62", 5, 10)},
         {10, 2, 12}},
        {"0,49 at 1 % carries no tax", {priced_line("A", 1, "C62", 49, 1)}, {49, 0, 49}},
        {"a quantity of 0 counts as 1", {priced_line("A", 0, "C62", 10000, 20)}, {10000, 2000, 12000}},
    };
    for (const auto& c : cases) {
        auto totals = totals_of(c.lines);
        EXPECT_EQ(totals.net, c.expected.net) << c.name;
        EXPECT_EQ(totals.tax, c.expected.tax) << c.name;
        EXPECT_EQ(totals.gross, c.expected.gross) << c.name;
    }
}

TEST(InvoiceAmounts, ReadsMoneyAsDecimalsWithoutFloatingPointDrift) {
    using nlohmann::json;
    // The double 1.005 lies slightly below its decimal value, so multiplying by 100 and rounding
    // could give 100. The expected 101 needs the decimal digits.
    const std::pair<json, std::optional<std::int64_t>> cases[] = {
        {json(33.33), 3333},
        {json(1.005), 101},
        {json("1.005"), 101},
        {json("0,05"), 5},
        {json(120), 12000},
        {json("  7.5 "), 750},
        {json(0.1 + 0.2), 30},
        {json("-1"), std::nullopt},
        {json("1e3"), std::nullopt},
        {json("abc"), std::nullopt},
        {json(nullptr), std::nullopt},
        {json(""), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(kurus_half_up(value), expected) << value.dump();
    EXPECT_EQ(decimal_text(11999), "119.99");
    EXPECT_EQ(decimal_text(5), "0.05");
}

TEST(InvoiceAmounts, APaymentsLineAddsUpToThePayment) {
    // Some payments cannot be hit exactly: at 10 %, a net of 4 gives 4 and a net of 5 gives 6, so
    // 5 is out of reach. The line may then be one kuruş short but never above the payment.
    for (std::int64_t gross : {100, 110000, 123456, 99999, 250, 1}) {
        auto line = line_for_gross("Eğitim Hizmeti", gross, 10);
        EXPECT_LE(line.total + line.tax, gross) << gross;
        EXPECT_GE(line.total + line.tax, gross - 1) << gross;
    }
    auto exact = line_for_gross("Eğitim Hizmeti", 110000, 10);
    EXPECT_EQ(exact.unit_price, 100000);
    EXPECT_EQ(exact.tax, 10000);
}

}  // namespace
}  // namespace kelvora::earchive
