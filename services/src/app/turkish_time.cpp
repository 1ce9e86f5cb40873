/*
 * Gets Turkish dates and times by adding the fixed offset to the instant and then reading the
 * shifted value as if it were UTC, so neither the server's time zone nor a zone database plays a
 * part.
 */
#include "app/turkish_time.h"

#include <cstdio>
#include <ctime>

namespace kelvora::app {

std::chrono::year_month_day turkish_day(std::chrono::system_clock::time_point at) {
    // Shift first, then cut to the day: 22:30 UTC on 1 May becomes 01:30 on 2 May.
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(at + k_turkey_utc_offset)};
}

std::chrono::year_month_day local_today() {
    return turkish_day(std::chrono::system_clock::now());
}

std::string day_text(const std::chrono::year_month_day& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

std::string turkish_time_text(std::chrono::system_clock::time_point at, const char* format) {
    auto seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::seconds>(at + k_turkey_utc_offset));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    // strftime returns 0 when the result does not fit the 64 bytes, and the text is then empty.
    auto written = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, written);
}

}  // namespace kelvora::app
