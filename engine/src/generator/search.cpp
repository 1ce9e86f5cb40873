#include "generator/search.h"

#include "generator/id_lists.h"
#include "generator/stable_exp.h"

#include <algorithm>
#include <array>

namespace kelvora::engine::generator {

namespace {

// Costs closer than this are equal: sums of the same terms in another order
// may differ in the last bits.
constexpr double tie_tolerance = 0.000000001;
constexpr int own_conflict_weight = 50;
constexpr int conflict_scale = 8;
constexpr std::uint16_t visit_ceiling = 65535;
constexpr size_t largest_swap_group = 8;

}

char const* phase_name(Phase phase)
{
    switch (phase) {
    case Phase::Construct:
        return "construct";
    case Phase::Repair:
        return "repair";
    case Phase::Improve:
        return "improve";
    case Phase::Finish:
        return "finish";
    case Phase::Done:
        return "done";
    }
    return "done";
}

Search::Search(Problem const& problem, GenerateOptions const& options)
    : m_problem(&problem)
    , m_state(problem)
    , m_costs(m_state, options.weights)
    , m_random(options.seed)
{
    auto const units = problem.units.size();
    m_need.resize(units);
    for (size_t u = 0; u < units; ++u) {
        m_need[u] = std::max(0, problem.units[u].hours - m_state.unit_fixed(static_cast<int>(u)));
        m_total_hours += m_need[u];
    }
    m_limits = resolve_limits(options, m_total_hours);
    compute_attempts();
    m_feasible.assign(units, 0);
    m_changed.assign(units, 1);
    m_visits.assign(units * static_cast<size_t>(m_state.slot_count()), 0);
    for (size_t u = 0; u < units; ++u) {
        if (m_attempt[u] > 0)
            m_candidates.push_back(static_cast<int>(u));
    }
}

void Search::compute_attempts()
{
    auto const& problem = *m_problem;
    m_attempt.assign(problem.units.size(), 0);
    for (size_t u = 0; u < problem.units.size(); ++u) {
        auto const& unit = problem.units[u];
        if (unit.blocked != UnitBlock::None || m_need[u] == 0)
            continue;
        int reachable = 0;
        for (int day = 0; day < week_days; ++day) {
            if (!problem.work_days[static_cast<size_t>(day)])
                continue;
            int free_periods = 0;
            for (int period = 0; period < problem.periods; ++period) {
                int const slot = day * problem.width + period;
                bool free = true;
                for (int section : unit.sections)
                    free = free && !m_state.section_fixed(section, slot) && !m_state.section_filled(section, slot);
                for (int resource : unit.resources)
                    free = free && !m_state.resource_unavailable(resource, slot) && !m_state.resource_busy(resource, slot);
                free_periods += free ? 1 : 0;
            }
            int value = std::min(free_periods, unit.max_per_day - m_state.unit_fixed_day_count(static_cast<int>(u), day));
            for (int resource : unit.resources) {
                int const cap = problem.resources[static_cast<size_t>(resource)].daily_cap;
                value = std::min(value, cap - m_state.resource_fixed_day_busy(resource, day));
            }
            reachable += std::max(0, value);
        }
        m_attempt[u] = std::min(m_need[u], reachable);
    }
}

Progress Search::run(std::int64_t steps)
{
    std::int64_t done = 0;
    while (m_phase != Phase::Done) {
        if (m_stopped) {
            if (m_phase == Phase::Repair)
                leave_repair();
            m_phase = Phase::Done;
            break;
        }
        if (done >= steps)
            break;
        switch (m_phase) {
        case Phase::Construct:
            if (construct_step()) {
                ++done;
            } else if (!m_queue.empty() && m_limits.max_repair_steps > 0) {
                enter_repair();
            } else {
                rebuild_queue();
                enter_improve();
            }
            break;
        case Phase::Repair:
            if (repair_step()) {
                ++done;
            } else {
                leave_repair();
                enter_improve();
            }
            break;
        case Phase::Improve:
            if (improve_step())
                ++done;
            else
                m_phase = Phase::Finish;
            break;
        case Phase::Finish:
            run_finish();
            m_phase = Phase::Done;
            break;
        case Phase::Done:
            break;
        }
    }
    return progress();
}

void Search::stop()
{
    if (m_phase != Phase::Done)
        m_stopped = true;
}

void Search::finish()
{
    while (m_phase != Phase::Done)
        run(1 << 20);
}

Progress Search::progress() const
{
    Progress progress;
    progress.phase = m_phase;
    progress.steps = m_construct_steps + m_repair_steps + m_improve_steps;
    progress.placed_hours = m_state.placed_hours();
    progress.total_hours = m_total_hours;
    progress.score = m_costs.score().total;
    progress.done = m_phase == Phase::Done;
    return progress;
}

SearchStats Search::stats() const
{
    SearchStats stats;
    stats.total_hours = m_total_hours;
    stats.placed_hours = m_state.placed_hours();
    stats.fixed_hours = m_state.fixed_hours();
    stats.construct_steps = m_construct_steps;
    stats.repair_steps = m_repair_steps;
    stats.improve_steps = m_improve_steps;
    stats.cancelled = m_stopped;
    return stats;
}

int Search::count_feasible(int unit) const
{
    int count = 0;
    for (int slot : m_state.valid_slots())
        count += m_state.feasible(unit, slot) ? 1 : 0;
    return count;
}

void Search::mark_changed(int unit)
{
    for (int neighbour : m_state.neighbours(unit))
        m_changed[static_cast<size_t>(neighbour)] = 1;
}

int Search::choose_slot(int unit)
{
    std::array<double, week_days> before {};
    std::array<bool, week_days> known {};
    int chosen = -1;
    double best = 0;
    int ties = 0;
    for (int slot : m_state.valid_slots()) {
        if (!m_state.feasible(unit, slot))
            continue;
        int const day = m_problem->day_of(slot);
        auto const d = static_cast<size_t>(day);
        if (!known[d]) {
            before[d] = m_costs.around(unit, day);
            known[d] = true;
        }
        m_state.place(unit, slot);
        double const increase = m_costs.around(unit, day) - before[d];
        m_state.remove(unit, slot);
        if (chosen < 0 || increase < best - tie_tolerance) {
            chosen = slot;
            best = increase;
            ties = 1;
        } else if (increase <= best + tie_tolerance) {
            ++ties;
            if (m_random.replaces(ties))
                chosen = slot;
        }
    }
    return chosen;
}

bool Search::construct_step()
{
    auto missing = [this](int unit) { return m_attempt[static_cast<size_t>(unit)] - m_state.unit_placed(unit); };

    size_t kept = 0;
    for (int unit : m_candidates) {
        auto const u = static_cast<size_t>(unit);
        if (missing(unit) <= 0)
            continue;
        if (m_changed[u]) {
            m_feasible[u] = count_feasible(unit);
            m_changed[u] = 0;
        }
        if (m_feasible[u] == 0) {
            m_queue.insert(m_queue.end(), static_cast<size_t>(missing(unit)), unit);
            continue;
        }
        m_candidates[kept++] = unit;
    }
    m_candidates.resize(kept);
    if (m_candidates.empty())
        return false;

    int picked = -1;
    int ties = 0;
    for (int unit : m_candidates) {
        if (picked < 0) {
            picked = unit;
            ties = 1;
            continue;
        }
        int const value = m_feasible[static_cast<size_t>(unit)] - missing(unit);
        int const best_value = m_feasible[static_cast<size_t>(picked)] - missing(picked);
        if (value < best_value || (value == best_value && missing(unit) > missing(picked))) {
            picked = unit;
            ties = 1;
        } else if (value == best_value && missing(unit) == missing(picked)) {
            ++ties;
            if (m_random.replaces(ties))
                picked = unit;
        }
    }

    ++m_construct_steps;
    int const slot = choose_slot(picked);
    if (slot < 0) {
        m_changed[static_cast<size_t>(picked)] = 1;
        return true;
    }
    m_state.place(picked, slot);
    mark_changed(picked);
    return true;
}

void Search::enter_repair()
{
    m_phase = Phase::Repair;
    m_repair_entered = true;
    m_hopeless = 0;
    m_best_map = m_state.placement_map();
    m_best_open = static_cast<std::int64_t>(m_queue.size());
    m_since_best = 0;
}

int Search::repair_conflict(int unit, int slot, bool& removes_own, std::vector<int>& conflicts) const
{
    auto const& spec = m_problem->units[static_cast<size_t>(unit)];
    removes_own = false;
    conflicts.clear();
    for (int section : spec.sections) {
        if (m_state.section_fixed(section, slot))
            return -1;
    }
    for (int resource : spec.resources) {
        if (m_state.resource_unavailable(resource, slot) || m_state.resource_fixed(resource, slot) > 0)
            return -1;
    }
    for (int section : spec.sections) {
        int const other = m_state.section_unit(section, slot);
        if (other >= 0)
            add_once(conflicts, other);
    }
    for (int resource : spec.resources) {
        int const other = m_state.resource_unit(resource, slot);
        if (other >= 0)
            add_once(conflicts, other);
    }
    int cost = 0;
    for (int other : conflicts)
        cost += other == unit ? own_conflict_weight : 1;

    int const day = m_problem->day_of(slot);
    bool const here = m_state.unit_at(unit, slot) == Placement::Placed;
    int const own = m_state.unit_day_count(unit, day) - (here ? 1 : 0);
    if (own >= spec.max_per_day) {
        int const movable = m_state.unit_day_count(unit, day) - m_state.unit_fixed_day_count(unit, day) - (here ? 1 : 0);
        if (movable <= 0)
            return -1;
        cost += 1;
        removes_own = true;
    }
    for (int resource : spec.resources) {
        int const cap = m_problem->resources[static_cast<size_t>(resource)].daily_cap;
        if (cap >= no_daily_cap)
            continue;
        int const freed = (m_state.resource_unit(resource, slot) >= 0 ? 1 : 0) + (removes_own ? 1 : 0);
        if (m_state.resource_day_busy(resource, day) - freed < cap)
            continue;
        if (m_state.resource_day_placed(resource, day) - freed <= 0)
            return -1;
        cost += 1;
    }
    return cost;
}

void Search::remove_random_day_placement(int unit, int day, int except_slot)
{
    std::vector<int> slots;
    int const base = day * m_problem->width;
    for (int period = 0; period < m_problem->width; ++period) {
        int const slot = base + period;
        if (slot != except_slot && m_state.unit_at(unit, slot) == Placement::Placed)
            slots.push_back(slot);
    }
    if (slots.empty())
        return;
    m_state.remove(unit, slots[static_cast<size_t>(m_random.below(static_cast<int>(slots.size())))]);
    m_queue.push_back(unit);
}

void Search::remove_random_holder(int resource, int day)
{
    std::vector<int> slots;
    int const base = day * m_problem->width;
    for (int period = 0; period < m_problem->width; ++period) {
        if (m_state.resource_unit(resource, base + period) >= 0)
            slots.push_back(base + period);
    }
    if (slots.empty())
        return;
    int const slot = slots[static_cast<size_t>(m_random.below(static_cast<int>(slots.size())))];
    int const holder = m_state.resource_unit(resource, slot);
    m_state.remove(holder, slot);
    m_queue.push_back(holder);
}

bool Search::repair_step()
{
    if (m_queue.empty() || m_repair_steps >= m_limits.max_repair_steps || m_since_best >= m_limits.repair_stagnation)
        return false;
    ++m_repair_steps;

    auto const index = static_cast<size_t>(m_random.below(static_cast<int>(m_queue.size())));
    int const unit = m_queue[index];
    m_queue[index] = m_queue.back();
    m_queue.pop_back();

    auto const slots = static_cast<size_t>(m_state.slot_count());
    std::vector<int> conflicts;
    int chosen = -1;
    int best = 0;
    int ties = 0;
    for (int slot : m_state.valid_slots()) {
        bool removes_own = false;
        int const conflict = repair_conflict(unit, slot, removes_own, conflicts);
        if (conflict < 0)
            continue;
        int const score = conflict * conflict_scale + m_visits[static_cast<size_t>(unit) * slots + static_cast<size_t>(slot)];
        if (chosen < 0 || score < best) {
            chosen = slot;
            best = score;
            ties = 1;
        } else if (score == best) {
            ++ties;
            if (m_random.replaces(ties))
                chosen = slot;
        }
    }

    if (chosen < 0) {
        ++m_hopeless;
    } else {
        bool removes_own = false;
        repair_conflict(unit, chosen, removes_own, conflicts);
        for (int other : conflicts) {
            m_state.remove(other, chosen);
            m_queue.push_back(other);
        }
        auto const& spec = m_problem->units[static_cast<size_t>(unit)];
        int const day = m_problem->day_of(chosen);
        if (m_state.unit_day_count(unit, day) >= spec.max_per_day)
            remove_random_day_placement(unit, day, chosen);
        for (int resource : spec.resources) {
            if (m_state.resource_day_busy(resource, day) >= m_problem->resources[static_cast<size_t>(resource)].daily_cap)
                remove_random_holder(resource, day);
        }
        if (m_state.feasible(unit, chosen)) {
            m_state.place(unit, chosen);
            auto& visits = m_visits[static_cast<size_t>(unit) * slots + static_cast<size_t>(chosen)];
            if (visits < visit_ceiling)
                ++visits;
        } else {
            m_queue.push_back(unit);
        }
    }

    auto const open = static_cast<std::int64_t>(m_queue.size()) + m_hopeless;
    if (open < m_best_open) {
        m_best_open = open;
        m_best_map = m_state.placement_map();
        m_since_best = 0;
    } else {
        ++m_since_best;
    }
    return true;
}

void Search::leave_repair()
{
    if (static_cast<std::int64_t>(m_queue.size()) + m_hopeless > m_best_open)
        m_state.restore(m_best_map);
    m_hopeless = 0;
    rebuild_queue();
}

void Search::rebuild_queue()
{
    m_queue.clear();
    for (size_t u = 0; u < m_attempt.size(); ++u) {
        int const missing = m_attempt[u] - m_state.unit_placed(static_cast<int>(u));
        if (missing > 0)
            m_queue.insert(m_queue.end(), static_cast<size_t>(missing), static_cast<int>(u));
    }
}

void Search::enter_improve()
{
    m_improve_sections.clear();
    m_free_slots.assign(static_cast<size_t>(m_problem->section_count()), {});
    std::vector<bool> has_unit(static_cast<size_t>(m_problem->section_count()), false);
    for (auto const& unit : m_problem->units) {
        if (unit.blocked != UnitBlock::None || unit.hours <= 0)
            continue;
        for (int section : unit.sections)
            has_unit[static_cast<size_t>(section)] = true;
    }
    for (int section = 0; section < m_problem->section_count(); ++section) {
        if (!m_problem->chosen[static_cast<size_t>(section)] || !has_unit[static_cast<size_t>(section)])
            continue;
        auto& free = m_free_slots[static_cast<size_t>(section)];
        for (int slot : m_state.valid_slots()) {
            if (!m_state.section_fixed(section, slot))
                free.push_back(slot);
        }
        if (free.size() > 1)
            m_improve_sections.push_back(section);
    }
    if (m_improve_sections.empty() || m_limits.max_improve_steps == 0) {
        m_phase = Phase::Finish;
        return;
    }
    m_phase = Phase::Improve;
    m_score = m_costs.score().total;
    m_annealing_steps = m_limits.max_improve_steps * 7 / 10;
    m_since_improvement = 0;
}

bool Search::improve_step()
{
    std::int64_t const step = m_improve_steps;
    if (step >= m_limits.max_improve_steps)
        return false;
    bool const annealing = m_limits.temperature > 0 && step < m_annealing_steps;
    if (!annealing && m_since_improvement >= m_limits.improve_stagnation)
        return false;
    if (m_score <= tie_tolerance)
        return false;
    ++m_improve_steps;
    ++m_since_improvement;

    int const section = m_improve_sections[static_cast<size_t>(m_random.below(static_cast<int>(m_improve_sections.size())))];
    auto const& free = m_free_slots[static_cast<size_t>(section)];
    int const a = free[static_cast<size_t>(m_random.below(static_cast<int>(free.size())))];
    int const b = free[static_cast<size_t>(m_random.below(static_cast<int>(free.size())))];
    if (a == b || m_state.section_unit(section, a) == m_state.section_unit(section, b))
        return true;
    auto const swap = swap_for(section, a, b);
    if (!swap)
        return true;

    double const before = swap_cost(*swap);
    if (!apply_swap(*swap))
        return true;
    double const change = swap_cost(*swap) - before;
    if (change > tie_tolerance) {
        bool accepted = false;
        if (annealing) {
            double const temperature = m_limits.temperature * (1.0 - static_cast<double>(step) / static_cast<double>(m_annealing_steps));
            if (temperature > 0)
                accepted = m_random.next() < stable_exp(-change / temperature);
        }
        if (!accepted) {
            undo_swap(*swap, swap->from_a.size(), swap->from_b.size());
            return true;
        }
    }
    m_score += change;
    if (change < -tie_tolerance)
        m_since_improvement = 0;
    return true;
}

std::optional<Search::Swap> Search::swap_for(int section, int a, int b) const
{
    Swap swap;
    swap.a = a;
    swap.b = b;
    swap.group = { section };
    auto const& units = m_problem->units;
    for (size_t i = 0; i < swap.group.size(); ++i) {
        int const branch = swap.group[i];
        if (m_state.section_fixed(branch, a) || m_state.section_fixed(branch, b))
            return std::nullopt;
        for (int side = 0; side < 2; ++side) {
            int const slot = side == 0 ? a : b;
            int const other = side == 0 ? b : a;
            int const unit = m_state.section_unit(branch, slot);
            auto& moving = side == 0 ? swap.from_a : swap.from_b;
            if (unit < 0 || contains(moving, unit))
                continue;
            moving.push_back(unit);
            for (int s : units[static_cast<size_t>(unit)].sections)
                add_once(swap.group, s);
            for (int resource : units[static_cast<size_t>(unit)].resources) {
                if (m_state.resource_unavailable(resource, other) || m_state.resource_fixed(resource, other) > 0)
                    return std::nullopt;
                int const holder = m_state.resource_unit(resource, other);
                if (holder >= 0 && holder != unit) {
                    for (int s : units[static_cast<size_t>(holder)].sections)
                        add_once(swap.group, s);
                }
            }
            if (swap.group.size() > largest_swap_group)
                return std::nullopt;
        }
    }
    for (auto const* moving : { &swap.from_a, &swap.from_b }) {
        for (int unit : *moving) {
            for (int teacher : m_costs.teachers_of(unit))
                add_once(swap.teachers, teacher);
        }
    }
    return swap;
}

double Search::swap_cost(Swap const& swap) const
{
    int const day_a = m_problem->day_of(swap.a);
    int const day_b = m_problem->day_of(swap.b);
    double cost = 0;
    for (int branch : swap.group) {
        cost += m_costs.section_day(branch, day_a);
        if (day_b != day_a)
            cost += m_costs.section_day(branch, day_b) + m_costs.section_balance(branch);
    }
    for (int unit : swap.from_a)
        cost += m_costs.unit_cost(unit);
    for (int unit : swap.from_b) {
        if (!contains(swap.from_a, unit))
            cost += m_costs.unit_cost(unit);
    }
    for (int teacher : swap.teachers) {
        cost += m_costs.teacher_day(teacher, day_a);
        if (day_b != day_a)
            cost += m_costs.teacher_day(teacher, day_b);
    }
    return cost;
}

bool Search::apply_swap(Swap const& swap)
{
    for (int unit : swap.from_a)
        m_state.remove(unit, swap.a);
    for (int unit : swap.from_b)
        m_state.remove(unit, swap.b);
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
void Search::undo_swap(Swap const& swap, size_t moved_to_b, size_t moved_to_a)
{
    for (size_t i = 0; i < moved_to_b; ++i)
        m_state.remove(swap.from_a[i], swap.b);
    for (size_t i = 0; i < moved_to_a; ++i)
        m_state.remove(swap.from_b[i], swap.a);
    for (int unit : swap.from_a)
        m_state.place(unit, swap.a);
    for (int unit : swap.from_b)
        m_state.place(unit, swap.b);
}

void Search::run_finish()
{
    if (!m_repair_entered)
        rebuild_queue();
    while (!m_queue.empty()) {
        bool placed_any = false;
        for (size_t i = m_queue.size(); i-- > 0;) {
            int const unit = m_queue[i];
            int const slot = choose_slot(unit);
            if (slot < 0)
                continue;
            m_state.place(unit, slot);
            m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(i));
            placed_any = true;
        }
        if (!placed_any)
            break;
    }
}

}
