#pragma once

// The placement rules that the changes and the feasibility maps of
// placement.cpp evaluate; nothing else includes this header.

#include "directory.h"
#include "model.h"
#include "model_index.h"
#include "placement.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora::engine::placement_rules {

// One slot that a change writes, by section position.
struct Write {
    int section;
    Slot slot;
    Place place;
};

// Evaluates the placement rules for a set of writes over one model without
// copying it: lookups see the writes laid over the model's grids.
class Rules {
public:
    Rules(Model const& model, Directory const& directory);

    ModelIndex const& index() const { return m_index; }
    Model const& model() const { return m_model; }

    std::string section_name(int section) const {
        return m_directory.section_name(m_model.sections[static_cast<size_t>(section)].key);
    }

    // The lesson of the section's plan row holding the shared id, or -1.
    int shared_row(int section, std::string const& shared_id) const;

    // Lock refusal for any write, or nullopt. `editing` is the branch the
    // user works in: other branches are named in the message.
    std::optional<Violation> lock_violation(std::vector<Write> const& writes, int editing) const;

    // Adds, for every written slot whose current lesson is replaced, that
    // lesson's partner slots (emptied with it).
    void add_displaced_partners(std::vector<Write>& writes) const;

    std::vector<Violation> post_write(std::vector<Write> const& writes) const;

    Place const& place_at(int section, Slot slot, bool after) const;

private:
    bool is_written(int section, Slot slot) const;

    // The plan row of the lesson at the slot, after (or before) the writes.
    int row_at(int section, Slot slot, bool after) const;

    // Unit of the lesson: a shared lesson of several branches is one unit.
    int unit_at(int section, Slot slot, bool after) const;

    int teacher_periods(std::string const& teacher, int day, bool after) const;

    int max_width() const;

    template <typename Add>
    void check_write(Write const& write, Add const& add) const;

    // Every other branch of the shared lesson has it at the same slot.
    template <typename Add>
    void check_shared_in_step(Write const& write, PlanItem const& item, Add const& add) const;

    // Each teacher of the written lesson: free of other lessons, available,
    // within the daily limit.
    template <typename Add>
    void check_teachers(Write const& write, int unit, Add const& add) const;

    template <typename Add>
    void check_rooms(Write const& write, PlanItem const& item, int unit, Add const& add) const;

    // Only a write that raises the day's count past the row's daily maximum
    // counts: a day stored over its maximum does not block moves within it.
    template <typename Add>
    void check_subject_daily_cap(Write const& write, PlanItem const& item, int row, Add const& add) const;

    Model const& m_model;
    Directory const& m_directory;
    ModelIndex m_index;
    mutable std::vector<Write> const* m_writes = nullptr;
};

}  // namespace kelvora::engine::placement_rules
