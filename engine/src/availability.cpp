/*
 * Counts the periods in which teachers can teach, for a day or a week; a teacher the model does
 * not know is taken as free in every period. The week and joint counts build on the day count.
 */
#include "availability.h"

#include <algorithm>

namespace kelvora::engine {

int teacher_day_availability(Model const& model, std::string_view teacher_id, int day) {
    int const periods = model.settings.period_count();
    auto const* teacher = model.find_teacher(teacher_id);
    if (teacher == nullptr) return periods;
    int free = 0;
    for (int period = 0; period < periods; ++period) {
        if (!teacher->is_unavailable({day, period})) ++free;
    }
    return teacher->max_daily ? std::min(free, *teacher->max_daily) : free;
}

int joint_day_availability(Model const& model, std::span<std::string const> teacher_ids, int day) {
    int const periods = model.settings.period_count();
    int together = 0;
    for (int period = 0; period < periods; ++period) {
        bool const free = std::none_of(teacher_ids.begin(), teacher_ids.end(), [&](std::string const& id) {
            auto const* teacher = model.find_teacher(id);
            return teacher != nullptr && teacher->is_unavailable({day, period});
        });
        if (free) ++together;
    }
    // The own counts lower the result only through maxDaily: of 8 periods with A out in 0 and 1
    // and B out in 2 and 3, 4 remain, and a maxDaily of 3 for A makes it 3.
    for (auto const& id : teacher_ids)
        together = std::min(together, teacher_day_availability(model, id, day));
    return together;
}

int teacher_week_availability(Model const& model, std::string_view teacher_id) {
    int total = 0;
    for (int day : model.settings.work_days) total += teacher_day_availability(model, teacher_id, day);
    return total;
}

}  // namespace kelvora::engine
