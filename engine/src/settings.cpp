/*
 * Answers lookups on the settings and supplies the eight-period table that stored_class_hours
 * falls back to.
 */
#include "settings.h"

#include <algorithm>

namespace kelvora::engine {

bool Settings::is_work_day(int day) const {
    // Needs work_days in ascending order; an unsorted list could miss a day that is in it.
    return std::binary_search(work_days.begin(), work_days.end(), day);
}

Room const* Settings::find_room(std::string_view id) const {
    for (auto const& room : rooms) {
        if (room.id == id) return &room;
    }
    return nullptr;
}

std::string Settings::room_name(std::string_view id) const {
    if (auto const* room = find_room(id)) return room->name;
    // Room "r9", if not listed, reads "Kayıtsız derslik (#r9)".
    return "Kayıtsız derslik (#" + std::string(id) + ")";
}

std::vector<ClassHour> default_stored_class_hours() {
    return {
        {"08:30", "09:10"}, {"09:20", "10:00"}, {"10:10", "10:50"}, {"11:00", "11:40"},
        {"11:50", "12:30"}, {"13:15", "13:55"}, {"14:05", "14:45"}, {"14:55", "15:35"},
    };
}

}  // namespace kelvora::engine
