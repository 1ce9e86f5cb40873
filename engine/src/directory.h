#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvora::engine {

struct DirectoryTeacher {
    std::string id;
    std::string name;  // name and surname joined by a space
    bool active = true;
};

struct DirectorySection {
    std::string key;
    std::string name;  // class name + " / " + branch name
};

// What the checks know of the outside: the staff and the section names.
class Directory {
public:
    Directory() = default;
    Directory(std::vector<DirectoryTeacher> teachers, std::vector<DirectorySection> sections);

    std::vector<DirectoryTeacher> const& teachers() const { return m_teachers; }
    std::vector<DirectorySection> const& sections() const { return m_sections; }

    DirectoryTeacher const* find_teacher(std::string_view id) const;
    // The teacher's name, or "Kayıtsız öğretmen (#id)".
    std::string teacher_name(std::string_view id) const;
    // The section's name, or its key.
    std::string section_name(std::string_view key) const;

private:
    std::vector<DirectoryTeacher> m_teachers;
    std::vector<DirectorySection> m_sections;
    std::unordered_map<std::string, size_t> m_teacher_index;
    std::unordered_map<std::string, size_t> m_section_index;
};

}  // namespace kelvora::engine
