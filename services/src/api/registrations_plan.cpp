/*
 * Works out when and in what amounts a registration fee is paid. terms_of checks the panel's JSON
 * and fills Terms, and make_plan turns those into dated rows. Money stays in whole kuruş and dates
 * are plain year, month and day values, so neither rounding nor time zones come in. The functions
 * keep no state.
 */
#include "api/registrations_plan.h"

#include "api/money.h"
#include "http/router.h"

#include <cstdio>

namespace kelvora::api::plan {

namespace {

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days since 1970-01-01 (proleptic Gregorian).
std::int64_t day_number(const Date& d) {
    // Years are counted from March, which puts the leap day last. For 1970-01-01, y is 1969, era
    // 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
    std::int64_t y = d.year - (d.month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t mp = (d.month + 9) % 12;
    std::int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Uses only the year and month of start; the day comes from the argument. From 2024-11-20, 3
// months on with day 29, the index is 24301, so year 2025, month 2, and the day is clamped to 28.
Date month_later(const Date& start, int months, int day) {
    int index = start.year * 12 + (start.month - 1) + months;
    Date d{index / 12, index % 12 + 1, 1};
    d.day = std::min(day, days_in_month(d.year, d.month));
    return d;
}

}  // namespace

// The month must be 1 or more; 0 would index in front of the table.
int days_in_month(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap(year)) return 29;
    return lengths[(month - 1) % 12];
}

std::optional<Date> parse_date(std::string_view text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t count) -> int {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            // The -1 fails the range checks below, so a non-digit needs no separate test.
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    Date d{number(0, 4), number(5, 2), number(8, 2)};
    // The month is tested before days_in_month uses it, so this order must stay.
    if (d.year < 1900 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in_month(d.year, d.month))
        return std::nullopt;
    // After a "T" or a space the rest is not read or checked.
    if (text.size() > 10 && text[10] != 'T' && text[10] != ' ') return std::nullopt;
    return d;
}

std::string format_date(const Date& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, date.month % 100, date.day % 100);
    return text;
}

std::int64_t days_between(const Date& from, const Date& to) {
    return day_number(to) - day_number(from);
}

// Drops the reason for a failure; terms_of calls money::parse itself because it needs that reason
// for its message.
std::optional<std::int64_t> kurus_of(const nlohmann::json& value) {
    auto amount = money::parse(value);
    return amount.ok() ? std::optional<std::int64_t>{amount.kurus} : std::nullopt;
}

nlohmann::json lira(std::int64_t kurus) {
    return money::lira(kurus);
}

std::vector<Instalment> make_plan(const Terms& terms) {
    std::vector<Instalment> rows;
    // At least one row, which also keeps the division below from dividing by zero.
    int count = std::max(terms.instalments, 1);
    std::int64_t base = terms.fee_kurus / count;
    Date first = terms.first_due.value_or(Date{});
    if (!terms.first_due) {
        const Date& reg = terms.registration_date;
        first = month_later(reg, 0, terms.due_day);
        // Registered on 2024-01-31 with due day 29, the first date would be 2024-01-29, already
        // past, so it becomes 2024-02-29. A due day equal to the registration day is kept.
        if (first < reg) first = month_later(reg, 1, terms.due_day);
    }
    for (int i = 0; i < count; ++i) {
        Instalment row;
        row.number = i + 1;
        // 10000 kuruş in 3 parts gives 3333, 3333 and 3334.
        row.amount_kurus = i + 1 == count ? terms.fee_kurus - base * (count - 1) : base;
        // Counted from the first date with the original due day, not from the previous row, so a
        // day clamped in February returns to 29 in March.
        row.due = i == 0 ? first : month_later(first, i * terms.interval_months, terms.due_day);
        rows.push_back(row);
    }
    return rows;
}

// Checks run in order and the first failure sets the message. The instalment count is passed on
// unchecked; make_plan raises it to 1 if it is lower.
std::optional<Terms> terms_of(const nlohmann::json& registration, int instalments,
                              const Date& registration_date, std::string& error) {
    Terms terms;
    terms.registration_date = registration_date;
    terms.instalments = instalments;
    // contains comes first because operator[] on a const json must not be given a missing key.
    auto fee = registration.contains("registration_fee") ? money::parse(registration["registration_fee"])
                                                         : money::Amount{};
    if (!fee.ok()) {
        error = money::message(fee.fault, "Kayıt ücreti", "Lütfen kayıt ücretini belirtin.");
        return std::nullopt;
    }
    terms.fee_kurus = fee.kurus;
    auto day = registration.contains("monthly_date") ? http::json_integer(registration["monthly_date"])
                                                     : std::nullopt;
    if (!day || *day < 1 || *day > 29) {
        error = "Geçersiz gün";
        return std::nullopt;
    }
    terms.due_day = static_cast<int>(*day);
    auto interval = registration.contains("installment_maturity_range")
                        ? http::json_integer(registration["installment_maturity_range"])
                        : std::nullopt;
    if (!interval || *interval < 1 || *interval > 6) {
        error = "Lütfen taksit vade aralığı seçin";
        return std::nullopt;
    }
    terms.interval_months = static_cast<int>(*interval);
    // A missing, non-string or empty date leaves first_due unset, and make_plan then derives it;
    // other text must parse.
    if (auto it = registration.find("first_installment_date");
        it != registration.end() && it->is_string() && !it->get<std::string>().empty()) {
        terms.first_due = parse_date(it->get<std::string>());
        if (!terms.first_due) {
            error = "İlk taksit ödeme tarihi geçersiz.";
            return std::nullopt;
        }
    }
    return terms;
}

}  // namespace kelvora::api::plan
