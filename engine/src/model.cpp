/*
 * Looks up sections and teachers in a model and answers whether a teacher is free at a slot.
 */
#include "model.h"

#include <algorithm>

namespace kelvora::engine {

Section const* Model::find_section(std::string_view key) const {
    // A linear scan; the pointer it returns is invalidated when sections are added or removed.
    for (auto const& section : sections) {
        if (section.key == key) return &section;
    }
    return nullptr;
}

Section* Model::find_section(std::string_view key) {
    for (auto& section : sections) {
        if (section.key == key) return &section;
    }
    return nullptr;
}

TeacherConstraints const* Model::find_teacher(std::string_view id) const {
    auto it = teachers.find(id);
    return it == teachers.end() ? nullptr : &it->second;
}

bool TeacherConstraints::is_unavailable(Slot slot) const {
    // Needs the list sorted by slot, which normalise_slots() ensures.
    return std::binary_search(unavailable.begin(), unavailable.end(), slot);
}

}  // namespace kelvora::engine
