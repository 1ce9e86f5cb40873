#pragma once

#include "generator/cost_model.h"
#include "generator/mulberry32.h"
#include "generator/options.h"
#include "generator/problem.h"
#include "generator/working_state.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvora::engine::generator {

enum class Phase {
    Construct,
    Repair,
    Improve,
    Finish,
    Done,
};

char const* phase_name(Phase);

struct Progress {
    Phase phase = Phase::Construct;
    std::int64_t steps = 0;
    int placed_hours = 0;
    int total_hours = 0;
    double score = 0;
    bool done = false;
    // Under a time budget: the share of it used, 0 to 1.
    std::optional<double> effort;
};

struct SearchStats {
    int total_hours = 0;
    int placed_hours = 0;
    int fixed_hours = 0;
    std::int64_t construct_steps = 0;
    std::int64_t repair_steps = 0;
    std::int64_t improve_steps = 0;
    bool cancelled = false;
};

// The seeded search over a problem: construct, repair, improve, finish. It
// runs in steps so that a caller can share a thread with a screen, and can be
// stopped between any two steps without losing what was placed.
class Search {
public:
    // With a clock the run follows the time budget (see resolve_limits).
    Search(Problem const& problem, GenerateOptions const& options, RunClock clock = {});
    Search(Search const&) = delete;
    Search& operator=(Search const&) = delete;

    // Runs at most `steps` steps (phase changes are free).
    Progress run(std::int64_t steps);
    // Ends at the next step and skips the final fill.
    void stop();
    // Runs to the end unless stopped.
    void finish();

    Progress progress() const;
    SearchStats stats() const;
    WorkingState const& state() const { return m_state; }
    CostModel const& costs() const { return m_costs; }
    SearchLimits const& limits() const { return m_limits; }
    int need(int unit) const { return m_need[static_cast<size_t>(unit)]; }
    int attempt(int unit) const { return m_attempt[static_cast<size_t>(unit)]; }
    // Repair ends once this few hours are open: none can be placed.
    int open_bound() const { return m_open_bound; }

    // Exposed for testing: the slot choice of the construct and finish phases.
    int choose_slot(int unit);
    // The first slot of the best double period for a block lesson still
    // missing two hours or more, or -1 when none fits.
    int choose_double(int unit);
    // Exposed for testing: the improvement's running score, kept by adding
    // each accepted swap's local change.
    double tracked_score() const { return m_score; }

private:
    // Costs closer than this are equal: sums of the same terms in another
    // order may differ in the last bits.
    static constexpr double tie_tolerance = 0.000000001;

    void compute_attempts();
    // Hours that no timetable can place among those the search tries: over
    // branches, teachers and rooms asked for more hours than they have free
    // slots, each counted only when none of its lessons was counted before.
    int compute_open_bound() const;
    bool construct_step();
    void enter_repair();
    bool repair_step();
    int repair_slot(int unit, int& conflict);
    // Places the unit without taking anything out: the lessons in its way at
    // a slot trade places with those at another slot (a Kempe chain over
    // branches and resources). False when no chain within the trial budget
    // makes room.
    bool chain_insert(int unit, int trial_budget = chain_trials);
    bool eject_insert(int unit);
    // Slot pairs a chain insertion tries before giving up.
    static constexpr int chain_trials = 400;
    // The exact step over one branch (entity below the section count) or
    // resource (entity − section count) of the unit: true when it placed
    // more hours than were placed; the queue then holds what still misses.
    bool rematch(int unit, int entity);
    bool rematch_around(int unit);
    // One of the unit's resources has no free slot where it is available.
    bool saturated(int unit) const;
    // Few hours are open beyond those that cannot be placed at all.
    bool endgame() const;
    void force_into(int unit, int slot);
    int repair_conflict(int unit, int slot, bool& removes_own, std::vector<int>& conflicts) const;
    void leave_repair();
    void enter_improve();
    bool improve_step();
    bool reheat();
    // Takes back the best timetable a reheated improvement saw.
    void leave_improve();
    // Swapping the lessons at two slots of a branch drags along every branch
    // and lesson that meets them there.
    struct Swap {
        int a = 0;
        int b = 0;
        std::vector<int> group;     // branches
        std::vector<int> from_a;    // units moving from a to b
        std::vector<int> from_b;    // units moving from b to a
        std::vector<int> teachers;  // of the moving units
    };
    // Empty when a slot is fixed for a branch, a resource cannot be at the
    // other slot, or the swap drags too many branches along.
    std::optional<Swap> swap_for(int section, int a, int b) const;
    // Fills `swap` with the chain of units that must trade slots a and b so
    // that `unit` fits at a; false when a fixed lesson or an unavailable
    // resource is in the way, or the chain grows too long.
    bool chain_for(int unit, int a, int b, Swap& swap) const;
    // The cost terms that the swap can change.
    double swap_cost(Swap const& swap) const;
    // Moves the units; when one cannot move, leaves everything as it was and
    // returns false.
    bool apply_swap(Swap const& swap);
    void undo_swap(Swap const& swap, size_t moved_to_b, size_t moved_to_a);
    // Whether the improvement keeps a move that changes the cost by `change`.
    bool accepts(double change, bool annealing, double progress);
    // False when it does not apply to the lesson at a (a single hour with no
    // hour of the lesson on the days beside it).
    bool day_move(int section, int a, bool annealing, double progress);
    void run_finish();
    void rebuild_queue();
    void mark_changed(int unit);
    int count_feasible(int unit) const;
    void remove_random_day_placement(int unit, int day, int except_slot);
    void remove_random_holder(int resource, int day);

    bool timed() const { return m_limits.time_budget_ms > 0; }
    double elapsed_ms() const { return m_clock ? m_clock() : 0; }

    Problem const* m_problem;
    RunClock m_clock;
    WorkingState m_state;
    CostModel m_costs;
    SearchLimits m_limits;
    Mulberry32 m_random;
    Phase m_phase = Phase::Construct;
    bool m_stopped = false;
    int m_total_hours = 0;

    std::vector<int> m_need;
    std::vector<int> m_attempt;
    std::vector<int> m_queue;  // unit ids, once per missing hour

    std::vector<int> m_candidates;
    std::vector<int> m_feasible;
    std::vector<std::uint8_t> m_changed;

    std::vector<std::uint16_t> m_visits;  // unit × slot
    std::vector<std::uint8_t> m_best_map;
    std::int64_t m_best_open = 0;
    std::int64_t m_since_best = 0;
    int m_hopeless = 0;
    int m_open_bound = 0;
    bool m_repair_entered = false;

    std::vector<int> m_improve_sections;
    std::vector<std::vector<int>> m_free_slots;  // per section
    double m_score = 0;
    std::int64_t m_annealing_steps = 0;
    double m_improve_start_ms = 0;
    double m_annealing_ms = 0;
    double m_improve_end_ms = 0;
    std::int64_t m_since_improvement = 0;
    std::vector<std::uint8_t> m_improve_best_map;
    double m_improve_best = 0;
    double m_heat = 1;

    std::int64_t m_construct_steps = 0;
    std::int64_t m_repair_steps = 0;
    std::int64_t m_improve_steps = 0;
};

}  // namespace kelvora::engine::generator
