// {"op": "edit", "action": name, "document": …, …}: one model operation,
// answering the new document. With "handle" in place of the document the
// model open under it is edited and the result kept open under a new handle
// (the old one stays, so earlier versions serve undo); the answer carries the
// parts of the written document that changed.

#include "class_hours.h"
#include "convert.h"
#include "json_read.h"
#include "model_store.h"
#include "model_view.h"
#include "operations.h"
#include "ops.h"

#include <array>

namespace kelvora::engine::api {

namespace {

using json_read::member;
using json_read::text;

std::string text_field(json const& request, char const* key) {
    return json_read::text_or_empty(member(request, key));
}

// Keeps the order of the request and skips items that do not read as text. A missing list and an
// empty one both give an empty result.
std::vector<std::string> text_list(json const& request, char const* key) {
    std::vector<std::string> out;
    if (auto const* list = member(request, key); list && list->is_array()) {
        for (auto const& item : *list) {
            if (auto value = text(&item)) out.push_back(*value);
        }
    }
    return out;
}

// Tells apart three cases: a missing member gives an empty outer optional, an explicit null gives
// a set outer optional with an empty inner one, and other values go through `cut`. Flattening the
// two levels would lose the difference between "not mentioned" and "null".
std::optional<std::optional<int>> limit_field(json const& request, char const* key) {
    auto const* value = member(request, key);
    if (value == nullptr) return std::nullopt;
    if (value->is_null()) return std::optional<int>();
    return json_read::cut(value);
}

using Edit = Model (*)(Model, json const&);

// Like the edits below, this takes the model by value and moves it on, so the model the caller
// holds is unchanged. Missing text members reach the model operation as empty strings.
Model edit_add_section(Model model, json const& request) {
    return add_section(std::move(model), text_field(request, "classId"), text_field(request, "sectionId"));
}
Model edit_remove_section(Model model, json const& request) {
    return remove_section(std::move(model), text_field(request, "section"));
}
// An unreadable or missing `row` is passed on as nullopt, so adding can go ahead without one,
// unlike updating.
Model edit_add_plan_row(Model model, json const& request) {
    return add_plan_row(std::move(model), text_field(request, "section"),
                        read_plan_item(member(request, "row")));
}
Model edit_update_plan_row(Model model, json const& request) {
    auto row = read_plan_item(member(request, "row"));
    // Without a readable row the model goes back unchanged; for an open model, `op_edit` then
    // answers the old handle with "modified": false.
    if (!row) return model;
    return update_plan_row(std::move(model), text_field(request, "section"), std::move(*row));
}
Model edit_remove_plan_row(Model model, json const& request) {
    auto const* keep = member(request, "keepCells");
    // Only the boolean true keeps the cells. A missing member, 1 or "true" all lead to clearing
    // them.
    bool const keep_cells = keep && keep->is_boolean() && keep->get<bool>();
    return remove_plan_row(std::move(model), text_field(request, "section"), text_field(request, "rowId"),
                           keep_cells ? CellsOfRemovedRow::Keep : CellsOfRemovedRow::Clear);
}
Model edit_make_shared(Model model, json const& request) {
    auto const partners = text_list(request, "partners");
    // This is the engine's own operation, not `std::make_shared`, which would need its object type
    // spelled out.
    return make_shared(std::move(model), text_field(request, "section"), text_field(request, "rowId"),
                       partners);
}
Model edit_detach_shared(Model model, json const& request) {
    return detach_shared(std::move(model), text_field(request, "section"), text_field(request, "rowId"));
}
Model edit_copy_plan(Model model, json const& request) {
    auto const targets = text_list(request, "targets");
    auto const* copy = member(request, "copyTeachers");
    // As with `keepCells`, anything but the boolean true means the default, here that the targets
    // keep their teachers.
    bool const teachers = copy && copy->is_boolean() && copy->get<bool>();
    return copy_plan(std::move(model), text_field(request, "source"), targets,
                     teachers ? Teachers::Copy : Teachers::KeepTargets);
}
Model edit_toggle_lock(Model model, json const& request) {
    // `day` and `period` sit directly in the request, beside `section`, so the request itself is
    // read as the slot. If either is missing, the model is returned unchanged.
    auto slot = read_slot(&request);
    return slot ? toggle_lock(std::move(model), text_field(request, "section"), *slot) : model;
}
Model edit_lock_all(Model model, json const& request) {
    return lock_all(std::move(model), text_field(request, "section"));
}
Model edit_unlock_all(Model model, json const& request) {
    return unlock_all(std::move(model), text_field(request, "section"));
}
Model edit_clear_section(Model model, json const& request) {
    return clear_section(std::move(model), text_field(request, "section"));
}
Model edit_add_room(Model model, json const& request) {
    return add_room(std::move(model), text_field(request, "name"));
}
Model edit_rename_room(Model model, json const& request) {
    return rename_room(std::move(model), text_field(request, "roomId"), text_field(request, "name"));
}
Model edit_remove_room(Model model, json const& request) {
    return remove_room(std::move(model), text_field(request, "roomId"));
}
// Builds a patch from the members that are present. `unavailable` is set only when an array
// arrives: an empty array sets an empty list, while a missing one leaves the patch's field as it
// was constructed.
Model edit_set_teacher(Model model, json const& request) {
    TeacherPatch patch;
    if (auto const* slots = member(request, "unavailable"); slots && slots->is_array()) {
        std::vector<Slot> unavailable;
        for (auto const& pair : *slots) {
            // Slots come as [day, period] pairs, not as objects. From [[1, 2], [3]] only day 1,
            // period 2 is taken, since the second entry has one number.
            if (pair.is_array() && pair.size() == 2) {
                auto day = json_read::integer(&pair[0]);
                auto period = json_read::integer(&pair[1]);
                if (day && period) unavailable.push_back({*day, *period});
            }
        }
        patch.unavailable = std::move(unavailable);
    }
    // The limits keep the difference between a missing member and null, so a request can mention
    // one limit without speaking for the other two.
    patch.max_daily = limit_field(request, "maxDaily");
    patch.weekly_hours = limit_field(request, "weeklyHours");
    patch.consecutive_lessons = limit_field(request, "consecutiveLessons");
    return set_teacher_constraints(std::move(model), text_field(request, "teacherId"), patch);
}
// Items that are not integers are skipped. A missing list is passed on as an empty one, not as
// "leave the days alone".
Model edit_set_work_days(Model model, json const& request) {
    std::vector<int> days;
    if (auto const* list = member(request, "days"); list && list->is_array()) {
        for (auto const& day : *list) {
            if (auto value = json_read::integer(&day)) days.push_back(*value);
        }
    }
    return set_work_days(std::move(model), std::move(days));
}
// Each entry of the table gives one hour, even when a time is missing, in which case that time is
// an empty string. Skipping it would shift all later hours to an earlier period.
Model edit_set_class_hours(Model model, json const& request) {
    std::vector<ClassHour> hours;
    if (auto const* table = member(request, "classHours"); table && table->is_array()) {
        for (auto const& entry : *table)
            hours.push_back({json_read::text_or_empty(member(entry, "startTime")),
                             json_read::text_or_empty(member(entry, "endTime"))});
    }
    return set_class_hours(std::move(model), std::move(hours));
}
// Numbers missing from the request fall back to the model's current settings, so a caller can send
// just the ones it wants to change.
Model edit_set_durations(Model model, json const& request) {
    Durations durations;
    durations.day_start_time = text_field(request, "dayStartTime");
    durations.lesson_duration =
        json_read::number(member(request, "lessonDuration")).value_or(model.settings.lesson_duration);
    durations.break_time =
        json_read::number(member(request, "breakTime")).value_or(model.settings.break_time);
    durations.lunch_break_after =
        json_read::number(member(request, "lunchBreakAfter")).value_or(model.settings.lunch_break_after);
    durations.lunch_break_duration = json_read::number(member(request, "lunchBreakDuration"))
                                         .value_or(model.settings.lunch_break_duration);
    // Worked out before the call because it reads the model that the next line moves away;
    // function arguments have no fixed order of evaluation.
    int const count = json_read::integer(member(request, "count")).value_or(model.settings.period_count());
    return set_durations(std::move(model), durations, count);
}

// Pairs the `action` text of a request with its function. The functions share one signature, so
// the lookup needs no case per action.
struct NamedEdit {
    std::string_view name;
    Edit edit;
};

// The array's size follows from its entries, so a new edit needs only a line here. Names must stay
// unique, because the search stops at the first match.
constexpr std::array edits{
    NamedEdit{"addSection", edit_add_section},
    NamedEdit{"removeSection", edit_remove_section},
    NamedEdit{"addPlanRow", edit_add_plan_row},
    NamedEdit{"updatePlanRow", edit_update_plan_row},
    NamedEdit{"removePlanRow", edit_remove_plan_row},
    NamedEdit{"makeShared", edit_make_shared},
    NamedEdit{"detachShared", edit_detach_shared},
    NamedEdit{"copyPlan", edit_copy_plan},
    NamedEdit{"toggleLock", edit_toggle_lock},
    NamedEdit{"lockAll", edit_lock_all},
    NamedEdit{"unlockAll", edit_unlock_all},
    NamedEdit{"clearSection", edit_clear_section},
    NamedEdit{"addRoom", edit_add_room},
    NamedEdit{"renameRoom", edit_rename_room},
    NamedEdit{"removeRoom", edit_remove_room},
    NamedEdit{"setTeacherConstraints", edit_set_teacher},
    NamedEdit{"setWorkDays", edit_set_work_days},
    NamedEdit{"setClassHours", edit_set_class_hours},
    NamedEdit{"setDurations", edit_set_durations},
};

}  // namespace

// Finds the edit by name and runs it on the open model or on the document sent. When both are
// present, `handle` decides and `document` is not read.
json op_edit(json const& request) {
    auto const action = text(member(request, "action"));
    for (auto const& entry : edits) {
        // A request without a readable `action` skips every entry and ends in the failure below,
        // with an empty name in its message.
        if (!action || entry.name != *action) continue;
        if (auto const* handle = member(request, "handle")) {
            // Can be dereferenced without a test because the table marks this operation
            // `reads_model`, so `call` has refused handles that name no open model. A direct
            // caller must ensure the same.
            auto const base = open_model(*handle);
            // Passing `*base` copies the model, so the edit works on its own copy and the stored
            // one remains available for comparison and undo. The same earlier check guarantees
            // that the handle fits an int.
            return open_changed(handle->get<int>(), *base, entry.edit(*base, request));
        }
        return {{"document", write_document(entry.edit(request_model(request), request))}};
    }
    return failure("unknown-action", "Bilinmeyen düzenleme: " + action.value_or(""));
}

}  // namespace kelvora::engine::api
