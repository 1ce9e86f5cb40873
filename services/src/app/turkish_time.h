#pragma once

// Turkey keeps UTC+3 all year (no daylight saving since 2016). Every calendar
// day the services mean (a registration date, "today" in a rule, a date in a
// file name) is the day in Turkey, not in UTC.

#include <chrono>
#include <string>

namespace kelvora::app {

inline constexpr std::chrono::hours k_turkey_utc_offset{3};

// The calendar day in Turkey at the given instant.
std::chrono::year_month_day turkish_day(std::chrono::system_clock::time_point at);
// Today in Turkey.
std::chrono::year_month_day local_today();
// "yyyy-MM-dd" of a day.
std::string day_text(const std::chrono::year_month_day& day);

// The wall-clock time in Turkey at the instant, written with strftime's format.
std::string turkish_time_text(std::chrono::system_clock::time_point at, const char* format);

}  // namespace kelvora::app
