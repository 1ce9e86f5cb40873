/*
 * Tracks, per slot and per day, what each section, resource and unit is doing while a timetable is
 * searched. The constructor loads the fixed lessons, mirrors shared ones and links units that
 * compete with each other. After that a caller asks feasible() first, then calls place(), and
 * takes the move back with remove() on the same unit and slot; neither of these checks its
 * arguments. The day counters must move together with the slot arrays, because feasible() reads
 * them instead of counting slots again. restore() reaches a remembered state through the same
 * place() and remove().
 */
#include "generator/working_state.h"

#include <algorithm>

namespace kelvora::engine::generator {

WorkingState::WorkingState(Problem const& problem) : m_problem(&problem), m_slots(problem.slot_count()) {
    auto const sections = static_cast<size_t>(problem.section_count());
    auto const resources = problem.resources.size();
    auto const units = problem.units.size();
    auto const slots = static_cast<size_t>(m_slots);

    // Collected once in ascending order, so that callers can walk the usable slots without testing
    // each one.
    for (int slot = 0; slot < m_slots; ++slot) {
        if (problem.is_valid(slot)) m_valid_slots.push_back(slot);
    }

    m_section_fixed.assign(sections * slots, 0);
    m_section_filled.assign(sections * slots, 0);
    // Unit 0 is a real unit, so "nobody" has to be -1 here and in m_resource_unit.
    m_section_unit.assign(sections * slots, -1);
    m_section_day.assign(sections * week_days, 0);
    m_resource_unavailable.assign(resources * slots, 0);
    m_resource_fixed.assign(resources * slots, 0);
    m_resource_unit.assign(resources * slots, -1);
    m_resource_day_busy.assign(resources * week_days, 0);
    m_resource_day_placed.assign(resources * week_days, 0);
    m_resource_fixed_day_busy.assign(resources * week_days, 0);
    m_unit_at.assign(units * slots, 0);
    m_unit_day.assign(units * week_days, 0);
    m_unit_fixed_day.assign(units * week_days, 0);
    m_unit_placed.assign(units, 0);
    m_unit_fixed.assign(units, 0);

    for (size_t r = 0; r < resources; ++r) {
        for (int slot : problem.resources[r].unavailable) {
            // The range test keeps a stray slot from landing in another row: with 40 slots, slot
            // 40 of resource 0 would be index 40, which is slot 0 of resource 1.
            if (slot >= 0 && slot < m_slots) m_resource_unavailable[index(static_cast<int>(r), slot)] = 1;
        }
    }
    // The source uses the same section-major layout, so it is copied flat; entries it does not
    // cover stay 0.
    for (size_t i = 0; i < problem.fixed.size() && i < m_section_fixed.size(); ++i)
        m_section_fixed[i] = problem.fixed[i];

    for (auto const& lesson : problem.fixed_lessons) {
        m_section_fixed[index(lesson.section, lesson.slot)] = 1;
        // Counted per lesson, so a unit fixed in two chosen branches by two lessons adds 2 here,
        // while fix_unit_at() counts it once.
        if (problem.chosen[static_cast<size_t>(lesson.section)]) ++m_fixed_hours;
        if (lesson.unit >= 0) {
            fill_section(lesson.section, lesson.slot, lesson.unit);
            fix_unit_at(lesson.unit, lesson.slot);
        } else {
            // Without a unit there are no unit counters to update, and the busy resources come
            // from the lesson itself rather than from a unit's list.
            fill_section(lesson.section, lesson.slot, -1);
            for (int resource : lesson.resources) mark_resource_fixed(resource, lesson.slot);
        }
    }

    // A shared lesson kept in one branch is kept at the same slot in its
    // other branches, where those slots are free to take it.
    for (size_t u = 0; u < units; ++u) {
        auto const& unit = problem.units[u];
        if (unit.sections.size() < 2 || m_unit_fixed[u] == 0) continue;
        for (int slot = 0; slot < m_slots; ++slot) {
            if (unit_at(static_cast<int>(u), slot) != Placement::Fixed || !problem.is_valid(slot)) continue;
            for (int section : unit.sections) {
                if (section_fixed(section, slot) || !problem.chosen[static_cast<size_t>(section)]) continue;
                // Only the section arrays change here. The unit and its resources were already
                // counted by fix_unit_at(), and marking them again would count one lesson twice.
                m_section_fixed[index(section, slot)] = 1;
                fill_section(section, slot, static_cast<int>(u));
            }
        }
    }

    // Units meet through their sections and resources.
    std::vector<std::vector<int>> by_section(sections);
    std::vector<std::vector<int>> by_resource(resources);
    for (size_t u = 0; u < units; ++u) {
        for (int section : problem.units[u].sections)
            by_section[static_cast<size_t>(section)].push_back(static_cast<int>(u));
        for (int resource : problem.units[u].resources)
            by_resource[static_cast<size_t>(resource)].push_back(static_cast<int>(u));
    }
    m_neighbours.resize(units);
    for (size_t u = 0; u < units; ++u) {
        auto& list = m_neighbours[u];
        for (int section : problem.units[u].sections)
            list.insert(list.end(), by_section[static_cast<size_t>(section)].begin(),
                        by_section[static_cast<size_t>(section)].end());
        for (int resource : problem.units[u].resources)
            list.insert(list.end(), by_resource[static_cast<size_t>(resource)].begin(),
                        by_resource[static_cast<size_t>(resource)].end());
        // A unit that shares both a section and a resource with this one was added twice; unique()
        // only drops adjacent duplicates, hence the sort.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
}

void WorkingState::fill_section(int section, int slot, int unit) {
    auto const i = index(section, slot);
    // The day count rises only on the first fill of a valid slot, so filling the same slot again
    // changes the holder but not the count.
    if (!m_section_filled[i] && m_problem->is_valid(slot))
        ++m_section_day[day_index(section, m_problem->day_of(slot))];
    m_section_filled[i] = 1;
    m_section_unit[i] = unit;
}

void WorkingState::mark_resource_fixed(int resource, int slot) {
    auto const i = index(resource, slot);
    int const day = m_problem->day_of(slot);
    // The per-slot value counts lessons, the day values count slots: two fixed lessons at one slot
    // give 2 here but add only 1 to the day.
    if (m_resource_fixed[i] == 0) {
        ++m_resource_fixed_day_busy[day_index(resource, day)];
        if (m_resource_unit[i] < 0) ++m_resource_day_busy[day_index(resource, day)];
    }
    ++m_resource_fixed[i];
}

void WorkingState::fix_unit_at(int unit, int slot) {
    auto const i = index(unit, slot);
    // Shared lessons can name the same unit and slot once per branch; returning early keeps the
    // unit and resource counts at one.
    if (m_unit_at[i] == static_cast<std::uint8_t>(Placement::Fixed)) return;
    m_unit_at[i] = static_cast<std::uint8_t>(Placement::Fixed);
    int const day = m_problem->day_of(slot);
    ++m_unit_day[day_index(unit, day)];
    ++m_unit_fixed_day[day_index(unit, day)];
    ++m_unit_fixed[static_cast<size_t>(unit)];
    for (int resource : m_problem->units[static_cast<size_t>(unit)].resources)
        mark_resource_fixed(resource, slot);
}

// Tells whether place() may be called. It covers clashes and daily limits only, not how many hours
// the unit still needs.
bool WorkingState::feasible(int unit, int slot) const {
    auto const& spec = m_problem->units[static_cast<size_t>(unit)];
    if (!m_problem->is_valid(slot)) return false;
    for (int section : spec.sections) {
        auto const i = index(section, slot);
        if (m_section_fixed[i] || m_section_filled[i]) return false;
    }
    int const day = m_problem->day_of(slot);
    // The count is taken before the move: with a limit of 2, a day holding 1 still passes and a
    // day holding 2 is refused.
    if (unit_day_count(unit, day) >= spec.max_per_day) return false;
    for (int resource : spec.resources) {
        auto const i = index(resource, slot);
        if (m_resource_unavailable[i] || m_resource_fixed[i] || m_resource_unit[i] >= 0) return false;
        // The busy count includes fixed and placed slots, so kept lessons use up the cap as well.
        if (resource_day_busy(resource, day) >= m_problem->resources[static_cast<size_t>(resource)].daily_cap)
            return false;
    }
    return true;
}

// Expects every section slot to be empty: the section's day count is raised without looking, so
// placing over a filled slot would count it twice.
void WorkingState::place(int unit, int slot) {
    auto const& spec = m_problem->units[static_cast<size_t>(unit)];
    int const day = m_problem->day_of(slot);
    bool const counts_for_day = m_problem->is_valid(slot);
    for (int section : spec.sections) {
        auto const i = index(section, slot);
        m_section_filled[i] = 1;
        m_section_unit[i] = unit;
        if (counts_for_day) ++m_section_day[day_index(section, day)];
    }
    for (int resource : spec.resources) {
        auto const i = index(resource, slot);
        // Must be tested before the holder is overwritten below, since the old holder decides
        // whether the slot is newly busy.
        if (m_resource_fixed[i] == 0 && m_resource_unit[i] < 0)
            ++m_resource_day_busy[day_index(resource, day)];
        m_resource_unit[i] = unit;
        ++m_resource_day_placed[day_index(resource, day)];
    }
    m_unit_at[index(unit, slot)] = static_cast<std::uint8_t>(Placement::Placed);
    ++m_unit_day[day_index(unit, day)];
    ++m_unit_placed[static_cast<size_t>(unit)];
    ++m_placed_hours;
}

// Exact reverse of place(), valid only while the unit is placed at the slot; otherwise the
// counters would drift below the true numbers.
void WorkingState::remove(int unit, int slot) {
    auto const& spec = m_problem->units[static_cast<size_t>(unit)];
    int const day = m_problem->day_of(slot);
    bool const counts_for_day = m_problem->is_valid(slot);
    for (int section : spec.sections) {
        auto const i = index(section, slot);
        m_section_filled[i] = 0;
        m_section_unit[i] = -1;
        if (counts_for_day) --m_section_day[day_index(section, day)];
    }
    for (int resource : spec.resources) {
        auto const i = index(resource, slot);
        m_resource_unit[i] = -1;
        // A slot that a fixed lesson also occupies stays busy after the placed unit leaves.
        if (m_resource_fixed[i] == 0) --m_resource_day_busy[day_index(resource, day)];
        --m_resource_day_placed[day_index(resource, day)];
    }
    m_unit_at[index(unit, slot)] = static_cast<std::uint8_t>(Placement::None);
    --m_unit_day[day_index(unit, day)];
    --m_unit_placed[static_cast<size_t>(unit)];
    --m_placed_hours;
}

// The map must come from placement_map() of a state with the same units and slots, since it is
// read with the same index. Cells that are placed in both states are not touched.
void WorkingState::restore(std::vector<std::uint8_t> const& map) {
    auto const placed = static_cast<std::uint8_t>(Placement::Placed);
    int const units = static_cast<int>(m_problem->units.size());
    // All removals run before the first placement. If unit 0 were placed on a section slot still
    // held by unit 1, the later removal of unit 1 would reset that slot to empty although unit 0
    // is there.
    for (int unit = 0; unit < units; ++unit) {
        for (int slot = 0; slot < m_slots; ++slot) {
            auto const i = index(unit, slot);
            if (m_unit_at[i] == placed && map[i] != placed) remove(unit, slot);
        }
    }
    for (int unit = 0; unit < units; ++unit) {
        for (int slot = 0; slot < m_slots; ++slot) {
            auto const i = index(unit, slot);
            if (map[i] == placed && m_unit_at[i] != placed) place(unit, slot);
        }
    }
}

}  // namespace kelvora::engine::generator
