#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kelvora::engine {

// One period of a day, times as "HH:mm" text exactly as stored or typed.
struct ClassHour {
    std::string start_time;
    std::string end_time;
    bool operator==(ClassHour const&) const = default;
};

// A room takes one lesson at a time (laboratory, gym).
struct Room {
    std::string id;  // "r" + number
    std::string name;
    bool operator==(Room const&) const = default;
};

struct Settings {
    double break_time = 10;
    double lunch_break_after = 4;  // 0: no lunch break
    double lunch_break_duration = 45;
    std::string day_start_time = "08:30";
    std::string day_end_time = "15:35";
    double lesson_duration = 40;
    // Its length is the number of periods of a day.
    std::vector<ClassHour> class_hours;
    // Ascending, no repeats, each 0 to 6.
    std::vector<int> work_days = {0, 1, 2, 3, 4};
    std::vector<Room> rooms;
    // Members of the stored settings object that the engine does not know,
    // kept so that they are written back unchanged. Always an object.
    nlohmann::json unknown = nlohmann::json::object();

    int period_count() const { return static_cast<int>(class_hours.size()); }
    bool is_work_day(int day) const;
    Room const* find_room(std::string_view id) const;
    // The room's name; a room that is not listed shows its id, so that a
    // message about it still says which one.
    std::string room_name(std::string_view id) const;

    bool operator==(Settings const&) const = default;
};

// The table that a loaded document without class hours gets.
std::vector<ClassHour> default_stored_class_hours();

}  // namespace kelvora::engine
