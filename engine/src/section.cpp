/*
 * Stores a branch's week in one flat vector and looks up its locks and plan rows. A place sits at
 * day * width + period, so a change of width moves the places of later days and has to go through
 * resize, which keeps m_width and the vector in step.
 */
#include "section.h"

#include <algorithm>

namespace kelvora::engine {

Grid::Grid(int width) : m_width(std::max(width, 0)), m_places(static_cast<size_t>(days_in_week * m_width)) {}

bool Grid::contains(Slot slot) const {
    return slot.day >= 0 && slot.day < days_in_week && slot.period >= 0 && slot.period < m_width;
}

Place const& Grid::at(Slot slot) const {
    // One shared empty place, so that at can return a reference even for a slot outside the grid.
    static Place const nothing;
    if (!contains(slot)) return nothing;
    return m_places[static_cast<size_t>(slot.day * m_width + slot.period)];
}

void Grid::set(Slot slot, Place place) {
    if (slot.day < 0 || slot.day >= days_in_week || slot.period < 0) return;
    if (slot.period >= m_width) {
        // Clearing a place beyond the width changes nothing, so the grid is not widened for it.
        if (!place) return;
        resize(slot.period + 1);
    }
    m_places[static_cast<size_t>(slot.day * m_width + slot.period)] = std::move(place);
}

void Grid::resize(int width) {
    width = std::max(width, 0);
    if (width == m_width) return;
    // Copies by row because indexes shift: going from width 8 to 9 moves {1, 2} from 10 to 11. A
    // narrower grid drops the places past its end.
    std::vector<Place> places(static_cast<size_t>(days_in_week * width));
    int const kept = std::min(width, m_width);
    for (int day = 0; day < days_in_week; ++day) {
        for (int period = 0; period < kept; ++period)
            places[static_cast<size_t>(day * width + period)] =
                std::move(m_places[static_cast<size_t>(day * m_width + period)]);
    }
    m_places = std::move(places);
    m_width = width;
}

int Grid::filled_width() const {
    int width = 0;
    for (int day = 0; day < days_in_week; ++day) {
        // Stops at the width found so far, since only a later period on this day could raise it.
        for (int period = m_width - 1; period >= width; --period) {
            if (m_places[static_cast<size_t>(day * m_width + period)]) {
                width = period + 1;
                break;
            }
        }
    }
    return width;
}

bool Grid::empty() const {
    return std::none_of(m_places.begin(), m_places.end(),
                        [](Place const& place) { return place.has_value(); });
}

bool Section::is_locked(Slot slot) const {
    // Binary search relies on locks being sorted.
    return std::binary_search(locks.begin(), locks.end(), slot);
}

PlanItem const* Section::find_row(std::string_view id) const {
    for (auto const& row : plan) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

}  // namespace kelvora::engine
