/*
 * Checks how typed times become UTC instants and how instants map back to Turkish days, with an
 * offset of three hours. Input that cannot be read gives an empty result, not a guess.
 */
#include "ledger/turkish_time.h"

#include <gtest/gtest.h>

namespace kelvora::ledger {
namespace {

TEST(TurkishTimeTest, ZoneLessTimesAreTurkishTime) {
    struct Case {
        const char* input;
        const char* instant;  // nullptr: refused
    };
    // An explicit zone wins over the Turkish default, and a bare day means its Turkish midnight,
    // 21:00 UTC the day before. Impossible dates and the hour 24 are refused.
    const Case cases[] = {
        {"2026-01-01T00:30", "2025-12-31T21:30:00.000Z"},
        {"2026-01-01T00:30:00.000", "2025-12-31T21:30:00.000Z"},
        {"2026-03-01T02:59:59", "2026-02-28T23:59:59.000Z"},
        {"2025-12-31T21:30:00.000Z", "2025-12-31T21:30:00.000Z"},
        {"2026-01-01T00:30:00+03:00", "2025-12-31T21:30:00.000Z"},
        {"2026-06-15", "2026-06-14T21:00:00.000Z"},
        {"2026-02-29T10:00", nullptr},
        {"2026-01-01T24:00", nullptr},
        {"31.12.2025 21:30", nullptr},
        {"2026-01-01T00:30+3", nullptr},
    };
    for (const auto& c : cases) {
        auto instant = instant_from_input(c.input);
        if (c.instant) {
            EXPECT_EQ(instant.value_or("-"), c.instant) << c.input;
        } else {
            EXPECT_FALSE(instant) << c.input;
        }
    }
}

TEST(TurkishTimeTest, DaysOfInstants) {
    EXPECT_EQ(turkish_day_of("2025-12-31T21:30:00.000Z").value_or(""), "2026-01-01");
    EXPECT_EQ(turkish_day_of("2025-12-31T20:59:59.999Z").value_or(""), "2025-12-31");
    EXPECT_EQ(turkish_wall_clock("2025-12-31T21:30:00.000Z").value_or(""), "2026-01-01T00:30:00.000");
    EXPECT_FALSE(turkish_day_of("2025-12-31T21:30"));  // an instant names its zone
    // Days are counted from 1 January 1970: 19723 up to 2024 plus 59 gives 19782.
    EXPECT_EQ(parse_day("2024-02-29").value_or(0), 19782);
    EXPECT_FALSE(parse_day("2023-02-29"));
    EXPECT_EQ(format_day(*parse_day("2000-03-01")), "2000-03-01");
}

}  // namespace
}  // namespace kelvora::ledger
