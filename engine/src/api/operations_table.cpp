#include "api.h"
#include "ops.h"

#include <array>

namespace kelvora::engine::api {

namespace {

constexpr std::array table{
    Operation{"read", op_read},
    Operation{"newModel", op_new_model},
    Operation{"open", op_open},
    Operation{"close", op_close},
    Operation{"check", op_check},
    Operation{"planCheck", op_plan_check},
    Operation{"scheduleCheck", op_schedule_check},
    Operation{"classHours", op_class_hours},
    Operation{"place", op_place},
    Operation{"clear", op_clear},
    Operation{"move", op_move},
    Operation{"feasibility", op_feasibility},
    Operation{"edit", op_edit},
    Operation{"teacherWeek", op_teacher_week},
    Operation{"roomWeek", op_room_week},
    Operation{"roomUse", op_room_use},
    Operation{"teacherLoads", op_teacher_loads},
    Operation{"planStatus", op_plan_status},
    Operation{"stored", op_stored},
    Operation{"text", op_text},
    Operation{"generate", op_generate},
    Operation{"generateStart", op_generate_start},
    Operation{"generateStep", op_generate_step},
    Operation{"generateStop", op_generate_stop},
    Operation{"generateResult", op_generate_result},
    Operation{"generateDiscard", op_generate_discard},
    Operation{"widenSections", op_widen_sections},
    Operation{"sampleTimetable", op_sample_timetable},
};

}

std::span<Operation const> operations() {
    return table;
}

}  // namespace kelvora::engine::api
