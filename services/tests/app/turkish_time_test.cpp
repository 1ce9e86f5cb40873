/*
 * Pins down how a UTC moment becomes a calendar day and a formatted time in Turkey, using fixed
 * moments so that the machine's own clock and time zone play no part.
 */
#include "app/turkish_time.h"

#include <gtest/gtest.h>

namespace kelvora::app {
namespace {

std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day, int hour, int minute) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} +
           hours{hour} + minutes{minute};
}

TEST(TurkishTime, TheCalendarDayIsTurkeysAllYear) {
    struct Case {
        std::chrono::system_clock::time_point at;
        const char* day;
    };
    // Turkey is three hours ahead: 20:59 is 23:59 of the same day, while 21:00 is already midnight
    // of the next. Year end and a leap day must roll over too.
    const Case cases[] = {
        {utc(2026, 9, 14, 22, 30), "2026-09-15"},  // 01:30 in Turkey: already the next day
        {utc(2026, 9, 14, 20, 59), "2026-09-14"},  {utc(2026, 9, 14, 21, 0), "2026-09-15"},
        {utc(2026, 1, 14, 22, 30), "2026-01-15"},  // winter too: no daylight saving
        {utc(2026, 12, 31, 22, 30), "2027-01-01"}, {utc(2028, 2, 28, 22, 30), "2028-02-29"},
    };
    for (const auto& c : cases) EXPECT_EQ(day_text(turkish_day(c.at)), c.day);
    EXPECT_EQ(turkish_time_text(utc(2026, 12, 31, 22, 30), "%d%m%Y_%H%M%S"), "01012027_013000");
}

}  // namespace
}  // namespace kelvora::app
