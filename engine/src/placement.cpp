#include "placement.h"
#include "model_index.h"
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <set>
#include <variant>

namespace kelvora::engine {

namespace {

// One slot that a change writes, by section position.
struct Write {
    int section;
    Slot slot;
    Place place;
};

bool has_teacher(Cell const& cell, std::string const& teacher)
{
    if (cell.is_split()) {
        return std::any_of(cell.groups.begin(), cell.groups.end(), [&](CellPart const& part) { return part.teacher_id == teacher; });
    }
    return cell.teacher_id == teacher;
}

// Evaluates the placement rules for a set of writes over one model without
// copying it: lookups see the writes laid over the model's grids.
class Rules {
public:
    Rules(Model const& model, Directory const& directory)
        : m_model(model)
        , m_directory(directory)
        , m_index(model)
    {
    }

    ModelIndex const& index() const { return m_index; }
    Model const& model() const { return m_model; }

    std::string section_name(int section) const { return m_directory.section_name(m_model.sections[static_cast<size_t>(section)].key); }

    // The lesson of the section's plan row holding the shared id, or -1.
    int shared_row(int section, std::string const& shared_id) const
    {
        for (auto const& [s, r] : m_index.shared_rows(shared_id)) {
            if (s == section)
                return r;
        }
        return -1;
    }

    // Lock refusal for any write, or nullopt. `editing` is the branch the
    // user works in: other branches are named in the message.
    std::optional<Violation> lock_violation(std::vector<Write> const& writes, int editing) const
    {
        for (auto const& write : writes) {
            auto const& section = m_model.sections[static_cast<size_t>(write.section)];
            if (!section.is_locked(write.slot))
                continue;
            std::string message = slot_label(write.slot) + " sabitlenmiş; önce kilidi kaldırın.";
            if (write.section != editing)
                message = section_name(write.section) + ": " + message;
            return Violation { "locked", std::move(message), SectionSlot { section.key, write.slot }, std::nullopt, std::nullopt };
        }
        return std::nullopt;
    }

    // Adds, for every written slot whose current lesson is replaced, that
    // lesson's partner slots (emptied with it).
    void add_displaced_partners(std::vector<Write>& writes) const
    {
        size_t const original = writes.size();
        for (size_t i = 0; i < original; ++i) {
            auto const write = writes[i];
            if (!m_model.sections[static_cast<size_t>(write.section)].grid.at(write.slot))
                continue;
            for (auto const& entry : m_index.partners(write.section, write.slot)) {
                int const partner = entry.first;
                Slot const slot = entry.second;
                bool const written = std::any_of(writes.begin(), writes.end(), [&](Write const& w) { return w.section == partner && w.slot == slot; });
                if (!written)
                    writes.push_back({ partner, slot, std::nullopt });
            }
        }
    }

    std::vector<Violation> post_write(std::vector<Write> const& writes) const
    {
        m_writes = &writes;
        std::vector<Violation> violations;
        std::set<std::tuple<std::string, std::string, std::string, Slot, int>> seen;
        // Daily limits are one finding per day, whichever slot broke them.
        auto const add = [&](std::string code, std::string message, int section, Slot slot, std::string teacher, std::string room) {
            bool const daily = code == "subject-daily-cap" || code == "teacher-daily-cap";
            int const branch = code == "subject-daily-cap" ? section : -1;
            if (!seen.insert({ code, teacher, room, daily ? Slot { slot.day, -1 } : slot, branch }).second)
                return;
            violations.push_back({ std::move(code), std::move(message), SectionSlot { m_model.sections[static_cast<size_t>(section)].key, slot },
                teacher.empty() ? std::nullopt : std::optional<std::string>(teacher), room.empty() ? std::nullopt : std::optional<std::string>(room) });
        };
        for (auto const& write : writes) {
            if (!write.place)
                continue;
            check_write(write, add);
        }
        m_writes = nullptr;
        return violations;
    }

    Place const& place_at(int section, Slot slot, bool after) const
    {
        if (after && m_writes != nullptr) {
            for (auto const& write : *m_writes) {
                if (write.section == section && write.slot == slot)
                    return write.place;
            }
        }
        return m_model.sections[static_cast<size_t>(section)].grid.at(slot);
    }

private:
    bool is_written(int section, Slot slot) const
    {
        return std::any_of(m_writes->begin(), m_writes->end(), [&](Write const& w) { return w.section == section && w.slot == slot; });
    }

    // The plan row of the lesson at the slot, after (or before) the writes.
    int row_at(int section, Slot slot, bool after) const
    {
        if (after && is_written(section, slot)) {
            auto const& place = place_at(section, slot, true);
            return place ? m_index.row_for_key(section, teaching_key(*place)) : -1;
        }
        return m_index.row_at(section, slot);
    }

    // Unit of the lesson: a shared lesson of several branches is one unit.
    int unit_at(int section, Slot slot, bool after) const
    {
        int const row = row_at(section, slot, after);
        if (row < 0)
            return section;
        auto const& item = m_model.sections[static_cast<size_t>(section)].plan[static_cast<size_t>(row)];
        if (!item.shared_id || m_index.shared_holders(*item.shared_id) < 2)
            return section;
        auto const& rows = m_index.shared_rows(*item.shared_id);
        return static_cast<int>(m_model.sections.size()) + rows.front().first * 1000 + rows.front().second;
    }

    int teacher_periods(std::string const& teacher, int day, bool after) const
    {
        int count = 0;
        int const width = max_width();
        for (int period = 0; period < width; ++period) {
            for (size_t s = 0; s < m_model.sections.size(); ++s) {
                auto const& place = place_at(static_cast<int>(s), { day, period }, after);
                if (place && has_teacher(*place, teacher)) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

    int max_width() const
    {
        int width = m_model.settings.period_count();
        for (auto const& section : m_model.sections)
            width = std::max(width, section.grid.width());
        if (m_writes != nullptr) {
            for (auto const& write : *m_writes)
                width = std::max(width, write.slot.period + 1);
        }
        return width;
    }

    template<typename Add>
    void check_write(Write const& write, Add const& add) const
    {
        Slot const slot = write.slot;
        int const section = write.section;
        if (!m_model.settings.is_work_day(slot.day))
            add("non-work-day", day_name(slot.day) + " çalışma günü değil.", section, slot, "", "");
        if (slot.period >= m_model.settings.period_count())
            add("outside-periods", std::to_string(slot.period + 1) + ". ders saati tanımlı değil.", section, slot, "", "");
        int const row = row_at(section, slot, true);
        PlanItem const* item = row >= 0 ? &m_model.sections[static_cast<size_t>(section)].plan[static_cast<size_t>(row)] : nullptr;
        if (item && item->shared_id && m_index.shared_holders(*item->shared_id) >= 2)
            check_shared_in_step(write, *item, add);
        int const unit = unit_at(section, slot, true);
        check_teachers(write, unit, add);
        if (item == nullptr)
            return;
        check_rooms(write, *item, unit, add);
        check_subject_daily_cap(write, *item, row, add);
    }

    // Every other branch of the shared lesson has it at the same slot.
    template<typename Add>
    void check_shared_in_step(Write const& write, PlanItem const& item, Add const& add) const
    {
        std::vector<std::string> missing;
        std::vector<int> seen;
        for (auto const& [other, other_row] : m_index.shared_rows(*item.shared_id)) {
            if (other == write.section || std::find(seen.begin(), seen.end(), other) != seen.end())
                continue;
            seen.push_back(other);
            if (row_at(other, write.slot, true) != other_row)
                missing.push_back(section_name(other));
        }
        if (!missing.empty()) {
            add("shared-out-of-sync", row_subject(item) + " ortak ders: " + slot_label(write.slot) + " saatinde " + join_names(missing) + " şubesinde de olmalı.",
                write.section, write.slot, "", "");
        }
    }

    // Each teacher of the written lesson: free of other lessons, available,
    // within the daily limit.
    template<typename Add>
    void check_teachers(Write const& write, int unit, Add const& add) const
    {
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
                add("teacher-clash", name + " " + slot_label(slot) + " saatinde " + join_names(others) + " şubesinde derste.", write.section, slot, teacher, "");
            auto const* constraints = m_model.find_teacher(teacher);
            if (constraints == nullptr)
                continue;
            if (constraints->is_unavailable(slot))
                add("teacher-unavailable", name + " " + slot_label(slot) + " saatinde uygun değil.", write.section, slot, teacher, "");
            if (constraints->max_daily) {
                int const after = teacher_periods(teacher, slot.day, true);
                if (after > *constraints->max_daily && after > teacher_periods(teacher, slot.day, false)) {
                    add("teacher-daily-cap", name + " " + day_name(slot.day) + " günü en çok " + std::to_string(*constraints->max_daily) + " derse girebilir.",
                        write.section, slot, teacher, "");
                }
            }
        }
    }

    template<typename Add>
    void check_rooms(Write const& write, PlanItem const& item, int unit, Add const& add) const
    {
        Slot const slot = write.slot;
        for (auto const& room : row_rooms(item)) {
            std::vector<std::string> others;
            for (size_t s = 0; s < m_model.sections.size(); ++s) {
                int const other_row = row_at(static_cast<int>(s), slot, true);
                if (other_row < 0 || unit_at(static_cast<int>(s), slot, true) == unit)
                    continue;
                auto const rooms = row_rooms(m_model.sections[s].plan[static_cast<size_t>(other_row)]);
                if (std::find(rooms.begin(), rooms.end(), room) != rooms.end())
                    others.push_back(section_name(static_cast<int>(s)));
            }
            if (!others.empty()) {
                add("room-clash", m_model.settings.room_name(room) + " " + slot_label(slot) + " saatinde " + join_names(others) + " şubesinin dersinde kullanılıyor.",
                    write.section, slot, "", room);
            }
        }
    }

    // Only a write that raises the day's count past the row's daily maximum
    // counts: a day stored over its maximum does not block moves within it.
    template<typename Add>
    void check_subject_daily_cap(Write const& write, PlanItem const& item, int row, Add const& add) const
    {
        Slot const slot = write.slot;
        auto const count_on_day = [&](bool after) {
            int count = 0;
            auto const& grid = m_model.sections[static_cast<size_t>(write.section)].grid;
            int const width = std::max(grid.width(), slot.period + 1);
            for (int period = 0; period < width; ++period) {
                if (row_at(write.section, { slot.day, period }, after) == row)
                    ++count;
            }
            return count;
        };
        int const after = count_on_day(true);
        if (after > item.max_per_day && after > count_on_day(false)) {
            add("subject-daily-cap", row_subject(item) + " dersi " + day_name(slot.day) + " günü en çok " + std::to_string(item.max_per_day) + " saat olabilir.",
                write.section, slot, "", "");
        }
    }

    Model const& m_model;
    Directory const& m_directory;
    ModelIndex m_index;
    mutable std::vector<Write> const* m_writes = nullptr;
};

Change refused(Model const& model, Violation violation)
{
    Change change;
    change.model = model;
    change.violations.push_back(std::move(violation));
    return change;
}

Violation section_missing()
{
    return { "section-missing", "Şube bulunamadı.", std::nullopt, std::nullopt, std::nullopt };
}

// The writes of placing a lesson: the slot, the partner rows' lessons at the
// same slot in their branches, and the emptied partners of what stood there.
std::vector<Write> placement_writes(Rules const& rules, int section, Slot slot, Cell const& cell)
{
    std::vector<Write> writes { { section, slot, cell } };
    int const row = rules.index().row_for_key(section, teaching_key(cell));
    if (row >= 0) {
        auto const& item = rules.model().sections[static_cast<size_t>(section)].plan[static_cast<size_t>(row)];
        if (item.shared_id && rules.index().shared_holders(*item.shared_id) >= 2) {
            std::vector<int> seen { section };
            for (auto const& [other, other_row] : rules.index().shared_rows(*item.shared_id)) {
                if (std::find(seen.begin(), seen.end(), other) != seen.end())
                    continue;
                seen.push_back(other);
                writes.push_back({ other, slot, cell_for_row(rules.model().sections[static_cast<size_t>(other)].plan[static_cast<size_t>(other_row)]) });
            }
        }
    }
    rules.add_displaced_partners(writes);
    return writes;
}

// Exchanging two slots within a branch, carried transitively into every
// branch reached through partner slots of either slot.
std::vector<Write> exchange_writes(Rules const& rules, int section, Slot a, Slot b)
{
    std::vector<int> branches { section };
    for (size_t i = 0; i < branches.size(); ++i) {
        for (Slot slot : { a, b }) {
            for (auto const& [partner, at] : rules.index().partners(branches[i], slot)) {
                (void)at;
                if (std::find(branches.begin(), branches.end(), partner) == branches.end())
                    branches.push_back(partner);
            }
        }
    }
    std::vector<Write> writes;
    for (int branch : branches) {
        auto const& grid = rules.model().sections[static_cast<size_t>(branch)].grid;
        writes.push_back({ branch, b, grid.at(a) });
        writes.push_back({ branch, a, grid.at(b) });
    }
    return writes;
}

Change apply(Model const& model, Rules const& rules, std::vector<Write> const& writes, int editing)
{
    if (auto violation = rules.lock_violation(writes, editing))
        return refused(model, std::move(*violation));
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
        if (section.grid.at(write.slot) == write.place)
            continue;
        section.grid.set(write.slot, write.place);
        change.changed.push_back({ section.key, write.slot });
    }
    return change;
}

bool valid_slot(Slot slot) { return slot.day >= 0 && slot.day < days_in_week && slot.period >= 0 && slot.period < 64; }

Violation invalid_slot()
{
    return { "invalid-slot", "Geçersiz ders saati.", std::nullopt, std::nullopt, std::nullopt };
}

bool is_shared_cell(Rules const& rules, int section, Slot slot)
{
    auto const* shared = rules.index().shared_at(section, slot);
    return shared != nullptr && rules.index().shared_holders(*shared) >= 2;
}

// The writes of moving `from` onto `to`, or the refusal. Empty writes: the
// move changes nothing.
std::variant<std::vector<Write>, Violation> move_writes(Rules const& rules, int from_section, Slot from, int to_section, Slot to)
{
    auto const& model = rules.model();
    auto const& source = model.sections[static_cast<size_t>(from_section)];
    auto const& target = model.sections[static_cast<size_t>(to_section)];
    for (auto const& [section, slot] : { std::pair { from_section, from }, std::pair { to_section, to } }) {
        if (model.sections[static_cast<size_t>(section)].is_locked(slot)) {
            std::string message = slot_label(slot) + " sabitlenmiş; önce kilidi kaldırın.";
            if (section != from_section)
                message = rules.section_name(section) + ": " + message;
            return Violation { "locked", std::move(message), SectionSlot { model.sections[static_cast<size_t>(section)].key, slot }, std::nullopt, std::nullopt };
        }
    }
    if ((from_section == to_section && from == to) || (!source.grid.at(from) && !target.grid.at(to)))
        return std::vector<Write> {};
    if (from_section != to_section) {
        if (is_shared_cell(rules, from_section, from) || is_shared_cell(rules, to_section, to)) {
            return Violation { "shared-move", "Ortak ders başka bir şubeye taşınamaz; aynı şubede başka bir saate taşıyın.", std::nullopt, std::nullopt,
                std::nullopt };
        }
        return std::vector<Write> { { to_section, to, source.grid.at(from) }, { from_section, from, target.grid.at(to) } };
    }
    return exchange_writes(rules, from_section, from, to);
}

}

Change place_cell(Model const& model, Directory const& directory, std::string_view section_key, Slot slot, Cell cell)
{
    Rules const rules(model, directory);
    int const section = rules.index().section_position(section_key);
    if (section < 0)
        return refused(model, section_missing());
    if (!valid_slot(slot))
        return refused(model, invalid_slot());
    if (cell.groups.size() < 2)
        cell.groups.clear();
    return apply(model, rules, placement_writes(rules, section, slot, cell), section);
}

Change place_row(Model const& model, Directory const& directory, std::string_view section_key, Slot slot, std::string_view row_id)
{
    auto const* section = model.find_section(section_key);
    if (section == nullptr)
        return refused(model, section_missing());
    auto const* row = section->find_row(row_id);
    if (row == nullptr)
        return refused(model, { "row-missing", "Ders planda bulunamadı.", std::nullopt, std::nullopt, std::nullopt });
    return place_cell(model, directory, section_key, slot, cell_for_row(*row));
}

Change clear_slot(Model const& model, Directory const& directory, std::string_view section_key, Slot slot)
{
    Rules const rules(model, directory);
    int const section = rules.index().section_position(section_key);
    if (section < 0)
        return refused(model, section_missing());
    std::vector<Write> writes { { section, slot, std::nullopt } };
    for (auto const& [partner, at] : rules.index().partners(section, slot))
        writes.push_back({ partner, at, std::nullopt });
    return apply(model, rules, writes, section);
}

Change move_cell(Model const& model, Directory const& directory, SectionSlot from, SectionSlot to)
{
    Rules const rules(model, directory);
    int const from_section = rules.index().section_position(from.section_key);
    int const to_section = rules.index().section_position(to.section_key);
    if (from_section < 0 || to_section < 0)
        return refused(model, section_missing());
    if (!valid_slot(from.slot) || !valid_slot(to.slot))
        return refused(model, invalid_slot());
    auto writes = move_writes(rules, from_section, from.slot, to_section, to.slot);
    if (auto* violation = std::get_if<Violation>(&writes))
        return refused(model, std::move(*violation));
    return apply(model, rules, std::get<std::vector<Write>>(writes), from_section);
}

namespace {

int week_width(Model const& model, Section const& section)
{
    return std::max(model.settings.period_count(), section.grid.width());
}

SlotFeasibility judge(Rules const& rules, Slot slot, int editing, std::vector<Write> const& writes, Drop allowed)
{
    SlotFeasibility result { slot, allowed, {}, {} };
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
    for (auto const& write : writes) {
        if (write.section != editing)
            result.partners.push_back({ rules.model().sections[static_cast<size_t>(write.section)].key, write.slot });
    }
    return result;
}

}

std::vector<SlotFeasibility> row_feasibility(Model const& model, Directory const& directory, std::string_view section_key, std::string_view row_id)
{
    std::vector<SlotFeasibility> map;
    Rules const rules(model, directory);
    int const section = rules.index().section_position(section_key);
    if (section < 0)
        return map;
    auto const* row = model.sections[static_cast<size_t>(section)].find_row(row_id);
    if (row == nullptr)
        return map;
    Cell const cell = cell_for_row(*row);
    int const width = week_width(model, model.sections[static_cast<size_t>(section)]);
    for (int day = 0; day < days_in_week; ++day) {
        for (int period = 0; period < width; ++period) {
            Slot const slot { day, period };
            map.push_back(judge(rules, slot, section, placement_writes(rules, section, slot, cell), Drop::Allowed));
        }
    }
    return map;
}

std::vector<SlotFeasibility> move_feasibility(Model const& model, Directory const& directory, SectionSlot from)
{
    std::vector<SlotFeasibility> map;
    Rules const rules(model, directory);
    int const section = rules.index().section_position(from.section_key);
    if (section < 0 || !valid_slot(from.slot))
        return map;
    auto const& grid = model.sections[static_cast<size_t>(section)].grid;
    int const width = week_width(model, model.sections[static_cast<size_t>(section)]);
    for (int day = 0; day < days_in_week; ++day) {
        for (int period = 0; period < width; ++period) {
            Slot const slot { day, period };
            if (slot == from.slot) {
                map.push_back({ slot, Drop::Unchanged, {}, {} });
                continue;
            }
            auto writes = move_writes(rules, section, from.slot, section, slot);
            if (auto* violation = std::get_if<Violation>(&writes)) {
                map.push_back({ slot, Drop::Refused, violation->message, {} });
                continue;
            }
            auto const& list = std::get<std::vector<Write>>(writes);
            if (list.empty()) {
                map.push_back({ slot, Drop::Unchanged, {}, {} });
                continue;
            }
            map.push_back(judge(rules, slot, section, list, grid.at(slot) ? Drop::Swaps : Drop::Allowed));
        }
    }
    return map;
}

}
