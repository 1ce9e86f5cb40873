#pragma once

#include "generator/problem.h"

#include <cstdint>
#include <vector>

namespace kelvora::engine::generator {

// How a unit stands at a slot.
enum class Placement : std::uint8_t {
    None = 0,
    Placed = 1,
    Fixed = 2,
};

// The search's state in flat arrays indexed by (section, resource or unit) ×
// slot and × day. place() and remove() update every array incrementally, so a
// move costs only the branches and resources of the unit it touches.
class WorkingState {
public:
    // Builds the fixed part: kept lessons, their busy resources and the
    // mirroring of fixed shared lessons into their other branches.
    explicit WorkingState(Problem const& problem);

    Problem const& problem() const { return *m_problem; }
    int slot_count() const { return m_slots; }
    std::vector<int> const& valid_slots() const { return m_valid_slots; }

    bool feasible(int unit, int slot) const;
    void place(int unit, int slot);
    void remove(int unit, int slot);

    bool section_fixed(int section, int slot) const { return m_section_fixed[index(section, slot)] != 0; }
    bool section_filled(int section, int slot) const { return m_section_filled[index(section, slot)] != 0; }
    // The unit holding the section's slot (placed, fixed or mirrored), or -1.
    int section_unit(int section, int slot) const { return m_section_unit[index(section, slot)]; }
    int section_day_lessons(int section, int day) const { return m_section_day[day_index(section, day)]; }

    bool resource_unavailable(int resource, int slot) const {
        return m_resource_unavailable[index(resource, slot)] != 0;
    }
    int resource_fixed(int resource, int slot) const { return m_resource_fixed[index(resource, slot)]; }
    // The placed (not fixed) unit holding the resource at the slot, or -1.
    int resource_unit(int resource, int slot) const { return m_resource_unit[index(resource, slot)]; }
    bool resource_busy(int resource, int slot) const {
        return resource_fixed(resource, slot) > 0 || resource_unit(resource, slot) >= 0;
    }
    int resource_day_busy(int resource, int day) const {
        return m_resource_day_busy[day_index(resource, day)];
    }
    int resource_day_placed(int resource, int day) const {
        return m_resource_day_placed[day_index(resource, day)];
    }
    int resource_fixed_day_busy(int resource, int day) const {
        return m_resource_fixed_day_busy[day_index(resource, day)];
    }

    Placement unit_at(int unit, int slot) const {
        return static_cast<Placement>(m_unit_at[index(unit, slot)]);
    }
    int unit_day_count(int unit, int day) const { return m_unit_day[day_index(unit, day)]; }
    int unit_fixed_day_count(int unit, int day) const { return m_unit_fixed_day[day_index(unit, day)]; }
    int unit_placed(int unit) const { return m_unit_placed[static_cast<size_t>(unit)]; }
    int unit_fixed(int unit) const { return m_unit_fixed[static_cast<size_t>(unit)]; }
    // Fixed placements plus placed ones.
    int unit_total(int unit) const { return unit_placed(unit) + unit_fixed(unit); }
    int placed_hours() const { return m_placed_hours; }
    // Fixed lessons of chosen branches, before mirroring.
    int fixed_hours() const { return m_fixed_hours; }
    // Units sharing a section or a resource with the unit (itself included).
    std::vector<int> const& neighbours(int unit) const { return m_neighbours[static_cast<size_t>(unit)]; }
    // Every placed (not fixed) unit × slot, for remembering a state.
    std::vector<std::uint8_t> const& placement_map() const { return m_unit_at; }
    // Brings the placed units to a remembered map; fixed ones never change.
    void restore(std::vector<std::uint8_t> const& map);

private:
    size_t index(int entity, int slot) const {
        return static_cast<size_t>(entity) * static_cast<size_t>(m_slots) + static_cast<size_t>(slot);
    }
    static size_t day_index(int entity, int day) {
        return static_cast<size_t>(entity) * week_days + static_cast<size_t>(day);
    }
    void fix_unit_at(int unit, int slot);
    void mark_resource_fixed(int resource, int slot);
    void fill_section(int section, int slot, int unit);

    Problem const* m_problem;
    int m_slots = 0;
    std::vector<int> m_valid_slots;

    std::vector<std::uint8_t> m_section_fixed;
    std::vector<std::uint8_t> m_section_filled;
    std::vector<std::int32_t> m_section_unit;
    std::vector<std::int16_t> m_section_day;  // lessons on work days below P

    std::vector<std::uint8_t> m_resource_unavailable;
    std::vector<std::uint16_t> m_resource_fixed;
    std::vector<std::int32_t> m_resource_unit;
    std::vector<std::int16_t> m_resource_day_busy;
    std::vector<std::int16_t> m_resource_day_placed;
    std::vector<std::int16_t> m_resource_fixed_day_busy;

    std::vector<std::uint8_t> m_unit_at;
    std::vector<std::int16_t> m_unit_day;
    std::vector<std::int16_t> m_unit_fixed_day;
    std::vector<int> m_unit_placed;
    std::vector<int> m_unit_fixed;
    int m_placed_hours = 0;
    int m_fixed_hours = 0;
    std::vector<std::vector<int>> m_neighbours;
};

}  // namespace kelvora::engine::generator
