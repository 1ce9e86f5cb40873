/*
 * Drives whole generator runs and checks properties of the outcome instead of fixed timetables:
 * repeatability, hard rules, locks, stopping and the running score. The usual path is to build a
 * seeded instance, generate, copy the grids back into a model and pass that to hard_rule_errors().
 * Tests that need to look inside a run hold a Generator and advance it in chunks with run(), which
 * lets them stop it in a chosen phase. Seeds are fixed, so a failure can be repeated.
 */
#include "fixture.h"
#include "generator/generate_json.h"
#include "generator/instance_builder.h"

#include <gtest/gtest.h>

namespace kelvora::engine::generator {
namespace {

using testing::Fixture;
using testing::row;

// Eight sections of 30 hours make 240 section hours for 16 teachers, about 15 each. That is loose
// enough for several tests to expect a complete timetable, so raising the load here can break
// them.
InstanceShape small_shape(std::uint32_t seed) {
    InstanceShape shape;
    shape.sections = 8;
    shape.teachers = 16;
    shape.rooms = 2;
    shape.hours_per_section = 30;
    shape.shared_pairs = 2;
    shape.split_rows = 2;
    shape.seed = seed;
    return shape;
}

// Caps only the improvement phase. StoppingKeepsWhatWasPlaced compares its step count with the
// same 20000, so the two numbers must change together.
GenerateOptions quick(std::uint32_t seed) {
    GenerateOptions options;
    options.seed = seed;
    options.max_improve_steps = 20000;
    return options;
}

nlohmann::json run_json(Instance const& instance, GenerateOptions const& options) {
    auto result = generate(instance.model, instance.directory, options);
    EXPECT_TRUE(result.has_value());
    return to_json(result.value());
}

TEST(GeneratorTest, SameInputsGiveTheSameResult) {
    auto const instance = build_instance(small_shape(7));
    auto const first = run_json(instance, quick(3));
    // The whole JSON is compared, so the step counters must repeat as well as the grids.
    EXPECT_EQ(first, run_json(instance, quick(3)));
    EXPECT_EQ(first["stats"]["seed"], 3);
    EXPECT_TRUE(first["stats"]["complete"].get<bool>());
    // One differing seed is enough, since a single seed might reach the same arrangement by
    // chance. Only the grids are compared, because the stats contain the seed and would differ
    // anyway.
    bool any_other = false;
    for (std::uint32_t seed : {4u, 5u, 6u})
        any_other = any_other || run_json(instance, quick(seed))["grids"] != first["grids"];
    EXPECT_TRUE(any_other) << "other seeds should give other arrangements";
}

TEST(GeneratorTest, GeneratedInstancesKeepEveryHardRule) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        auto const instance = build_instance(small_shape(seed));
        auto const result = generate(instance.model, instance.directory, quick(seed));
        ASSERT_TRUE(result.has_value());
        // The check needs plans, teacher limits and grids together, so the grids are laid over a
        // copy of the input model.
        Model placed = instance.model;
        for (auto const& grid : result.value().grids) placed.find_section(grid.section_key)->grid = grid.grid;
        EXPECT_EQ(testing::hard_rule_errors(placed, instance.directory), std::vector<std::string>{})
            << "seed " << seed;
        EXPECT_TRUE(result.value().stats.complete) << "seed " << seed;
        EXPECT_EQ(result.value().stats.total_hours, result.value().stats.placed_hours);
    }
}

TEST(GeneratorTest, FillKeepsLessonsAndRebuildKeepsOnlyLocks) {
    auto instance = build_instance(small_shape(11));
    auto const first = generate(instance.model, instance.directory, quick(1));
    ASSERT_TRUE(first.has_value());
    Model model = instance.model;
    // The first result becomes the existing timetable that both later runs start from.
    for (auto const& grid : first.value().grids) model.find_section(grid.section_key)->grid = grid.grid;
    // Branch 0: lock two filled slots and one emptied slot; empty Tuesday.
    auto& section = model.sections[0];
    Slot const kept{0, 0};
    Slot const locked_empty{1, 0};
    // The dereference relies on the first run having put a lesson in Monday's first period.
    Cell const kept_lesson = *section.grid.at(kept);
    section.locks = {kept, locked_empty};
    // Clearing day 1 leaves locked_empty locked without a lesson, while kept, on day 0, still
    // holds one. Both kinds of lock are thus tested: one must preserve a lesson, the other must
    // keep a slot empty.
    for (int period = 0; period < section.grid.width(); ++period) section.grid.set({1, period}, std::nullopt);
    Model const before = model;

    GenerateOptions fill = quick(2);
    fill.mode = Mode::Fill;
    auto const filled = generate(model, instance.directory, fill);
    ASSERT_TRUE(filled.has_value());
    for (auto const& grid : filled.value().grids) {
        auto const& old = before.find_section(grid.section_key)->grid;
        for (int day = 0; day < days_in_week; ++day) {
            for (int period = 0; period < old.width(); ++period) {
                // Only slots that held a lesson are compared; the emptied ones may be filled or
                // stay free, apart from the locked slot checked below.
                if (old.at({day, period})) {
                    EXPECT_EQ(grid.grid.at({day, period}), old.at({day, period}))
                        << grid.section_key << " " << day << "/" << period;
                }
            }
        }
    }
    EXPECT_FALSE(testing::grid_of(filled.value(), section.key).at(locked_empty).has_value());

    GenerateOptions rebuild = quick(2);
    // A shared lesson is placed only when all its sections are chosen together, so the choice is
    // widened to include the partners of this section.
    rebuild.section_keys = widen_section_choice(model, {section.key});
    auto const rebuilt = generate(model, instance.directory, rebuild);
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_EQ(rebuilt.value().grids.size(), rebuild.section_keys->size());
    EXPECT_EQ(testing::grid_of(rebuilt.value(), section.key).at(kept), kept_lesson);
    EXPECT_FALSE(testing::grid_of(rebuilt.value(), section.key).at(locked_empty).has_value());
    Model placed = model;
    // Sections outside the choice keep their earlier grids in this copy, so the check also catches
    // clashes between rebuilt and untouched sections.
    for (auto const& grid : rebuilt.value().grids) placed.find_section(grid.section_key)->grid = grid.grid;
    EXPECT_EQ(testing::hard_rule_errors(placed, instance.directory), std::vector<std::string>{});
    // Branches outside the choice are untouched and not part of the result.
    for (auto const& grid : rebuilt.value().grids)
        EXPECT_NE(std::find(rebuild.section_keys->begin(), rebuild.section_keys->end(), grid.section_key),
                  rebuild.section_keys->end());
}

TEST(GeneratorTest, TeacherConstraintsAndSharedLessons) {
    Fixture fixture(6, {0, 1, 2, 3, 4});
    fixture.teacher("t1", "Ayşe Kaya");
    fixture.teacher("t2", "Mehmet Demir");
    fixture.teacher("t3", "Zeynep Ak");
    // Losing Friday makes t1's week exact: each section needs 8 hours of t1 at no more than 2 a
    // day, which takes all four remaining days.
    for (int period = 0; period < 6; ++period)
        fixture.model.teachers["t1"].unavailable.push_back({4, period});
    // Teacher t2 has 6 + 6 = 12 hours to give, and 3 a day over five days allows 15, so the limit
    // matters but can be met.
    fixture.model.teachers["t2"].max_daily = 3;
    auto shared_a = row("p3", "Beden Eğitimi", "t3", 2);
    shared_a.shared_id = "s1";
    // Copied after shared_id is set, so both rows have the same definition; differing rows would
    // be refused as a mismatch.
    auto shared_b = shared_a;
    fixture.section("c1-1", "9 / A").plan = {row("p1", "Matematik", "t1", 8),
                                             row("p2", "Fizik", "t2", 6, 2, false), shared_a};
    fixture.section("c1-2", "9 / B").plan = {row("p1", "Türkçe", "t1", 8),
                                             row("p2", "Kimya", "t2", 6, 2, false), shared_b};
    auto const result = fixture.generate();
    EXPECT_TRUE(result.stats.complete);
    EXPECT_TRUE(result.unplaced.empty());
    auto const& a = testing::grid_of(result, "c1-1");
    auto const& b = testing::grid_of(result, "c1-2");
    for (int period = 0; period < 6; ++period) {
        for (auto const* grid : {&a, &b}) {
            auto const& place = grid->at({4, period});
            EXPECT_FALSE(place && place->teacher_id == "t1") << "Friday " << period;
        }
    }
    for (int day = 0; day < 5; ++day) {
        int t2 = 0;
        for (int period = 0; period < 6; ++period) {
            for (auto const* grid : {&a, &b}) {
                auto const& place = grid->at({day, period});
                // Both grids are added up because the limit applies to the teacher, not the
                // section. No hour is counted twice, since t2 has no part in the shared lesson.
                t2 += place && place->teacher_id == "t2" ? 1 : 0;
            }
            bool const shared_here = a.at({day, period}) && a.at({day, period})->subject == "Beden Eğitimi";
            bool const shared_there = b.at({day, period}) && b.at({day, period})->subject == "Beden Eğitimi";
            EXPECT_EQ(shared_here, shared_there) << day << "/" << period;
        }
        EXPECT_LE(t2, 3) << "day " << day;
    }
    // Without this count the comparison above would also pass if the shared lesson were missing
    // from both grids.
    EXPECT_EQ(testing::count_lessons(a, "Beden Eğitimi"), 2);
    EXPECT_EQ(testing::hard_rule_errors(fixture.applied(result), fixture.directory()),
              std::vector<std::string>{});
}

TEST(GeneratorTest, StoppingKeepsWhatWasPlaced) {
    auto const instance = build_instance(small_shape(5));
    {
        // Stopped during construction: the hours placed so far stay and the
        // final fill does not run. A step places one hour, or a block
        // lesson's double period.
        auto generator = Generator::start(instance.model, instance.directory, quick(1));
        ASSERT_TRUE(generator.has_value());
        // Forty steps place between 40 and 80 hours, far fewer than the instance plans, so the run
        // must still be constructing.
        auto const progress = generator.value()->run(40);
        EXPECT_EQ(progress.phase, Phase::Construct);
        EXPECT_GE(progress.placed_hours, 40);
        EXPECT_LE(progress.placed_hours, 80);
        generator.value()->stop();
        auto const result = generator.value()->result();
        EXPECT_TRUE(result.stats.cancelled);
        EXPECT_EQ(result.stats.placed_hours, progress.placed_hours);
        EXPECT_EQ(result.stats.construct_steps, 40);
        EXPECT_FALSE(result.stats.complete);
        // Entries are listed per section, so a shared hour can appear in two of them. The sum may
        // therefore exceed the hours missing from the total, and only a lower bound is checked.
        int hours = 0;
        for (auto const& entry : result.unplaced) hours += entry.hours;
        EXPECT_GE(hours, result.stats.total_hours - progress.placed_hours);
    }
    {
        auto generator = Generator::start(instance.model, instance.directory, quick(1));
        ASSERT_TRUE(generator.has_value());
        // The loop below advances in chunks of 500 until improvement begins, and fails instead of
        // spinning if the run ends first. At most one chunk has then been spent improving, so the
        // count stays well under the limit of 20000.
        Progress progress;
        while ((progress = generator.value()->run(500)).phase != Phase::Improve) ASSERT_FALSE(progress.done);
        generator.value()->stop();
        auto const result = generator.value()->result();
        EXPECT_TRUE(result.stats.cancelled);
        // Improvement starts here with every hour already placed, so a result can be both
        // cancelled and complete.
        EXPECT_TRUE(result.stats.complete);
        EXPECT_LT(result.stats.improve_steps, 20000);
        EXPECT_EQ(to_json(result)["stats"]["cancelled"], true);
    }
}

// The improvement prices each swap on the days and entities it touches only;
// the running score must stay the full recount at every point.
TEST(GeneratorTest, LocalSwapCostsAddUpToTheFullScore) {
    auto shape = small_shape(13);
    // Six more hours per section than small_shape() gives, which leaves fewer empty slots and
    // makes more swaps exchange two lessons.
    shape.hours_per_section = 36;
    auto const instance = build_instance(shape);
    auto generator = Generator::start(instance.model, instance.directory, quick(8));
    ASSERT_TRUE(generator.has_value());
    auto& run = *generator.value();
    int checked = 0;
    while (!run.progress().done) {
        // If the whole allowance of 20000 improvement steps is used, chunks of 997 give about 20
        // comparisons, comfortably above the 10 required at the end.
        auto const progress = run.run(997);
        if (progress.phase != Phase::Improve) continue;
        // The tracked score is built up from many small differences and gathers rounding error
        // that a recount does not, hence the tolerance.
        EXPECT_NEAR(run.search().tracked_score(), run.search().costs().score().total, 1e-6)
            << "after " << progress.steps << " steps";
        ++checked;
    }
    // Guards against a run that passes because it hardly ever reached the comparison.
    EXPECT_GT(checked, 10);
}

// A full three-day week: a four-hour block lesson on two following days and
// a double lesson on the third can only reach cost 0 by moving a whole
// double period to another day; every single swap raises the cost, so
// without annealing nothing else gets there.
TEST(GeneratorTest, DoublePeriodsMoveToAnotherDayWhole) {
    // Three days of two periods give 6 slots for 4 + 2 hours. Matematik fills two days and Türkçe
    // the third: with Türkçe on day 0 or 2 the Matematik days are adjacent, and only Türkçe on day
    // 1 separates them.
    Fixture fixture(2, {0, 1, 2});
    fixture.teacher("t1", "Ayşe Kaya");
    fixture.teacher("t2", "Can Demir");
    fixture.section("c1-1", "9 / A").plan = {row("p1", "Matematik", "t1", 4, 2),
                                             row("p2", "Türkçe", "t2", 2, 2)};
    int started_adjacent = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        GenerateOptions options;
        options.seed = seed;
        // At temperature 0 a change that raises the cost is not accepted, so only the move of a
        // whole double period can lead to cost 0.
        options.temperature = 0;
        // With no improvement steps the score shows where this seed starts; the second run uses
        // the same seed and so improves that same arrangement.
        options.max_improve_steps = 0;
        started_adjacent += fixture.generate(options).score.adjacent_days > 0 ? 1 : 0;
        options.max_improve_steps = 4000;
        auto const result = fixture.generate(options);
        EXPECT_TRUE(result.stats.complete) << "seed " << seed;
        EXPECT_EQ(result.score.total, 0) << "seed " << seed;
    }
    EXPECT_GT(started_adjacent, 0) << "some seed should start from following days";
}

TEST(GeneratorTest, UnknownBranchIsAnError) {
    Fixture fixture(2, {0});
    GenerateOptions options;
    options.section_keys = std::vector<std::string>{"c9-9"};
    auto const result = generate(fixture.model, fixture.directory(), options);
    ASSERT_FALSE(result.has_value());
    // The failure comes back as a value, not an exception, and its message names the key that was
    // not found.
    EXPECT_EQ(result.error().message, "Şube bulunamadı: c9-9");
}

// Many seeds over random instances, some of them too tight to finish: every
// result must still keep the hard rules, and the hours must add up.
TEST(GeneratorPropertyTest, EveryResultPassesTheScheduleCheck) {
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        InstanceShape shape;
        // Different moduli vary the mix of sizes from seed to seed: 3 to 8 sections, 5 to 11
        // teachers and 0 to 2 rooms.
        shape.sections = 3 + static_cast<int>(seed % 6);
        shape.teachers = 5 + static_cast<int>(seed % 7);
        shape.rooms = static_cast<int>(seed % 3);
        shape.periods = 5 + static_cast<int>(seed % 4);
        shape.work_days = 4 + static_cast<int>(seed % 2);
        // Each section has 0 to 4 slots to spare. Seed 7 gives 8 periods, 5 days and 40 - 2 = 38
        // hours, while seeds divisible by 5 fill the week completely.
        shape.hours_per_section = shape.periods * shape.work_days - static_cast<int>(seed % 5);
        shape.shared_pairs = static_cast<int>(seed % 3);
        shape.split_rows = static_cast<int>(seed % 2);
        shape.unavailable_per_teacher = static_cast<int>(seed % 4);
        shape.seed = seed;
        auto instance = build_instance(shape);
        // Tighten some instances past what fits: a teacher becomes unavailable
        // on a whole day.
        if (seed % 4 == 0) {
            // In these instances unavailable_per_teacher is also seed % 4 = 0, so the slots added
            // here repeat none that the builder was asked for.
            for (int period = 0; period < shape.periods; ++period)
                instance.model.teachers["t1"].unavailable.push_back({0, period});
        }
        GenerateOptions options;
        // Gives the generator a different seed from the one that built the instance, from 7919 for
        // seed 1 to 190056 for seed 24.
        options.seed = seed * 7919u;
        options.max_improve_steps = 3000;
        options.max_repair_steps = 3000;
        options.mode = seed % 3 == 0 ? Mode::Fill : Mode::Rebuild;
        auto const result = generate(instance.model, instance.directory, options);
        ASSERT_TRUE(result.has_value());
        Model placed = instance.model;
        for (auto const& grid : result.value().grids) placed.find_section(grid.section_key)->grid = grid.grid;
        EXPECT_EQ(testing::hard_rule_errors(placed, instance.directory), std::vector<std::string>{})
            << "seed " << seed;
        auto const& stats = result.value().stats;
        // An incomplete timetable is acceptable here, so the test checks the bookkeeping instead:
        // each planned hour is either placed or unplaced, and complete means that none is left
        // over.
        EXPECT_EQ(stats.placed_hours + stats.unplaced_hours, stats.total_hours) << "seed " << seed;
        EXPECT_EQ(stats.complete, stats.unplaced_hours == 0);
        for (auto const& entry : result.value().unplaced)
            EXPECT_NE(entry.reason.find(" saati yerleştirilemedi."), std::string::npos);
    }
}

}  // namespace
}  // namespace kelvora::engine::generator
