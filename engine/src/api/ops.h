#pragma once

// Handlers of the JSON entry point, one per operation; the table in
// operations_table.cpp names them.

#include "api.h"

#include <nlohmann/json.hpp>

namespace kelvora::engine::api {

using nlohmann::json;

// Documents and checks.
json op_read(json const& request);
json op_new_model(json const& request);
// Keeps a read model for later calls that name its `handle`.
json op_open(json const& request);
json op_close(json const& request);
// An open model's written document, the parts that changed against another
// open model, and whether two open models hold the same timetable.
json op_write(json const& request);
json op_view(json const& request);
json op_same(json const& request);
json op_check(json const& request);
json op_plan_check(json const& request);
json op_schedule_check(json const& request);
json op_class_hours(json const& request);

// Placement and drag feedback.
json op_place(json const& request);
json op_clear(json const& request);
json op_move(json const& request);
json op_feasibility(json const& request);

// Model operations; each answers the changed document, or on an open model
// a new handle and the changed parts.
json op_edit(json const& request);

// Views and figures.
json op_teacher_week(json const& request);
json op_room_week(json const& request);
json op_room_use(json const& request);
json op_teacher_loads(json const& request);
json op_plan_status(json const& request);

// Reading functions over a stored document.
json op_stored(json const& request);

// Timetable generation, run in slices under a handle.
json op_generate(json const& request);
json op_generate_start(json const& request);
json op_generate_step(json const& request);
json op_generate_stop(json const& request);
json op_generate_result(json const& request);
json op_generate_discard(json const& request);
json op_widen_sections(json const& request);
json op_sample_timetable(json const& request);

// Turkish text.
json op_text(json const& request);

}  // namespace kelvora::engine::api
