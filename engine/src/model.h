#pragma once

#include "section.h"
#include "settings.h"
#include "teacher_constraints.h"

#include <map>
#include <string>
#include <vector>

namespace kelvora::engine {

// The institution's weekly timetable. A value: operations return new models.
struct Model {
    Settings settings;
    std::vector<Section> sections;                                    // in document order
    std::map<std::string, TeacherConstraints, std::less<>> teachers;  // by teacher id

    Section const* find_section(std::string_view key) const;
    Section* find_section(std::string_view key);
    TeacherConstraints const* find_teacher(std::string_view id) const;
    bool operator==(Model const&) const = default;
};

// A slot of one section.
struct SectionSlot {
    std::string section_key;
    Slot slot;
    bool operator==(SectionSlot const&) const = default;
    // libc++ 14 (the WebAssembly build) has no <=> for strings.
    bool operator<(SectionSlot const& other) const {
        if (section_key != other.section_key) return section_key < other.section_key;
        return slot < other.slot;
    }
};

}  // namespace kelvora::engine
