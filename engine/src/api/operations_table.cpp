/*
 * Ties each operation name to its handler in one constant table, which the entry point searches
 * from the top. The optional third value asks for a `handle`, if sent, to be checked against the
 * open models before the handler runs.
 */
#include "api.h"
#include "ops.h"

#include <array>

namespace kelvora::engine::api {

namespace {

// Entries without the third value get their `handle` unchecked. `close` depends on this: a handle
// already closed must reach its handler to be answered with "closed": false instead of an
// unknown-handle failure. Since the first matching name wins, a repeated name would leave the
// later entry unreachable.
constexpr std::array table{
    Operation{"read", op_read},
    Operation{"newModel", op_new_model},
    Operation{"open", op_open},
    Operation{"close", op_close},
    Operation{"write", op_write, true},
    Operation{"view", op_view, true},
    Operation{"same", op_same, true},
    Operation{"check", op_check, true},
    Operation{"planCheck", op_plan_check, true},
    Operation{"scheduleCheck", op_schedule_check, true},
    Operation{"classHours", op_class_hours, true},
    Operation{"place", op_place, true},
    Operation{"clear", op_clear, true},
    Operation{"move", op_move, true},
    Operation{"feasibility", op_feasibility, true},
    Operation{"edit", op_edit, true},
    Operation{"teacherWeek", op_teacher_week, true},
    Operation{"roomWeek", op_room_week, true},
    Operation{"roomUse", op_room_use, true},
    Operation{"teacherLoads", op_teacher_loads, true},
    Operation{"planStatus", op_plan_status, true},
    Operation{"stored", op_stored},
    Operation{"text", op_text},
    Operation{"generate", op_generate},
    Operation{"generateStart", op_generate_start},
    Operation{"generateStep", op_generate_step},
    Operation{"generateStop", op_generate_stop},
    Operation{"generateResult", op_generate_result},
    Operation{"generateDiscard", op_generate_discard},
    Operation{"widenSections", op_widen_sections, true},
    Operation{"sampleTimetable", op_sample_timetable},
};

}

// The span points into a table that lasts as long as the program, so callers may keep it.
std::span<Operation const> operations() {
    return table;
}

}  // namespace kelvora::engine::api
