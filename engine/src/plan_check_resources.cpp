/*
 * Checks what a single section cannot show: the total load of teachers and rooms, whether the rows
 * of a shared lesson agree, and locks that claim one teacher or room for different lessons in the
 * same slot. The load checks get their sums from collect, while the other two look rows up through
 * m_index. Results are gathered in maps beside an order vector, so findings appear in the order in
 * which ids were first met.
 */
#include "availability.h"
#include "plan_checker.h"
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <map>

namespace kelvora::engine::plan_checking {

namespace {

// The (teacher, room) of the row, or of each of its parts.
std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> teachers_and_rooms(
    PlanItem const& row) {
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> parts;
    if (row.is_split()) {
        for (auto const& part : row.groups) parts.emplace_back(part.teacher_id, part.room_id);
    } else {
        parts.emplace_back(row.teacher_id, row.room_id);
    }
    return parts;
}

}  // namespace

// key_of turns a row into the teacher or room ids it uses, and the row's weekly hours are added to
// each of them. order is needed because iterating the unordered map would give no stable sequence.
// The template is defined in this source file, so its callers have to be here too.
template <typename Key>
void PlanChecker::collect(Key key_of, std::vector<std::string>& order,
                          std::unordered_map<std::string, Load>& loads) {
    for (auto const& section : m_model.sections) {
        if (!m_keys.contains(section.key)) continue;
        for (auto const& row : section.plan) {
            if (row.weekly_hours <= 0) continue;
            for (auto const& id : key_of(row)) {
                auto [it, added] = loads.try_emplace(id);
                if (added) order.push_back(id);
                // A shared lesson is held once for all its sections, so its hours count at the
                // first row met and later rows are skipped. Three sections sharing a 3-hour lesson
                // load the teacher with 3 hours, not 9.
                if (row.shared_id && !it->second.shared.insert(*row.shared_id).second) continue;
                it->second.hours += row.weekly_hours;
            }
        }
    }
}

// The two limits are tested separately, so a teacher can exceed both the hours they are available
// and their own weekly limit.
void PlanChecker::check_teachers() {
    std::vector<std::string> order;
    std::unordered_map<std::string, Load> loads;
    collect([](PlanItem const& row) { return row_teachers(row); }, order, loads);
    for (auto const& id : order) {
        if (!teacher_usable(id)) continue;
        long long const load = loads[id].hours;
        int const available = teacher_week_availability(m_model, id);
        auto const* constraints = m_model.find_teacher(id);
        std::string const name = m_directory.teacher_name(id);
        // Example: rows of 2 and 9 hours make a load of 11, while at most 2 lessons a day over 5
        // days allow 10, so the finding says 1 hour over.
        if (load > available) {
            std::string const cap =
                constraints && constraints->max_daily
                    ? ", günde en çok " + std::to_string(*constraints->max_daily) + " ders"
                    : "";
            auto& finding = add("teacher-over-availability", Severity::Error,
                                name + ": planlardaki toplam yükü " + std::to_string(load) +
                                    " saat ama haftada en çok " + std::to_string(available) +
                                    " saat derse girebilir (uygun olmadığı saatler" + cap + " düşüldü).");
            finding.teacher_id = id;
            finding.over_hours = static_cast<int>(load - available);
        }
        // A load equal to the limit passes. No constraints entry or no weekly limit means that
        // there is nothing to compare.
        if (constraints && constraints->weekly_hours && load > *constraints->weekly_hours) {
            add("teacher-over-weekly-limit", Severity::Warning,
                name + ": planlardaki toplam yükü " + std::to_string(load) + " saat, haftalık sınırı " +
                    std::to_string(*constraints->weekly_hours) + " saat.")
                .teacher_id = id;
        }
    }
}

// A room offers one lesson per period. With 8 periods on a single work day, rows of 6 and 3 hours
// ask for 9 and exceed it by 1.
void PlanChecker::check_rooms() {
    std::vector<std::string> order;
    std::unordered_map<std::string, Load> loads;
    collect([](PlanItem const& row) { return row_rooms(row); }, order, loads);
    int const capacity = m_periods * m_days;
    for (auto const& id : order) {
        auto const* room = m_model.settings.find_room(id);
        long long const hours = loads[id].hours;
        // A room id that is not in the settings has no name to show and is left to check_row's
        // plan-room-missing.
        if (room == nullptr || hours <= capacity) continue;
        auto& finding = add("room-over-capacity", Severity::Error,
                            room->name + ": bu dersliği isteyen derslerin toplamı " + std::to_string(hours) +
                                " saat ama haftada " + std::to_string(capacity) + " ders saati var. " +
                                std::to_string(hours - capacity) + " saat fazla.");
        finding.room_id = id;
        finding.over_hours = static_cast<int>(hours - capacity);
    }
}

// The ids come from the checked sections, but the rows compared come from the index built over the
// whole model, so a section outside m_keys can also be named in the finding.
void PlanChecker::check_shared_definitions() {
    std::vector<std::string> order;
    std::set<std::string> seen;
    for (auto const& section : m_model.sections) {
        if (!m_keys.contains(section.key)) continue;
        for (auto const& row : section.plan) {
            if (row.shared_id && seen.insert(*row.shared_id).second) order.push_back(*row.shared_id);
        }
    }
    for (auto const& shared : order) {
        auto const& rows = m_index.shared_rows(shared);
        // With a single holder there is nothing to compare, and check_section gives the
        // shared-single warning instead. Past this point rows has a first entry, which serves as
        // the reference for the others.
        if (m_index.shared_holders(shared) < 2) continue;
        auto const& first = m_model.sections[static_cast<size_t>(rows.front().first)]
                                .plan[static_cast<size_t>(rows.front().second)];
        auto const first_parts = teachers_and_rooms(first);
        bool teacher = false, hours = false, daily = false, room = false;
        std::vector<std::string> branches;
        std::vector<std::string> section_keys;
        for (auto const& [s, r] : rows) {
            auto const& section = m_model.sections[static_cast<size_t>(s)];
            auto const& row = section.plan[static_cast<size_t>(r)];
            // A section holding two rows of the same shared lesson is named once, yet both of its
            // rows are compared.
            if (std::find(section_keys.begin(), section_keys.end(), section.key) == section_keys.end()) {
                section_keys.push_back(section.key);
                branches.push_back(m_directory.section_name(section.key));
            }
            auto const parts = teachers_and_rooms(row);
            // Parts cannot be paired up when their number differs, so both teacher and room are
            // reported as different.
            if (parts.size() != first_parts.size()) {
                teacher = true;
                room = true;
            } else {
                // Parts are compared by position, so the same pairs in another order count as a
                // difference. The flags only ever go from false to true, which keeps a difference
                // found in an earlier row.
                for (size_t i = 0; i < parts.size(); ++i) {
                    teacher |= parts[i].first != first_parts[i].first;
                    room |= parts[i].second != first_parts[i].second;
                }
            }
            hours |= row.weekly_hours != first.weekly_hours;
            daily |= row.max_per_day != first.max_per_day;
        }
        std::vector<std::string> fields;
        if (teacher) fields.push_back("öğretmen");
        if (hours) fields.push_back("haftalık saat");
        if (daily) fields.push_back("günlük en çok saat");
        if (room) fields.push_back("derslik");
        // The subject is not among the compared fields, so rows that differ in name alone give no
        // finding here.
        if (fields.empty()) continue;
        auto& added = add("shared-mismatch", Severity::Error,
                          "Ortak ders " + row_subject(first) + " (" + join_names(branches) +
                              "): " + join_names(fields) +
                              " şubeler arasında farklı. Ortak ders bütün şubelerde aynı öğretmen, saat ve "
                              "derslikle tanımlanmalı; ders yerleştirilmez.");
        added.section_keys = std::move(section_keys);
        added.shared_id = shared;
    }
}

// Goes through every section, not just those in m_keys, because a lock elsewhere occupies the
// teacher or room all the same.
void PlanChecker::check_lock_clashes() {
    // Per slot, the units locked there: a shared lesson is one unit.
    struct Unit {
        std::string id;
        int section;
        std::vector<std::string> teachers;
        std::vector<std::string> rooms;
    };
    std::map<Slot, std::vector<Unit>> units;
    for (size_t s = 0; s < m_model.sections.size(); ++s) {
        auto const& section = m_model.sections[s];
        for (auto const slot : section.locks) {
            auto const& place = section.grid.at(slot);
            if (!place) continue;
            int const row = m_index.row_at(static_cast<int>(s), slot);
            // A lesson that is not shared gets an id unique to its section, such as "#0". Shared
            // ones use "s:" plus the shared id, so the two kinds cannot collide and all sections
            // of a shared lesson get the same id.
            std::string id = "#" + std::to_string(s);
            std::vector<std::string> rooms;
            // Rooms are known only from the plan row, while teachers are read from the cell. A
            // locked lesson that is not in the plan can therefore clash over a teacher but not
            // over a room.
            if (row >= 0) {
                auto const& item = section.plan[static_cast<size_t>(row)];
                if (item.shared_id) id = "s:" + *item.shared_id;
                rooms = row_rooms(item);
            }
            units[slot].push_back(
                {std::move(id), static_cast<int>(s), cell_teachers(*place), std::move(rooms)});
        }
    }
    for (auto const& [slot, at] : units) {
        report_lock_clash(slot, at, true);
        report_lock_clash(slot, at, false);
    }
}

// Collects for each teacher or room the distinct unit ids and the sections that use it in this
// slot. Called once per kind, so teacher clashes come before room clashes.
template <typename Units>
void PlanChecker::report_lock_clash(Slot slot, Units const& at, bool teachers) {
    std::vector<std::string> order;
    std::map<std::string, std::pair<std::set<std::string>, std::vector<int>>> by_resource;
    for (auto const& unit : at) {
        for (auto const& id : teachers ? unit.teachers : unit.rooms) {
            auto [it, added] = by_resource.try_emplace(id);
            if (added) order.push_back(id);
            it->second.first.insert(unit.id);
            if (std::find(it->second.second.begin(), it->second.second.end(), unit.section) ==
                it->second.second.end())
                it->second.second.push_back(unit.section);
        }
    }
    for (auto const& id : order) {
        auto const& [unit_ids, sections] = by_resource[id];
        // Clashes are judged by unit ids, not by sections: two sections locked on the same shared
        // lesson yield one id and pass.
        if (unit_ids.size() < 2) continue;
        std::vector<std::string> branches;
        // A scratch holder for the keys and cells; it is not reported itself, and its vectors are
        // moved into the entry made by add.
        Finding finding;
        for (int s : sections) {
            auto const& key = m_model.sections[static_cast<size_t>(s)].key;
            branches.push_back(m_directory.section_name(key));
            finding.section_keys.push_back(key);
            finding.cells.push_back({key, slot});
        }
        Finding* added = nullptr;
        if (teachers) {
            added = &add("lock-teacher-clash", Severity::Error,
                         m_directory.teacher_name(id) + " " + slot_label(slot) +
                             " saatinde birden çok şubede sabitlenmiş: " + join_names(branches) + ".");
            added->teacher_id = id;
        } else {
            added = &add("lock-room-clash", Severity::Error,
                         m_model.settings.room_name(id) + " " + slot_label(slot) +
                             " saatinde birden çok derse sabitlenmiş: " + join_names(branches) + ".");
            added->room_id = id;
        }
        added->section_keys = std::move(finding.section_keys);
        added->cells = std::move(finding.cells);
    }
}

}  // namespace kelvora::engine::plan_checking
