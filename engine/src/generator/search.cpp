/*
 * Places the open hours of a timetable in phases: a greedy construction, a repair that trades
 * placed hours for queued ones, an improvement of the score, and a last pass that drops leftovers
 * into slots that still fit. `run` is a resumable state machine: it does a given number of steps,
 * returns the progress, and the next call goes on from there. The phases share one placement
 * state, the costs computed on it, one random stream, and a queue that holds a unit once per hour
 * it lacks. Repair keeps a map of its best state, because single steps may make things worse.
 */
#include "generator/search.h"

#include "generator/id_lists.h"

#include <algorithm>
#include <array>

namespace kelvora::engine::generator {

namespace {

// Evicting the unit's own hour from the slot it is meant to take gains nothing, so it is priced
// like 50 other evictions and wins only when hardly another slot is possible.
constexpr int own_conflict_weight = 50;
// One conflict weighs as much as eight earlier visits: a slot with 1 conflict and no visits scores
// 8, the same as a conflict-free slot visited 8 times.
constexpr int conflict_scale = 8;
// The largest value of its type. Counting stops here, since a wrap to 0 would make the most tried
// slot look new.
constexpr std::uint16_t visit_ceiling = 65535;
// Feasible slots beyond the missing hours a block lesson needs before
// construction places it a double period at a time.
constexpr int double_slack = 3;
// Open hours beyond the bound at which repair starts ejecting.
constexpr int endgame_hours = 8;
// Slot pairs a repair step's chain tries before it evicts: most chains on a
// full week fail, and many cheap steps place more than few thorough ones
// (measured: 400 → 20 trials took 60 branches with six teachers planned two
// hours over from 22–24 open hours to 14–15 in the same time, bound 12).
constexpr int step_chain_trials = 20;

}  // namespace

// Returns string literals, so the pointer stays valid for the whole program and must not be freed.
char const* phase_name(Phase phase) {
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

// The problem is kept by pointer and must outlive the search. The costs are built on `m_state` and
// read it at each query, so the class has to declare the state before them: members are
// initialised in declaration order.
Search::Search(Problem const& problem, GenerateOptions const& options, RunClock clock)
    : m_problem(&problem),
      m_clock(std::move(clock)),
      m_state(problem),
      m_costs(m_state, options.weights),
      m_random(options.seed) {
    auto const units = problem.units.size();
    m_need.resize(units);
    for (size_t u = 0; u < units; ++u) {
        // Fixed lessons already cover part of the hours. The floor of 0 matters when they cover
        // more than planned: 3 hours with 4 fixed give 0, where -1 would lower the total.
        m_need[u] = std::max(0, problem.units[u].hours - m_state.unit_fixed(static_cast<int>(u)));
        m_total_hours += m_need[u];
    }
    // The default limits grow with the total, so the sum above must be complete. An empty clock
    // converts to false, which leaves the time budget at 0 and the run bounded by steps.
    m_limits = resolve_limits(options, m_total_hours, static_cast<bool>(m_clock));
    // The bound is computed from the attempts, so the order of these two calls matters. Both run
    // before the search places its first hour and so measure the room the fixed lessons leave.
    compute_attempts();
    m_open_bound = compute_open_bound();
    m_feasible.assign(units, 0);
    // Marks each count as stale so that the first construction step computes it; the 0 set above
    // would otherwise be read as a unit without a slot.
    m_changed.assign(units, 1);
    // One counter per unit and slot, found at unit × slot count + slot.
    m_visits.assign(units * static_cast<size_t>(m_state.slot_count()), 0);
    for (size_t u = 0; u < units; ++u) {
        if (m_attempt[u] > 0) m_candidates.push_back(static_cast<int>(u));
    }
}

// Caps each unit's hours at what it could place if it competed only with the fixed lessons. Hours
// above the cap never enter the queue, so repair does not chase them, but they still count in the
// total. A unit with 6 hours, one allowed per day and five work days gets at most 5.
void Search::compute_attempts() {
    auto const& problem = *m_problem;
    m_attempt.assign(problem.units.size(), 0);
    for (size_t u = 0; u < problem.units.size(); ++u) {
        auto const& unit = problem.units[u];
        // An attempt of 0 keeps the unit out of the candidates, the queue and the bound.
        if (unit.blocked != UnitBlock::None || m_need[u] == 0) continue;
        int reachable = 0;
        for (int day = 0; day < week_days; ++day) {
            if (!problem.work_days[static_cast<size_t>(day)]) continue;
            int free_periods = 0;
            for (int period = 0; period < problem.periods; ++period) {
                int const slot = day * problem.width + period;
                // The slot counts only if all branches and all resources of the unit are free in
                // it together, because a shared lesson takes them at the same time.
                bool free = true;
                for (int section : unit.sections)
                    free = free && !m_state.section_fixed(section, slot) &&
                           !m_state.section_filled(section, slot);
                for (int resource : unit.resources)
                    free = free && !m_state.resource_unavailable(resource, slot) &&
                           !m_state.resource_busy(resource, slot);
                free_periods += free ? 1 : 0;
            }
            // The tightest limit decides the day. With 6 free periods, a unit limit of 2 and one
            // fixed hour, 1 is left; a teacher whose fixed lessons already reach the daily cap
            // brings that down to 0.
            int value = std::min(free_periods,
                                 unit.max_per_day - m_state.unit_fixed_day_count(static_cast<int>(u), day));
            for (int resource : unit.resources) {
                int const cap = problem.resources[static_cast<size_t>(resource)].daily_cap;
                value = std::min(value, cap - m_state.resource_fixed_day_busy(resource, day));
            }
            // Fixed lessons may exceed a limit and make the value negative; such a day must not
            // eat into the room of the others.
            reachable += std::max(0, value);
        }
        m_attempt[u] = std::min(m_need[u], reachable);
    }
}

// Computes a number of attempted hours that must stay open in any timetable, so that repair can
// stop once it gets there. A branch, teacher or room with more attempted hours than free slots
// leaves the excess open: 22 hours on 20 slots add 2. Entities are taken in index order and the
// result is a lower bound, not necessarily the tightest one.
int Search::compute_open_bound() const {
    auto const& problem = *m_problem;
    int const sections = problem.section_count();
    int const entities = sections + static_cast<int>(problem.resources.size());
    // Branches come first, and resource r follows at index sections + r.
    std::vector<std::vector<int>> units_of(static_cast<size_t>(entities));
    for (size_t u = 0; u < problem.units.size(); ++u) {
        if (m_attempt[u] <= 0) continue;
        for (int section : problem.units[u].sections)
            units_of[static_cast<size_t>(section)].push_back(static_cast<int>(u));
        for (int resource : problem.units[u].resources)
            units_of[static_cast<size_t>(sections + resource)].push_back(static_cast<int>(u));
    }
    std::vector<bool> counted(problem.units.size(), false);
    int bound = 0;
    for (int entity = 0; entity < entities; ++entity) {
        auto const& list = units_of[static_cast<size_t>(entity)];
        if (list.empty()) continue;
        // The excess of two entities may be the same hours, for instance those of a teacher and of
        // the branch taught. Adding up only entities with no unit in common keeps the sum a true
        // lower bound.
        if (std::any_of(list.begin(), list.end(), [&](int u) { return counted[static_cast<size_t>(u)]; }))
            continue;
        int load = 0;
        for (int u : list) load += m_attempt[static_cast<size_t>(u)];
        int free = 0;
        bool const is_section = entity < sections;
        // Negative for a branch, so it may be used only where `is_section` is false.
        int const resource = entity - sections;
        int const cap =
            is_section ? no_daily_cap : problem.resources[static_cast<size_t>(resource)].daily_cap;
        for (int day = 0; day < week_days; ++day) {
            if (!problem.work_days[static_cast<size_t>(day)]) continue;
            int day_free = 0;
            for (int period = 0; period < problem.periods; ++period) {
                int const slot = day * problem.width + period;
                day_free += is_section ? (!m_state.section_fixed(entity, slot) ? 1 : 0)
                                       : (!m_state.resource_unavailable(resource, slot) &&
                                                  !m_state.resource_busy(resource, slot)
                                              ? 1
                                              : 0);
            }
            if (!is_section)
                day_free = std::min(day_free, cap - m_state.resource_fixed_day_busy(resource, day));
            free += std::max(0, day_free);
        }
        if (load <= free) continue;
        bound += load - free;
        // Only overloaded entities claim their units. One with enough room adds nothing and must
        // not keep a later, overloaded one from being counted.
        for (int u : list) counted[static_cast<size_t>(u)] = true;
    }
    return bound;
}

// Only steps that did work count against `steps`; moving to the next phase is free, and the finish
// pass runs as a whole. Limits are checked between steps, so a run can be cut into calls of any
// size.
Progress Search::run(std::int64_t steps) {
    std::int64_t done = 0;
    while (m_phase != Phase::Done) {
        // Tested before the step count, so even `run(0)` ends a stopped search. Leaving repair
        // brings back its best state; a stop during construction keeps what is placed so far. The
        // finish pass is skipped.
        if (m_stopped) {
            if (m_phase == Phase::Repair) leave_repair();
            if (m_phase == Phase::Improve) leave_improve();
            m_phase = Phase::Done;
            break;
        }
        if (done >= steps) break;
        switch (m_phase) {
            case Phase::Construct:
                if (construct_step()) {
                    // Construction is over. Repair starts only if hours are queued and its step
                    // limit is not zero; otherwise improvement gets a queue derived anew from the
                    // placements.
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
                    // Must come before improvement starts, because the last repair state may have
                    // more open hours than the best one.
                    leave_repair();
                    enter_improve();
                }
                break;
            case Phase::Improve:
                if (improve_step()) {
                    ++done;
                } else {
                    leave_improve();
                    m_phase = Phase::Finish;
                }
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

// Only sets a flag, which `run` acts on at the top of its loop. After the end it is ignored, so a
// completed search is not reported as cancelled.
void Search::stop() {
    if (m_phase != Phase::Done) m_stopped = true;
}

void Search::finish() {
    while (m_phase != Phase::Done) run(1 << 20);
}

Progress Search::progress() const {
    Progress progress;
    progress.phase = m_phase;
    progress.steps = m_construct_steps + m_repair_steps + m_improve_steps;
    progress.placed_hours = m_state.placed_hours();
    progress.total_hours = m_total_hours;
    progress.score = m_costs.score().total;
    progress.done = m_phase == Phase::Done;
    // Share of the time budget used. The clamp is needed because repair may run on past the
    // default budget; a search that ends early still reports 1.
    if (timed())
        progress.effort = progress.done ? 1.0 : std::clamp(elapsed_ms() / m_limits.time_budget_ms, 0.0, 1.0);
    return progress;
}

SearchStats Search::stats() const {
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

int Search::count_feasible(int unit) const {
    int count = 0;
    for (int slot : m_state.valid_slots()) count += m_state.feasible(unit, slot) ? 1 : 0;
    return count;
}

// Makes the next construction step recount the slots of the units this placement can affect, and
// only those. Whoever places hours during construction has to call it, or units are picked on old
// counts.
void Search::mark_changed(int unit) {
    for (int neighbour : m_state.neighbours(unit)) m_changed[static_cast<size_t>(neighbour)] = 1;
}

// Finds the cheapest feasible slot by placing the unit in each, measuring the cost around that day
// and taking it out again. The state is the same afterwards; -1 means no slot is feasible.
int Search::choose_slot(int unit) {
    std::array<double, week_days> before{};
    std::array<bool, week_days> known{};
    int chosen = -1;
    double best = 0;
    int ties = 0;
    for (int slot : m_state.valid_slots()) {
        if (!m_state.feasible(unit, slot)) continue;
        int const day = m_problem->day_of(slot);
        auto const d = static_cast<size_t>(day);
        // Since each trial is undone, the cost before it is the same for all slots of a day and is
        // computed once. It has to be read before the trial placement.
        if (!known[d]) {
            before[d] = m_costs.around(unit, day);
            known[d] = true;
        }
        m_state.place(unit, slot);
        double const increase = m_costs.around(unit, day) - before[d];
        m_state.remove(unit, slot);
        // On a tie `best` stays as it is, so a row of tiny increases cannot drift away from the
        // true minimum. The k-th tied slot takes over with chance 1 / k.
        if (chosen < 0 || increase < best - tie_tolerance) {
            chosen = slot;
            best = increase;
            ties = 1;
        } else if (increase <= best + tie_tolerance) {
            ++ties;
            if (m_random.replaces(ties)) chosen = slot;
        }
    }
    return chosen;
}

// The same search for two periods in a row; returns the first of them, or -1. Both hours are
// scored together, so a pair is judged by its joint effect on the day.
int Search::choose_double(int unit) {
    auto const& spec = m_problem->units[static_cast<size_t>(unit)];
    std::array<double, week_days> before{};
    std::array<bool, week_days> known{};
    int chosen = -1;
    double best = 0;
    int ties = 0;
    for (int slot : m_state.valid_slots()) {
        int const next = slot + 1;
        // The last period has no partner on its day: with 8 periods, period 7 gives 8 and is
        // skipped. Without this, the next slot could lie on the following day.
        if (m_problem->period_of(slot) + 1 >= m_problem->periods) continue;
        int const day = m_problem->day_of(slot);
        if (m_state.unit_day_count(unit, day) + 2 > spec.max_per_day) continue;
        if (!m_state.feasible(unit, slot)) continue;
        // The second hour is tested with the first in place, because the first uses up part of the
        // daily limits. It is taken out again so that the cost below is measured without either.
        m_state.place(unit, slot);
        bool const fits = m_state.feasible(unit, next);
        m_state.remove(unit, slot);
        if (!fits) continue;
        auto const d = static_cast<size_t>(day);
        if (!known[d]) {
            before[d] = m_costs.around(unit, day);
            known[d] = true;
        }
        m_state.place(unit, slot);
        m_state.place(unit, next);
        double const increase = m_costs.around(unit, day) - before[d];
        m_state.remove(unit, next);
        m_state.remove(unit, slot);
        if (chosen < 0 || increase < best - tie_tolerance) {
            chosen = slot;
            best = increase;
            ties = 1;
        } else if (increase <= best + tie_tolerance) {
            ++ties;
            if (m_random.replaces(ties)) chosen = slot;
        }
    }
    return chosen;
}

// Places one hour, or a double period, of the unit with the least slack, meaning feasible slots
// minus missing hours: 4 hours with 5 slots go before 3 hours with 12. Returns false only when no
// candidate is left.
bool Search::construct_step() {
    auto missing = [this](int unit) {
        return m_attempt[static_cast<size_t>(unit)] - m_state.unit_placed(unit);
    };

    // Compacts the list in place; the write position never passes the element being read.
    size_t kept = 0;
    for (int unit : m_candidates) {
        auto const u = static_cast<size_t>(unit);
        if (missing(unit) <= 0) continue;
        if (m_changed[u]) {
            m_feasible[u] = count_feasible(unit);
            m_changed[u] = 0;
        }
        // Construction only adds hours, so a unit without a slot will not get one back here. It
        // leaves the candidates for good, and its missing hours go to the queue for repair, one
        // entry each.
        if (m_feasible[u] == 0) {
            m_queue.insert(m_queue.end(), static_cast<size_t>(missing(unit)), unit);
            continue;
        }
        m_candidates[kept++] = unit;
    }
    m_candidates.resize(kept);
    if (m_candidates.empty()) return false;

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
        // At equal slack the unit with more missing hours goes first; a full tie is drawn at
        // random.
        if (value < best_value || (value == best_value && missing(unit) > missing(picked))) {
            picked = unit;
            ties = 1;
        } else if (value == best_value && missing(unit) == missing(picked)) {
            ++ties;
            if (m_random.replaces(ties)) picked = unit;
        }
    }

    ++m_construct_steps;
    // A block lesson goes in whole double periods while it has room to
    // spare; a lesson short of slots keeps its hours free to go anywhere.
    auto const& spec = m_problem->units[static_cast<size_t>(picked)];
    // With 2 hours missing, 5 feasible slots leave a slack of 3 and a double is tried; 4 slots
    // leave 2 and the hour goes in singly. If no pair fits, the single placement below follows.
    if (spec.block && spec.max_per_day >= 2 && missing(picked) >= 2 &&
        m_feasible[static_cast<size_t>(picked)] - missing(picked) >= double_slack) {
        int const first = choose_double(picked);
        if (first >= 0) {
            m_state.place(picked, first);
            m_state.place(picked, first + 1);
            mark_changed(picked);
            return true;
        }
    }
    int const slot = choose_slot(picked);
    // The cached count promised a slot and there was none. Recounting on the next call moves the
    // unit to the queue if it has no room.
    if (slot < 0) {
        m_changed[static_cast<size_t>(picked)] = 1;
        return true;
    }
    m_state.place(picked, slot);
    mark_changed(picked);
    return true;
}

void Search::enter_repair() {
    m_phase = Phase::Repair;
    m_repair_entered = true;
    // Counts hours taken off the queue as not placeable for now. They remain open hours, so
    // comparisons with the best state add them to the queue length.
    m_hopeless = 0;
    // The constructed state is the first best, so repair can never hand on fewer placed hours than
    // it was given.
    m_best_map = m_state.placement_map();
    m_best_open = static_cast<std::int64_t>(m_queue.size());
    m_since_best = 0;
}

// Prices putting the unit at the slot by the number of hours that would have to go, or -1 if
// something immovable is in the way. It changes no placement; `force_into` carries out the
// evictions from the list and the flag.
int Search::repair_conflict(int unit, int slot, bool& removes_own, std::vector<int>& conflicts) const {
    auto const& spec = m_problem->units[static_cast<size_t>(unit)];
    removes_own = false;
    conflicts.clear();
    for (int section : spec.sections) {
        if (m_state.section_fixed(section, slot)) return -1;
    }
    for (int resource : spec.resources) {
        if (m_state.resource_unavailable(resource, slot) || m_state.resource_fixed(resource, slot) > 0)
            return -1;
    }
    for (int section : spec.sections) {
        int const other = m_state.section_unit(section, slot);
        // A unit that holds both a branch and the teacher here is evicted once, so it is counted
        // once.
        if (other >= 0) add_once(conflicts, other);
    }
    for (int resource : spec.resources) {
        int const other = m_state.resource_unit(resource, slot);
        if (other >= 0) add_once(conflicts, other);
    }
    int cost = 0;
    for (int other : conflicts) cost += other == unit ? own_conflict_weight : 1;

    int const day = m_problem->day_of(slot);
    // If the unit already sits in this slot, that hour is among the conflicts and will go, so it
    // must not count against the day as well: with a limit of 2 and two hours that day, one of
    // them here, only 1 counts.
    bool const here = m_state.unit_at(unit, slot) == Placement::Placed;
    int const own = m_state.unit_day_count(unit, day) - (here ? 1 : 0);
    if (own >= spec.max_per_day) {
        int const movable =
            m_state.unit_day_count(unit, day) - m_state.unit_fixed_day_count(unit, day) - (here ? 1 : 0);
        // The other hours of the day are all fixed, so the daily limit cannot be met.
        if (movable <= 0) return -1;
        cost += 1;
        removes_own = true;
    }
    for (int resource : spec.resources) {
        int const cap = m_problem->resources[static_cast<size_t>(resource)].daily_cap;
        if (cap >= no_daily_cap) continue;
        // Evictions already priced also relieve the resource: the holder of this slot, and the
        // unit's own hour elsewhere that day, since it uses the same resources. With a cap of 6, 6
        // busy hours and a holder here, 5 remain and no further hour has to go.
        int const freed = (m_state.resource_unit(resource, slot) >= 0 ? 1 : 0) + (removes_own ? 1 : 0);
        if (m_state.resource_day_busy(resource, day) - freed < cap) continue;
        // What still counts against the cap is fixed and cannot be moved.
        if (m_state.resource_day_placed(resource, day) - freed <= 0) return -1;
        cost += 1;
    }
    return cost;
}

// Only hours the search placed are drawn, so fixed ones stay. If there are none nothing happens,
// and the feasibility test in `force_into` catches the limit that is still reached.
void Search::remove_random_day_placement(int unit, int day, int except_slot) {
    std::vector<int> slots;
    int const base = day * m_problem->width;
    for (int period = 0; period < m_problem->width; ++period) {
        int const slot = base + period;
        if (slot != except_slot && m_state.unit_at(unit, slot) == Placement::Placed) slots.push_back(slot);
    }
    if (slots.empty()) return;
    m_state.remove(unit, slots[static_cast<size_t>(m_random.below(static_cast<int>(slots.size())))]);
    m_queue.push_back(unit);
}

// The hour drawn may belong to any unit using the resource, so the one that goes back to the queue
// is the holder, not necessarily the unit being placed.
void Search::remove_random_holder(int resource, int day) {
    std::vector<int> slots;
    int const base = day * m_problem->width;
    for (int period = 0; period < m_problem->width; ++period) {
        if (m_state.resource_unit(resource, base + period) >= 0) slots.push_back(base + period);
    }
    if (slots.empty()) return;
    int const slot = slots[static_cast<size_t>(m_random.below(static_cast<int>(slots.size())))];
    int const holder = m_state.resource_unit(resource, slot);
    m_state.remove(holder, slot);
    m_queue.push_back(holder);
}

// Takes one random hour from the queue and tries ever rougher means: a free slot, a chain of
// moves, ejection close to the bound, and last a forced placement that evicts others. Returns
// false when repair should end, which includes a best state at the bound, as no timetable can
// leave fewer hours open.
bool Search::repair_step() {
    if (m_queue.empty() || m_repair_steps >= m_limits.max_repair_steps ||
        m_since_best >= m_limits.repair_stagnation || m_best_open <= m_open_bound)
        return false;
    // Placing every hour comes first: repair may take the whole time budget
    // (improvement then still gets a quarter of it), and under the default
    // budget goes on while it has not stalled.
    if (timed() && elapsed_ms() >= m_limits.repair_ceiling_ms) return false;
    ++m_repair_steps;

    auto const index = static_cast<size_t>(m_random.below(static_cast<int>(m_queue.size())));
    int const unit = m_queue[index];
    // Overwriting with the last entry removes in constant time; the order of the queue does not
    // matter because entries are drawn at random.
    m_queue[index] = m_queue.back();
    m_queue.pop_back();

    // Stays 0 when no slot is found, so `chosen` has to be tested first, or a hopeless unit would
    // pass for one with a free slot.
    int conflict = 0;
    int const chosen = repair_slot(unit, conflict);
    // A lesson whose teacher or room has no free slot left can only trade
    // places with another of its lessons; taking out more would open more
    // hours than it closes.
    if (chosen < 0 || (conflict > 1 && saturated(unit)))
        ++m_hopeless;
    else if (conflict == 0 || (!chain_insert(unit, step_chain_trials) && !(endgame() && eject_insert(unit))))
        force_into(unit, chosen);

    // Every tenth of the stall limit without a new best, repair starts again
    // from the best state with the visit counts forgotten: the eviction walk
    // drifts far from it, and the counts keep it off slots that are now good.
    std::int64_t const restart = std::max<std::int64_t>(2000, m_limits.repair_stagnation / 10);
    // A stall limit of 50000 restarts every 5000 steps, one of 4000 every 2000 because of the
    // floor. The test for more than 0 is needed since 0 is divisible by any interval.
    if (m_since_best > 0 && m_since_best % restart == 0) {
        m_state.restore(m_best_map);
        // Rebuilding the queue from the placements brings the hopeless hours back as entries;
        // keeping the count would count them twice.
        m_hopeless = 0;
        rebuild_queue();
        std::fill(m_visits.begin(), m_visits.end(), 0);
    }
    // Hopeless hours are included, or giving up on a unit would look like progress.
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

// The slot whose conflicts cost least, visits counted against slots
// tried often; ties drawn uniformly. -1 when no slot can take the unit.
int Search::repair_slot(int unit, int& best_conflict) {
    auto const slots = static_cast<size_t>(m_state.slot_count());
    std::vector<int> conflicts;
    int chosen = -1;
    int best = 0;
    int ties = 0;
    for (int slot : m_state.valid_slots()) {
        bool removes_own = false;
        int const conflict = repair_conflict(unit, slot, removes_own, conflicts);
        if (conflict < 0) continue;
        // Visits can outweigh conflicts: 1 conflict with 3 visits scores 11 and beats 2 conflicts
        // without visits at 16, but loses to them after 9 visits, at 17.
        int const score = conflict * conflict_scale +
                          m_visits[static_cast<size_t>(unit) * slots + static_cast<size_t>(slot)];
        if (chosen < 0 || score < best) {
            chosen = slot;
            best = score;
            // Reports the conflicts alone, without the visits, because `repair_step` reads 0 as a
            // free slot and more than 1 as too costly for a saturated unit.
            best_conflict = conflict;
            ties = 1;
        } else if (score == best) {
            ++ties;
            if (m_random.replaces(ties)) {
                chosen = slot;
                best_conflict = conflict;
            }
        }
    }
    return chosen;
}

// Places the unit at the slot after taking out what conflicts with it there
// (those go back to the queue) and freeing its day where a daily limit is
// reached; if it still does not fit, the unit goes back to the queue.
void Search::force_into(int unit, int chosen) {
    auto const slots = static_cast<size_t>(m_state.slot_count());
    std::vector<int> conflicts;
    bool removes_own = false;
    // Run again for the list of units to evict, as `repair_slot` passes on only the chosen slot
    // and its cost.
    repair_conflict(unit, chosen, removes_own, conflicts);
    for (int other : conflicts) {
        m_state.remove(other, chosen);
        m_queue.push_back(other);
    }
    auto const& spec = m_problem->units[static_cast<size_t>(unit)];
    int const day = m_problem->day_of(chosen);
    // The limits are read after the evictions, which may already have freed the day; testing
    // earlier could take out an hour too many. The resource caps below are tested in turn for the
    // same reason.
    if (m_state.unit_day_count(unit, day) >= spec.max_per_day) remove_random_day_placement(unit, day, chosen);
    for (int resource : spec.resources) {
        if (m_state.resource_day_busy(resource, day) >=
            m_problem->resources[static_cast<size_t>(resource)].daily_cap)
            remove_random_holder(resource, day);
    }
    // One removal per reached limit need not be enough, so the fit is tested again. Either way the
    // hour is kept track of, placed or back in the queue.
    if (m_state.feasible(unit, chosen)) {
        m_state.place(unit, chosen);
        auto& visits = m_visits[static_cast<size_t>(unit) * slots + static_cast<size_t>(chosen)];
        if (visits < visit_ceiling) ++visits;
    } else {
        m_queue.push_back(unit);
    }
}

// With a bound of 12, ejection is allowed from 20 open hours down.
bool Search::endgame() const {
    return static_cast<std::int64_t>(m_queue.size()) + m_hopeless <= m_open_bound + endgame_hours;
}

// True as soon as one teacher or room of the unit has no slot that is both available and idle.
// Branches are not looked at, and a unit without resources is never saturated.
bool Search::saturated(int unit) const {
    auto const& valid = m_state.valid_slots();
    for (int resource : m_problem->units[static_cast<size_t>(unit)].resources) {
        bool const has_room = std::any_of(valid.begin(), valid.end(), [&](int slot) {
            return !m_state.resource_unavailable(resource, slot) && !m_state.resource_busy(resource, slot);
        });
        if (!has_room) return true;
    }
    return false;
}

// Hands on the best state repair has seen. The current one is kept if it is just as good, and the
// queue is rebuilt so that hopeless hours get another try.
void Search::leave_repair() {
    if (static_cast<std::int64_t>(m_queue.size()) + m_hopeless > m_best_open) m_state.restore(m_best_map);
    m_hopeless = 0;
    rebuild_queue();
    // What is still open gets one exact step over each of its teachers,
    // rooms and branches, then one more chain.
    std::vector<int> open;
    // Works on a separate list of distinct units, because the queue itself changes during the
    // loop. A unit lacking several hours gets one attempt here.
    for (int unit : m_queue) add_once(open, unit);
    for (int unit : open) {
        auto const at = std::find(m_queue.begin(), m_queue.end(), unit);
        if (at == m_queue.end()) continue;
        // The hour leaves the queue before it is tried and returns only if both attempts fail, so
        // it is never both placed and queued.
        m_queue.erase(at);
        if (!rematch_around(unit) && !chain_insert(unit)) m_queue.push_back(unit);
    }
}

// Derives the queue from the placements alone, which makes it correct after any restore: 3
// attempted hours with 1 placed give two entries.
void Search::rebuild_queue() {
    m_queue.clear();
    for (size_t u = 0; u < m_attempt.size(); ++u) {
        int const missing = m_attempt[u] - m_state.unit_placed(static_cast<int>(u));
        if (missing > 0) m_queue.insert(m_queue.end(), static_cast<size_t>(missing), static_cast<int>(u));
    }
}

// Fills what still fits without moving anything. Passes repeat as long as one places an hour, and
// each of those shortens the queue, so the loop ends.
void Search::run_finish() {
    if (!m_repair_entered) rebuild_queue();
    while (!m_queue.empty()) {
        bool placed_any = false;
        // Going from the back, an erase shifts only entries already visited.
        for (size_t i = m_queue.size(); i-- > 0;) {
            int const unit = m_queue[i];
            int const slot = choose_slot(unit);
            if (slot < 0) continue;
            m_state.place(unit, slot);
            m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(i));
            placed_any = true;
        }
        if (!placed_any) break;
    }
}

}  // namespace kelvora::engine::generator
