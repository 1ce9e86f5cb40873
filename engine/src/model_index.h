#pragma once

#include "model.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvora::engine {

// Which plan row every placed cell belongs to, and which rows form each shared
// lesson, computed once so that checks and placement need not match cells
// again and again. Refers into the model it was built from.
class ModelIndex {
public:
    explicit ModelIndex(Model const& model);

    Model const& model() const { return *m_model; }
    // The section's position in the model, or -1.
    int section_position(std::string_view key) const;
    // The row (position in the plan) the cell at the slot belongs to, or -1
    // for an empty place or an off-plan lesson.
    int row_at(int section, Slot slot) const;
    // (section, row) of every branch holding the shared id.
    std::vector<std::pair<int, int>> const& shared_rows(std::string const& shared_id) const;
    // Number of branches holding the shared id.
    int shared_holders(std::string const& shared_id) const;
    // The shared id of the cell at the slot, or nullptr.
    std::string const* shared_at(int section, Slot slot) const;
    // Partner cells at the same slot in the other branches of the lesson.
    std::vector<SectionSlot> partners(std::string_view section_key, Slot slot) const;
    std::vector<std::pair<int, Slot>> partners(int section, Slot slot) const;
    // The first row of the section with the teaching key, or -1.
    int row_for_key(int section, std::string const& key) const;

private:
    Model const* m_model;
    std::unordered_map<std::string, int> m_sections;
    std::vector<std::vector<int>> m_rows;  // per section, day-major per width
    std::vector<std::unordered_map<std::string, int>> m_rows_by_key;
    std::unordered_map<std::string, std::vector<std::pair<int, int>>> m_shared;
};

}  // namespace kelvora::engine
