/*
 * Turns each timetable edit into a list of writes, one per affected slot, including the slots of
 * partner branches that share a lesson. The list is checked for locks first and then for the rule
 * violations it would cause, and it reaches a copy of the model only if both checks pass, so an
 * edit happens whole or not at all. The feasibility functions build their lists with the same
 * helpers and run the same checks without writing, which keeps the preview of a drop in line with
 * its result. Rules is built anew for each call from the model and directory passed in.
 */
#include "placement.h"
#include "placement_rules.h"
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <set>
#include <variant>

namespace kelvora::engine {

namespace {

using placement_rules::Rules;
using placement_rules::Write;

// The result carries the untouched model, so a caller can take change.model whether or not the
// edit went through.
Change refused(Model const& model, Violation violation) {
    Change change;
    change.model = model;
    change.violations.push_back(std::move(violation));
    return change;
}

Violation section_missing() {
    return {"section-missing", "Şube bulunamadı.", std::nullopt, std::nullopt, std::nullopt};
}

// The writes of placing a lesson: the slot, the partner rows' lessons at the
// same slot in their branches, and the emptied partners of what stood there.
std::vector<Write> placement_writes(Rules const& rules, int section, Slot slot, Cell const& cell) {
    // The edited slot comes first and is written even when the cell belongs to no plan row.
    std::vector<Write> writes{{section, slot, cell}};
    // The plan row is found through the teaching key of the cell. A negative result means that the
    // plan has no such lesson, and then no branch is treated as sharing it.
    int const row = rules.index().row_for_key(section, teaching_key(cell));
    if (row >= 0) {
        auto const& item =
            rules.model().sections[static_cast<size_t>(section)].plan[static_cast<size_t>(row)];
        // A shared id held by a single branch has nobody to follow and is treated as a plain row.
        if (item.shared_id && rules.index().shared_holders(*item.shared_id) >= 2) {
            // Starting with the edited branch keeps it from being written twice. A branch that
            // holds two rows under the same id gets one write, from the row listed first;
            // otherwise two lessons would compete for one slot.
            std::vector<int> seen{section};
            for (auto const& [other, other_row] : rules.index().shared_rows(*item.shared_id)) {
                if (std::find(seen.begin(), seen.end(), other) != seen.end()) continue;
                seen.push_back(other);
                // The partner's cell is built from its own plan row, not copied from the cell
                // being placed.
                writes.push_back({other, slot,
                                  cell_for_row(rules.model()
                                                   .sections[static_cast<size_t>(other)]
                                                   .plan[static_cast<size_t>(other_row)])});
            }
        }
    }
    // Comes last because it works on the list built so far, which by now also names the partner
    // slots about to be overwritten.
    rules.add_displaced_partners(writes);
    return writes;
}

// Exchanging two slots within a branch, carried transitively into every
// branch reached through partner slots of either slot.
std::vector<Write> exchange_writes(Rules const& rules, int section, Slot a, Slot b) {
    // The list grows while it is walked, so the loop uses an index; push_back could invalidate
    // iterators. Say 5-A swaps slots a and b, 5-B shares its lesson at a, and 5-C shares a lesson
    // with 5-B at b: 5-B is found from 5-A, then 5-C from 5-B, and all three swap. Stopping after
    // the first step would tear the lesson of 5-B and 5-C apart.
    std::vector<int> branches{section};
    for (size_t i = 0; i < branches.size(); ++i) {
        for (Slot slot : {a, b}) {
            for (auto const& [partner, at] : rules.index().partners(branches[i], slot)) {
                (void)at;
                // Partners point back at each other, so without this test the walk would never
                // end.
                if (std::find(branches.begin(), branches.end(), partner) == branches.end())
                    branches.push_back(partner);
            }
        }
    }
    std::vector<Write> writes;
    for (int branch : branches) {
        auto const& grid = rules.model().sections[static_cast<size_t>(branch)].grid;
        // Both places are read from the unchanged model, so neither write can spoil the other. An
        // empty place is carried across like a lesson, which makes a move to a free slot the same
        // operation as a swap.
        writes.push_back({branch, b, grid.at(a)});
        writes.push_back({branch, a, grid.at(b)});
    }
    return writes;
}

// A lock ends the check at once with one violation, while the rule check returns its whole list.
// The model is copied for writing after both have passed.
Change apply(Model const& model, Rules const& rules, std::vector<Write> const& writes, int editing) {
    if (auto violation = rules.lock_violation(writes, editing)) return refused(model, std::move(*violation));
    auto violations = rules.post_write(writes);
    if (!violations.empty()) {
        Change change;
        change.model = model;
        change.violations = std::move(violations);
        return change;
    }
    Change change;
    change.applied = true;
    change.model = model;
    for (auto const& write : writes) {
        auto& section = change.model.sections[static_cast<size_t>(write.section)];
        // A write that matches what is already there is left out of changed. An edit can therefore
        // be applied and still report no changed slots, for example when the same lesson is placed
        // again.
        if (section.grid.at(write.slot) == write.place) continue;
        section.grid.set(write.slot, write.place);
        change.changed.push_back({section.key, write.slot});
    }
    return change;
}

// The period is held against a fixed limit, not against the width of the week, so a slot past the
// configured lessons still passes.
bool valid_slot(Slot slot) {
    return slot.day >= 0 && slot.day < days_in_week && slot.period >= 0 && slot.period < 64;
}

Violation invalid_slot() {
    return {"invalid-slot", "Geçersiz ders saati.", std::nullopt, std::nullopt, std::nullopt};
}

// Uses the same threshold of two holders as placing does, so a lesson whose partners are gone can
// still move to another branch.
bool is_shared_cell(Rules const& rules, int section, Slot slot) {
    auto const* shared = rules.index().shared_at(section, slot);
    return shared != nullptr && rules.index().shared_holders(*shared) >= 2;
}

// The writes of moving `from` onto `to`, or the refusal. Empty writes: the
// move changes nothing.
std::variant<std::vector<Write>, Violation> move_writes(Rules const& rules, int from_section, Slot from,
                                                        int to_section, Slot to) {
    auto const& model = rules.model();
    auto const& source = model.sections[static_cast<size_t>(from_section)];
    auto const& target = model.sections[static_cast<size_t>(to_section)];
    // Locks are tested before anything else, the source first, so if both ends are locked the
    // message speaks of the source. A locked slot moved onto itself is refused too, not treated as
    // unchanged.
    for (auto const& [section, slot] : {std::pair{from_section, from}, std::pair{to_section, to}}) {
        if (model.sections[static_cast<size_t>(section)].is_locked(slot)) {
            std::string message = slot_label(slot) + " sabitlenmiş; önce kilidi kaldırın.";
            // The branch is named when the lock sits in the other one, since the slot label alone
            // would seem to mean the branch being edited.
            if (section != from_section) message = rules.section_name(section) + ": " + message;
            return Violation{"locked", std::move(message),
                             SectionSlot{model.sections[static_cast<size_t>(section)].key, slot},
                             std::nullopt, std::nullopt};
        }
    }
    // One filled end is enough to go on: moving an empty slot onto a lesson brings that lesson
    // back to the empty slot.
    if ((from_section == to_section && from == to) || (!source.grid.at(from) && !target.grid.at(to)))
        return std::vector<Write>{};
    if (from_section != to_section) {
        // Either end is enough for a refusal, because a swap would also push the target's shared
        // lesson out of its branch.
        if (is_shared_cell(rules, from_section, from) || is_shared_cell(rules, to_section, to)) {
            return Violation{"shared-move",
                             "Ortak ders başka bir şubeye taşınamaz; aynı şubede başka bir saate taşıyın.",
                             std::nullopt, std::nullopt, std::nullopt};
        }
        // Neither end is shared here, so the two slots trade places and no partner has to follow.
        return std::vector<Write>{{to_section, to, source.grid.at(from)},
                                  {from_section, from, target.grid.at(to)}};
    }
    return exchange_writes(rules, from_section, from, to);
}

}  // namespace

Change place_cell(Model const& model, Directory const& directory, std::string_view section_key, Slot slot,
                  Cell cell) {
    Rules const rules(model, directory);
    int const section = rules.index().section_position(section_key);
    if (section < 0) return refused(model, section_missing());
    if (!valid_slot(slot)) return refused(model, invalid_slot());
    // One group is no split, so it is dropped before the teaching key is looked up and the cell is
    // stored.
    if (cell.groups.size() < 2) cell.groups.clear();
    return apply(model, rules, placement_writes(rules, section, slot, cell), section);
}

// Row ids are looked up within the branch, as different branches may use the same id. The slot is
// checked later, in place_cell.
Change place_row(Model const& model, Directory const& directory, std::string_view section_key, Slot slot,
                 std::string_view row_id) {
    auto const* section = model.find_section(section_key);
    if (section == nullptr) return refused(model, section_missing());
    auto const* row = section->find_row(row_id);
    if (row == nullptr)
        return refused(model,
                       {"row-missing", "Ders planda bulunamadı.", std::nullopt, std::nullopt, std::nullopt});
    return place_cell(model, directory, section_key, slot, cell_for_row(*row));
}

Change clear_slot(Model const& model, Directory const& directory, std::string_view section_key, Slot slot) {
    Rules const rules(model, directory);
    int const section = rules.index().section_position(section_key);
    if (section < 0) return refused(model, section_missing());
    std::vector<Write> writes{{section, slot, std::nullopt}};
    // Partners are emptied at the slot reported for them, and as part of the same list they go
    // through the same checks as the edited slot.
    for (auto const& [partner, at] : rules.index().partners(section, slot))
        writes.push_back({partner, at, std::nullopt});
    return apply(model, rules, writes, section);
}

Change move_cell(Model const& model, Directory const& directory, SectionSlot from, SectionSlot to) {
    Rules const rules(model, directory);
    int const from_section = rules.index().section_position(from.section_key);
    int const to_section = rules.index().section_position(to.section_key);
    if (from_section < 0 || to_section < 0) return refused(model, section_missing());
    if (!valid_slot(from.slot) || !valid_slot(to.slot)) return refused(model, invalid_slot());
    // Gives either the writes or a refusal. The locks at the two ends have been tested by then;
    // apply tests the whole list, which may reach into further branches.
    auto writes = move_writes(rules, from_section, from.slot, to_section, to.slot);
    if (auto* violation = std::get_if<Violation>(&writes)) return refused(model, std::move(*violation));
    return apply(model, rules, std::get<std::vector<Write>>(writes), from_section);
}

namespace {

// A grid can be wider than the current lesson count when it still holds late lessons. With 6
// lessons set and a grid 8 wide the result is 8, so the last two columns are judged too.
int week_width(Model const& model, Section const& section) {
    return std::max(model.settings.period_count(), section.grid.width());
}

// Follows the order of apply, locks before rules, so the reason shown matches the first violation
// the real edit would return. The passed verdict stands if neither check objects.
SlotFeasibility judge(Rules const& rules, Slot slot, int editing, std::vector<Write> const& writes,
                      Drop allowed) {
    SlotFeasibility result{slot, allowed, {}, {}};
    if (auto violation = rules.lock_violation(writes, editing)) {
        result.drop = Drop::Refused;
        result.reason = violation->message;
        return result;
    }
    auto const violations = rules.post_write(writes);
    if (!violations.empty()) {
        result.drop = Drop::Refused;
        result.reason = violations.front().message;
        return result;
    }
    // Lists the slots outside the edited branch that the drop would touch, emptied ones included.
    // A branch pulled into a swap appears twice, once for each slot.
    for (auto const& write : writes) {
        if (write.section != editing)
            result.partners.push_back(
                {rules.model().sections[static_cast<size_t>(write.section)].key, write.slot});
    }
    return result;
}

}  // namespace

// The map runs day by day over the whole week, not just the work days, so the entry for a slot
// sits at day * width + period: with a width of 8, day 2 and period 3 give 19. An unknown branch
// or row gives an empty map.
std::vector<SlotFeasibility> row_feasibility(Model const& model, Directory const& directory,
                                             std::string_view section_key, std::string_view row_id) {
    std::vector<SlotFeasibility> map;
    Rules const rules(model, directory);
    int const section = rules.index().section_position(section_key);
    if (section < 0) return map;
    auto const* row = model.sections[static_cast<size_t>(section)].find_row(row_id);
    if (row == nullptr) return map;
    Cell const cell = cell_for_row(*row);
    int const width = week_width(model, model.sections[static_cast<size_t>(section)]);
    for (int day = 0; day < days_in_week; ++day) {
        for (int period = 0; period < width; ++period) {
            Slot const slot{day, period};
            // Allowed also stands for a filled slot, because placing a row overwrites the lesson
            // there instead of swapping it.
            map.push_back(
                judge(rules, slot, section, placement_writes(rules, section, slot, cell), Drop::Allowed));
        }
    }
    return map;
}

std::vector<SlotFeasibility> move_feasibility(Model const& model, Directory const& directory,
                                              SectionSlot from) {
    std::vector<SlotFeasibility> map;
    Rules const rules(model, directory);
    int const section = rules.index().section_position(from.section_key);
    if (section < 0 || !valid_slot(from.slot)) return map;
    auto const& grid = model.sections[static_cast<size_t>(section)].grid;
    int const width = week_width(model, model.sections[static_cast<size_t>(section)]);
    for (int day = 0; day < days_in_week; ++day) {
        for (int period = 0; period < width; ++period) {
            Slot const slot{day, period};
            // Answered before move_writes is asked, which would report a locked source slot as
            // refused even when it is dropped on itself.
            if (slot == from.slot) {
                map.push_back({slot, Drop::Unchanged, {}, {}});
                continue;
            }
            auto writes = move_writes(rules, section, from.slot, section, slot);
            // Both ends lie in one branch, so the refusal here is about a lock. If the source is
            // locked, every slot but its own gets this answer.
            if (auto* violation = std::get_if<Violation>(&writes)) {
                map.push_back({slot, Drop::Refused, violation->message, {}});
                continue;
            }
            auto const& list = std::get<std::vector<Write>>(writes);
            // The source slot was handled above, so an empty list means that both slots are empty.
            if (list.empty()) {
                map.push_back({slot, Drop::Unchanged, {}, {}});
                continue;
            }
            // A filled target sends its lesson back to the source slot, which is reported as a
            // swap if the checks allow it.
            map.push_back(judge(rules, slot, section, list, grid.at(slot) ? Drop::Swaps : Drop::Allowed));
        }
    }
    return map;
}

}  // namespace kelvora::engine
