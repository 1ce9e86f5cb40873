// Schools that are hard to fit, built around a planted timetable: the
// generator must find a complete timetable wherever the planted one shows
// that one exists, and leave no more than the availability bound (plus a
// small margin) where none does.

#include "fixture.h"
#include "generator/generate_json.h"
#include "plan_check.h"
#include "tight_school.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace kelvora::engine::generator {
namespace {

using kelvora::engine::testing::TightSchool;
using kelvora::engine::testing::TightShape;

Model applied(Model model, GenerateResult const& result) {
    for (auto const& grid : result.grids) model.find_section(grid.section_key)->grid = grid.grid;
    return model;
}

TightSchool school_of(int spare, int overloaded, std::uint32_t seed, int sections = 12) {
    TightShape shape;
    shape.sections = sections;
    shape.spare_slots = spare;
    shape.overloaded_teachers = overloaded;
    shape.seed = seed;
    return kelvora::engine::testing::tight_school(shape);
}

// Step-bounded, so that every run is the same on every machine.
GenerateOptions bounded(std::uint32_t seed) {
    GenerateOptions options;
    options.seed = seed;
    options.max_improve_steps = 20000;
    options.max_repair_steps = 30000;
    return options;
}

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
            TightSchool const school = school_of(c.spare, c.overloaded, seed, 8);
            std::string const label = "spare " + std::to_string(c.spare) + ", over " +
                                      std::to_string(c.overloaded) + ", seed " + std::to_string(seed);
            EXPECT_EQ(testing::hard_rule_errors(school.planted, school.directory), std::vector<std::string>{})
                << label;
            EXPECT_EQ(cells_filled(school.planted) + school.lower_bound, school.total_hours) << label;
            EXPECT_EQ(static_cast<int>(school.overloaded.size()), c.overloaded) << label;
            EXPECT_EQ(school.lower_bound, c.overloaded * TightShape{}.extra_hours) << label;
        }
    }
}

TEST(TightSchoolPropertyTest, EveryHourPlacedWhereATimetableExists) {
    struct Case {
        int spare;
        std::uint32_t seed;
    };
    // Two and four spare slots per teacher over several seeds; two schools
    // without any spare slot, where repair has to trade lessons by chains.
    Case const cases[] = {{4, 1}, {4, 2}, {4, 3}, {2, 1}, {2, 2}, {2, 3}, {0, 1}, {0, 3}};
    for (auto const& c : cases) {
        auto const school = school_of(c.spare, 0, c.seed);
        auto const result = generate(school.model, school.directory, bounded(c.seed * 31u));
        ASSERT_TRUE(result.has_value());
        std::string const label = "spare " + std::to_string(c.spare) + ", seed " + std::to_string(c.seed);
        EXPECT_EQ(result.value().stats.unplaced_hours, 0) << label;
        EXPECT_TRUE(result.value().unplaced.empty()) << label;
        EXPECT_TRUE(result.value().root_causes.empty()) << label;
        EXPECT_EQ(testing::hard_rule_errors(applied(school.model, result.value()), school.directory),
                  std::vector<std::string>{})
            << label;
    }
}

TEST(TightSchoolPropertyTest, OverPlannedSchoolsStayWithinTheBound) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        auto const school = school_of(2, 3, seed);
        auto options = bounded(seed);
        options.max_repair_steps = 2000;
        auto const result = generate(school.model, school.directory, options);
        ASSERT_TRUE(result.has_value());
        auto const& stats = result.value().stats;
        EXPECT_GE(stats.unplaced_hours, school.lower_bound) << "seed " << seed;
        EXPECT_LE(stats.unplaced_hours, school.lower_bound + 2) << "seed " << seed;
        EXPECT_EQ(testing::hard_rule_errors(applied(school.model, result.value()), school.directory),
                  std::vector<std::string>{})
            << "seed " << seed;
        // The over-planned teachers come first, each with its hours too many.
        std::vector<std::string> named;
        for (auto const& finding : result.value().root_causes) {
            EXPECT_EQ(finding.code, "teacher-over-availability");
            EXPECT_EQ(finding.over_hours, TightShape{}.extra_hours);
            named.push_back(finding.teacher_id.value_or(""));
        }
        std::sort(named.begin(), named.end());
        auto overloaded = school.overloaded;
        std::sort(overloaded.begin(), overloaded.end());
        EXPECT_EQ(named, overloaded) << "seed " << seed;
    }
}

// Under the default budget a repair that has not reached the bound goes on
// past the budget, and still ends by the ceiling: the clock moves half a
// millisecond at every reading, so time runs out long before the stall limit.
TEST(TightSchoolPropertyTest, DefaultBudgetRepairGoesOnToItsCeiling) {
    auto const school = school_of(0, 6, 1);
    auto now = std::make_shared<double>(0);
    RunClock const clock = [now] { return *now += 0.5; };
    auto const result = generate(school.model, school.directory, GenerateOptions{}, clock);
    ASSERT_TRUE(result.has_value());
    auto const& stats = result.value().stats;
    double const budget = default_time_budget_ms(stats.total_hours);
    double const ceiling = default_repair_extension * budget;
    if (stats.unplaced_hours > school.lower_bound) {
        EXPECT_GT(static_cast<double>(stats.repair_steps) * 0.5, budget);
    }
    // Repair stops at the ceiling; improvement then gets a quarter of the budget.
    EXPECT_LE(*now, ceiling + 0.25 * budget + 100);
    EXPECT_LE(stats.unplaced_hours, school.lower_bound + 2);
}

TEST(TightSchoolPropertyTest, StepBoundedRunsRepeat) {
    for (auto const& [spare, overloaded] : {std::pair{0, 0}, std::pair{2, 3}}) {
        auto const school = school_of(spare, overloaded, 5);
        auto const first = generate(school.model, school.directory, bounded(9));
        auto const second = generate(school.model, school.directory, bounded(9));
        ASSERT_TRUE(first.has_value() && second.has_value());
        EXPECT_EQ(to_json(first.value()), to_json(second.value())) << "spare " << spare;
    }
}

}  // namespace
}  // namespace kelvora::engine::generator
