#pragma once

#include "directory.h"
#include "model.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelvora::engine {

// One lesson in a teacher's or a room's week.
struct ViewLesson {
    std::vector<std::string> section_keys;  // a shared lesson lists all its branches
    std::string subject;
    std::vector<std::string> teacher_ids;
    std::optional<std::string> room_id;
    std::optional<std::string> shared_id;
};

struct ViewSlot {
    Slot slot;
    std::vector<ViewLesson> lessons;  // more than one: a clash
};

// Slots where the teacher teaches: a shared lesson once with all its branches,
// the subject being the teacher's part's subject and that part's room.
std::vector<ViewSlot> teacher_week(Model const& model, std::string_view teacher_id);
// Slots where the room is used, with the branches, subjects and teachers.
std::vector<ViewSlot> room_week(Model const& model, std::string_view room_id);

struct RoomUse {
    std::string room_id;
    int used_slots = 0;
    int planned_hours = 0;  // shared lessons once
    int plan_rows = 0;
    int capacity = 0;  // periods × work days
    bool over_capacity = false;
};
std::vector<RoomUse> room_use(Model const& model);

struct TeacherLoad {
    std::string teacher_id;
    int taught_slots = 0;
    int planned_hours = 0;  // shared lessons once
    std::optional<int> weekly_limit;
    std::optional<int> max_daily;
    std::vector<int> per_day;   // seven counts
    int unavailable_slots = 0;  // on work days, within the periods
    int available_slots = 0;    // free periods per work day, capped by maxDaily
    bool over_limit = false;
    std::vector<std::string> section_keys;
};
// Every teacher that is planned, placed or has constraints, by id.
std::vector<TeacherLoad> teacher_loads(Model const& model);
TeacherLoad teacher_load(Model const& model, std::string_view teacher_id);

struct RowStatus {
    std::string row_id;
    int placed = 0;
    int target = 0;
    int missing = 0;
    int extra = 0;
};
struct OffPlanLesson {
    std::string subject;
    std::string teacher_id;
    std::vector<Slot> slots;
};
struct PlanStatus {
    std::vector<RowStatus> rows;
    std::vector<OffPlanLesson> off_plan;
    int placed = 0;
    int target = 0;
    int missing = 0;
    int extra = 0;
    int off_plan_hours = 0;
    bool complete = false;
};
PlanStatus plan_status(Model const& model, std::string_view section_key);
// The same for several sections, reading the model once.
std::vector<PlanStatus> plan_statuses(Model const& model, std::span<std::string const> section_keys);

}  // namespace kelvora::engine
