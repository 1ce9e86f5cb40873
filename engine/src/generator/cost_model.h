#pragma once

#include "generator/options.h"
#include "generator/working_state.h"

#include <vector>

namespace kelvora::engine::generator {

// The score's parts as counts (dailyImbalance is a sum of squares), and the
// weighted total.
struct ScoreBreakdown {
    double total = 0;
    int section_gaps = 0;
    int late_starts = 0;
    double daily_imbalance = 0;
    int block_splits = 0;
    int scatter = 0;
    int adjacent_days = 0;
    int teacher_gaps = 0;
    int consecutive_over = 0;
};

// The soft costs of a state. Every cost is local to one entity and, where it
// says so, one day, so that a move is priced by recomputing only what it
// touches.
class CostModel {
public:
    CostModel(WorkingState const& state, CostWeights const& weights);

    double section_day(int section, int day) const;
    double section_balance(int section) const;
    double unit_cost(int unit) const;
    double teacher_day(int resource, int day) const;
    // The unit's own cost, its branches' day and balance costs and its
    // teachers' day costs on the day.
    double around(int unit, int day) const;

    std::vector<int> const& teachers_of(int unit) const { return m_unit_teachers[static_cast<size_t>(unit)]; }

    ScoreBreakdown score() const;

private:
    struct SectionDay {
        int gaps = 0;
        int late = 0;
    };
    struct UnitParts {
        int splits = 0;
        int scatter = 0;
        int adjacency = 0;
    };
    struct TeacherDay {
        int gaps = 0;
        int over = 0;
    };
    SectionDay section_day_parts(int section, int day) const;
    double imbalance(int section) const;
    UnitParts unit_parts(int unit) const;
    TeacherDay teacher_day_parts(int resource, int day) const;

    WorkingState const* m_state;
    CostWeights m_weights;
    int m_work_day_count = 0;
    std::vector<int> m_even_cap;
    std::vector<std::vector<int>> m_unit_teachers;
};

}  // namespace kelvora::engine::generator
