/*
 * Answers questions about one day straight from the stored JSON document, without building a
 * Model. section_lessons lists a branch's lessons and teacher_lessons gathers a teacher's lessons
 * over the branches; both take the day's row from day_row and each lesson from read_place. Data of
 * the wrong shape is passed over or replaced by a default, so a partly damaged document still
 * gives the rest. Periods are positions in the stored arrays, and that number links lessons to
 * class hours.
 */
#include "stored_reading.h"
#include "class_hours.h"
#include "json_read.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <set>

namespace kelvora::engine {

using nlohmann::json;
using namespace json_read;

namespace {

json const& settings_of(json const& document) {
    // Static because a reference to it is returned; callers can then read members without first
    // asking whether settings exist.
    static json const empty = json::object();
    auto const* settings = member(document, "settings");
    return settings && settings->is_object() ? *settings : empty;
}

struct StoredPlace {
    std::string subject;
    std::string teacher;
    std::vector<StoredPart> parts;
};

// Gives nothing for a place without subject, teacher or parts, so callers treat it as free.
std::optional<StoredPlace> read_place(json const& stored) {
    if (!stored.is_object()) return std::nullopt;
    StoredPlace place{text_or_empty(member(stored, "subject")), text_or_empty(member(stored, "teacher")), {}};
    if (auto const* groups = member(stored, "groups"); groups && groups->is_array()) {
        for (auto const& entry : *groups) {
            StoredPart part{text_or_empty(member(entry, "subject")), text_or_empty(member(entry, "teacher"))};
            if (!part.subject.empty() || !part.teacher_id.empty()) place.parts.push_back(std::move(part));
        }
        // A single usable part is no split lesson. The place then counts by its own subject and
        // teacher.
        if (place.parts.size() < 2) place.parts.clear();
    }
    if (place.parts.empty() && place.subject.empty() && place.teacher.empty()) return std::nullopt;
    return place;
}

json const* day_row(json const& entry, int day) {
    auto const* schedule = member(entry, "schedule");
    if (!schedule || !schedule->is_array() || day < 0 || static_cast<size_t>(day) >= schedule->size())
        return nullptr;
    auto const& row = (*schedule)[static_cast<size_t>(day)];
    return row.is_array() ? &row : nullptr;
}

// The separator keeps the two halves apart, so "ab" with "c" does not equal "a" with "bc".
// Subjects are compared in normal form, teacher ids exactly.
std::string normal_key(std::string_view subject, std::string_view teacher) {
    return normal_form(subject) + '\x1f' + std::string(teacher);
}

// Rooms that the branch's plan gives the teacher's lesson.
std::set<std::string> lesson_rooms(json const& settings, std::string const& key, StoredPlace const& place,
                                   std::string_view teacher) {
    std::set<std::string> rooms;
    auto const* plans = member(settings, "plans");
    auto const* plan = plans ? member(*plans, key) : nullptr;
    if (!plan || !plan->is_array()) return rooms;
    // The first row that matches the lesson decides, even when it names no room; later rows are
    // not tried.
    for (auto const& row : *plan) {
        auto const* groups = member(row, "groups");
        bool const split = groups && groups->is_array() && groups->size() >= 2;
        // A split lesson is matched only with split rows, and a plain one only with plain rows.
        if (split != !place.parts.empty()) continue;
        if (!split) {
            if (normal_key(text_or_empty(member(row, "subject")), text_or_empty(member(row, "teacherId"))) !=
                normal_key(place.subject, place.teacher))
                continue;
            if (auto room = text(member(row, "roomId")); room && !room->empty()) rooms.insert(*room);
            return rooms;
        }
        if (groups->size() != place.parts.size()) continue;
        bool same = true;
        // Parts are compared by position, so the same groups in another order do not match.
        for (size_t i = 0; i < place.parts.size() && same; ++i) {
            auto const& part = (*groups)[i];
            same = normal_key(text_or_empty(member(part, "subject")),
                              text_or_empty(member(part, "teacherId"))) ==
                   normal_key(place.parts[i].subject, place.parts[i].teacher_id);
        }
        if (!same) continue;
        for (size_t i = 0; i < place.parts.size(); ++i) {
            // Other teachers' groups may sit in other rooms, so only this teacher's parts count.
            if (place.parts[i].teacher_id != teacher) continue;
            if (auto room = text(member((*groups)[i], "roomId")); room && !room->empty()) rooms.insert(*room);
        }
        return rooms;
    }
    return rooms;
}

}  // namespace

// Returns 0 for Monday to 6 for Sunday, the day numbers used by Slot. January and February count
// as part of the year before, which puts the leap day at the end of the year.
int weekday_of(int year, int month, int day) {
    // Days from 1970-01-01 (a Thursday) by the civil-calendar formula.
    year -= month <= 2;
    // Rounds down for negative years too: -1 gives era -1, where plain division would give 0.
    int const era = (year >= 0 ? year : year - 399) / 400;
    int const year_of_era = year - era * 400;
    int const day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    long long const days = static_cast<long long>(era) * 146097 + day_of_era - 719468;
    // Day 0 gives 3, Thursday. The second remainder handles dates before 1970: day -4 gives -1,
    // then 6, a Sunday.
    return static_cast<int>(((days + 3) % 7 + 7) % 7);
}

std::vector<StoredClassHour> stored_class_hours(json const& document) {
    std::vector<StoredClassHour> hours;
    auto const* stored = member(settings_of(document), "classHours");
    // Only a missing or malformed list gets the default table; an empty array gives no hours.
    if (!stored || !stored->is_array()) {
        auto const table = default_stored_class_hours();
        for (size_t i = 0; i < table.size(); ++i)
            hours.push_back(
                {static_cast<int>(i), *parse_clock(table[i].start_time), *parse_clock(table[i].end_time)});
        return hours;
    }
    for (size_t i = 0; i < stored->size(); ++i) {
        auto const start = parse_clock(text_or_empty(member((*stored)[i], "startTime")));
        auto const end = parse_clock(text_or_empty(member((*stored)[i], "endTime")));
        // An hour with an unreadable time is left out, but those after it keep their own index.
        // The period can therefore differ from the position in the result.
        if (start && end) hours.push_back({static_cast<int>(i), *start, *end});
    }
    return hours;
}

std::optional<int> period_at(std::vector<StoredClassHour> const& hours, int minute) {
    for (auto const& hour : hours) {
        // The end is exclusive: with an hour from 08:30 to 09:10, 09:10 itself is no longer in it.
        if (hour.start <= minute && minute < hour.end) return hour.period;
    }
    return std::nullopt;
}

std::vector<StoredLesson> section_lessons(json const& document, std::string_view class_id,
                                          std::string_view section_id, int day) {
    std::vector<StoredLesson> lessons;
    auto const* timetables = member(document, "timetables");
    if (!timetables || !timetables->is_array()) return lessons;
    auto const hours = stored_class_hours(document);
    for (auto const& entry : *timetables) {
        if (text(member(entry, "classId")) != class_id || text(member(entry, "section")) != section_id)
            continue;
        auto const* row = day_row(entry, day);
        // The first entry for the branch is final. If it has no row for this day the result is
        // empty, and a later duplicate entry is not read.
        if (!row) return lessons;
        for (size_t period = 0; period < row->size(); ++period) {
            auto place = read_place((*row)[period]);
            if (!place) continue;
            StoredLesson lesson;
            lesson.period = static_cast<int>(period);
            // Searches by period number because hours may have holes. Without a match, start and
            // end keep their initial values.
            for (auto const& hour : hours) {
                if (hour.period == lesson.period) {
                    lesson.start = hour.start;
                    lesson.end = hour.end;
                }
            }
            std::vector<std::string> subjects;
            auto const add_teacher = [&](std::string const& teacher) {
                if (!teacher.empty() && std::find(lesson.teacher_ids.begin(), lesson.teacher_ids.end(),
                                                  teacher) == lesson.teacher_ids.end())
                    lesson.teacher_ids.push_back(teacher);
            };
            if (place->parts.empty()) {
                if (!place->subject.empty()) subjects.push_back(place->subject);
                add_teacher(place->teacher);
            } else {
                for (auto const& part : place->parts) {
                    if (!part.subject.empty()) subjects.push_back(part.subject);
                    add_teacher(part.teacher_id);
                }
            }
            // For a split lesson the subject is built from its parts, such as "İngilizce /
            // Almanca", and the place's own subject is not used.
            for (size_t i = 0; i < subjects.size(); ++i) lesson.subject += (i ? " / " : "") + subjects[i];
            lesson.parts = std::move(place->parts);
            lessons.push_back(std::move(lesson));
        }
        return lessons;
    }
    return lessons;
}

std::vector<TeacherLesson> teacher_lessons(json const& document, std::string_view teacher_id, int day) {
    std::map<int, TeacherLesson> by_period;
    std::map<int, std::set<std::string>> rooms;
    auto const* timetables = member(document, "timetables");
    // An empty id has to stop here, or it would match the lessons that have no teacher.
    if (!timetables || !timetables->is_array() || teacher_id.empty()) return {};
    auto const& settings = settings_of(document);
    for (auto const& entry : *timetables) {
        auto class_id = text(member(entry, "classId"));
        auto section_id = text(member(entry, "section"));
        auto const* row = day_row(entry, day);
        if (!class_id || !section_id || !row) continue;
        for (size_t period = 0; period < row->size(); ++period) {
            auto place = read_place((*row)[period]);
            if (!place) continue;
            std::vector<std::string> subjects;
            if (place->parts.empty()) {
                // A blank subject is added too, because an empty list means below that the teacher
                // is not in this lesson.
                if (place->teacher == teacher_id) subjects.push_back(place->subject);
            } else {
                for (auto const& part : place->parts) {
                    if (part.teacher_id == teacher_id) subjects.push_back(part.subject);
                }
            }
            if (subjects.empty()) continue;
            // Lessons in the same period merge into one entry, so a lesson shared by three
            // branches appears once with three sections. The map also puts the result in period
            // order.
            auto& lesson = by_period[static_cast<int>(period)];
            lesson.period = static_cast<int>(period);
            for (auto const& subject : subjects) {
                if (!subject.empty() && std::find(lesson.subjects.begin(), lesson.subjects.end(), subject) ==
                                            lesson.subjects.end())
                    lesson.subjects.push_back(subject);
            }
            std::pair<std::string, std::string> pair{*class_id, *section_id};
            if (std::find(lesson.sections.begin(), lesson.sections.end(), pair) == lesson.sections.end())
                lesson.sections.push_back(pair);
            auto const found = lesson_rooms(settings, *class_id + "-" + *section_id, *place, teacher_id);
            rooms[static_cast<int>(period)].insert(found.begin(), found.end());
        }
    }
    std::vector<TeacherLesson> lessons;
    for (auto& [period, lesson] : by_period) {
        auto const& used = rooms[period];
        // A room is given only when the branches agree on exactly one. With two different rooms
        // the name stays unset.
        if (used.size() == 1) {
            // The id stands in for the name when the room is not listed or has no name.
            std::string name = *used.begin();
            if (auto const* list = member(settings, "rooms"); list && list->is_array()) {
                for (auto const& room : *list) {
                    if (text(member(room, "id")) == *used.begin()) {
                        if (auto stored = text(member(room, "name"))) name = *stored;
                        break;
                    }
                }
            }
            lesson.room_name = std::move(name);
        }
        lessons.push_back(std::move(lesson));
    }
    return lessons;
}

std::vector<int> stored_work_days(json const& document, std::vector<int> const& extra) {
    std::vector<int> days;
    if (auto const* stored = member(settings_of(document), "workDays"); stored && stored->is_array()) {
        for (auto const& day : *stored) {
            if (auto value = integer(&day); value && *value >= 0 && *value < 7) days.push_back(*value);
        }
    }
    // The Monday to Friday default is chosen before extra is added, so extra days never replace
    // it. Stored days 5 and 9 with extra 2 and 5 give 2 and 5.
    if (days.empty()) days = {0, 1, 2, 3, 4};
    for (int day : extra) {
        if (day >= 0 && day < 7) days.push_back(day);
    }
    std::sort(days.begin(), days.end());
    // unique removes only neighbouring repeats, hence the sort before it.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

}  // namespace kelvora::engine
