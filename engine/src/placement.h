#pragma once

#include "directory.h"
#include "model.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora::engine {

// A rule that a manual change would break.
struct Violation {
    std::string code;
    std::string message;
    std::optional<SectionSlot> at;
    std::optional<std::string> teacher_id;
    std::optional<std::string> room_id;
};

struct Change {
    bool applied = false;
    Model model;                        // the new model when applied, else the old one
    std::vector<Violation> violations;  // the first one is shown
    std::vector<SectionSlot> changed;   // every slot written, partners included
};

// The lesson of a plan row placed at the slot (with its partner branches).
Change place_row(Model const& model, Directory const& directory, std::string_view section_key, Slot slot,
                 std::string_view row_id);
// Any lesson (also one that is not in the plan) placed at the slot.
Change place_cell(Model const& model, Directory const& directory, std::string_view section_key, Slot slot,
                  Cell cell);
// Empties the slot and its partner slots.
Change clear_slot(Model const& model, Directory const& directory, std::string_view section_key, Slot slot);
// Moves the cell onto the target, exchanging what stands there.
Change move_cell(Model const& model, Directory const& directory, SectionSlot from, SectionSlot to);

enum class Drop {
    Allowed,    // the lesson lands there
    Swaps,      // allowed, and the target's lesson moves to the source
    Unchanged,  // the cell's own slot
    Refused,
};

struct SlotFeasibility {
    Slot slot;
    Drop drop = Drop::Refused;
    std::string reason;                 // the first violation when refused
    std::vector<SectionSlot> partners;  // slots of other branches that would change
};

// For every slot of the branch's week (days 0 to 6, every period of the table
// or the grid), whether the plan row could be placed there.
std::vector<SlotFeasibility> row_feasibility(Model const& model, Directory const& directory,
                                             std::string_view section_key, std::string_view row_id);
// For every slot of the branch's week, whether the cell could move there.
std::vector<SlotFeasibility> move_feasibility(Model const& model, Directory const& directory,
                                              SectionSlot from);

}  // namespace kelvora::engine
