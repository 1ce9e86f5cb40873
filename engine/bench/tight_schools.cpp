// Generation on schools that are hard to fit, against the timetable each was
// built around: per case and seed the hours left unplaced, the availability
// lower bound, the cost against the planted timetable's and the time.
//
//   kelvora-engine-tight [--sections N] [--seeds N] [--max-improve-steps N]
//                        [--max-repair-steps N] [--repair-stagnation N]
//                        [--time-budget-ms N] [--parts 1] [--why 1]
//                        [--case NAME]

#include "document.h"
#include "generator/generator.h"
#include "tight_school.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace kelvora::engine;

namespace {

// One kind of school: the name is printed and matched by --case, and the two numbers are passed to
// the shape as spare slots and overloaded teachers.
struct Case {
    char const* name;
    int spare;
    int overloaded;
};

// Scores the timetable the school was built around. With no repair or improve steps allowed, it is
// measured and not searched further. If setup fails, a default breakdown comes back instead of an
// error.
generator::ScoreBreakdown planted_score(testing::TightSchool const& school) {
    generator::GenerateOptions options;
    options.mode = generator::Mode::Fill;
    options.max_repair_steps = 0;
    options.max_improve_steps = 0;
    auto result = generator::generate(school.planted, school.directory, options);
    return result ? result.value().score : generator::ScoreBreakdown{};
}

void print_parts(char const* name, generator::ScoreBreakdown const& s) {
    std::printf(
        "  %s: gaps %d late %d imbalance %.1f splits %d scatter %d adjacent %d teacher gaps %d over %d\n",
        name, s.section_gaps, s.late_starts, s.daily_imbalance, s.block_splits, s.scatter, s.adjacent_days,
        s.teacher_gaps, s.consecutive_over);
}

// The same scoring as planted_score, reduced to the total. A failure gives 0, which main takes as
// having no cost to compare with: the ratio is then 0 and the run stays out of the mean.
double planted_cost(testing::TightSchool const& school) {
    generator::GenerateOptions options;
    options.mode = generator::Mode::Fill;
    options.max_repair_steps = 0;
    options.max_improve_steps = 0;
    auto result = generator::generate(school.planted, school.directory, options);
    return result ? result.value().score.total : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int sections = 16;
    int seeds = 3;
    bool parts = false;
    bool why = false;
    std::string only;
    // Holds the effort options for all runs. Those not given on the command line keep the
    // generator's defaults, and each run works on a copy so that its seed doesn't carry over.
    generator::GenerateOptions base;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view const name = argv[i];
        // Every value is read as a number first; --case takes the text itself and ignores this
        // one.
        long long const value = std::atoll(argv[i + 1]);
        if (name == "--sections")
            sections = static_cast<int>(value);
        else if (name == "--seeds")
            seeds = static_cast<int>(value);
        else if (name == "--max-improve-steps")
            base.max_improve_steps = value;
        else if (name == "--max-repair-steps")
            base.max_repair_steps = value;
        else if (name == "--repair-stagnation")
            base.repair_stagnation = value;
        else if (name == "--time-budget-ms")
            base.time_budget_ms = static_cast<double>(value);
        else if (name == "--parts")
            parts = value != 0;
        else if (name == "--case")
            only = argv[i + 1];
        else if (name == "--why")
            why = value != 0;
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // The fields are name, spare slots and overloaded teachers. --case must match a name in full,
    // including the space and the × sign.
    Case const cases[] = {
        {"4 spare", 4, 0}, {"2 spare", 2, 0}, {"0 spare", 0, 0}, {"over 3×2", 2, 3}, {"over 6×2", 0, 6},
    };
    // The text made by to_string is a temporary, but it lives until the whole printf call is done,
    // so its c_str() is still valid there.
    std::printf("%d branches; effort: %s\n", sections,
                base.max_improve_steps
                    ? ("max improve steps " + std::to_string(*base.max_improve_steps)).c_str()
                    : "default");
    std::printf(
        "| case | seed | hours | unplaced | lower bound | cost | planted cost | ratio | repair steps | time "
        "ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    double ratio_sum = 0;
    int ratio_count = 0;
    for (auto const& c : cases) {
        if (!only.empty() && only != c.name) continue;
        for (int seed = 1; seed <= seeds; ++seed) {
            testing::TightShape shape;
            shape.sections = sections;
            shape.spare_slots = c.spare;
            shape.overloaded_teachers = c.overloaded;
            // The same seed shapes the school and drives the generator, so a step-bounded row can
            // be repeated by its case and seed.
            shape.seed = static_cast<std::uint32_t>(seed);
            auto const school = testing::tight_school(shape);
            // Computed before the clock starts, so scoring the planted timetable isn't part of the
            // measured time.
            double const planted = planted_cost(school);
            auto options = base;
            options.seed = static_cast<std::uint32_t>(seed);
            auto const start = std::chrono::steady_clock::now();
            auto result =
                generator::generate(school.model, school.directory, options, generator::steady_run_clock());
            double const ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // A failed setup prints a short row and is left out of the mean.
            if (!result) {
                std::printf("| %s | %d | setup failed: %s |\n", c.name, seed, result.error().message.c_str());
                continue;
            }
            auto const& out = result.value();
            // Above 1 the generated timetable costs more than the planted one: 330 against 300
            // gives 1.10. The guard keeps a planted cost of 0 from being divided by.
            double const ratio = planted > 0 ? out.score.total / planted : 0;
            // Only runs that leave exactly the lower bound unplaced count towards the mean. A run
            // with more hours missing prices fewer lessons, so its cost isn't comparable.
            if (out.stats.unplaced_hours == school.lower_bound && planted > 0) {
                ratio_sum += ratio;
                ++ratio_count;
            }
            std::printf("| %s | %d | %d | %d | %d | %.0f | %.0f | %.2f | %lld | %.0f |\n", c.name, seed,
                        out.stats.total_hours, out.stats.unplaced_hours, school.lower_bound, out.score.total,
                        planted, ratio, static_cast<long long>(out.stats.repair_steps), ms);
            if (why) {
                // Lists each lesson that was left out with the generator's reason; one without a
                // teacher shows "-".
                for (auto const& entry : out.unplaced)
                    std::printf("  %s %s %s: %s\n", entry.section_key.c_str(), entry.subject.c_str(),
                                entry.teacher_id.value_or("-").c_str(), entry.reason.c_str());
            }
            if (parts) {
                print_parts("generated", out.score);
                print_parts("planted", planted_score(school));
            }
        }
    }
    // With no run at the bound there is no mean to print, and the sum would be divided by zero.
    if (ratio_count > 0)
        std::printf("mean cost ratio where the bound was reached: %.2f (%d runs)\n", ratio_sum / ratio_count,
                    ratio_count);
    return 0;
}
