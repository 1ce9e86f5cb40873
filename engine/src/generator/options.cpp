#include "generator/options.h"

#include <algorithm>

namespace kelvora::engine::generator {

SearchLimits resolve_limits(GenerateOptions const& options, int total_hours) {
    std::int64_t const hours = std::max(total_hours, 0);
    SearchLimits limits;
    // Repair on a tight school keeps finding room long after the first
    // plateau, so its limits grow with the school.
    limits.max_repair_steps = std::max<std::int64_t>(
        0, options.max_repair_steps.value_or(std::max<std::int64_t>(200000, 500 * hours)));
    limits.repair_stagnation = std::max<std::int64_t>(
        0, options.repair_stagnation.value_or(std::max<std::int64_t>(4000, 100 * hours)));
    limits.max_improve_steps =
        std::max<std::int64_t>(0, options.max_improve_steps.value_or(std::min<std::int64_t>(
                                      1000000, std::max<std::int64_t>(60000, 600 * hours))));
    limits.improve_stagnation =
        std::max<std::int64_t>(0, options.improve_stagnation.value_or(
                                      std::max<std::int64_t>(20000, limits.max_improve_steps * 15 / 100)));
    limits.temperature = std::max(0.0, options.temperature);
    return limits;
}

}  // namespace kelvora::engine::generator
