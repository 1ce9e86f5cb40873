#pragma once

#include "model.h"

#include <span>
#include <string>

namespace kelvora::engine {

// Periods of the day that the teacher can teach: the periods not marked
// unavailable, at most maxDaily.
int teacher_day_availability(Model const& model, std::string_view teacher_id, int day);

// For several teachers together: the periods where none is unavailable, at
// most each one's own availability.
int joint_day_availability(Model const& model, std::span<std::string const> teacher_ids, int day);

// The sum over work days of the teacher's availability.
int teacher_week_availability(Model const& model, std::string_view teacher_id);

}  // namespace kelvora::engine
