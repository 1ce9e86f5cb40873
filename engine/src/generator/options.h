#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::engine::generator {

enum class Mode {
    // Every lesson already in a grid stays where it is.
    Fill,
    // The unlocked lessons of the chosen branches are removed and placed again.
    Rebuild,
};

// What the score counts, each multiplied by its weight.
struct CostWeights {
    double section_gap = 100;  // an empty period between a branch's first and last lesson of a day
    double late_start = 40;    // an empty period before a branch's first lesson of a day
    double daily_balance = 6;  // squared distance of a branch's lessons per work day from its mean
    double block_split = 30;   // an extra run of a block lesson on one day
    double scatter = 20;       // spreading of a lesson over more days than it needs
    double adjacent_days = 4;  // a day with the lesson that follows a day with the lesson
    double teacher_gap = 6;    // an empty period between a teacher's first and last lesson of a day
    double consecutive = 15;   // a period of a teacher's run beyond the consecutive limit
};

// Limits left unset take their defaults from the number of hours to place,
// which is only known once the units are built.
struct GenerateOptions {
    std::uint32_t seed = 1;
    Mode mode = Mode::Rebuild;
    std::optional<std::vector<std::string>> section_keys;  // none: every branch
    CostWeights weights;
    std::optional<std::int64_t> max_repair_steps;
    std::optional<std::int64_t> repair_stagnation;
    std::optional<std::int64_t> max_improve_steps;
    std::optional<std::int64_t> improve_stagnation;
    double temperature = 12;
    // Wall time for the whole run (repair may use all of it, improvement then
    // still gets a quarter more). Without it and without any step limit a
    // run with a clock gets the default time budget; with a step limit and
    // no budget the run is bounded by steps alone and repeats exactly.
    std::optional<double> time_budget_ms;
};

// Milliseconds since the run began, from whoever runs it: natively a steady
// clock, in the panel's worker the time the page measured.
using RunClock = std::function<double()>;

// The limits in force for a run over `total_hours` hours.
struct SearchLimits {
    std::int64_t max_repair_steps = 0;
    std::int64_t repair_stagnation = 0;
    std::int64_t max_improve_steps = 0;
    std::int64_t improve_stagnation = 0;
    double temperature = 0;
    // 0: bounded by steps only.
    double time_budget_ms = 0;
    // Under the default budget repair that still closes hours may run on to
    // this time (its stall limit in steps still holds); a budget the caller
    // gives is kept to.
    double repair_ceiling_ms = 0;
};

// The default budget: 5 ms per hour to place, at least 250 ms and at most 2 s.
double default_time_budget_ms(int total_hours);
// How far past the default budget repair may go on a school it has not yet
// filled: four times the budget.
constexpr double default_repair_extension = 4;

// With `timed`, a run without a budget or step limits of its own takes the
// default budget, and a run with a budget has no improvement step limit
// unless one is given.
SearchLimits resolve_limits(GenerateOptions const& options, int total_hours, bool timed = false);

}  // namespace kelvora::engine::generator
