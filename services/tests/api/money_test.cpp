/*
 * Checks how amounts of money cross the JSON boundary: parsed into whole kuruş, refused with a
 * Turkish message, and written back as lira. The first test drives money::parse with a table that
 * pairs each input with its expected fault and value. The second goes through
 * money::require_field, where a fault surfaces as an http::ApiError. The last feeds the output of
 * money::lira back into money::parse, so the two have to stay exact inverses for the values
 * listed.
 */
#include "api/money.h"

#include "http/api_error.h"

#include <gtest/gtest.h>

namespace kelvora::api {
namespace {

using money::AmountFault;
using money::Sign;

TEST(Money, AmountsReadAsWholeKurusWithAtMostTwoDecimals) {
    struct Case {
        nlohmann::json value;
        Sign sign;
        std::int64_t kurus;
        AmountFault fault;
    };
    const Case cases[] = {
        {1250, Sign::NonNegative, 125000, AmountFault::None},
        {1250.5, Sign::NonNegative, 125050, AmountFault::None},
        {0.29, Sign::NonNegative, 29, AmountFault::None},
        {0.1, Sign::NonNegative, 10, AmountFault::None},
        {100.01, Sign::NonNegative, 10001, AmountFault::None},
        {"1250", Sign::NonNegative, 125000, AmountFault::None},
        {" 1250.50 ", Sign::NonNegative, 125050, AmountFault::None},
        {"0.1", Sign::NonNegative, 10, AmountFault::None},
        {"007.05", Sign::NonNegative, 705, AmountFault::None},
        {"100000000000", Sign::NonNegative, 10'000'000'000'000, AmountFault::None},
        {"-0", Sign::NonNegative, 0, AmountFault::None},
        {"-12.5", Sign::Any, -1250, AmountFault::None},
        {-12.5, Sign::Any, -1250, AmountFault::None},
        {-3, Sign::Any, -300, AmountFault::None},
        // A third decimal is refused, never rounded (100.005 is not 100.01).
        {100.005, Sign::NonNegative, 0, AmountFault::TooManyDecimals},
        {"100.005", Sign::NonNegative, 0, AmountFault::TooManyDecimals},
        {"10.000", Sign::NonNegative, 0, AmountFault::TooManyDecimals},
        {0.001, Sign::NonNegative, 0, AmountFault::TooManyDecimals},
        {1e-300, Sign::NonNegative, 0, AmountFault::TooManyDecimals},
        {-1, Sign::NonNegative, 0, AmountFault::Negative},
        {-0.5, Sign::NonNegative, 0, AmountFault::Negative},
        {"-1", Sign::NonNegative, 0, AmountFault::Negative},
        {1e20, Sign::NonNegative, 0, AmountFault::TooLarge},
        {nlohmann::json(std::uint64_t{18'000'000'000'000'000'000u}), Sign::NonNegative, 0,
         AmountFault::TooLarge},
        {"99999999999999999999999", Sign::NonNegative, 0, AmountFault::TooLarge},
        {"100000000001", Sign::NonNegative, 0, AmountFault::TooLarge},
        {nullptr, Sign::NonNegative, 0, AmountFault::Missing},
        {"", Sign::NonNegative, 0, AmountFault::Missing},
        {"  ", Sign::NonNegative, 0, AmountFault::Missing},
        {"12a", Sign::NonNegative, 0, AmountFault::Malformed},
        {"1.2.3", Sign::NonNegative, 0, AmountFault::Malformed},
        {"1250,50", Sign::NonNegative, 0, AmountFault::Malformed},
        {"1e3", Sign::NonNegative, 0, AmountFault::Malformed},
        {".5", Sign::NonNegative, 0, AmountFault::Malformed},
        {"5.", Sign::NonNegative, 0, AmountFault::Malformed},
        {"-", Sign::Any, 0, AmountFault::Malformed},
        {"+5", Sign::NonNegative, 0, AmountFault::Malformed},
        {true, Sign::NonNegative, 0, AmountFault::Malformed},
        {nlohmann::json::array({5}), Sign::NonNegative, 0, AmountFault::Malformed},
    };
    for (const auto& c : cases) {
        auto amount = money::parse(c.value, c.sign);
        EXPECT_EQ(amount.fault, c.fault) << c.value.dump();
        // A refused row is judged by its fault alone; its 0 kuruş is filler and is not compared.
        if (c.fault == AmountFault::None) {
            EXPECT_EQ(amount.kurus, c.kurus) << c.value.dump();
        }
    }
}

TEST(Money, RefusalsNameTheAmountInTurkish) {
    // Gives the refusal text, or "accepted" when nothing is thrown. An exception of another type
    // is not caught here and fails the test.
    auto refusal = [](const nlohmann::json& body) -> std::string {
        try {
            money::require_field(body, "price", "Paket ücreti", "Paket ücreti gereklidir.");
        } catch (const http::ApiError& error) {
            EXPECT_EQ(http::status_of(error.code()), 400);
            return error.what();
        }
        return "accepted";
    };
    EXPECT_EQ(refusal({{"price", "12.5"}}), "accepted");
    EXPECT_EQ(refusal({{"price", 100.005}}), "Paket ücreti en fazla iki ondalık basamak içerebilir (kuruş).");
    EXPECT_EQ(refusal({{"price", -1}}), "Paket ücreti negatif olamaz.");
    EXPECT_EQ(refusal({{"price", 1e15}}), "Paket ücreti izin verilen en yüksek tutarı aşıyor.");
    // Text that is no number gets the same message as an absent field: the caller's own
    // required-field sentence, not one built from the label.
    EXPECT_EQ(refusal({{"price", "on lira"}}), "Paket ücreti gereklidir.");
    EXPECT_EQ(refusal(nlohmann::json::object()), "Paket ücreti gereklidir.");
}

// A whole amount must print as 1250 and not 1250.0, while 125050 keeps only the digit it needs and
// prints 1250.5.
TEST(Money, KurusGoBackToLiraAsTheyCame) {
    EXPECT_EQ(money::lira(125000).dump(), "1250");
    EXPECT_EQ(money::lira(125050).dump(), "1250.5");
    EXPECT_EQ(money::lira(29).dump(), "0.29");
    EXPECT_EQ(money::lira(-1250).dump(), "-12.5");
    // 1 kuruş becomes 0.01 and must parse back to 1; 1000000000001 becomes 10000000000.01, whose
    // thirteen digits a double still carries.
    for (std::int64_t kurus : {1LL, 10LL, 99LL, 1001LL, 333333LL, 1000000000001LL})
        EXPECT_EQ(money::parse(money::lira(kurus)).kurus, kurus) << kurus;
}

}  // namespace
}  // namespace kelvora::api
