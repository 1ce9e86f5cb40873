/*
 * Derives read-only views of a model: the week of a teacher or room, their load figures, and how
 * far a section's grid fulfils its plan. The week views share one walk over days, periods and
 * sections, which asks a callback whether a placed lesson belongs to the view and merges lessons
 * shared between sections. Room use and teacher load count the slots of those views and set them
 * beside the planned hours. A ModelIndex supplies the plan row of each placed cell; functions that
 * report on many rooms, teachers or sections build it once and pass it down.
 */
#include "views.h"
#include "availability.h"
#include "model_index.h"
#include "teaching.h"

#include <algorithm>
#include <map>
#include <set>

namespace kelvora::engine {

namespace {

// A grid can be wider than the configured number of periods; taking the maximum keeps lessons in
// the extra periods visible.
int week_width(Model const& model) {
    int width = model.settings.period_count();
    for (auto const& section : model.sections) width = std::max(width, section.grid.width());
    return width;
}

// The shared id of the lesson when it is shared by several branches.
std::optional<std::string> shared_unit(ModelIndex const& index, int section, Slot slot) {
    auto const* shared = index.shared_at(section, slot);
    // A shared id with a single holder is treated as no shared id at all, so the lesson is listed
    // on its own.
    if (shared == nullptr || index.shared_holders(*shared) < 2) return std::nullopt;
    return *shared;
}

// Sections holding the same shared lesson in one slot become one entry with several section keys.
// The subject, teachers and room stay those of the first section met. Lessons without a shared id
// are not merged, even if they look alike.
void add_lesson(ViewSlot& view, ViewLesson lesson, std::string const& section_key) {
    if (lesson.shared_id) {
        for (auto& existing : view.lessons) {
            if (existing.shared_id == lesson.shared_id) {
                existing.section_keys.push_back(section_key);
                return;
            }
        }
    }
    lesson.section_keys = {section_key};
    view.lessons.push_back(std::move(lesson));
}

template <typename Lessons>
std::vector<ViewSlot> week(Model const& model, ModelIndex const& index, Lessons lessons_at) {
    std::vector<ViewSlot> result;
    int const width = week_width(model);
    for (int day = 0; day < days_in_week; ++day) {
        for (int period = 0; period < width; ++period) {
            ViewSlot view{{day, period}, {}};
            // Sections are visited in model order, which also fixes the order of lessons and of
            // section keys within a slot.
            for (size_t s = 0; s < model.sections.size(); ++s) {
                auto const& section = model.sections[s];
                auto const& place = section.grid.at(view.slot);
                if (!place) continue;
                // A negative row means the cell matches no plan row; the callback then receives
                // null and has to cope with it.
                int const row = index.row_at(static_cast<int>(s), view.slot);
                PlanItem const* item = row >= 0 ? &section.plan[static_cast<size_t>(row)] : nullptr;
                if (auto lesson = lessons_at(*place, item)) {
                    lesson->shared_id = shared_unit(index, static_cast<int>(s), view.slot);
                    add_lesson(view, std::move(*lesson), section.key);
                }
            }
            // Free slots are left out, so the size of the result is the number of occupied slots.
            // The load and room figures rely on this.
            if (!view.lessons.empty()) result.push_back(std::move(view));
        }
    }
    return result;
}

// Planned hours of the rows that `uses` accepts, each shared lesson once.
template <typename Uses>
int planned_hours(Model const& model, Uses uses, int* rows = nullptr) {
    int hours = 0;
    std::set<std::string> shared;
    for (auto const& section : model.sections) {
        for (auto const& row : section.plan) {
            if (!uses(row)) continue;
            // Counts each accepted row, including those that add no hours below.
            if (rows != nullptr) ++*rows;
            // Must come before the shared check, or a row with no hours would claim the shared id
            // and hide a later row that has some. With rows of 0 and 4 hours under one id, the sum
            // is 4.
            if (row.weekly_hours <= 0) continue;
            // Only the first row with hours counts for a shared id, since its sections are taught
            // together.
            if (row.shared_id && !shared.insert(*row.shared_id).second) continue;
            hours += row.weekly_hours;
        }
    }
    return hours;
}

std::vector<ViewSlot> teacher_week_with(Model const& model, ModelIndex const& index,
                                        std::string_view teacher_id) {
    return week(model, index, [&](Cell const& cell, PlanItem const* row) -> std::optional<ViewLesson> {
        ViewLesson lesson;
        lesson.teacher_ids = {std::string(teacher_id)};
        if (cell.is_split()) {
            for (size_t i = 0; i < cell.groups.size(); ++i) {
                // The first part with this teacher decides the subject and room, so a cell gives
                // the teacher at most one lesson.
                if (cell.groups[i].teacher_id != teacher_id) continue;
                lesson.subject = cell.groups[i].subject;
                // Parts of cell and row are paired by position. The bounds check leaves the room
                // unset when the row has fewer parts.
                if (row && i < row->groups.size()) lesson.room_id = row->groups[i].room_id;
                return lesson;
            }
            return std::nullopt;
        }
        if (cell.teacher_id != teacher_id) return std::nullopt;
        lesson.subject = cell.subject;
        if (row) lesson.room_id = row->room_id;
        return lesson;
    });
}

std::vector<ViewSlot> room_week_with(Model const& model, ModelIndex const& index, std::string_view room_id) {
    return week(model, index, [&](Cell const& cell, PlanItem const* row) -> std::optional<ViewLesson> {
        // Cells do not store a room; it comes from the plan row, so a lesson off the plan cannot
        // appear in a room's week.
        if (row == nullptr) return std::nullopt;
        ViewLesson lesson;
        lesson.room_id = std::string(room_id);
        if (row->is_split()) {
            std::vector<std::string> subjects;
            // The row tells which parts use the room and the cell tells what is taught there,
            // hence both bounds.
            for (size_t i = 0; i < row->groups.size() && i < cell.groups.size(); ++i) {
                if (row->groups[i].room_id != room_id) continue;
                subjects.push_back(cell.groups[i].subject);
                if (!cell.groups[i].teacher_id.empty())
                    lesson.teacher_ids.push_back(cell.groups[i].teacher_id);
            }
            // None of the parts uses this room.
            if (subjects.empty()) return std::nullopt;
            lesson.subject = joined_subject(subjects);
            return lesson;
        }
        if (row->room_id != room_id) return std::nullopt;
        lesson.subject = cell.subject;
        lesson.teacher_ids = cell_teachers(cell);
        return lesson;
    });
}

}  // namespace

// Builds an index for this single call; for many teachers, teacher_loads shares one.
std::vector<ViewSlot> teacher_week(Model const& model, std::string_view teacher_id) {
    return teacher_week_with(model, ModelIndex(model), teacher_id);
}

std::vector<ViewSlot> room_week(Model const& model, std::string_view room_id) {
    return room_week_with(model, ModelIndex(model), room_id);
}

std::vector<RoomUse> room_use(Model const& model) {
    ModelIndex const index(model);
    std::vector<RoomUse> result;
    // Slots the school week offers one room: 8 periods on 5 work days give 40.
    int const capacity = model.settings.period_count() * static_cast<int>(model.settings.work_days.size());
    for (auto const& room : model.settings.rooms) {
        RoomUse use;
        use.room_id = room.id;
        use.capacity = capacity;
        // Two lessons in the same slot use it once, so this counts occupied time and not lessons.
        use.used_slots = static_cast<int>(room_week_with(model, index, room.id).size());
        use.planned_hours = planned_hours(
            model,
            [&](PlanItem const& row) {
                // row_rooms lists a room once even if several parts use it, so a split row adds
                // its hours a single time.
                auto const rooms = row_rooms(row);
                return std::find(rooms.begin(), rooms.end(), room.id) != rooms.end();
            },
            &use.plan_rows);
        // Judged by the plan, not the grid, so the overload shows before anything is placed.
        // Exactly full is not over.
        use.over_capacity = use.planned_hours > capacity;
        result.push_back(std::move(use));
    }
    return result;
}

namespace {

// One teacher's figures over an index built once for all of them.
TeacherLoad teacher_load_with(Model const& model, ModelIndex const& index, std::string_view teacher_id) {
    TeacherLoad load;
    load.teacher_id = std::string(teacher_id);
    // One entry for each day of the week, work day or not, so the slot's day can serve as index.
    load.per_day.assign(days_in_week, 0);
    auto const* constraints = model.find_teacher(teacher_id);
    // A teacher without stored constraints keeps both limits unset and is not reported over the
    // limit.
    if (constraints) {
        load.weekly_limit = constraints->weekly_hours;
        load.max_daily = constraints->max_daily;
    }
    for (auto const& slot : teacher_week_with(model, index, teacher_id)) {
        // Counts slots, so a shared lesson for three sections is one taught slot.
        ++load.taught_slots;
        ++load.per_day[static_cast<size_t>(slot.slot.day)];
        for (auto const& lesson : slot.lessons) {
            for (auto const& key : lesson.section_keys) {
                // The search keeps the keys distinct and in the order they are first met.
                if (std::find(load.section_keys.begin(), load.section_keys.end(), key) ==
                    load.section_keys.end())
                    load.section_keys.push_back(key);
            }
        }
    }
    load.planned_hours = planned_hours(model, [&](PlanItem const& row) {
        auto const teachers = row_teachers(row);
        return std::find(teachers.begin(), teachers.end(), teacher_id) != teachers.end();
    });
    int const periods = model.settings.period_count();
    // Limited to work days and configured periods, unlike the taught slots above, which cover the
    // whole grid.
    for (int day : model.settings.work_days) {
        for (int period = 0; period < periods; ++period) {
            if (constraints && constraints->is_unavailable({day, period})) ++load.unavailable_slots;
        }
    }
    load.available_slots = teacher_week_availability(model, teacher_id);
    // Either figure above the limit is enough: with a limit of 20, 18 taught but 22 planned hours
    // is over, while 20 of each is not.
    load.over_limit = load.weekly_limit &&
                      (load.taught_slots > *load.weekly_limit || load.planned_hours > *load.weekly_limit);
    return load;
}

}  // namespace

TeacherLoad teacher_load(Model const& model, std::string_view teacher_id) {
    return teacher_load_with(model, ModelIndex(model), teacher_id);
}

std::vector<TeacherLoad> teacher_loads(Model const& model) {
    // The set drops repeats and fixes the order of the result by id.
    std::set<std::string> ids;
    // Ids are gathered from plans, grids and stored constraints, so a teacher known to just one of
    // them still gets a load.
    for (auto const& section : model.sections) {
        for (auto const& row : section.plan) {
            for (auto& id : row_teachers(row)) ids.insert(std::move(id));
        }
        for (int day = 0; day < days_in_week; ++day) {
            for (int period = 0; period < section.grid.width(); ++period) {
                if (auto const& place = section.grid.at({day, period})) {
                    for (auto& id : cell_teachers(*place)) ids.insert(std::move(id));
                }
            }
        }
    }
    for (auto const& [id, constraints] : model.teachers) {
        (void)constraints;
        ids.insert(id);
    }
    // Built once here, because indexing the model again for each teacher would repeat the same
    // work.
    ModelIndex const index(model);
    std::vector<TeacherLoad> loads;
    for (auto const& id : ids) loads.push_back(teacher_load_with(model, index, id));
    return loads;
}

namespace {

PlanStatus plan_status_with(Model const& model, ModelIndex const& index, std::string_view section_key) {
    PlanStatus status;
    int const s = index.section_position(section_key);
    // An unknown section key gives a status with its default values.
    if (s < 0) return status;
    auto const& section = model.sections[static_cast<size_t>(s)];
    // Placed lessons per plan row, at the same positions as section.plan.
    std::vector<int> placed(section.plan.size(), 0);
    std::map<std::string, size_t> off_plan;
    for (int day = 0; day < days_in_week; ++day) {
        for (int period = 0; period < section.grid.width(); ++period) {
            Slot const slot{day, period};
            auto const& place = section.grid.at(slot);
            if (!place) continue;
            int const row = index.row_at(s, slot);
            if (row >= 0) {
                ++placed[static_cast<size_t>(row)];
                continue;
            }
            // The size is read before the push below, so a new key gets the position its entry is
            // about to take.
            auto [it, added] = off_plan.try_emplace(teaching_key(*place), status.off_plan.size());
            // Subject and teacher are those of the first cell with this key; later cells only add
            // their slots.
            if (added) status.off_plan.push_back({place->subject, place->teacher_id, {}});
            status.off_plan[it->second].slots.push_back(slot);
            ++status.off_plan_hours;
        }
    }
    for (size_t r = 0; r < section.plan.size(); ++r) {
        // Negative weekly hours count as 0, so each lesson placed for such a row is extra.
        int const target = std::max(0, section.plan[r].weekly_hours);
        // At most one of missing and extra is above 0: a target of 4 with 5 placed gives missing 0
        // and extra 1.
        RowStatus row{section.plan[r].id, placed[r], target, std::max(0, target - placed[r]),
                      std::max(0, placed[r] - target)};
        status.placed += row.placed;
        status.target += row.target;
        status.missing += row.missing;
        status.extra += row.extra;
        status.rows.push_back(std::move(row));
    }
    // The sums are kept apart so that rows cannot balance each other: one hour too many in one row
    // and one too few in another is not complete.
    status.complete = status.missing == 0 && status.extra == 0 && status.off_plan_hours == 0;
    return status;
}

}  // namespace

PlanStatus plan_status(Model const& model, std::string_view section_key) {
    return plan_status_with(model, ModelIndex(model), section_key);
}

// Results follow the given keys one to one, so unknown or repeated keys keep their places.
std::vector<PlanStatus> plan_statuses(Model const& model, std::span<std::string const> section_keys) {
    ModelIndex const index(model);
    std::vector<PlanStatus> result;
    result.reserve(section_keys.size());
    for (auto const& key : section_keys) result.push_back(plan_status_with(model, index, key));
    return result;
}

}  // namespace kelvora::engine
