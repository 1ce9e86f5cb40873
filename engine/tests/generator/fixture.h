/*
 * Builds small timetables in memory and turns them into generator input, so that a test can state
 * a plan in a few lines. Sections and teachers are added to a Fixture, generate() runs the
 * generator over the current model and directory, and applied() lays the resulting grids over a
 * copy of the model, which hard_rule_errors() can then judge as a whole timetable. Neither call
 * changes the Fixture's own model, so one fixture can be generated repeatedly.
 */
#pragma once

// Small hand-made timetables for the generator's tests.

#include "directory.h"
#include "generator/generator.h"
#include "model.h"
#include "schedule_check.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kelvora::engine::generator::testing {

inline PlanItem row(std::string id, std::string subject, std::optional<std::string> teacher, int hours,
                    int max_per_day = 2, bool block = true) {
    PlanItem item;
    item.id = std::move(id);
    item.subject = std::move(subject);
    item.teacher_id = std::move(teacher);
    item.weekly_hours = hours;
    item.max_per_day = max_per_day;
    item.block = block;
    return item;
}

struct Fixture {
    Model model;
    std::vector<DirectoryTeacher> teachers;
    std::vector<DirectorySection> section_names;

    Fixture(int periods, std::vector<int> work_days) {
        for (int period = 0; period < periods; ++period)
            model.settings.class_hours.push_back({"08:00", "08:40"});
        model.settings.work_days = std::move(work_days);
    }

    // Finds the section or creates it on first use; the name is ignored when the key already
    // exists. Finish with the returned reference before adding another section, because push_back
    // may move the elements.
    Section& section(std::string const& key, std::string const& name) {
        if (auto* found = model.find_section(key)) return *found;
        Section section;
        section.key = key;
        // The key is split at its first dash: "c1-2" gives class_id "c1" and section_id "2".
        section.class_id = key.substr(0, key.find('-'));
        section.section_id = key.substr(key.find('-') + 1);
        section.grid = Grid(model.settings.period_count());
        model.sections.push_back(std::move(section));
        section_names.push_back({key, name});
        return model.sections.back();
    }

    void teacher(std::string const& id, std::string const& name, bool active = true) {
        teachers.push_back({id, name, active});
    }

    Directory directory() const { return Directory(teachers, section_names); }

    GenerateResult generate(GenerateOptions const& options = {}) const {
        auto result = generator::generate(model, directory(), options);
        // A failed run is recorded here and an empty result returned, so the test goes on without
        // reading a value that is not there.
        EXPECT_TRUE(result.has_value());
        return result ? std::move(result).value() : GenerateResult{};
    }

    // The model with the result's grids applied.
    Model applied(GenerateResult const& result) const {
        // Sections the result does not mention keep the grid they already had, so fixed lessons
        // are checked together with new ones.
        Model copy = model;
        for (auto const& grid : result.grids) copy.find_section(grid.section_key)->grid = grid.grid;
        return copy;
    }
};

inline Grid const& grid_of(GenerateResult const& result, std::string const& key) {
    for (auto const& grid : result.grids) {
        if (grid.section_key == key) return grid.grid;
    }
    // Static, so that the returned reference stays valid after the call.
    static Grid const none;
    ADD_FAILURE() << "no grid for " << key;
    return none;
}

inline int count_lessons(Grid const& grid, std::string const& subject) {
    int count = 0;
    for (int day = 0; day < days_in_week; ++day) {
        for (int period = 0; period < grid.width(); ++period) {
            auto const& place = grid.at({day, period});
            count += place && place->subject == subject ? 1 : 0;
        }
    }
    return count;
}

// The hard rules a generated timetable must never break.
inline std::vector<std::string> hard_rule_errors(Model const& model, Directory const& directory) {
    // Findings with other codes are dropped. The codes must match those of schedule_check() letter
    // for letter, or a broken rule would go unnoticed.
    static char const* const hard[] = {"outside-periods",   "non-work-day",       "teacher-unavailable",
                                       "subject-daily-cap", "shared-out-of-sync", "room-clash",
                                       "teacher-clash",     "teacher-daily-cap"};
    std::vector<std::string> errors;
    for (auto const& finding : schedule_check(model, directory)) {
        for (char const* code : hard) {
            if (finding.code == code) errors.push_back(finding.code + ": " + finding.message);
        }
    }
    return errors;
}

}  // namespace kelvora::engine::generator::testing
