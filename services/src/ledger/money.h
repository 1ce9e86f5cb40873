#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

// Amounts of money in whole kuruş (hundredths of a lira), as 64-bit integers.
namespace kelvora::ledger {

using Kurus = std::int64_t;

// The largest single amount accepted: ten billion lira.
constexpr Kurus k_max_amount = 1'000'000'000'000LL;

struct AmountReading {
    std::optional<Kurus> kurus;
    std::string error;  // the Turkish message when kurus is empty
};

// An amount given as a JSON number or dot-decimal text ("250.50"): at most two decimals (more are refused,
// never rounded), above zero and at most k_max_amount.
AmountReading read_amount(const nlohmann::json& value);

// Lira as a JSON number (25050 -> 250.5).
nlohmann::json lira(Kurus kurus);

}  // namespace kelvora::ledger
