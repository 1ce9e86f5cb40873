#pragma once

#include "slot.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora::engine {

// One group of a split lesson as placed in the grid.
struct CellPart {
    std::string subject;
    std::string teacher_id;  // empty: no teacher
    bool operator==(CellPart const&) const = default;
};

// A placed lesson. With two or more parts it is a split lesson: its subject is
// the parts' subjects joined by " / " and its teacher the first part's.
struct Cell {
    std::string subject;
    std::string teacher_id;        // empty: no teacher
    std::vector<CellPart> groups;  // empty or at least two

    bool is_split() const { return groups.size() >= 2; }
    bool operator==(Cell const&) const = default;
};

using Place = std::optional<Cell>;

// Seven rows (one per day) of equal length.
class Grid {
public:
    Grid() = default;
    explicit Grid(int width);

    int width() const { return m_width; }
    bool contains(Slot slot) const;
    // An empty place for slots outside the grid.
    Place const& at(Slot slot) const;
    // Widens the grid when the slot lies beyond it.
    void set(Slot slot, Place place);
    void resize(int width);
    // Last filled period + 1 over all days; 0 for an empty grid.
    int filled_width() const;
    bool empty() const;

    bool operator==(Grid const&) const = default;

private:
    int m_width = 0;
    std::vector<Place> m_places;  // day-major, days_in_week × m_width
};

// One group of a split plan row.
struct PlanPart {
    std::string subject;
    std::optional<std::string> teacher_id;
    std::optional<std::string> room_id;
    bool operator==(PlanPart const&) const = default;
};

// One row of a section's weekly plan.
struct PlanItem {
    std::string id;  // unique within the section
    std::string subject;
    std::optional<std::string> teacher_id;
    int weekly_hours = 1;
    int max_per_day = 2;
    bool block = true;                     // periods on one day should be consecutive
    std::optional<std::string> room_id;    // only without parts
    std::optional<std::string> shared_id;  // "s" + number
    std::vector<PlanPart> groups;          // empty or at least two

    bool is_split() const { return groups.size() >= 2; }
    bool operator==(PlanItem const&) const = default;
};

// One branch of a class.
struct Section {
    std::string key;  // class id + "-" + branch id
    std::string class_id;
    std::string section_id;
    Grid grid;
    std::vector<PlanItem> plan;
    std::vector<Slot> locks;  // sorted, no repeats

    bool is_locked(Slot slot) const;
    PlanItem const* find_row(std::string_view id) const;
    bool operator==(Section const&) const = default;
};

}  // namespace kelvora::engine
