// Schools that are hard to fit, built around a planted timetable: the
// generator must find a complete timetable wherever the planted one shows
// that one exists, and leave no more than the availability bound (plus a
// small margin) where none does.

#include "fixture.h"
#include "plan_check.h"
#include "tight_school.h"

#include <gtest/gtest.h>

namespace kelvora::engine::generator {
namespace {

using kelvora::engine::testing::TightSchool;
using kelvora::engine::testing::TightShape;

int cells_filled(Model const& model) {
    int count = 0;
    for (auto const& section : model.sections) {
        for (int day = 0; day < days_in_week; ++day) {
            for (int period = 0; period < section.grid.width(); ++period)
                count += section.grid.at({day, period}) ? 1 : 0;
        }
    }
    return count;
}

// The instances themselves: the planted timetable keeps every hard rule,
// fills what it claims and leaves exactly the bound unplaced.
TEST(TightSchoolTest, PlantedTimetableKeepsEveryHardRule) {
    struct Case {
        int spare;
        int overloaded;
    };
    for (auto const c : {Case{0, 0}, Case{2, 0}, Case{4, 0}, Case{2, 3}}) {
        for (std::uint32_t seed : {1u, 2u}) {
            TightShape shape;
            shape.sections = 8;
            shape.spare_slots = c.spare;
            shape.overloaded_teachers = c.overloaded;
            shape.seed = seed;
            TightSchool const school = kelvora::engine::testing::tight_school(shape);
            std::string const label = "spare " + std::to_string(c.spare) + ", over " +
                                      std::to_string(c.overloaded) + ", seed " + std::to_string(seed);
            EXPECT_EQ(testing::hard_rule_errors(school.planted, school.directory), std::vector<std::string>{})
                << label;
            EXPECT_EQ(cells_filled(school.planted) + school.lower_bound, school.total_hours) << label;
            EXPECT_EQ(static_cast<int>(school.overloaded.size()), c.overloaded) << label;
            EXPECT_EQ(school.lower_bound, c.overloaded * shape.extra_hours) << label;
        }
    }
}

}  // namespace
}  // namespace kelvora::engine::generator
