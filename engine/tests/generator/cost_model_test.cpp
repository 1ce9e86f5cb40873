#include "generator/cost_model.h"
#include "generator/search.h"

#include <array>

#include <gtest/gtest.h>

namespace kelvora::engine::generator {
namespace {

// One branch, Monday to Friday, eight periods, one teacher; the unit under
// test is unit 0.
Problem one_branch(bool block, int hours, int max_per_day, int consecutive_limit = 0) {
    Problem problem;
    problem.periods = 8;
    problem.width = 8;
    problem.work_days = {true, true, true, true, true, false, false};
    problem.chosen = {true};
    problem.resources = {Resource{ResourceKind::Teacher, "t1", no_daily_cap, consecutive_limit, {}}};
    problem.units = {Unit{{0}, {0}, max_per_day, block, hours, UnitBlock::None}};
    problem.fixed.assign(static_cast<size_t>(problem.slot_count()), 0);
    return problem;
}

int at(int day, int period) {
    return day * 8 + period;
}

TEST(CostModelTest, UnitCostOfWorkedCases) {
    CostWeights const weights;
    struct Case {
        char const* name;
        bool block;
        std::vector<int> slots;
        double expected;
    };
    Case const cases[] = {
        // Two double periods on non-adjacent days: no split, no scatter, no adjacency.
        {"two doubles", true, {at(0, 0), at(0, 1), at(2, 3), at(2, 4)}, 0},
        // Four singles on four days: two days more than needed, three adjacencies.
        {"four singles",
         true,
         {at(0, 0), at(1, 0), at(2, 0), at(3, 0)},
         2 * weights.scatter + 3 * weights.adjacent_days},
        {"four singles, one gap day",
         true,
         {at(0, 0), at(1, 0), at(3, 0), at(4, 0)},
         2 * weights.scatter + 2 * weights.adjacent_days},
        // Two runs on Monday count one split; the other pair sits on Wednesday.
        {"split double", true, {at(0, 0), at(0, 2), at(2, 0), at(2, 1)}, weights.block_split},
        // Without the block flag the even cap is one a day (4 hours over 5 days).
        {"non-block crowded day",
         false,
         {at(0, 0), at(0, 1), at(2, 0), at(3, 0)},
         weights.scatter + weights.adjacent_days},
    };
    for (auto const& c : cases) {
        auto const problem = one_branch(c.block, 4, 2);
        WorkingState state(problem);
        CostModel const costs(state, weights);
        for (int slot : c.slots) state.place(0, slot);
        EXPECT_DOUBLE_EQ(costs.unit_cost(0), c.expected) << c.name;
    }
}

TEST(CostModelTest, BranchAndTeacherCosts) {
    auto const problem = one_branch(false, 6, 6, 2);
    WorkingState state(problem);
    CostModel const costs(state, CostWeights{});
    // Monday: periods 1, 2, 3 and 5: one late start, one gap, a run of three.
    for (int period : {1, 2, 3, 5}) state.place(0, at(0, period));
    EXPECT_DOUBLE_EQ(costs.section_day(0, 0), 100 + 40);
    EXPECT_DOUBLE_EQ(costs.teacher_day(0, 0), 6 + 15);
    EXPECT_DOUBLE_EQ(costs.section_day(0, 1), 0);
    // Four lessons on one of five days: mean 0.8, squares 3.2² + 4 × 0.8².
    EXPECT_NEAR(costs.section_balance(0), 6 * 12.8, 1e-9);

    auto const score = costs.score();
    EXPECT_EQ(score.section_gaps, 1);
    EXPECT_EQ(score.late_starts, 1);
    EXPECT_EQ(score.teacher_gaps, 1);
    EXPECT_EQ(score.consecutive_over, 1);
    EXPECT_NEAR(score.daily_imbalance, 12.8, 1e-9);
    // Non-block, even cap 2 (6 hours over 5 days): two over on Monday.
    EXPECT_EQ(score.scatter, 2);
    EXPECT_NEAR(score.total, 140 + 21 + 6 * 12.8 + 20 * 2, 1e-9);
}

TEST(CostModelTest, RemovingRestoresEveryCount) {
    auto const problem = one_branch(true, 4, 2);
    WorkingState state(problem);
    CostModel const costs(state, CostWeights{});
    auto const before = state.placement_map();
    state.place(0, at(1, 3));
    state.place(0, at(1, 4));
    EXPECT_GT(costs.score().total, 0);
    state.remove(0, at(1, 3));
    state.remove(0, at(1, 4));
    EXPECT_EQ(state.placement_map(), before);
    EXPECT_EQ(state.resource_day_busy(0, 1), 0);
    EXPECT_EQ(state.section_day_lessons(0, 1), 0);
    EXPECT_DOUBLE_EQ(costs.score().total, 0);
}

}  // namespace
}  // namespace kelvora::engine::generator

namespace kelvora::engine::generator {
namespace {

// One single lesson in an empty week: the first period of each of the five
// days costs the same, so the choice among those ties must be uniform.
TEST(SlotChoiceTest, TiesAreChosenUniformly) {
    auto problem = one_branch(true, 1, 1);
    std::array<int, week_days> chosen_days{};
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        GenerateOptions options;
        options.seed = seed;
        Search search(problem, options);
        int const slot = search.choose_slot(0);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(problem.period_of(slot), 0) << "a later period costs a late start";
        ++chosen_days[static_cast<size_t>(problem.day_of(slot))];
    }
    for (int day = 0; day < 5; ++day)
        EXPECT_NEAR(chosen_days[static_cast<size_t>(day)], 200, 50) << "day " << day;
}

}  // namespace
}  // namespace kelvora::engine::generator
