/*
 * Turns a timetable state into soft costs for sections, units and teachers. Private methods count
 * the raw quantities, and the public cost methods apply the weights: around() adds up what one
 * unit touches on one day, while score() walks the whole state and weights its totals at the end.
 * The model keeps a pointer to the state and reads it afresh on each call, so the state must
 * outlive the model and its changes show at once. The weights, even daily caps and teacher lists
 * are taken once, in the constructor.
 */
#include "generator/cost_model.h"

#include <algorithm>

namespace kelvora::engine::generator {

CostModel::CostModel(WorkingState const& state, CostWeights const& weights)
    : m_state(&state), m_weights(weights) {
    auto const& problem = state.problem();
    for (bool work_day : problem.work_days) m_work_day_count += work_day ? 1 : 0;
    auto const units = problem.units.size();
    m_even_cap.resize(units);
    m_unit_teachers.resize(units);
    for (size_t u = 0; u < units; ++u) {
        // Fixed hours are taken off and the rest is spread over the work days, rounded up: 7 hours
        // with 1 fixed over 5 days give (6 + 4) / 5 = 2. The floors of 1 prevent a division by
        // zero and a cap of 0.
        int const need = std::max(0, problem.units[u].hours - state.unit_fixed(static_cast<int>(u)));
        int const days = std::max(m_work_day_count, 1);
        m_even_cap[u] = std::max(1, (need + days - 1) / days);
        for (int resource : problem.units[u].resources) {
            if (problem.resources[static_cast<size_t>(resource)].kind == ResourceKind::Teacher)
                m_unit_teachers[u].push_back(resource);
        }
    }
}

// Filled periods 1, 2 and 4 give first 1, last 4 and count 3, so one gap and a late start of 1.
// Days off and empty days return zeros.
CostModel::SectionDay CostModel::section_day_parts(int section, int day) const {
    auto const& problem = m_state->problem();
    if (!problem.work_days[static_cast<size_t>(day)]) return {};
    int first = -1;
    int last = -1;
    int count = 0;
    int const base = day * problem.width;
    for (int period = 0; period < problem.periods; ++period) {
        if (m_state->section_filled(section, base + period)) {
            if (first < 0) first = period;
            last = period;
            ++count;
        }
    }
    if (count == 0) return {};
    return {last - first + 1 - count, first};
}

double CostModel::section_day(int section, int day) const {
    auto const parts = section_day_parts(section, day);
    return m_weights.section_gap * parts.gaps + m_weights.late_start * parts.late;
}

// Sums the squared distances from the mean over the work days: 8, 8, 8, 8 and 3 lessons have mean
// 7 and give 1 + 1 + 1 + 1 + 16 = 20. Without work days it returns before the mean would divide by
// zero.
double CostModel::imbalance(int section) const {
    if (m_work_day_count == 0) return 0;
    auto const& problem = m_state->problem();
    int total = 0;
    for (int day = 0; day < week_days; ++day) {
        if (problem.work_days[static_cast<size_t>(day)]) total += m_state->section_day_lessons(section, day);
    }
    double const mean = static_cast<double>(total) / m_work_day_count;
    double sum = 0;
    for (int day = 0; day < week_days; ++day) {
        if (!problem.work_days[static_cast<size_t>(day)]) continue;
        double const difference = m_state->section_day_lessons(section, day) - mean;
        sum += difference * difference;
    }
    return sum;
}

double CostModel::section_balance(int section) const {
    return m_weights.daily_balance * imbalance(section);
}

CostModel::UnitParts CostModel::unit_parts(int unit) const {
    auto const& problem = m_state->problem();
    auto const& spec = problem.units[static_cast<size_t>(unit)];
    UnitParts parts;
    int used_days = 0;
    int total = 0;
    int scatter = 0;
    int const even = m_even_cap[static_cast<size_t>(unit)];
    for (int day = 0; day < week_days; ++day) {
        int const count = m_state->unit_day_count(unit, day);
        if (count == 0) continue;
        ++used_days;
        total += count;
        // Counts neighbouring pairs, so days 0, 1 and 2 in use give 2.
        if (day > 0 && m_state->unit_day_count(unit, day - 1) > 0) ++parts.adjacency;
        if (spec.block) {
            if (count > 1 && !spec.sections.empty()) {
                int runs = 0;
                bool inside = false;
                int const base = day * problem.width;
                for (int period = 0; period < problem.width; ++period) {
                    // Only the first section's cells are read. Periods 0, 1 and 3 make two runs,
                    // so one split.
                    bool const holds = m_state->section_unit(spec.sections.front(), base + period) == unit;
                    if (holds && !inside) ++runs;
                    inside = holds;
                }
                parts.splits += std::max(0, runs - 1);
            }
        } else {
            // With an even cap of 2, a day of 3 lessons adds 1.
            scatter += std::max(0, count - even);
        }
    }
    if (spec.block && used_days > 0) {
        // A block unit pays for days beyond the fewest it needs, at no more than two lessons a
        // day: 4 lessons with max_per_day 3 need (4 + 1) / 2 = 2 days, so spreading them over 3
        // gives 1.
        int const per_day = std::max(1, std::min(spec.max_per_day, 2));
        int const needed_days = (total + per_day - 1) / per_day;
        scatter = std::max(0, used_days - needed_days);
    }
    parts.scatter = scatter;
    return parts;
}

double CostModel::unit_cost(int unit) const {
    auto const parts = unit_parts(unit);
    return m_weights.block_split * parts.splits + m_weights.scatter * parts.scatter +
           m_weights.adjacent_days * parts.adjacency;
}

CostModel::TeacherDay CostModel::teacher_day_parts(int resource, int day) const {
    auto const& problem = m_state->problem();
    int const limit = problem.resources[static_cast<size_t>(resource)].consecutive_limit;
    int first = -1;
    int last = -1;
    int count = 0;
    int run = 0;
    TeacherDay parts;
    int const base = day * problem.width;
    for (int period = 0; period < problem.periods; ++period) {
        if (m_state->resource_busy(resource, base + period)) {
            if (first < 0) first = period;
            last = period;
            ++count;
            ++run;
            // Each lesson past the limit counts: a limit of 3 and a run of 5 give 2. A limit of 0
            // or less turns the count off.
            if (limit > 0 && run > limit) ++parts.over;
        } else {
            run = 0;
        }
    }
    if (count > 0) parts.gaps = last - first + 1 - count;
    return parts;
}

double CostModel::teacher_day(int resource, int day) const {
    auto const parts = teacher_day_parts(resource, day);
    return m_weights.teacher_gap * parts.gaps + m_weights.consecutive * parts.over;
}

// unit_cost and section_balance cover the whole week, so adding the results for two days counts
// both of them twice.
double CostModel::around(int unit, int day) const {
    auto const& spec = m_state->problem().units[static_cast<size_t>(unit)];
    double cost = unit_cost(unit);
    for (int section : spec.sections) cost += section_day(section, day) + section_balance(section);
    for (int teacher : m_unit_teachers[static_cast<size_t>(unit)]) cost += teacher_day(teacher, day);
    return cost;
}

ScoreBreakdown CostModel::score() const {
    auto const& problem = m_state->problem();
    ScoreBreakdown score;
    for (int section = 0; section < problem.section_count(); ++section) {
        // Sections that are not chosen add no gaps, late starts or imbalance; units and teachers
        // are not filtered this way.
        if (!problem.chosen[static_cast<size_t>(section)]) continue;
        for (int day = 0; day < week_days; ++day) {
            auto const parts = section_day_parts(section, day);
            score.section_gaps += parts.gaps;
            score.late_starts += parts.late;
        }
        score.daily_imbalance += imbalance(section);
    }
    for (int unit = 0; unit < static_cast<int>(problem.units.size()); ++unit) {
        auto const parts = unit_parts(unit);
        score.block_splits += parts.splits;
        score.scatter += parts.scatter;
        score.adjacent_days += parts.adjacency;
    }
    for (int resource = 0; resource < static_cast<int>(problem.resources.size()); ++resource) {
        if (problem.resources[static_cast<size_t>(resource)].kind != ResourceKind::Teacher) continue;
        for (int day = 0; day < week_days; ++day) {
            auto const parts = teacher_day_parts(resource, day);
            score.teacher_gaps += parts.gaps;
            score.consecutive_over += parts.over;
        }
    }
    auto const& w = m_weights;
    // Pairs the same weights and counts as section_day, section_balance, unit_cost and
    // teacher_day. A new cost must go into both places, or the total and the local prices drift
    // apart.
    score.total = w.section_gap * score.section_gaps + w.late_start * score.late_starts +
                  w.daily_balance * score.daily_imbalance + w.block_split * score.block_splits +
                  w.scatter * score.scatter + w.adjacent_days * score.adjacent_days +
                  w.teacher_gap * score.teacher_gaps + w.consecutive * score.consecutive_over;
    return score;
}

}  // namespace kelvora::engine::generator
