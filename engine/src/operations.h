#pragma once

#include "model.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelvora::engine {

// Every operation takes a model and returns a new one; the builder keeps the
// earlier models for undo.

Model add_section(Model model, std::string class_id, std::string section_id);
Model remove_section(Model model, std::string_view section_key);

// A new row with the plan item defaults (or the given values; an empty id is
// replaced by the next free one). The row is appended.
Model add_plan_row(Model model, std::string_view section_key, std::optional<PlanItem> values = std::nullopt);

enum class CellsOfRemovedRow {
    Clear,
    Keep,
};

// Replaces the row with the same id. When the teaching key, subject or parts
// change (and the old subject was not empty) the row's placed cells are
// rewritten; a shared row's partner rows take the same change.
Model update_plan_row(Model model, std::string_view section_key, PlanItem row);
Model remove_plan_row(Model model, std::string_view section_key, std::string_view row_id,
                      CellsOfRemovedRow cells = CellsOfRemovedRow::Clear);

// Makes the row a shared lesson with the given branches.
Model make_shared(Model model, std::string_view section_key, std::string_view row_id,
                  std::span<std::string const> partner_keys);
Model detach_shared(Model model, std::string_view section_key, std::string_view row_id);

enum class Teachers {
    Copy,
    KeepTargets,
};
Model copy_plan(Model model, std::string_view source_key, std::span<std::string const> target_keys,
                Teachers teachers);

Model toggle_lock(Model model, std::string_view section_key, Slot slot);
Model lock_all(Model model, std::string_view section_key);
Model unlock_all(Model model, std::string_view section_key);

// Empties every filled slot (with its partner slots) unless the slot's group
// holds a lock in any branch.
Model clear_section(Model model, std::string_view section_key);

Model add_room(Model model, std::string_view name);
Model rename_room(Model model, std::string_view room_id, std::string_view name);
Model remove_room(Model model, std::string_view room_id);

// Fields present in the patch are merged into the teacher's entry; an outer
// nullopt means "leave as is", an inner one "no limit".
struct TeacherPatch {
    std::optional<std::vector<Slot>> unavailable;
    std::optional<std::optional<int>> max_daily;
    std::optional<std::optional<int>> weekly_hours;
    std::optional<std::optional<int>> consecutive_lessons;
};
Model set_teacher_constraints(Model model, std::string_view teacher_id, TeacherPatch const& patch);

Model set_work_days(Model model, std::vector<int> days);

// Sorted, without repeats.
void normalise_slots(std::vector<Slot>& slots);

}  // namespace kelvora::engine
