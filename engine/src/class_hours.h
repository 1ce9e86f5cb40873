#pragma once

#include "model.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::engine {

inline constexpr int max_periods = 16;

// "H:mm" or "HH:mm", hours ≤ 23, minutes ≤ 59; minutes since midnight.
std::optional<int> parse_clock(std::string_view text);
std::string format_clock(int minutes);

// The table of `count` periods (0 to 16) from the settings' durations, and the
// end of the last period as the new day end.
struct ComputedHours {
    std::vector<ClassHour> hours;
    std::string day_end_time;
};
ComputedHours compute_class_hours(Settings const& settings, int count);

// Every problem of a hand-edited table, in order, as Turkish sentences.
std::vector<std::string> class_hour_problems(std::vector<ClassHour> const& hours);

// Replaces the table and resizes every grid to the larger of the new number
// of periods and its last filled period + 1: lessons beyond are kept.
Model set_class_hours(Model model, std::vector<ClassHour> hours);
// Sets the durations and recomputes the table and the day end.
struct Durations {
    std::string day_start_time;
    double lesson_duration = 40;
    double break_time = 10;
    double lunch_break_after = 4;
    double lunch_break_duration = 45;
};
Model set_durations(Model model, Durations const& durations, int count);

}  // namespace kelvora::engine
