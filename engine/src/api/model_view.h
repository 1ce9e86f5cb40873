#pragma once

// What a view of an open model needs after a change: the parts of the stored
// document that differ from the model it was made from, so that a caller
// keeping the written document patches it instead of reading it whole.

#include "model.h"

#include <nlohmann/json.hpp>

namespace kelvora::engine::api {

// {"settings"?: the stored settings without `plans` and `locks`,
//  "teacherSettings"?: the stored `teacher_settings`,
//  "order"?: every section key in document order, when the keys changed,
//  "sections": {key: {"plan", "locks", "entry"}} for each changed section}.
// `locks` is an empty array where the document has no locks for the section;
// `entry` is the section's member of `timetables`. Without a base every part
// is present: the patch of an empty document.
nlohmann::json view_patch(Model const* base, Model const& next);

// Keeps `next` open as a new model and answers {"handle", "view"}; when it
// holds the same timetable as `base` the base's handle is answered instead,
// with "modified": false and no view.
nlohmann::json open_changed(int base_handle, Model const& base, Model next);

}  // namespace kelvora::engine::api
