#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::api::plan {

struct Date {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31

    auto operator<=>(const Date&) const = default;
};

// "yyyy-MM-dd", or the date part of an ISO date-time; nullopt when not a real date.
std::optional<Date> parse_date(std::string_view text);
std::string format_date(const Date& date);
int days_in_month(int year, int month);
// Whole days from `from` to `to` (negative when `to` is earlier).
std::int64_t days_between(const Date& from, const Date& to);

// money::parse and money::lira (api/money.h) for the plan's callers: a
// non-negative lira amount with at most two decimals as whole kuruş.
std::optional<std::int64_t> kurus_of(const nlohmann::json& value);
nlohmann::json lira(std::int64_t kurus);

struct Terms {
    std::int64_t fee_kurus = 0;
    int instalments = 1;      // 1 and up
    int due_day = 1;          // 1-29
    int interval_months = 1;  // 1-6
    std::optional<Date> first_due;
    Date registration_date;
};

struct Instalment {
    int number = 0;  // from 1
    std::int64_t amount_kurus = 0;
    Date due;
};

// The instalments of a fee: equal whole-kuruş parts with the remainder on the
// last, so that they add up exactly to the fee. The first falls due on
// `first_due`, or else on the due day of the registration month (the next
// month when that day has passed); each later one `interval_months` after the
// previous, on the due day clamped to the month's length.
std::vector<Instalment> make_plan(const Terms& terms);

// Reads the terms from a registration as the panel sends it; nullopt with a
// Turkish message in `error` when a term is out of range.
std::optional<Terms> terms_of(const nlohmann::json& registration, int instalments,
                              const Date& registration_date, std::string& error);

}  // namespace kelvora::api::plan
