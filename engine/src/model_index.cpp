/*
 * Matches placed cells to plan rows once, then answers lookups from the stored positions. The
 * constructor maps teaching keys to rows per section, resolves every grid cell through that map
 * and gathers the rows of each shared id. row_at() is the base of the cell queries: shared_at()
 * reads the shared id from its row, and partners() compares rows across sections. The index keeps
 * a pointer to the model and does not follow changes, so it must be rebuilt after plans or grids
 * are edited.
 */
#include "model_index.h"
#include "teaching.h"

namespace kelvora::engine {

ModelIndex::ModelIndex(Model const& model) : m_model(&model) {
    m_rows.resize(model.sections.size());
    m_rows_by_key.resize(model.sections.size());
    for (size_t s = 0; s < model.sections.size(); ++s) {
        auto const& section = model.sections[s];
        m_sections.emplace(section.key, static_cast<int>(s));
        auto& rows_by_key = m_rows_by_key[s];
        for (size_t r = 0; r < section.plan.size(); ++r) {
            // emplace() keeps the first entry, so when two rows have the same teaching key the
            // cells all belong to the earlier one.
            rows_by_key.emplace(teaching_key(section.plan[r]), static_cast<int>(r));
            if (section.plan[r].shared_id)
                m_shared[*section.plan[r].shared_id].emplace_back(static_cast<int>(s), static_cast<int>(r));
        }
        int const width = section.grid.width();
        auto& rows = m_rows[s];
        // Starts at -1, which stays for empty places and for lessons that match no row.
        rows.assign(static_cast<size_t>(days_in_week * width), -1);
        for (int day = 0; day < days_in_week; ++day) {
            for (int period = 0; period < width; ++period) {
                auto const& place = section.grid.at({day, period});
                if (!place) continue;
                auto it = rows_by_key.find(teaching_key(*place));
                // Day-major position: with a width of 8, day 2 and period 3 give 2 * 8 + 3 = 19.
                // row_at() must use the same formula.
                if (it != rows_by_key.end()) rows[static_cast<size_t>(day * width + period)] = it->second;
            }
        }
    }
}

int ModelIndex::row_for_key(int section, std::string const& key) const {
    if (section < 0 || static_cast<size_t>(section) >= m_rows_by_key.size()) return -1;
    auto const& rows = m_rows_by_key[static_cast<size_t>(section)];
    auto it = rows.find(key);
    return it == rows.end() ? -1 : it->second;
}

int ModelIndex::section_position(std::string_view key) const {
    auto it = m_sections.find(std::string(key));
    return it == m_sections.end() ? -1 : it->second;
}

int ModelIndex::row_at(int section, Slot slot) const {
    if (section < 0 || static_cast<size_t>(section) >= m_rows.size()) return -1;
    auto const& grid = m_model->sections[static_cast<size_t>(section)].grid;
    // Without this test a period beyond the width would read a cell of the following day.
    if (!grid.contains(slot)) return -1;
    return m_rows[static_cast<size_t>(section)][static_cast<size_t>(slot.day * grid.width() + slot.period)];
}

std::vector<std::pair<int, int>> const& ModelIndex::shared_rows(std::string const& shared_id) const {
    // Lives for the whole program, so a reference can be returned for an unknown id too.
    static std::vector<std::pair<int, int>> const none;
    auto it = m_shared.find(shared_id);
    return it == m_shared.end() ? none : it->second;
}

int ModelIndex::shared_holders(std::string const& shared_id) const {
    auto const& rows = shared_rows(shared_id);
    int count = 0;
    int last = -1;
    for (auto const& [section, row] : rows) {
        (void)row;
        // The constructor adds rows section by section, so rows of one section are adjacent and a
        // change of section marks a new holder: sections 0, 0, 2 count as 2.
        if (section != last) ++count;
        last = section;
    }
    return count;
}

std::string const* ModelIndex::shared_at(int section, Slot slot) const {
    int const row = row_at(section, slot);
    if (row < 0) return nullptr;
    auto const& item = m_model->sections[static_cast<size_t>(section)].plan[static_cast<size_t>(row)];
    // Points into the model's plan, so it lasts only as long as that row does.
    return item.shared_id ? &*item.shared_id : nullptr;
}

std::vector<std::pair<int, Slot>> ModelIndex::partners(int section, Slot slot) const {
    std::vector<std::pair<int, Slot>> result;
    auto const* shared = shared_at(section, slot);
    if (shared == nullptr) return result;
    for (auto const& [other, row] : shared_rows(*shared)) {
        if (other == section) continue;
        // The other section must have this very row at the slot; holding the shared lesson at
        // another time does not make it a partner cell.
        if (row_at(other, slot) == row) result.emplace_back(other, slot);
    }
    return result;
}

std::vector<SectionSlot> ModelIndex::partners(std::string_view section_key, Slot slot) const {
    std::vector<SectionSlot> result;
    // An unknown key becomes position -1, for which row_at() finds nothing, so the result is
    // empty.
    for (auto const& [other, at] : partners(section_position(section_key), slot))
        result.push_back({m_model->sections[static_cast<size_t>(other)].key, at});
    return result;
}

}  // namespace kelvora::engine
