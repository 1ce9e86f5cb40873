/*
 * Looks up the names of staff and sections through maps from id or key to vector position;
 * positions, unlike pointers, stay right when a Directory is copied.
 */
#include "directory.h"

namespace kelvora::engine {

Directory::Directory(std::vector<DirectoryTeacher> teachers, std::vector<DirectorySection> sections)
    : m_teachers(std::move(teachers)), m_sections(std::move(sections)) {
    // emplace does not replace, so the first of several teachers with the same id is the one
    // found; the same holds for section keys below.
    for (size_t i = 0; i < m_teachers.size(); ++i) m_teacher_index.emplace(m_teachers[i].id, i);
    for (size_t i = 0; i < m_sections.size(); ++i) m_section_index.emplace(m_sections[i].key, i);
}

DirectoryTeacher const* Directory::find_teacher(std::string_view id) const {
    auto it = m_teacher_index.find(std::string(id));
    return it == m_teacher_index.end() ? nullptr : &m_teachers[it->second];
}

std::string Directory::teacher_name(std::string_view id) const {
    if (auto const* teacher = find_teacher(id)) return teacher->name;
    return "Kayıtsız öğretmen (#" + std::string(id) + ")";
}

std::string Directory::section_name(std::string_view key) const {
    auto it = m_section_index.find(std::string(key));
    if (it == m_section_index.end()) return std::string(key);
    return m_sections[it->second].name;
}

}  // namespace kelvora::engine
