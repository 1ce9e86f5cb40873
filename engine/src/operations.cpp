/*
 * Edits a timetable model: sections, plan rows, shared lessons, locks, rooms, teacher limits and
 * work days. Each operation takes the model by value and returns the changed copy; an unknown
 * section or row leaves it as it was. Edits that depend on placed cells first collect their
 * targets through a ModelIndex and write only afterwards, because the index describes the model as
 * it stood when built. Operations that change plans finish with drop_lonely_shared_ids(), so that
 * it sees the final rows.
 */
#include "operations.h"
#include "model_index.h"
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <set>

namespace kelvora::engine {

namespace {

// Gives a position rather than a pointer, since positions are what ModelIndex works with.
int row_position(Section const& section, std::string_view id) {
    for (size_t i = 0; i < section.plan.size(); ++i) {
        if (section.plan[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

// Slots whose cell belongs to the row, according to the index.
std::vector<Slot> row_slots(ModelIndex const& index, int section, int row) {
    std::vector<Slot> slots;
    auto const& grid = index.model().sections[static_cast<size_t>(section)].grid;
    for (int day = 0; day < days_in_week; ++day) {
        for (int period = 0; period < grid.width(); ++period) {
            // When two rows have the same teaching key, the index assigns the cells to the first,
            // so the second gets no slots. The row must not be -1, which would collect empty and
            // off-plan places.
            if (index.row_at(section, {day, period}) == row) slots.push_back({day, period});
        }
    }
    return slots;
}

bool lesson_changed(PlanItem const& before, PlanItem const& after) {
    // Subject and groups are compared as well as the key, so a change in either is noticed even if
    // the key stays equal. Changing only the weekly hours does not count as a changed lesson.
    return teaching_key(before) != teaching_key(after) || before.subject != after.subject ||
           before.groups != after.groups;
}

// Writes the row's new definition and, when its lesson changed, rewrites its
// placed cells. `slots` are the row's cells before the change.
void rewrite_row(Section& section, int row, PlanItem updated, std::vector<Slot> const& slots) {
    auto& current = section.plan[static_cast<size_t>(row)];
    // Decided before the assignment below, which overwrites the old row. A row whose old subject
    // was blank leaves its cells alone.
    bool const rewrite = lesson_changed(current, updated) && !trim(current.subject).empty();
    current = std::move(updated);
    if (!rewrite) return;
    // Built from the new definition, and one cell serves every slot of the row.
    Cell const cell = cell_for_row(current);
    for (auto const slot : slots) section.grid.set(slot, cell);
}

// The fields that the rows of one shared lesson have in common.
void copy_lesson_fields(PlanItem const& from, PlanItem& to) {
    // The row id and the shared id are left out: the first belongs to the row's own section, and
    // callers handle the second themselves.
    to.subject = from.subject;
    to.teacher_id = from.teacher_id;
    to.weekly_hours = from.weekly_hours;
    to.max_per_day = from.max_per_day;
    to.block = from.block;
    to.room_id = from.room_id;
    to.groups = from.groups;
}

void set_lock(Section& section, Slot slot, bool locked) {
    // Relies on the locks being sorted; inserting at the found position keeps them sorted and free
    // of duplicates. Asking for the state a slot already has does nothing, so callers may pass the
    // same slot twice.
    auto it = std::lower_bound(section.locks.begin(), section.locks.end(), slot);
    bool const present = it != section.locks.end() && *it == slot;
    if (locked && !present)
        section.locks.insert(it, slot);
    else if (!locked && present)
        section.locks.erase(it);
}

bool valid_slot(Slot slot) {
    // Only the lower bound of the period is tested, as the number of periods is not known here.
    return slot.day >= 0 && slot.day < days_in_week && slot.period >= 0;
}

}  // namespace

// Leaves the list sorted and unique, the form that the binary search in is_unavailable() needs.
void normalise_slots(std::vector<Slot>& slots) {
    std::erase_if(slots, [](Slot slot) { return !valid_slot(slot); });
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
}

Model add_section(Model model, std::string class_id, std::string section_id) {
    // The key joins both ids, so "9" and "A" give "9-A". It is built before the ids are moved into
    // the section.
    std::string key = class_id + "-" + section_id;
    // An existing key is refused, since lookups return the first match and a second section with
    // that key could not be reached.
    if (class_id.empty() || section_id.empty() || model.find_section(key)) return model;
    Section section;
    section.key = std::move(key);
    section.class_id = std::move(class_id);
    section.section_id = std::move(section_id);
    // The grid starts empty, with the width taken from the current settings.
    section.grid = Grid(model.settings.period_count());
    model.sections.push_back(std::move(section));
    return model;
}

Model remove_section(Model model, std::string_view section_key) {
    std::erase_if(model.sections, [&](Section const& section) { return section.key == section_key; });
    // Removing a section can leave a shared lesson with fewer branches, hence the check
    // afterwards.
    drop_lonely_shared_ids(model);
    return model;
}

Model add_plan_row(Model model, std::string_view section_key, std::optional<PlanItem> values) {
    auto* section = model.find_section(section_key);
    if (section == nullptr) return model;
    PlanItem row = values ? std::move(*values) : PlanItem{};
    // Ids must be unique within the section, because later edits find a row by its id. A blank or
    // already used id is replaced, not refused.
    if (trim(row.id).empty() || section->find_row(row.id)) row.id = next_row_id(*section);
    // A split needs at least two parts, so a single group is dropped and the row becomes an
    // ordinary one.
    if (row.groups.size() < 2) row.groups.clear();
    // Parts carry their own rooms, so a split row has none of its own. This runs after the groups
    // are cleaned up, as that can end the split.
    if (row.is_split()) row.room_id.reset();
    section->plan.push_back(std::move(row));
    drop_lonely_shared_ids(model);
    return model;
}

// Replaces the row with the same id and carries the common fields over to its shared partners.
// Placed cells follow when the lesson itself changed.
Model update_plan_row(Model model, std::string_view section_key, PlanItem row) {
    int const position = [&] {
        auto const* section = model.find_section(section_key);
        return section ? row_position(*section, row.id) : -1;
    }();
    if (position < 0) return model;
    // The row is cleaned before anything is copied from it, so that partner rows receive the
    // cleaned groups and room too.
    if (row.groups.size() < 2) row.groups.clear();
    if (row.is_split()) row.room_id.reset();

    // Every change is computed against the cells as they stood before it.
    std::vector<std::tuple<int, int, PlanItem, std::vector<Slot>>> updates;
    {
        ModelIndex const index(model);
        int const section = index.section_position(section_key);
        auto const& before = model.sections[static_cast<size_t>(section)].plan[static_cast<size_t>(position)];
        // Partners are found through the old shared id, so a row that arrives with a different one
        // or none still updates the branches it was shared with until now.
        if (before.shared_id) {
            for (auto const& [other, other_row] : index.shared_rows(*before.shared_id)) {
                // The edited row is added separately below, with all its fields and not just the
                // common ones.
                if (other == section) continue;
                PlanItem partner =
                    model.sections[static_cast<size_t>(other)].plan[static_cast<size_t>(other_row)];
                copy_lesson_fields(row, partner);
                updates.emplace_back(other, other_row, std::move(partner),
                                     row_slots(index, other, other_row));
            }
        }
        // Must come after the loop, because the row is moved away here and the loop still copies
        // from it.
        updates.emplace_back(section, position, std::move(row), row_slots(index, section, position));
    }
    // Rows are replaced in place and none is added or removed, so the positions collected above
    // stay valid.
    for (auto& [section, position, updated, slots] : updates)
        rewrite_row(model.sections[static_cast<size_t>(section)], position, std::move(updated), slots);
    drop_lonely_shared_ids(model);
    return model;
}

Model remove_plan_row(Model model, std::string_view section_key, std::string_view row_id,
                      CellsOfRemovedRow cells) {
    // Slots and position are gathered in a block of their own: the index is built from the model
    // before the edit and must not be asked again after it.
    std::vector<Slot> slots;
    int position = -1;
    {
        ModelIndex const index(model);
        int const section = index.section_position(section_key);
        if (section < 0) return model;
        position = row_position(model.sections[static_cast<size_t>(section)], row_id);
        if (position < 0) return model;
        slots = row_slots(index, section, position);
    }
    auto& section = *model.find_section(section_key);
    // Otherwise the cells stay on the grid without this row. Cells in partner branches are not
    // touched in either case.
    if (cells == CellsOfRemovedRow::Clear) {
        for (auto const slot : slots) {
            section.grid.set(slot, std::nullopt);
            // The lock goes together with the cell, so that no lock remains on a place that was
            // just emptied.
            set_lock(section, slot, false);
        }
    }
    // The row is erased last, with the position found before; clearing cells does not shift the
    // plan.
    section.plan.erase(section.plan.begin() + position);
    drop_lonely_shared_ids(model);
    return model;
}

// Joins the row with one row in each partner section under a common shared id. A partner without a
// suitable row gets a new one.
Model make_shared(Model model, std::string_view section_key, std::string_view row_id,
                  std::span<std::string const> partner_keys) {
    auto* source_section = model.find_section(section_key);
    if (source_section == nullptr) return model;
    int const source_position = row_position(*source_section, row_id);
    if (source_position < 0) return model;
    // An existing shared id is reused, so sharing again with further branches extends the same
    // lesson instead of starting another.
    std::string const shared_id =
        source_section->plan[static_cast<size_t>(source_position)].shared_id.value_or(next_shared_id(model));
    source_section->plan[static_cast<size_t>(source_position)].shared_id = shared_id;
    // Copied after the id was set, so rows created from it belong to the shared lesson.
    PlanItem const source = source_section->plan[static_cast<size_t>(source_position)];
    std::string const key = teaching_key(source);

    std::vector<std::tuple<int, int, PlanItem, std::vector<Slot>>> updates;
    std::vector<std::pair<int, PlanItem>> additions;
    {
        ModelIndex const index(model);
        for (auto const& partner_key : partner_keys) {
            int const section = index.section_position(partner_key);
            // Unknown partners and the source section itself are skipped; the others are still
            // joined.
            if (section < 0 || partner_key == section_key) continue;
            auto const& plan = model.sections[static_cast<size_t>(section)].plan;
            int found = -1;
            // A row already holding the shared id is preferred. Only if there is none does the
            // next loop look for an unshared row with the same teaching key; a row that belongs to
            // another shared lesson is never taken over.
            for (size_t i = 0; i < plan.size() && found < 0; ++i) {
                if (plan[i].shared_id == shared_id) found = static_cast<int>(i);
            }
            for (size_t i = 0; i < plan.size() && found < 0; ++i) {
                if (!plan[i].shared_id && teaching_key(plan[i]) == key) found = static_cast<int>(i);
            }
            if (found >= 0) {
                PlanItem updated = plan[static_cast<size_t>(found)];
                // The partner keeps its own row id and takes the lesson's fields; its slots are
                // recorded so that its cells can be rewritten.
                copy_lesson_fields(source, updated);
                updated.shared_id = shared_id;
                updates.emplace_back(section, found, std::move(updated), row_slots(index, section, found));
            } else {
                PlanItem added = source;
                // Row ids are per section, so the source's id cannot simply be carried over.
                added.id = next_row_id(model.sections[static_cast<size_t>(section)]);
                added.shared_id = shared_id;
                additions.emplace_back(section, std::move(added));
            }
        }
    }
    for (auto& [section, position, updated, slots] : updates)
        rewrite_row(model.sections[static_cast<size_t>(section)], position, std::move(updated), slots);
    // New rows are appended after the updates. They have no cells to rewrite, and adding them at
    // the end leaves existing positions unchanged.
    for (auto& [section, added] : additions)
        model.sections[static_cast<size_t>(section)].plan.push_back(std::move(added));
    drop_lonely_shared_ids(model);
    return model;
}

// Takes only this row out of the shared lesson. Its cells stay where they are, and the other
// branches are left to the final check.
Model detach_shared(Model model, std::string_view section_key, std::string_view row_id) {
    auto* section = model.find_section(section_key);
    if (section == nullptr) return model;
    int const position = row_position(*section, row_id);
    if (position < 0) return model;
    section->plan[static_cast<size_t>(position)].shared_id.reset();
    drop_lonely_shared_ids(model);
    return model;
}

// Replaces the whole plan of each target with the source's rows. The targets' grids are not
// changed here.
Model copy_plan(Model model, std::string_view source_key, std::span<std::string const> target_keys,
                Teachers teachers) {
    auto const* source_section = model.find_section(source_key);
    if (source_section == nullptr) return model;
    std::vector<PlanItem> const source = source_section->plan;
    for (auto const& target_key : target_keys) {
        auto* target = model.find_section(target_key);
        if (target == nullptr || target_key == source_key) continue;
        // Must be filled before the target's plan is replaced. If several rows have the same
        // subject, the teacher of the last one wins.
        std::map<std::string, std::string> teacher_for_subject;
        for (auto const& row : target->plan) {
            if (row.teacher_id) teacher_for_subject[normal_form(row.subject)] = *row.teacher_id;
        }
        std::vector<PlanItem> plan;
        for (auto const& row : source) {
            PlanItem copy = row;
            // Numbered afresh from p1, which is unique because the old rows are all discarded.
            copy.id = "p" + std::to_string(plan.size() + 1);
            // A copied row stands alone; keeping the id would add the target to the source's
            // shared lesson.
            copy.shared_id.reset();
            if (teachers == Teachers::KeepTargets) {
                // If the target had "Maths" with teacher t1, the copied "Maths" row gets t1. A
                // subject the target did not have is left without a teacher.
                auto it = teacher_for_subject.find(normal_form(row.subject));
                copy.teacher_id =
                    it == teacher_for_subject.end() ? std::nullopt : std::optional<std::string>(it->second);
                // The map knows only teachers set on whole rows, so the parts of a split row are
                // cleared rather than matched.
                for (auto& part : copy.groups) part.teacher_id.reset();
            }
            plan.push_back(std::move(copy));
        }
        target->plan = std::move(plan);
    }
    drop_lonely_shared_ids(model);
    return model;
}

// Flips the lock of one slot and gives its partner cells the same state.
Model toggle_lock(Model model, std::string_view section_key, Slot slot) {
    if (!valid_slot(slot)) return model;
    std::vector<SectionSlot> partners;
    bool locked = false;
    {
        auto const* section = model.find_section(section_key);
        if (section == nullptr) return model;
        // The chosen section alone decides the new state. If it is unlocked and a partner is
        // locked, both end up locked; flipping each one separately would keep them apart.
        locked = !section->is_locked(slot);
        partners = ModelIndex(model).partners(section_key, slot);
    }
    set_lock(*model.find_section(section_key), slot, locked);
    for (auto const& partner : partners)
        set_lock(*model.find_section(partner.section_key), partner.slot, locked);
    return model;
}

namespace {

// Common path of lock_all() and unlock_all(), which also reaches partner cells in other sections.
Model set_section_locks(Model model, std::string_view section_key, bool locked) {
    std::vector<SectionSlot> targets;
    {
        auto const* section = model.find_section(section_key);
        if (section == nullptr) return model;
        ModelIndex const index(model);
        std::vector<Slot> slots;
        // Locking walks the filled cells only. Unlocking starts from the stored locks, so a lock
        // on an empty place is removed as well.
        if (locked) {
            for (int day = 0; day < days_in_week; ++day) {
                for (int period = 0; period < section->grid.width(); ++period) {
                    if (section->grid.at({day, period})) slots.push_back({day, period});
                }
            }
        } else {
            // A copy, together with the target list: set_lock() erases from the section's own
            // locks, which would break a loop running over them.
            slots = section->locks;
        }
        for (auto const slot : slots) {
            targets.push_back({section->key, slot});
            for (auto& partner : index.partners(section_key, slot)) targets.push_back(std::move(partner));
        }
    }
    for (auto const& target : targets) set_lock(*model.find_section(target.section_key), target.slot, locked);
    return model;
}

}  // namespace

Model lock_all(Model model, std::string_view section_key) {
    return set_section_locks(std::move(model), section_key, true);
}

Model unlock_all(Model model, std::string_view section_key) {
    return set_section_locks(std::move(model), section_key, false);
}

// Empties the section's unlocked cells together with their partners, so that a shared lesson is
// either cleared in all its placed branches or kept in all.
Model clear_section(Model model, std::string_view section_key) {
    std::vector<SectionSlot> cleared;
    {
        auto const* section = model.find_section(section_key);
        if (section == nullptr) return model;
        ModelIndex const index(model);
        for (int day = 0; day < days_in_week; ++day) {
            for (int period = 0; period < section->grid.width(); ++period) {
                Slot const slot{day, period};
                if (!section->grid.at(slot)) continue;
                auto group = index.partners(section_key, slot);
                // The section's own cell is added so that the lock test below covers the whole
                // group.
                group.push_back({section->key, slot});
                // One lock anywhere in the group protects it: if only a partner branch is locked,
                // the cell in this section stays too.
                bool const locked = std::any_of(group.begin(), group.end(), [&](SectionSlot const& member) {
                    return model.find_section(member.section_key)->is_locked(member.slot);
                });
                if (!locked) cleared.insert(cleared.end(), group.begin(), group.end());
            }
        }
    }
    // Writing starts only after every group was judged, so the loop above sees the grid unchanged.
    for (auto const& target : cleared)
        model.find_section(target.section_key)->grid.set(target.slot, std::nullopt);
    return model;
}

Model add_room(Model model, std::string_view name) {
    model.settings.rooms.push_back({next_room_id(model.settings), std::string(trim(name))});
    return model;
}

Model rename_room(Model model, std::string_view room_id, std::string_view name) {
    for (auto& room : model.settings.rooms) {
        if (room.id == room_id) room.name = std::string(trim(name));
    }
    return model;
}

Model remove_room(Model model, std::string_view room_id) {
    std::erase_if(model.settings.rooms, [&](Room const& room) { return room.id == room_id; });
    // The room id may be referred to by whole rows and by the parts of split rows; both are reset
    // so that no plan points to a removed room.
    for (auto& section : model.sections) {
        for (auto& row : section.plan) {
            if (row.room_id == room_id) row.room_id.reset();
            for (auto& part : row.groups) {
                if (part.room_id == room_id) part.room_id.reset();
            }
        }
    }
    return model;
}

// Changes only the fields that the patch sets; the others keep their values.
Model set_teacher_constraints(Model model, std::string_view teacher_id, TeacherPatch const& patch) {
    // Trimmed, so that an id with stray spaces reaches the same teacher. A blank id would create a
    // nameless entry and is refused.
    std::string id(trim(teacher_id));
    if (id.empty()) return model;
    // Creates the entry when the teacher is not known yet.
    auto& teacher = model.teachers[id];
    // A limit of zero or less means no limit: 0 clears the field, 5 is stored.
    auto const positive = [](std::optional<int> value) { return value && *value > 0 ? value : std::nullopt; };
    if (patch.unavailable) {
        teacher.unavailable = *patch.unavailable;
        // The search in is_unavailable() fails on an unsorted list, so the patch's slots are put
        // in order here.
        normalise_slots(teacher.unavailable);
    }
    if (patch.max_daily) teacher.max_daily = positive(*patch.max_daily);
    if (patch.weekly_hours) teacher.weekly_hours = positive(*patch.weekly_hours);
    if (patch.consecutive_lessons) teacher.consecutive_lessons = positive(*patch.consecutive_lessons);
    return model;
}

Model set_work_days(Model model, std::vector<int> days) {
    // Days are made valid, ascending and unique: 2, 0, 2, -1 becomes 0, 2. An empty list is
    // accepted and leaves no work days.
    std::erase_if(days, [](int day) { return day < 0 || day >= days_in_week; });
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    model.settings.work_days = std::move(days);
    return model;
}

}  // namespace kelvora::engine
