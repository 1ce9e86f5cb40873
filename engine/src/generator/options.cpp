#include "generator/options.h"

#include <algorithm>

namespace kelvora::engine::generator {

double default_time_budget_ms(int total_hours) {
    return std::clamp(5.0 * std::max(total_hours, 0), 250.0, 2000.0);
}

SearchLimits resolve_limits(GenerateOptions const& options, int total_hours, bool timed) {
    std::int64_t const hours = std::max(total_hours, 0);
    SearchLimits limits;
    bool const steps_given = options.max_repair_steps || options.repair_stagnation ||
                             options.max_improve_steps || options.improve_stagnation;
    if (timed && (options.time_budget_ms || !steps_given)) {
        limits.time_budget_ms =
            std::max(1.0, options.time_budget_ms.value_or(default_time_budget_ms(total_hours)));
        limits.repair_ceiling_ms =
            options.time_budget_ms ? limits.time_budget_ms : default_repair_extension * limits.time_budget_ms;
    }
    // Repair on a tight school keeps finding room long after the first
    // plateau, so its limits grow with the school.
    limits.max_repair_steps = std::max<std::int64_t>(
        0, options.max_repair_steps.value_or(std::max<std::int64_t>(200000, 500 * hours)));
    limits.repair_stagnation = std::max<std::int64_t>(
        0, options.repair_stagnation.value_or(std::max<std::int64_t>(4000, 100 * hours)));
    std::int64_t const improve_default =
        std::min<std::int64_t>(1000000, std::max<std::int64_t>(60000, 600 * hours));
    // Under a time budget the improvement runs until the time is used or it
    // stalls after annealing.
    std::int64_t const improve_unbounded = std::int64_t{1} << 50;
    limits.max_improve_steps = std::max<std::int64_t>(
        0,
        options.max_improve_steps.value_or(limits.time_budget_ms > 0 ? improve_unbounded : improve_default));
    limits.improve_stagnation = std::max<std::int64_t>(
        0, options.improve_stagnation.value_or(std::max<std::int64_t>(20000, improve_default * 15 / 100)));
    limits.temperature = std::max(0.0, options.temperature);
    return limits;
}

}  // namespace kelvora::engine::generator
