// How much work a run does: by steps when any step limit is given (the same
// result on every machine), by wall time otherwise when the caller has a
// clock.

#include "generator/generate_json.h"
#include "generator/generator.h"
#include "generator/instance_builder.h"

#include <gtest/gtest.h>

namespace kelvora::engine::generator {
namespace {

TEST(EffortTest, LimitsFollowStepsOrTime) {
    struct Case {
        char const* name;
        GenerateOptions options;
        bool timed;
        double budget;
        std::int64_t max_improve;
        double repair_ceiling;
    };
    // The options start from their defaults and set one limit each, except for both, which copies
    // the step limit and adds a budget. The stall case limits repair only, yet that alone is
    // enough to switch the default time budget off.
    GenerateOptions steps;
    steps.max_improve_steps = 5000;
    GenerateOptions budget;
    budget.time_budget_ms = 750;
    GenerateOptions both = steps;
    both.time_budget_ms = 750;
    GenerateOptions stall;
    stall.repair_stagnation = 100;
    // 2^50 steps, about 10^15, is the improvement limit expected when time alone ends the run.
    std::int64_t const unbounded = std::int64_t{1} << 50;
    Case const cases[] = {
        {"no clock: steps as before", {}, false, 0, 600000, 0},
        {"clock, nothing given: the default budget, repair may go on", {}, true, 2000, unbounded, 8000},
        {"clock and a step limit: steps only", steps, true, 0, 5000, 0},
        {"clock and another step limit: steps only", stall, true, 0, 600000, 0},
        {"clock and a budget: repair keeps to it", budget, true, 750, unbounded, 750},
        {"budget and a step limit: both hold", both, true, 750, 5000, 750},
        {"a budget without a clock does nothing", budget, false, 0, 600000, 0},
    };
    for (auto const& c : cases) {
        // With a clock and no options, the repair ceiling is four times the default budget, 8000
        // against 2000. A budget given by the caller is its own ceiling, 750 for both.
        auto const limits = resolve_limits(c.options, 1000, c.timed);
        EXPECT_EQ(limits.time_budget_ms, c.budget) << c.name;
        EXPECT_EQ(limits.max_improve_steps, c.max_improve) << c.name;
        EXPECT_EQ(limits.repair_ceiling_ms, c.repair_ceiling) << c.name;
    }
    // The default grows more slowly than the size: ten times the size, 10 to 100, only doubles it.
    // Size 5000 gets the same 2000 as size 1000 in the table.
    EXPECT_EQ(default_time_budget_ms(10), 250);
    EXPECT_EQ(default_time_budget_ms(100), 500);
    EXPECT_EQ(default_time_budget_ms(5000), 2000);
}

InstanceShape small_school() {
    InstanceShape shape;
    shape.sections = 6;
    shape.teachers = 12;
    shape.hours_per_section = 30;
    return shape;
}

// A clock that moves on by a fixed amount at every reading, so that timed
// runs can be tested without waiting.
RunClock ticking(double per_reading) {
    // The counter sits behind a shared pointer so that copies of the clock continue from one
    // common time; a value held in the lambda would be duplicated with each copy. The first
    // reading is per_reading, not 0.
    auto now = std::make_shared<double>(0);
    return [now, per_reading] { return *now += per_reading; };
}

TEST(EffortTest, StepBoundedRunsIgnoreTheClock) {
    auto const instance = build_instance(small_school());
    GenerateOptions options;
    options.seed = 17;
    options.max_improve_steps = 8000;
    auto const without = generate(instance.model, instance.directory, options);
    // At 1000 ms a reading, a default budget of at most 2000 ms would be gone after a few
    // readings. Equal results therefore show that the step limit kept time out of the run.
    auto const with = generate(instance.model, instance.directory, options, ticking(1000));
    ASSERT_TRUE(without.has_value() && with.has_value());
    EXPECT_EQ(to_json(with.value()), to_json(without.value()));
}

TEST(EffortTest, TimedRunsEndWhenTheBudgetIsUsed) {
    auto const instance = build_instance(small_school());
    GenerateOptions options;
    options.time_budget_ms = 400;
    // 0.01 ms a reading: the budget lasts some 40,000 readings.
    auto generator = Generator::start(instance.model, instance.directory, options, ticking(0.01));
    ASSERT_TRUE(generator.has_value());
    auto& run = *generator.value();
    double last_effort = 0;
    Progress progress;
    // The run advances in slices until it reports done. Effort may stand still between slices but
    // must not fall, and it has to end at exactly 1.
    while (!(progress = run.run(2000)).done) {
        ASSERT_TRUE(progress.effort.has_value());
        EXPECT_GE(*progress.effort, last_effort);
        last_effort = *progress.effort;
    }
    EXPECT_EQ(progress.effort, 1.0);
    auto const result = run.result();
    EXPECT_TRUE(result.stats.complete);
    EXPECT_GT(result.stats.improve_steps, 0);
    // No step limit was given, so only the clock can keep the count this low. The bound leaves
    // some room above the 40,000 readings.
    EXPECT_LT(result.stats.improve_steps, 45000);
    // If the member were absent, the fallback 0.0 would fail the comparison instead of throwing.
    EXPECT_EQ(to_json(progress).value("effort", 0.0), 1.0);
}

}  // namespace
}  // namespace kelvora::engine::generator
