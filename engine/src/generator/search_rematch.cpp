// Repair by an exact step over one teacher, room or branch: every lesson that
// uses it is taken out and put back by a maximum flow from its hours through
// its days (its daily maximum) to the free slots (the teacher's daily cap),
// everything else held still. Where the flow places more hours than were
// placed, the new arrangement stays; otherwise the old one comes back.

#include "generator/id_lists.h"
#include "generator/search.h"

#include <algorithm>
#include <array>
#include <deque>

namespace kelvora::engine::generator {

namespace {

// Edmonds–Karp on a small graph; edges come in pairs (e, e ^ 1).
class Flow {
public:
    // Nodes are numbered from 0 in the order of these calls; the number indexes m_out and is what
    // edge and run expect.
    int node() {
        m_out.emplace_back();
        return static_cast<int>(m_out.size()) - 1;
    }

    // Each call appends two entries, so the forward edge gets an even index and its reverse the
    // next odd one, which is why e ^ 1 flips between them. The reverse starts with capacity 0 and
    // gains what the forward edge gives away. Keep the returned index to ask used about it after
    // run.
    int edge(int from, int to, int capacity) {
        int const index = static_cast<int>(m_to.size());
        m_to.push_back(to);
        m_left.push_back(capacity);
        m_out[static_cast<size_t>(from)].push_back(index);
        m_to.push_back(from);
        m_left.push_back(0);
        m_out[static_cast<size_t>(to)].push_back(index + 1);
        return index;
    }

    // Searches breadth first for a shortest path with capacity left, pushes one unit along it, and
    // repeats until the sink can't be reached, at which point the flow is maximum. Pushing a
    // single unit costs nothing here, as each path of rematch crosses a slot edge of capacity 1.
    void run(int source, int sink) {
        std::vector<int> via(m_out.size());
        while (true) {
            // via holds the edge by which a node was reached: -1 means not reached yet, and -2
            // keeps the source from being entered again.
            std::fill(via.begin(), via.end(), -1);
            std::deque<int> open{source};
            via[static_cast<size_t>(source)] = -2;
            while (!open.empty() && via[static_cast<size_t>(sink)] == -1) {
                int const at = open.front();
                open.pop_front();
                for (int e : m_out[static_cast<size_t>(at)]) {
                    int const to = m_to[static_cast<size_t>(e)];
                    if (m_left[static_cast<size_t>(e)] <= 0 || via[static_cast<size_t>(to)] != -1) continue;
                    via[static_cast<size_t>(to)] = e;
                    open.push_back(to);
                }
            }
            if (via[static_cast<size_t>(sink)] == -1) return;
            // Walks back from the sink. The target of the reverse edge is the node the path came
            // from, and the capacity handed to the reverse edge lets a later path undo this
            // choice.
            for (int at = sink; at != source;) {
                int const e = via[static_cast<size_t>(at)];
                --m_left[static_cast<size_t>(e)];
                ++m_left[static_cast<size_t>(e ^ 1)];
                at = m_to[static_cast<size_t>(e ^ 1)];
            }
        }
    }

    // Flow went through a forward edge exactly when its reverse has capacity to give back. Only
    // meaningful for an index returned by edge.
    bool used(int edge) const { return m_left[static_cast<size_t>(edge ^ 1)] > 0; }

private:
    std::vector<std::vector<int>> m_out;
    std::vector<int> m_to;
    std::vector<int> m_left;
};

}  // namespace

// Entities number the sections first and the resources after them: with 10 sections, entity 12 is
// resource 2. On false, placements and queue are as they were on entry; on true, the given unit
// has been queued and the queue then settled against the new placements.
bool Search::rematch(int unit, int entity) {
    auto const& problem = *m_problem;
    int const sections = problem.section_count();
    bool const is_section = entity < sections;
    int const resource = entity - sections;
    std::vector<int> group;
    for (int other : m_state.neighbours(unit)) {
        auto const& spec = problem.units[static_cast<size_t>(other)];
        bool const uses = is_section ? contains(spec.sections, entity) : contains(spec.resources, resource);
        // A neighbour without a positive m_attempt entry stays where it is and limits the group
        // through feasible.
        if (uses && m_attempt[static_cast<size_t>(other)] > 0) group.push_back(other);
    }
    // The hours each lesson of the group may reach: what it has placed plus
    // what waits in the queue (the picked unit's hour among them).
    m_queue.push_back(unit);
    std::vector<int> target(group.size(), 0);
    std::vector<std::vector<int>> before(group.size());
    int placed_before = 0;
    int wanted = 0;
    for (size_t i = 0; i < group.size(); ++i) {
        int const u = group[i];
        for (int slot : m_state.valid_slots()) {
            if (m_state.unit_at(u, slot) == Placement::Placed) before[i].push_back(slot);
        }
        // A unit with 3 hours placed and 2 queue entries gets a target of 5.
        int const waiting = static_cast<int>(std::count(m_queue.begin(), m_queue.end(), u));
        target[i] = static_cast<int>(before[i].size()) + waiting;
        placed_before += static_cast<int>(before[i].size());
        wanted += target[i];
    }
    // No lesson of the group waits for an hour, so no arrangement could beat the present one.
    // Leaving here, before anything is removed, needs only the queue put back.
    if (wanted == placed_before) {
        m_queue.pop_back();
        return false;
    }
    // The whole group must be out before the graph is built, since feasible, resource_day_busy and
    // unit_day_count are to report only what stays put.
    for (size_t i = 0; i < group.size(); ++i) {
        for (int slot : before[i]) m_state.remove(group[i], slot);
    }

    Flow flow;
    int const source = flow.node();
    int const sink = flow.node();
    std::vector<int> slot_node(static_cast<size_t>(m_state.slot_count()), -1);
    std::array<int, week_days> day_node{};
    for (int day = 0; day < week_days; ++day) {
        if (!problem.work_days[static_cast<size_t>(day)]) continue;
        day_node[static_cast<size_t>(day)] = flow.node();
        // A branch is limited only by the periods of the day. A teacher with a cap of 6 and 2
        // hours outside the group that day leaves 4 for the group.
        int capacity = problem.periods;
        if (!is_section) {
            int const cap = problem.resources[static_cast<size_t>(resource)].daily_cap;
            if (cap < no_daily_cap) capacity = std::max(0, cap - m_state.resource_day_busy(resource, day));
        }
        flow.edge(day_node[static_cast<size_t>(day)], sink, capacity);
    }
    // Capacity 1 from slot to day keeps two lessons of the group from sharing a slot. Days off got
    // no node and their day_node entry is still 0, the source, so valid slots have to lie on work
    // days.
    for (int slot : m_state.valid_slots()) {
        slot_node[static_cast<size_t>(slot)] = flow.node();
        flow.edge(slot_node[static_cast<size_t>(slot)], day_node[static_cast<size_t>(problem.day_of(slot))],
                  1);
    }
    struct Use {
        size_t member;
        int slot;
        int edge;
    };
    std::vector<Use> uses;
    for (size_t i = 0; i < group.size(); ++i) {
        int const u = group[i];
        auto const& spec = problem.units[static_cast<size_t>(u)];
        int const unit_node = flow.node();
        flow.edge(source, unit_node, target[i]);
        for (int day = 0; day < week_days; ++day) {
            if (!problem.work_days[static_cast<size_t>(day)]) continue;
            // Hours of the unit still standing after the removal count against its daily maximum:
            // with a maximum of 2 and one such hour, the day takes one more.
            int const room = spec.max_per_day - m_state.unit_day_count(u, day);
            if (room <= 0) continue;
            // One node per unit and day is what makes the daily maximum bind; edges straight from
            // unit to slot would lose it.
            int const unit_day = flow.node();
            flow.edge(unit_node, unit_day, room);
            for (int period = 0; period < problem.periods; ++period) {
                int const slot = day * problem.width + period;
                if (!m_state.feasible(u, slot)) continue;
                uses.push_back({i, slot, flow.edge(unit_day, slot_node[static_cast<size_t>(slot)], 1)});
            }
        }
    }
    flow.run(source, sink);

    // Limits the flow does not see (a second teacher's daily cap, two
    // lessons of the group meeting elsewhere) are checked place by place.
    std::vector<std::vector<int>> after(group.size());
    int placed_after = 0;
    for (auto const& use : uses) {
        if (!flow.used(use.edge) || !m_state.feasible(group[use.member], use.slot)) continue;
        m_state.place(group[use.member], use.slot);
        after[use.member].push_back(use.slot);
        ++placed_after;
    }
    // A tie counts as failure, so true always means at least one more hour placed. All new places
    // are cleared before any old one returns, because one lesson's old slot may now hold another
    // lesson.
    if (placed_after <= placed_before) {
        for (size_t i = 0; i < group.size(); ++i) {
            for (int slot : after[i]) m_state.remove(group[i], slot);
        }
        for (size_t i = 0; i < group.size(); ++i) {
            for (int slot : before[i]) m_state.place(group[i], slot);
        }
        m_queue.pop_back();
        return false;
    }
    // The queue keeps one entry per missing hour.
    for (size_t i = 0; i < group.size(); ++i) {
        // Going from 2 hours to 4 erases two entries of the unit, going from 3 to 2 adds one. The
        // target caps the gain at the number of entries waiting.
        int change = static_cast<int>(after[i].size()) - static_cast<int>(before[i].size());
        for (; change > 0; --change) {
            auto const at = std::find(m_queue.begin(), m_queue.end(), group[i]);
            if (at == m_queue.end()) break;
            m_queue.erase(at);
        }
        for (; change < 0; ++change) m_queue.push_back(group[i]);
    }
    return true;
}

// Tries the unit's teachers and rooms first, then its branches, and stops at the first gain. A
// failed try restores everything, so the next one starts from the same state.
bool Search::rematch_around(int unit) {
    auto const& spec = m_problem->units[static_cast<size_t>(unit)];
    for (int resource : spec.resources) {
        if (rematch(unit, m_problem->section_count() + resource)) return true;
    }
    for (int section : spec.sections) {
        if (rematch(unit, section)) return true;
    }
    return false;
}

}  // namespace kelvora::engine::generator
