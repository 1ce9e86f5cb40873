// Repair without eviction: the lessons standing in a unit's way at one slot
// trade places with those at another slot, closing over every branch and
// resource they meet there, so that the unit fits and nothing leaves the
// timetable.

#include "generator/id_lists.h"
#include "generator/search.h"

#include <algorithm>

namespace kelvora::engine::generator {

namespace {

constexpr size_t longest_chain = 24;
// Slots tried per ejection, and chain trials for the lesson put out.
constexpr int ejections_tried = 12;
constexpr int ejection_chain_trials = 120;
// Slot pairs tried per repair step before falling back to eviction.

}  // namespace

bool Search::chain_for(int unit, int a, int b, Swap& swap) const {
    auto const& units = m_problem->units;
    auto const& spec = units[static_cast<size_t>(unit)];
    swap.a = a;
    swap.b = b;
    swap.group.clear();
    swap.from_a.clear();
    swap.from_b.clear();
    swap.teachers.clear();
    for (int section : spec.sections) {
        if (m_state.section_fixed(section, a)) return false;
        int const holder = m_state.section_unit(section, a);
        if (holder >= 0) add_once(swap.from_a, holder);
    }
    for (int resource : spec.resources) {
        if (m_state.resource_unavailable(resource, a) || m_state.resource_fixed(resource, a) > 0)
            return false;
        int const holder = m_state.resource_unit(resource, a);
        if (holder >= 0) add_once(swap.from_a, holder);
    }
    if (swap.from_a.empty() || contains(swap.from_a, unit)) return false;
    // Each unit moving to the other slot pulls in what holds its branches
    // and resources there.
    size_t next_a = 0;
    size_t next_b = 0;
    while (next_a < swap.from_a.size() || next_b < swap.from_b.size()) {
        bool const from_a = next_a < swap.from_a.size();
        int const moving = from_a ? swap.from_a[next_a++] : swap.from_b[next_b++];
        int const there = from_a ? b : a;
        auto& pulled = from_a ? swap.from_b : swap.from_a;
        auto const& moving_spec = units[static_cast<size_t>(moving)];
        for (int section : moving_spec.sections) {
            if (m_state.section_fixed(section, there)) return false;
            int const holder = m_state.section_unit(section, there);
            if (holder >= 0 && holder != moving) add_once(pulled, holder);
        }
        for (int resource : moving_spec.resources) {
            if (m_state.resource_unavailable(resource, there) || m_state.resource_fixed(resource, there) > 0)
                return false;
            int const holder = m_state.resource_unit(resource, there);
            if (holder >= 0 && holder != moving) add_once(pulled, holder);
        }
        if (swap.from_a.size() + swap.from_b.size() > longest_chain) return false;
    }
    return true;
}

bool Search::chain_insert(int unit, int trial_budget) {
    auto const& valid = m_state.valid_slots();
    int const count = static_cast<int>(valid.size());
    if (count < 2) return false;
    auto const& spec = m_problem->units[static_cast<size_t>(unit)];
    // A chain keeps the number of slots each resource holds: a resource with
    // no free slot it can use stays full.
    if (saturated(unit)) return false;
    // Slots with the fewest lessons in the way first, ties in random order.
    std::vector<std::pair<int, int>> order;
    std::vector<int> conflicts;
    for (int a : valid) {
        if (m_state.unit_day_count(unit, m_problem->day_of(a)) >= spec.max_per_day) continue;
        bool removes_own = false;
        int const conflict = repair_conflict(unit, a, removes_own, conflicts);
        if (conflict <= 0 || removes_own) continue;
        order.emplace_back(conflict * 4096 + m_random.below(4096), a);
    }
    std::sort(order.begin(), order.end());
    int trials = 0;
    Swap chain;
    for (auto const& [rank, a] : order) {
        int const offset = m_random.below(count);
        for (int j = 0; j < count; ++j) {
            if (++trials > trial_budget) return false;
            int const b = valid[static_cast<size_t>((offset + j) % count)];
            if (b == a) continue;
            if (!chain_for(unit, a, b, chain) || !apply_swap(chain)) continue;
            if (m_state.feasible(unit, a)) {
                m_state.place(unit, a);
                return true;
            }
            undo_swap(chain, chain.from_a.size(), chain.from_b.size());
        }
    }
    return false;
}

// One step deeper: the unit takes a slot where a single lesson is in its way,
// and that lesson finds another slot of its own, directly or by a chain.
// Tried only near the end of repair, where each hour counts.
bool Search::eject_insert(int unit) {
    auto const& spec = m_problem->units[static_cast<size_t>(unit)];
    std::vector<int> conflicts;
    int tried = 0;
    auto const& valid = m_state.valid_slots();
    int const count = static_cast<int>(valid.size());
    int const first = count > 0 ? m_random.below(count) : 0;
    for (int i = 0; i < count && tried < ejections_tried; ++i) {
        int const a = valid[static_cast<size_t>((first + i) % count)];
        bool removes_own = false;
        if (repair_conflict(unit, a, removes_own, conflicts) != 1 || removes_own || conflicts.size() != 1)
            continue;
        int const other = conflicts.front();
        if (other == unit || m_state.unit_at(other, a) != Placement::Placed) continue;
        ++tried;
        m_state.remove(other, a);
        if (!m_state.feasible(unit, a)) {
            m_state.place(other, a);
            continue;
        }
        m_state.place(unit, a);
        int direct = -1;
        for (int slot : valid) {
            if (slot != a && m_state.feasible(other, slot)) {
                direct = slot;
                break;
            }
        }
        if (direct >= 0) {
            m_state.place(other, direct);
            return true;
        }
        if (chain_insert(other, ejection_chain_trials)) return true;
        m_state.remove(unit, a);
        m_state.place(other, a);
    }
    (void)spec;
    return false;
}

}  // namespace kelvora::engine::generator
