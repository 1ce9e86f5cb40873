#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::engine {

// Reading functions over a stored document, without building a model, for the
// attendance page and the dashboard.

// Weekday of a calendar date with Monday as 0.
int weekday_of(int year, int month, int day);

struct StoredClassHour {
    int period = 0;
    int start = 0;  // minutes since midnight
    int end = 0;
};
// Entries count only when both times are valid.
std::vector<StoredClassHour> stored_class_hours(nlohmann::json const& document);

// The period whose time contains the minute (start inclusive, end exclusive).
std::optional<int> period_at(std::vector<StoredClassHour> const& hours, int minute);

struct StoredPart {
    std::string subject;
    std::string teacher_id;
};
struct StoredLesson {
    int period = 0;
    std::optional<int> start;
    std::optional<int> end;
    std::string subject;                   // non-empty subjects joined by " / "
    std::vector<std::string> teacher_ids;  // distinct
    std::vector<StoredPart> parts;
};
std::vector<StoredLesson> section_lessons(nlohmann::json const& document, std::string_view class_id,
                                          std::string_view section_id, int day);

struct TeacherLesson {
    int period = 0;
    std::vector<std::string> subjects;                          // without repeats
    std::vector<std::pair<std::string, std::string>> sections;  // (class id, branch id)
    std::optional<std::string> room_name;                       // when the plan rows give exactly one room
};
std::vector<TeacherLesson> teacher_lessons(nlohmann::json const& document, std::string_view teacher_id,
                                           int day);

// The stored work days, or Monday to Friday, plus the extra days asked for.
std::vector<int> stored_work_days(nlohmann::json const& document, std::vector<int> const& extra = {});

}  // namespace kelvora::engine
