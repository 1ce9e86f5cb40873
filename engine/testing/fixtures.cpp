/*
 * Builds small models by hand: first a school with empty branches, then rows added to a branch's
 * plan and cells put into its grid, both reached through section(). Plan and grid are filled
 * independently, so a test can place lessons nobody planned or plan lessons that are not placed.
 * The directory is made from the branches the model has at that moment, so add branches before
 * calling staff().
 */
#include "fixtures.h"
#include "class_hours.h"
#include "document.h"

#include <array>
#include <cstdlib>

namespace kelvora::engine::testing {

Model school(std::initializer_list<char const*> section_keys) {
    Model model = new_model();
    for (std::string key : section_keys) {
        // "5-A" splits into "5" and "A". A key without a dash becomes both ids, because npos + 1
        // wraps to 0.
        auto const dash = key.find('-');
        Section added;
        added.key = key;
        added.class_id = key.substr(0, dash);
        added.section_id = key.substr(dash + 1);
        added.grid = Grid(model.settings.period_count());
        model.sections.push_back(std::move(added));
    }
    return model;
}

Directory staff(Model const& model) {
    static constexpr std::array names{"Ayşe Yılmaz", "Mehmet Demir", "Zeynep Kaya",
                                      "Ali Çelik",   "Elif Şahin",   "Mustafa Öztürk",
                                      "Fatma Aydın", "Emre Arslan",  "Selin Doğan"};
    std::vector<DirectoryTeacher> teachers;
    for (size_t i = 0; i < names.size(); ++i)
        teachers.push_back({"t" + std::to_string(i + 1), names[i], true});
    std::vector<DirectorySection> sections;
    for (auto const& section : model.sections)
        sections.push_back({section.key, section.class_id + " / " + section.section_id});
    return Directory(std::move(teachers), std::move(sections));
}

PlanItem row(std::string id, std::string subject, std::string teacher, int weekly_hours, int max_per_day) {
    PlanItem item;
    item.id = std::move(id);
    item.subject = std::move(subject);
    // An empty name leaves the row without a teacher instead of giving it an empty id.
    if (!teacher.empty()) item.teacher_id = std::move(teacher);
    item.weekly_hours = weekly_hours;
    item.max_per_day = max_per_day;
    return item;
}

PlanItem shared_row(std::string id, std::string subject, std::string teacher, std::string shared_id,
                    int weekly_hours) {
    auto item = row(std::move(id), std::move(subject), std::move(teacher), weekly_hours);
    item.shared_id = std::move(shared_id);
    return item;
}

Cell lesson(std::string subject, std::string teacher) {
    return {std::move(subject), std::move(teacher), {}};
}

Section& section(Model& model, std::string const& key) {
    auto* found = model.find_section(key);
    // A mistyped key stops the test run here, so callers can use the reference without a check.
    if (found == nullptr) std::abort();
    return *found;
}

void put(Model& model, std::string const& key, Slot slot, Cell cell) {
    section(model, key).grid.set(slot, std::move(cell));
}

std::vector<std::string> messages_of(std::vector<Finding> const& findings, std::string const& code) {
    std::vector<std::string> messages;
    for (auto const& finding : findings) {
        // Equal messages are kept, so the size of the result counts the findings.
        if (finding.code == code) messages.push_back(finding.message);
    }
    return messages;
}

}  // namespace kelvora::engine::testing
