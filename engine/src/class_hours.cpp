/*
 * Turns lesson, break and lunch durations into a table of clock times, checks such tables and puts
 * them into a model. Between parse_clock and format_clock, times are counted in minutes since
 * midnight. set_durations stores the durations first, computes the table from them and hands it to
 * set_class_hours, which also fits the grids.
 */
#include "class_hours.h"

#include <algorithm>
#include <cmath>

namespace kelvora::engine {

namespace {

constexpr int minutes_per_day = 24 * 60;

int whole_minutes(double value, int fallback, int least) {
    if (!std::isfinite(value)) return fallback;
    // The cap comes before rounding so that a huge duration still fits an int. least then lifts
    // small results: a lesson of 0.3 rounds to 0 and becomes 1.
    return std::max(least, static_cast<int>(std::lround(std::min(value, 100000.0))));
}

}  // namespace

std::optional<int> parse_clock(std::string_view text) {
    auto const colon = text.find(':');
    // The colon must be at index 1 or 2 with exactly two characters after it: 9:05 gives 9 * 60 +
    // 5 = 545, while 9:5 is refused.
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() - colon - 1 != 2)
        return std::nullopt;
    int hours = 0;
    for (char c : text.substr(0, colon)) {
        if (c < '0' || c > '9') return std::nullopt;
        hours = hours * 10 + (c - '0');
    }
    int minutes = 0;
    for (char c : text.substr(colon + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        minutes = minutes * 10 + (c - '0');
    }
    if (hours > 23 || minutes > 59) return std::nullopt;
    return hours * 60 + minutes;
}

std::string format_clock(int minutes) {
    // The second modulo brings negative minutes into the day: -30 becomes 1410, written 23:30.
    minutes = ((minutes % minutes_per_day) + minutes_per_day) % minutes_per_day;
    std::string out = "00:00";
    out[0] = static_cast<char>('0' + minutes / 600);
    out[1] = static_cast<char>('0' + minutes / 60 % 10);
    out[3] = static_cast<char>('0' + minutes % 60 / 10);
    out[4] = static_cast<char>('0' + minutes % 10);
    return out;
}

ComputedHours compute_class_hours(Settings const& settings, int count) {
    count = std::clamp(count, 0, max_periods);
    ComputedHours computed;
    computed.day_end_time = settings.day_end_time;
    int const lesson = whole_minutes(settings.lesson_duration, 40, 1);
    int const pause = whole_minutes(settings.break_time, 10, 0);
    int const lunch = whole_minutes(settings.lunch_break_duration, 45, 0);
    int const lunch_after = whole_minutes(settings.lunch_break_after, 4, 0);
    int at = parse_clock(settings.day_start_time).value_or(8 * 60 + 30);
    for (int i = 1; i <= count; ++i) {
        int const end = at + lesson;
        computed.hours.push_back({format_clock(at), format_clock(end)});
        // Lunch replaces the break. From 08:30 with 40, 10, 45 and 4, the fourth lesson ends at
        // 11:40 and the fifth starts at 12:25. A lunch_after of 0 matches no lesson, as i starts
        // at 1.
        at = end + (i == lunch_after ? lunch : pause);
        computed.day_end_time = format_clock(end);
    }
    return computed;
}

std::vector<std::string> class_hour_problems(std::vector<ClassHour> const& hours) {
    std::vector<std::string> problems;
    std::optional<int> previous_end;
    for (size_t i = 0; i < hours.size(); ++i) {
        std::string const number = std::to_string(i + 1);
        auto const start = parse_clock(hours[i].start_time);
        auto const end = parse_clock(hours[i].end_time);
        if (!start || !end) {
            problems.push_back(number + ". dersin saati eksik.");
        } else if (*end <= *start) {
            problems.push_back(number + ". dersin bitişi başlangıcından önce.");
        } else if (previous_end && *start < *previous_end) {
            problems.push_back(number + ". ders bir önceki dersle çakışıyor.");
        }
        // Set for bad rows too: an unreadable end leaves it empty, so the next lesson is not
        // compared with it.
        previous_end = end;
    }
    return problems;
}

Model set_class_hours(Model model, std::vector<ClassHour> hours) {
    if (hours.size() > static_cast<size_t>(max_periods)) hours.resize(static_cast<size_t>(max_periods));
    model.settings.class_hours = std::move(hours);
    int const periods = model.settings.period_count();
    for (auto& section : model.sections) section.grid.resize(std::max(periods, section.grid.filled_width()));
    return model;
}

Model set_durations(Model model, Durations const& durations, int count) {
    auto& settings = model.settings;
    if (!durations.day_start_time.empty()) settings.day_start_time = durations.day_start_time;
    settings.lesson_duration = durations.lesson_duration > 0 ? durations.lesson_duration : 40;
    settings.break_time = std::max(0.0, durations.break_time);
    settings.lunch_break_after = std::max(0.0, durations.lunch_break_after);
    settings.lunch_break_duration = std::max(0.0, durations.lunch_break_duration);
    auto computed = compute_class_hours(settings, count);
    // settings refers into model, so the day end is written before the model is moved.
    settings.day_end_time = std::move(computed.day_end_time);
    return set_class_hours(std::move(model), std::move(computed.hours));
}

}  // namespace kelvora::engine
