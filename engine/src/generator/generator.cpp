/*
 * Carries one generation run from its inputs to a GenerateResult. start builds the setup and
 * creates a Generator only if that succeeds; the Generator then owns the model, the setup and the
 * search working on it. result() finishes the search first and then reads everything from its
 * final state: the grids, the explanations, the score and the counters. Section numbers here are
 * those of the problem, and m_setup.section_of translates them to positions in the model.
 */
#include "generator/generator.h"

#include "plan_check.h"

#include <algorithm>
#include <chrono>

namespace kelvora::engine::generator {

// The search is built from the members, since the parameters have been moved from by then. That
// relies on m_search being declared after m_setup and m_options: members are initialised in
// declaration order.
Generator::Generator(Model model, Directory directory, GenerateOptions options, Setup setup, RunClock clock)
    : m_model(std::move(model)),
      m_directory(std::move(directory)),
      m_options(std::move(options)),
      m_setup(std::move(setup)),
      m_search(std::make_unique<Search>(m_setup.problem, m_options, std::move(clock))) {}

Result<std::unique_ptr<Generator>> Generator::start(Model model, Directory directory, GenerateOptions options,
                                                    RunClock clock) {
    // The setup has to be built before the model and directory are moved into the Generator below.
    auto setup = build_setup(model, directory, options);
    if (!setup) return setup.error();
    // Plain new, because the constructor is private and std::make_unique could not call it.
    return std::unique_ptr<Generator>(new Generator(std::move(model), std::move(directory),
                                                    std::move(options), std::move(setup).value(),
                                                    std::move(clock)));
}

Grid Generator::grid_of(int section) const {
    auto const& problem = m_setup.problem;
    auto const& state = m_search->state();
    Grid grid(problem.width);
    int const slots = problem.slot_count();
    for (int slot = 0; slot < slots; ++slot) {
        Slot const at{problem.day_of(slot), problem.period_of(slot)};
        // The kept lessons form one flat list, section by section: with 40 slots, section 2 and
        // slot 5 are at 2 * 40 + 5 = 85.
        auto const& kept =
            m_setup
                .kept[static_cast<size_t>(section) * static_cast<size_t>(slots) + static_cast<size_t>(slot)];
        // A fixed cell gets back the very lesson that was kept for it. A fixed cell with nothing
        // kept goes on to the unit lookup.
        if (state.section_fixed(section, slot) && kept) {
            grid.set(at, *kept);
            continue;
        }
        int const unit = state.section_unit(section, slot);
        // A negative unit marks an empty slot.
        if (unit < 0) continue;
        // A placed slot, or a fixed shared lesson mirrored from another branch:
        // either way the branch's own lesson of the unit.
        auto const& spec = problem.units[static_cast<size_t>(unit)];
        // The section's position among the unit's sections also selects its lesson in origins, so
        // the two lists must run in the same order and the section must be in the first.
        auto const position =
            std::find(spec.sections.begin(), spec.sections.end(), section) - spec.sections.begin();
        grid.set(at, m_setup.origins[static_cast<size_t>(unit)].lessons[static_cast<size_t>(position)]);
    }
    // The grid ends at the regular number of periods unless a lesson sits further out: with 8
    // periods and a filled width of 9 it stays 9 wide.
    grid.resize(std::max(problem.periods, grid.filled_width()));
    return grid;
}

GenerateResult Generator::result() {
    m_search->finish();
    GenerateResult result;
    auto const& problem = m_setup.problem;
    for (int section = 0; section < problem.section_count(); ++section) {
        // Sections that were not chosen are part of the problem but get no grid in the result.
        if (!problem.chosen[static_cast<size_t>(section)]) continue;
        result.grids.push_back(
            {m_model.sections[static_cast<size_t>(m_setup.section_of[static_cast<size_t>(section)])].key,
             grid_of(section)});
    }
    result.unplaced = explain();
    if (!result.unplaced.empty()) {
        std::vector<std::string> keys;
        for (auto const& grid : result.grids) keys.push_back(grid.section_key);
        // The check covers the chosen sections only, and just the three findings about exceeded
        // capacity are passed on as root causes.
        for (auto& finding : plan_check(m_model, m_directory, keys)) {
            if (finding.code == "teacher-over-availability" || finding.code == "room-over-capacity" ||
                finding.code == "section-over-capacity")
                result.root_causes.push_back(std::move(finding));
        }
    }
    result.score = m_search->costs().score();
    auto const search_stats = m_search->stats();
    auto& stats = result.stats;
    stats.seed = m_options.seed;
    stats.sections = static_cast<int>(result.grids.size());
    stats.total_hours = search_stats.total_hours;
    stats.placed_hours = search_stats.placed_hours;
    // Kept from going below zero; the completeness flag further down rests on this number.
    stats.unplaced_hours = std::max(0, search_stats.total_hours - search_stats.placed_hours);
    stats.fixed_hours = search_stats.fixed_hours;
    stats.construct_steps = search_stats.construct_steps;
    stats.repair_steps = search_stats.repair_steps;
    stats.improve_steps = search_stats.improve_steps;
    stats.steps = search_stats.construct_steps + search_stats.repair_steps + search_stats.improve_steps;
    stats.complete = stats.unplaced_hours == 0;
    stats.cancelled = search_stats.cancelled;
    return result;
}

// start takes its arguments by value, so the caller's model, directory and options are copied and
// stay unchanged.
Result<GenerateResult> generate(Model const& model, Directory const& directory,
                                GenerateOptions const& options, RunClock clock) {
    auto generator = Generator::start(model, directory, options, std::move(clock));
    if (!generator) return generator.error();
    return generator.value()->result();
}

// Each call captures its own starting point, so every clock returned counts from its own zero.
RunClock steady_run_clock() {
    auto const start = std::chrono::steady_clock::now();
    return [start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
}

}  // namespace kelvora::engine::generator
