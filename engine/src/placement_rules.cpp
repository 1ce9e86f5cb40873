/*
 * Judges a list of slot writes against one timetable model without building the changed model.
 * Lookups take an `after` flag: with it they read the writes laid over the stored grids, without
 * it the grids as stored, so a daily limit can compare both states. post_write lends its list to
 * the lookups through m_writes and sends each lesson being placed through the checks. Locks and
 * displaced partner slots are handled by separate methods that work on the same kind of list.
 */
#include "placement_rules.h"
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <set>

namespace kelvora::engine::placement_rules {

namespace {

// A split cell is matched through its groups alone; its own teacher_id is not looked at.
bool has_teacher(Cell const& cell, std::string const& teacher) {
    if (cell.is_split()) {
        return std::any_of(cell.groups.begin(), cell.groups.end(),
                           [&](CellPart const& part) { return part.teacher_id == teacher; });
    }
    return cell.teacher_id == teacher;
}

}  // namespace

// Model and directory are held by reference and must outlive this object. The index is built once,
// here, so a model edited afterwards would no longer agree with it.
Rules::Rules(Model const& model, Directory const& directory)
    : m_model(model), m_directory(directory), m_index(model) {}

int Rules::shared_row(int section, std::string const& shared_id) const {
    for (auto const& [s, r] : m_index.shared_rows(shared_id)) {
        if (s == section) return r;
    }
    return -1;
}

// Stops at the first locked slot in write order. Writes that empty a slot are refused too, since
// `place` plays no part.
std::optional<Violation> Rules::lock_violation(std::vector<Write> const& writes, int editing) const {
    for (auto const& write : writes) {
        auto const& section = m_model.sections[static_cast<size_t>(write.section)];
        if (!section.is_locked(write.slot)) continue;
        std::string message = slot_label(write.slot) + " sabitlenmiş; önce kilidi kaldırın.";
        if (write.section != editing) message = section_name(write.section) + ": " + message;
        return Violation{"locked", std::move(message), SectionSlot{section.key, write.slot}, std::nullopt,
                         std::nullopt};
    }
    return std::nullopt;
}

void Rules::add_displaced_partners(std::vector<Write>& writes) const {
    // Fixed before the loop because the list grows inside it: appended slots are emptied, and
    // their own partners are not followed.
    size_t const original = writes.size();
    for (size_t i = 0; i < original; ++i) {
        // A copy, since push_back below may reallocate the vector.
        auto const write = writes[i];
        if (!m_model.sections[static_cast<size_t>(write.section)].grid.at(write.slot)) continue;
        for (auto const& entry : m_index.partners(write.section, write.slot)) {
            int const partner = entry.first;
            Slot const slot = entry.second;
            bool const written = std::any_of(writes.begin(), writes.end(), [&](Write const& w) {
                return w.section == partner && w.slot == slot;
            });
            if (!written) writes.push_back({partner, slot, std::nullopt});
        }
    }
}

// Findings follow the order of the writes and, within a write, the order of the checks, so
// reordering either can change which one is shown first.
std::vector<Violation> Rules::post_write(std::vector<Write> const& writes) const {
    // Switches the `after` lookups to this list, which belongs to the caller. The pointer is state
    // of the object, so two runs on one Rules must not overlap.
    m_writes = &writes;
    std::vector<Violation> violations;
    std::set<std::tuple<std::string, std::string, std::string, Slot, int>> seen;
    // Daily limits are one finding per day, whichever slot broke them.
    auto const add = [&](std::string code, std::string message, int section, Slot slot, std::string teacher,
                         std::string room) {
        bool const daily = code == "subject-daily-cap" || code == "teacher-daily-cap";
        int const branch = code == "subject-daily-cap" ? section : -1;
        // The key leaves the branch out except for subject-daily-cap: one unavailable teacher of a
        // lesson written to three branches gives one finding, at the first branch written. For
        // both daily codes period -1 replaces the real one, so {0, 2} and {0, 5} fall together.
        if (!seen.insert({code, teacher, room, daily ? Slot{slot.day, -1} : slot, branch}).second) return;
        violations.push_back({std::move(code), std::move(message),
                              SectionSlot{m_model.sections[static_cast<size_t>(section)].key, slot},
                              teacher.empty() ? std::nullopt : std::optional<std::string>(teacher),
                              room.empty() ? std::nullopt : std::optional<std::string>(room)});
    };
    for (auto const& write : writes) {
        // Emptied slots get no check of their own, yet the lookups still see them as empty.
        if (!write.place) continue;
        check_write(write, add);
    }
    m_writes = nullptr;
    return violations;
}

// A write with no place returns that empty place, hiding the stored lesson. For a written slot the
// reference points into the write list.
Place const& Rules::place_at(int section, Slot slot, bool after) const {
    if (after && m_writes != nullptr) {
        for (auto const& write : *m_writes) {
            if (write.section == section && write.slot == slot) return write.place;
        }
    }
    return m_model.sections[static_cast<size_t>(section)].grid.at(slot);
}

// Needs m_writes to be set, unlike place_at, which accepts null. The `after` lookups of rows and
// units therefore work only while post_write runs.
bool Rules::is_written(int section, Slot slot) const {
    return std::any_of(m_writes->begin(), m_writes->end(),
                       [&](Write const& w) { return w.section == section && w.slot == slot; });
}

int Rules::row_at(int section, Slot slot, bool after) const {
    if (after && is_written(section, slot)) {
        auto const& place = place_at(section, slot, true);
        // The index was built from the stored lessons, so a pending lesson finds its plan row by
        // teaching key; -1 means empty or not in the plan.
        return place ? m_index.row_for_key(section, teaching_key(*place)) : -1;
    }
    return m_index.row_at(section, slot);
}

int Rules::unit_at(int section, Slot slot, bool after) const {
    int const row = row_at(section, slot, after);
    if (row < 0) return section;
    auto const& item = m_model.sections[static_cast<size_t>(section)].plan[static_cast<size_t>(row)];
    if (!item.shared_id || m_index.shared_holders(*item.shared_id) < 2) return section;
    auto const& rows = m_index.shared_rows(*item.shared_id);
    // Branches holding one shared lesson get the same number, taken from its first index entry.
    // Starting at the section count keeps it apart from plain branch numbers: with 4 branches and
    // a first entry of branch 1, row 2, the unit is 4 + 1000 + 2 = 1006. Rows must stay below 1000
    // for units to remain distinct.
    return static_cast<int>(m_model.sections.size()) + rows.front().first * 1000 + rows.front().second;
}

// Counts periods, not lessons: the break at the first branch found makes a lesson shared by three
// branches weigh one.
int Rules::teacher_periods(std::string const& teacher, int day, bool after) const {
    int count = 0;
    int const width = max_width();
    for (int period = 0; period < width; ++period) {
        for (size_t s = 0; s < m_model.sections.size(); ++s) {
            auto const& place = place_at(static_cast<int>(s), {day, period}, after);
            if (place && has_teacher(*place, teacher)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// Includes the pending writes, so a lesson beyond the table's periods is still counted. Narrower
// grids are then asked for periods past their own width.
int Rules::max_width() const {
    int width = m_model.settings.period_count();
    for (auto const& section : m_model.sections) width = std::max(width, section.grid.width());
    if (m_writes != nullptr) {
        for (auto const& write : *m_writes) width = std::max(width, write.slot.period + 1);
    }
    return width;
}

template <typename Add>
void Rules::check_write(Write const& write, Add const& add) const {
    Slot const slot = write.slot;
    int const section = write.section;
    if (!m_model.settings.is_work_day(slot.day))
        add("non-work-day", day_name(slot.day) + " çalışma günü değil.", section, slot, "", "");
    if (slot.period >= m_model.settings.period_count())
        add("outside-periods", std::to_string(slot.period + 1) + ". ders saati tanımlı değil.", section, slot,
            "", "");
    int const row = row_at(section, slot, true);
    PlanItem const* item =
        row >= 0 ? &m_model.sections[static_cast<size_t>(section)].plan[static_cast<size_t>(row)] : nullptr;
    if (item && item->shared_id && m_index.shared_holders(*item->shared_id) >= 2)
        check_shared_in_step(write, *item, add);
    int const unit = unit_at(section, slot, true);
    check_teachers(write, unit, add);
    // A lesson outside the plan has no row to supply rooms or a daily maximum; its teachers were
    // checked above.
    if (item == nullptr) return;
    check_rooms(write, *item, unit, add);
    check_subject_daily_cap(write, *item, row, add);
}

template <typename Add>
void Rules::check_shared_in_step(Write const& write, PlanItem const& item, Add const& add) const {
    std::vector<std::string> missing;
    std::vector<int> seen;
    for (auto const& [other, other_row] : m_index.shared_rows(*item.shared_id)) {
        if (other == write.section || std::find(seen.begin(), seen.end(), other) != seen.end()) continue;
        seen.push_back(other);
        // Compares the exact row, so a different lesson in that slot counts as missing just as an
        // empty slot does.
        if (row_at(other, write.slot, true) != other_row) missing.push_back(section_name(other));
    }
    if (!missing.empty()) {
        add("shared-out-of-sync",
            row_subject(item) + " ortak ders: " + slot_label(write.slot) + " saatinde " +
                join_names(missing) + " şubesinde de olmalı.",
            write.section, write.slot, "", "");
    }
}

template <typename Add>
void Rules::check_teachers(Write const& write, int unit, Add const& add) const {
    Slot const slot = write.slot;
    for (auto const& teacher : cell_teachers(*write.place)) {
        std::vector<std::string> others;
        for (size_t s = 0; s < m_model.sections.size(); ++s) {
            auto const& place = place_at(static_cast<int>(s), slot, true);
            if (!place || !has_teacher(*place, teacher) || unit_at(static_cast<int>(s), slot, true) == unit)
                continue;
            others.push_back(section_name(static_cast<int>(s)));
        }
        std::string const name = m_directory.teacher_name(teacher);
        if (!others.empty())
            add("teacher-clash",
                name + " " + slot_label(slot) + " saatinde " + join_names(others) + " şubesinde derste.",
                write.section, slot, teacher, "");
        auto const* constraints = m_model.find_teacher(teacher);
        if (constraints == nullptr) continue;
        if (constraints->is_unavailable(slot))
            add("teacher-unavailable", name + " " + slot_label(slot) + " saatinde uygun değil.",
                write.section, slot, teacher, "");
        if (constraints->max_daily) {
            int const after = teacher_periods(teacher, slot.day, true);
            // Both tests are needed: going from 1 to 2 with a maximum of 1 is a finding, while a
            // move within a day already holding 3 leaves 3 and passes.
            if (after > *constraints->max_daily && after > teacher_periods(teacher, slot.day, false)) {
                add("teacher-daily-cap",
                    name + " " + day_name(slot.day) + " günü en çok " +
                        std::to_string(*constraints->max_daily) + " derse girebilir.",
                    write.section, slot, teacher, "");
            }
        }
    }
}

template <typename Add>
void Rules::check_rooms(Write const& write, PlanItem const& item, int unit, Add const& add) const {
    Slot const slot = write.slot;
    for (auto const& room : row_rooms(item)) {
        std::vector<std::string> others;
        for (size_t s = 0; s < m_model.sections.size(); ++s) {
            int const other_row = row_at(static_cast<int>(s), slot, true);
            if (other_row < 0 || unit_at(static_cast<int>(s), slot, true) == unit) continue;
            // Rooms come from plan rows, not cells, so a lesson without a plan row occupies no
            // room here.
            auto const rooms = row_rooms(m_model.sections[s].plan[static_cast<size_t>(other_row)]);
            if (std::find(rooms.begin(), rooms.end(), room) != rooms.end())
                others.push_back(section_name(static_cast<int>(s)));
        }
        if (!others.empty()) {
            add("room-clash",
                m_model.settings.room_name(room) + " " + slot_label(slot) + " saatinde " +
                    join_names(others) + " şubesinin dersinde kullanılıyor.",
                write.section, slot, "", room);
        }
    }
}

template <typename Add>
void Rules::check_subject_daily_cap(Write const& write, PlanItem const& item, int row, Add const& add) const {
    Slot const slot = write.slot;
    auto const count_on_day = [&](bool after) {
        int count = 0;
        auto const& grid = m_model.sections[static_cast<size_t>(write.section)].grid;
        int const width = std::max(grid.width(), slot.period + 1);
        for (int period = 0; period < width; ++period) {
            // Matches the plan row, not the subject name, so two rows of one subject are counted
            // apart.
            if (row_at(write.section, {slot.day, period}, after) == row) ++count;
        }
        return count;
    };
    int const after = count_on_day(true);
    if (after > item.max_per_day && after > count_on_day(false)) {
        add("subject-daily-cap",
            row_subject(item) + " dersi " + day_name(slot.day) + " günü en çok " +
                std::to_string(item.max_per_day) + " saat olabilir.",
            write.section, slot, "", "");
    }
}

}  // namespace kelvora::engine::placement_rules
