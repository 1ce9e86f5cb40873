// The improvement phase: random swaps of two slots of a branch, and moves of
// a lesson's hours of one day to another day, kept unless they raise the cost (while
// annealing, now and then even then).

#include "generator/search.h"

#include "generator/id_lists.h"
#include "generator/stable_exp.h"

#include <algorithm>
#include <array>

namespace kelvora::engine::generator {

namespace {

constexpr size_t largest_swap_group = 8;
// The share of improvement steps that move a lesson's hours of one day to
// another day.
constexpr double day_move_share = 0.4;
// Hours of one lesson on one day that a day move carries at most.
constexpr int max_day_move = 4;
// A timed improvement anneals again only with this share of the budget left.
constexpr double reheat_least_share = 0.05;
// The share of the starting temperature a reheat starts from.
constexpr double reheat_heat = 0.15;

}  // namespace

void Search::enter_improve() {
    m_improve_sections.clear();
    m_free_slots.assign(static_cast<size_t>(m_problem->section_count()), {});
    std::vector<bool> has_unit(static_cast<size_t>(m_problem->section_count()), false);
    for (auto const& unit : m_problem->units) {
        if (unit.blocked != UnitBlock::None || unit.hours <= 0) continue;
        for (int section : unit.sections) has_unit[static_cast<size_t>(section)] = true;
    }
    for (int section = 0; section < m_problem->section_count(); ++section) {
        if (!m_problem->chosen[static_cast<size_t>(section)] || !has_unit[static_cast<size_t>(section)])
            continue;
        auto& free = m_free_slots[static_cast<size_t>(section)];
        for (int slot : m_state.valid_slots()) {
            if (!m_state.section_fixed(section, slot)) free.push_back(slot);
        }
        if (free.size() > 1) m_improve_sections.push_back(section);
    }
    if (m_improve_sections.empty() || m_limits.max_improve_steps == 0) {
        m_phase = Phase::Finish;
        return;
    }
    m_phase = Phase::Improve;
    m_score = m_costs.score().total;
    m_annealing_steps = m_limits.max_improve_steps * 7 / 10;
    m_since_improvement = 0;
    if (timed()) {
        m_improve_start_ms = elapsed_ms();
        m_improve_end_ms =
            std::max(m_limits.time_budget_ms, m_improve_start_ms + 0.25 * m_limits.time_budget_ms);
        m_annealing_ms = 0.7 * (m_improve_end_ms - m_improve_start_ms);
    }
}

bool Search::improve_step() {
    std::int64_t const step = m_improve_steps;
    if (step >= m_limits.max_improve_steps) return false;
    // Under a time budget the annealing follows the clock, not the steps.
    double progress =
        m_annealing_steps > 0 ? static_cast<double>(step) / static_cast<double>(m_annealing_steps) : 1.0;
    if (timed()) {
        double const now = elapsed_ms();
        if (now >= m_improve_end_ms) return false;
        progress = m_annealing_ms > 0 ? (now - m_improve_start_ms) / m_annealing_ms : 1.0;
    }
    bool annealing = m_limits.temperature > 0 && progress < 1.0;
    if (!annealing && m_since_improvement >= m_limits.improve_stagnation) {
        if (!reheat()) return false;
        progress = 0;
        annealing = m_limits.temperature > 0;
    }
    if (m_score <= tie_tolerance) return false;
    ++m_improve_steps;
    ++m_since_improvement;

    int const section =
        m_improve_sections[static_cast<size_t>(m_random.below(static_cast<int>(m_improve_sections.size())))];
    auto const& free = m_free_slots[static_cast<size_t>(section)];
    int const a = free[static_cast<size_t>(m_random.below(static_cast<int>(free.size())))];
    if (m_random.next() < day_move_share && day_move(section, a, annealing, progress)) return true;
    int const b = free[static_cast<size_t>(m_random.below(static_cast<int>(free.size())))];
    if (a == b || m_state.section_unit(section, a) == m_state.section_unit(section, b)) return true;
    auto const swap = swap_for(section, a, b);
    if (!swap) return true;

    double const before = swap_cost(*swap);
    if (!apply_swap(*swap)) return true;
    double const change = swap_cost(*swap) - before;
    if (change > tie_tolerance) {
        bool accepted = false;
        if (annealing) {
            double const temperature = m_heat * m_limits.temperature * (1.0 - progress);
            if (temperature > 0) accepted = m_random.next() < stable_exp(-change / temperature);
        }
        if (!accepted) {
            undo_swap(*swap, swap->from_a.size(), swap->from_b.size());
            return true;
        }
    }
    m_score += change;
    if (change < -tie_tolerance) m_since_improvement = 0;
    return true;
}

// A timed run that has settled with time to spare anneals again from the
// best timetable it has seen, over what time is left.
bool Search::reheat() {
    if (!timed()) return false;
    double const now = elapsed_ms();
    double const left = m_improve_end_ms - now;
    if (left < reheat_least_share * m_limits.time_budget_ms) return false;
    if (m_improve_best_map.empty() || m_score < m_improve_best - tie_tolerance) {
        m_improve_best_map = m_state.placement_map();
        m_improve_best = m_score;
    } else {
        m_state.restore(m_improve_best_map);
        m_score = m_improve_best;
    }
    m_improve_start_ms = now;
    m_annealing_ms = 0.7 * left;
    m_since_improvement = 0;
    m_heat = reheat_heat;
    return true;
}

void Search::leave_improve() {
    if (!m_improve_best_map.empty() && m_score > m_improve_best + tie_tolerance) {
        m_state.restore(m_improve_best_map);
        m_score = m_improve_best;
    }
}

bool Search::accepts(double change, bool annealing, double progress) {
    if (change <= tie_tolerance) return true;
    if (!annealing) return false;
    double const temperature = m_heat * m_limits.temperature * (1.0 - progress);
    return temperature > 0 && m_random.next() < stable_exp(-change / temperature);
}

// All of a lesson's hours on one day move to another day that has none of
// them, in the same shape (a double period stays a double period): each hour
// trades places with the slot of that day at the same offset, with everything
// it drags along, and the whole move is priced and kept or undone together.
// Single swaps would split a block on the way, or move one hour of a lesson
// onto the day of another of its hours, and are rarely kept; this move lets
// the improvement choose a lesson's days, not only its periods.
bool Search::day_move(int section, int a, bool annealing, double progress) {
    int const unit = m_state.section_unit(section, a);
    if (unit < 0 || m_state.section_fixed(section, a)) return false;
    int const day_a = m_problem->day_of(a);
    auto used = [&](int day) {
        return day >= 0 && day < week_days && day != day_a && m_state.unit_day_count(unit, day) > 0;
    };
    // A single hour on a day without the lesson on either side is left to
    // the plain swaps.
    bool const adjacent = used(day_a - 1) || used(day_a + 1);
    if (!adjacent && m_state.unit_day_count(unit, day_a) < 2) return false;
    auto const& free = m_free_slots[static_cast<size_t>(section)];
    int b = free[static_cast<size_t>(m_random.below(static_cast<int>(free.size())))];
    // Hours on a day next to another day of the lesson go, where one is
    // left, to a day whose neighbours do not have the lesson either.
    if (adjacent) {
        std::array<int, week_days> clear{};
        int clear_count = 0;
        for (int day = 0; day < week_days; ++day) {
            if (m_problem->work_days[static_cast<size_t>(day)] && day != day_a && !used(day) &&
                !used(day - 1) && !used(day + 1))
                clear[static_cast<size_t>(clear_count++)] = day;
        }
        if (clear_count > 0)
            b = clear[static_cast<size_t>(m_random.below(clear_count))] * m_problem->width +
                m_random.below(m_problem->periods);
    }
    int const day_b = m_problem->day_of(b);
    if (day_a == day_b || m_state.unit_day_count(unit, day_b) > 0) return true;
    // The unit's hours on a's day, as periods; they land from b's period on.
    std::array<int, max_day_move> periods{};
    int count = 0;
    int first = -1;
    for (int period = 0; period < m_problem->periods; ++period) {
        if (m_state.section_unit(section, day_a * m_problem->width + period) != unit) continue;
        if (count == max_day_move) return true;
        if (first < 0) first = period;
        periods[static_cast<size_t>(count++)] = period;
    }
    int const shift = m_problem->period_of(b) - first;
    std::vector<Swap> swaps;
    Swap both;
    for (int i = 0; i < count; ++i) {
        int const from = day_a * m_problem->width + periods[static_cast<size_t>(i)];
        int const to_period = periods[static_cast<size_t>(i)] + shift;
        if (to_period < 0 || to_period >= m_problem->periods) return true;
        auto swap = swap_for(section, from, day_b * m_problem->width + to_period);
        if (!swap) return true;
        if (i == 0) {
            both = *swap;
            both.from_a.clear();
            both.from_b.clear();
            both.teachers.clear();
            both.group.clear();
        }
        for (int branch : swap->group) add_once(both.group, branch);
        for (auto const* moving : {&swap->from_a, &swap->from_b}) {
            for (int u : *moving) add_once(both.from_a, u);
        }
        for (int teacher : swap->teachers) add_once(both.teachers, teacher);
        swaps.push_back(std::move(*swap));
    }
    if (swaps.empty()) return true;
    // Every swap touches the same two days: one price covers them.
    double const before = swap_cost(both);
    for (size_t i = 0; i < swaps.size(); ++i) {
        if (apply_swap(swaps[i])) continue;
        while (i-- > 0) undo_swap(swaps[i], swaps[i].from_a.size(), swaps[i].from_b.size());
        return true;
    }
    double const change = swap_cost(both) - before;
    if (accepts(change, annealing, progress)) {
        m_score += change;
        if (change < -tie_tolerance) m_since_improvement = 0;
        return true;
    }
    for (size_t i = swaps.size(); i-- > 0;)
        undo_swap(swaps[i], swaps[i].from_a.size(), swaps[i].from_b.size());
    return true;
}

std::optional<Search::Swap> Search::swap_for(int section, int a, int b) const {
    Swap swap;
    swap.a = a;
    swap.b = b;
    swap.group = {section};
    auto const& units = m_problem->units;
    for (size_t i = 0; i < swap.group.size(); ++i) {
        int const branch = swap.group[i];
        if (m_state.section_fixed(branch, a) || m_state.section_fixed(branch, b)) return std::nullopt;
        for (int side = 0; side < 2; ++side) {
            int const slot = side == 0 ? a : b;
            int const other = side == 0 ? b : a;
            int const unit = m_state.section_unit(branch, slot);
            auto& moving = side == 0 ? swap.from_a : swap.from_b;
            if (unit < 0 || contains(moving, unit)) continue;
            moving.push_back(unit);
            for (int s : units[static_cast<size_t>(unit)].sections) add_once(swap.group, s);
            for (int resource : units[static_cast<size_t>(unit)].resources) {
                if (m_state.resource_unavailable(resource, other) ||
                    m_state.resource_fixed(resource, other) > 0)
                    return std::nullopt;
                int const holder = m_state.resource_unit(resource, other);
                if (holder >= 0 && holder != unit) {
                    for (int s : units[static_cast<size_t>(holder)].sections) add_once(swap.group, s);
                }
            }
            if (swap.group.size() > largest_swap_group) return std::nullopt;
        }
    }
    for (auto const* moving : {&swap.from_a, &swap.from_b}) {
        for (int unit : *moving) {
            for (int teacher : m_costs.teachers_of(unit)) add_once(swap.teachers, teacher);
        }
    }
    return swap;
}

double Search::swap_cost(Swap const& swap) const {
    int const day_a = m_problem->day_of(swap.a);
    int const day_b = m_problem->day_of(swap.b);
    double cost = 0;
    for (int branch : swap.group) {
        cost += m_costs.section_day(branch, day_a);
        if (day_b != day_a) cost += m_costs.section_day(branch, day_b) + m_costs.section_balance(branch);
    }
    for (int unit : swap.from_a) cost += m_costs.unit_cost(unit);
    for (int unit : swap.from_b) {
        if (!contains(swap.from_a, unit)) cost += m_costs.unit_cost(unit);
    }
    for (int teacher : swap.teachers) {
        cost += m_costs.teacher_day(teacher, day_a);
        if (day_b != day_a) cost += m_costs.teacher_day(teacher, day_b);
    }
    return cost;
}

bool Search::apply_swap(Swap const& swap) {
    for (int unit : swap.from_a) m_state.remove(unit, swap.a);
    for (int unit : swap.from_b) m_state.remove(unit, swap.b);
    for (size_t i = 0; i < swap.from_a.size(); ++i) {
        if (!m_state.feasible(swap.from_a[i], swap.b)) {
            undo_swap(swap, i, 0);
            return false;
        }
        m_state.place(swap.from_a[i], swap.b);
    }
    for (size_t i = 0; i < swap.from_b.size(); ++i) {
        if (!m_state.feasible(swap.from_b[i], swap.a)) {
            undo_swap(swap, swap.from_a.size(), i);
            return false;
        }
        m_state.place(swap.from_b[i], swap.a);
    }
    return true;
}

// Takes back the first moved_to_b units of from_a and the first moved_to_a
// of from_b, then puts every unit back where it was.
void Search::undo_swap(Swap const& swap, size_t moved_to_b, size_t moved_to_a) {
    for (size_t i = 0; i < moved_to_b; ++i) m_state.remove(swap.from_a[i], swap.b);
    for (size_t i = 0; i < moved_to_a; ++i) m_state.remove(swap.from_b[i], swap.a);
    for (int unit : swap.from_a) m_state.place(unit, swap.a);
    for (int unit : swap.from_b) m_state.place(unit, swap.b);
}

}  // namespace kelvora::engine::generator
