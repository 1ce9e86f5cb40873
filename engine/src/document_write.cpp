// Writing a model back as a stored document: members the engine does not
// know are written back as they were read.

#include "document.h"
#include "json_read.h"

#include <algorithm>

namespace kelvora::engine {

using json_read::minutes;
using nlohmann::json;

namespace {

// Each slot becomes a [day, period] pair, the form the reader accepts for both locks and
// unavailable times. Order is kept as given.
json write_slots(std::vector<Slot> const& slots) {
    json out = json::array();
    for (auto const slot : slots) out.push_back(json::array({slot.day, slot.period}));
    return out;
}

json write_row(PlanItem const& row) {
    json out = json::object();
    out["id"] = row.id;
    out["subject"] = row.subject;
    // The member is always written, with null for a row without a teacher, so "no teacher" is
    // explicit in the stored form.
    out["teacherId"] = row.teacher_id ? json(*row.teacher_id) : json(nullptr);
    out["weeklyHours"] = row.weekly_hours;
    out["maxPerDay"] = row.max_per_day;
    out["block"] = row.block;
    // In a split row the rooms belong to the parts, so a room on the row itself is not stored; the
    // reader would ignore it as well.
    if (!row.is_split() && row.room_id) out["roomId"] = *row.room_id;
    if (row.shared_id) out["sharedId"] = *row.shared_id;
    if (row.is_split()) {
        json groups = json::array();
        for (auto const& part : row.groups) {
            json stored = {{"subject", part.subject},
                           {"teacherId", part.teacher_id ? json(*part.teacher_id) : json(nullptr)}};
            if (part.room_id) stored["roomId"] = *part.room_id;
            groups.push_back(std::move(stored));
        }
        out["groups"] = std::move(groups);
    }
    return out;
}

// Built member by member: nlohmann's initializer lists cost several times
// more, and a document holds thousands of places.
json text_pair(char const* first_key, std::string const& first, char const* second_key,
               std::string const& second) {
    // The type must be set before get_ref, which throws when the value holds another type. The two
    // keys must differ, because emplace keeps the first value and silently skips a repeat.
    json out(json::value_t::object);
    auto& members = out.get_ref<json::object_t&>();
    members.emplace(first_key, first);
    members.emplace(second_key, second);
    return out;
}

json write_place(Place const& place) {
    static std::string const nothing;
    // An empty place is written as two empty texts instead of being skipped, since the position in
    // the row is the period and a gap would shift later lessons.
    if (!place) return text_pair("subject", nothing, "teacher", nothing);
    json out = text_pair("subject", place->subject, "teacher", place->teacher_id);
    // Only split places get a "groups" member. Parts carry subject and teacher here, while their
    // rooms are stored in the plan row.
    if (place->is_split()) {
        json groups(json::value_t::array);
        auto& parts = groups.get_ref<json::array_t&>();
        parts.reserve(place->groups.size());
        for (auto const& part : place->groups)
            parts.push_back(text_pair("subject", part.subject, "teacher", part.teacher_id));
        out.get_ref<json::object_t&>().emplace("groups", std::move(groups));
    }
    return out;
}

json write_settings(Settings const& settings) {
    // Starting from the unknown members and then assigning the known ones means that the model's
    // value wins if a name occurs in both.
    json stored = settings.unknown.is_object() ? settings.unknown : json::object();
    stored["breakTime"] = minutes(settings.break_time);
    // Written even when 0: a left-out member would be read back as the default 4 and bring the
    // lunch break back.
    stored["lunchBreakAfter"] = minutes(settings.lunch_break_after);
    stored["lunchBreakDuration"] = minutes(settings.lunch_break_duration);
    stored["dayStartTime"] = settings.day_start_time;
    stored["dayEndTime"] = settings.day_end_time;
    stored["lessonDuration"] = minutes(settings.lesson_duration);
    json hours = json::array();
    for (auto const& hour : settings.class_hours)
        hours.push_back({{"startTime", hour.start_time}, {"endTime", hour.end_time}});
    stored["classHours"] = std::move(hours);
    stored["workDays"] = settings.work_days;
    if (!settings.rooms.empty()) {
        json rooms = json::array();
        for (auto const& room : settings.rooms) rooms.push_back({{"id", room.id}, {"name", room.name}});
        stored["rooms"] = std::move(rooms);
    }
    return stored;
}

// Every day of the week, each at least `periods` places wide.
json write_schedule(Grid const& grid, int periods) {
    // Lessons beyond the defined periods must not be lost. With 8 periods and a lesson at index 9,
    // the filled width is 10, and every day is written with 10 places.
    int const width = std::max(periods, grid.filled_width());
    json schedule(json::value_t::array);
    auto& days = schedule.get_ref<json::array_t&>();
    days.reserve(days_in_week);
    for (int day = 0; day < days_in_week; ++day) {
        json places(json::value_t::array);
        auto& row = places.get_ref<json::array_t&>();
        row.reserve(static_cast<size_t>(width));
        for (int period = 0; period < width; ++period) row.push_back(write_place(grid.at({day, period})));
        days.push_back(std::move(places));
    }
    return schedule;
}

// Absent limits are stored in two ways: consecutiveLessons and weeklyHours become 0, while
// maxDaily and unavailable are left out. Unknown members come first so that known ones replace
// them.
json write_teachers(std::map<std::string, TeacherConstraints, std::less<>> const& constraints) {
    json teachers = json::object();
    for (auto const& [id, teacher] : constraints) {
        json entry = teacher.unknown.is_object() ? teacher.unknown : json::object();
        entry["consecutiveLessons"] = teacher.consecutive_lessons.value_or(0);
        entry["weeklyHours"] = teacher.weekly_hours.value_or(0);
        if (!teacher.unavailable.empty()) entry["unavailable"] = write_slots(teacher.unavailable);
        if (teacher.max_daily) entry["maxDaily"] = *teacher.max_daily;
        teachers[id] = std::move(entry);
    }
    return teachers;
}

}  // namespace

// Plans and locks live inside the settings object but come from the sections, so one pass over the
// sections fills them alongside the timetables. Section keys must be unique: a repeated key would
// overwrite the earlier plan while still adding a second timetable entry.
json write_document(Model const& model) {
    json stored = write_settings(model.settings);
    json plans = json::object();
    json locks = json::object();
    json timetables = json::array();
    for (auto const& section : model.sections) {
        json rows = json::array();
        for (auto const& row : section.plan) rows.push_back(write_row(row));
        // Stored even when the plan is empty. Without an entry, the next read would derive a plan
        // from the lessons in the grid.
        plans[section.key] = std::move(rows);
        if (!section.locks.empty()) locks[section.key] = write_slots(section.locks);
        timetables.push_back({{"classId", section.class_id},
                              {"section", section.section_id},
                              {"schedule", write_schedule(section.grid, model.settings.period_count())}});
    }
    // Assigned after write_settings, so these replace anything of the same name among the unknown
    // members.
    stored["plans"] = std::move(plans);
    stored["locks"] = std::move(locks);
    return {{"settings", std::move(stored)},
            {"timetables", std::move(timetables)},
            {"teacher_settings", write_teachers(model.teachers)}};
}

}  // namespace kelvora::engine
