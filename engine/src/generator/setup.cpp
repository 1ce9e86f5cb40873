/*
 * Turns the plans and grids of a model into units with weekly hours, numbered resources and fixed
 * slots. build_setup resolves the requested keys to one flag per section, then a SetupBuilder runs
 * three passes whose order matters: shared lessons, the chosen sections' own rows, and the lessons
 * that stay in the grid. The passes share m_unit_of_row, which tells a later pass what an earlier
 * one claimed, and a ResourceTable, which numbers teachers and rooms as they turn up.
 * widen_section_choice stands apart and only grows a list of keys along shared lessons.
 */
#include "generator/setup.h"

#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <set>

namespace kelvora::engine::generator {

namespace {

// Teachers and rooms by id, numbered in order of first use.
class ResourceTable {
public:
    // Holds a pointer to the model, which must outlive the table. The width has to be the
    // problem's own, as unavailable slots are stored as day * width + period.
    ResourceTable(Model const& model, int width) : m_model(&model), m_width(width) {}

    // Teachers and rooms share one run of numbers but have a map each, so a teacher and a room
    // with the same id stay two resources.
    int teacher(std::string const& id) { return find_or_add(m_teachers, id, ResourceKind::Teacher); }
    int room(std::string const& id) { return find_or_add(m_rooms, id, ResourceKind::Room); }
    // Call this last: the maps keep their old numbers while the list they point into is gone.
    std::vector<Resource> take() { return std::move(m_resources); }

private:
    // The first mention of an id creates the resource, later ones return the same number, which is
    // its position in m_resources. Rooms, and teachers the model has no constraints for, keep the
    // defaults of Resource.
    int find_or_add(std::map<std::string, int, std::less<>>& table, std::string const& id,
                    ResourceKind kind) {
        auto it = table.find(id);
        if (it != table.end()) return it->second;
        Resource resource;
        resource.kind = kind;
        resource.id = id;
        if (kind == ResourceKind::Teacher) {
            if (auto const* constraints = m_model->find_teacher(id)) {
                // A maximum of zero or less counts as none. Larger values are cut to no_daily_cap,
                // the mark that rematch reads as no limit.
                if (constraints->max_daily && *constraints->max_daily > 0)
                    resource.daily_cap = std::min(*constraints->max_daily, no_daily_cap);
                if (constraints->consecutive_lessons && *constraints->consecutive_lessons > 0)
                    resource.consecutive_limit = *constraints->consecutive_lessons;
                for (auto const& slot : constraints->unavailable) {
                    // With a width of 8, day 1 period 2 becomes slot 10. The range test matters
                    // because period 8 of day 0 would otherwise turn into slot 8, the first period
                    // of day 1.
                    if (slot.day >= 0 && slot.day < week_days && slot.period >= 0 && slot.period < m_width)
                        resource.unavailable.push_back(slot.day * m_width + slot.period);
                }
            }
        }
        int const index = static_cast<int>(m_resources.size());
        m_resources.push_back(std::move(resource));
        table.emplace(id, index);
        return index;
    }

    Model const* m_model;
    int m_width;
    std::vector<Resource> m_resources;
    std::map<std::string, int, std::less<>> m_teachers;
    std::map<std::string, int, std::less<>> m_rooms;
};

// Gives one entry per part, or a single one for a row that isn't split. Parts without a teacher
// stay in the list as empty optionals, so comparing two lists also notices a missing teacher and a
// different order.
std::vector<std::optional<std::string>> part_teachers(PlanItem const& row) {
    std::vector<std::optional<std::string>> teachers;
    if (!row.is_split()) {
        teachers.push_back(row.teacher_id);
        return teachers;
    }
    for (auto const& part : row.groups) teachers.push_back(part.teacher_id);
    return teachers;
}

std::vector<std::optional<std::string>> part_rooms(PlanItem const& row) {
    std::vector<std::optional<std::string>> rooms;
    if (!row.is_split()) {
        rooms.push_back(row.room_id);
        return rooms;
    }
    for (auto const& part : row.groups) rooms.push_back(part.room_id);
    return rooms;
}

// A shared lesson is one unit only when all its rows agree on teachers, rooms
// (part by part), weekly hours and daily maximum, one row per branch.
bool shared_definition_consistent(Model const& model, std::vector<std::pair<int, int>> const& rows) {
    // A branch that brings two rows under the same shared id makes the definition inconsistent,
    // even if the rows are equal.
    std::set<int> sections;
    for (auto const& [section, row] : rows) {
        if (!sections.insert(section).second) return false;
    }
    // Needs at least one row. Comparing each row with the first is enough, since rows equal to the
    // first are equal to each other.
    auto const& first = model.sections[static_cast<size_t>(rows.front().first)]
                            .plan[static_cast<size_t>(rows.front().second)];
    for (auto const& [section, row] : rows) {
        auto const& other = model.sections[static_cast<size_t>(section)].plan[static_cast<size_t>(row)];
        if (part_teachers(other) != part_teachers(first) || part_rooms(other) != part_rooms(first) ||
            other.weekly_hours != first.weekly_hours || other.max_per_day != first.max_per_day)
            return false;
    }
    return true;
}

// A split row may leave its own subject blank as long as the cell built from it has one.
bool has_subject(PlanItem const& row) {
    return !trim(row.subject).empty() || (row.is_split() && !trim(cell_for_row(row).subject).empty());
}

// Two loops, so that a missing teacher is reported ahead of an inactive one wherever they stand in
// the row. The second can dereference the result because the first has already returned for an id
// the directory lacks.
UnitBlock teacher_block(PlanItem const& row, Directory const& directory) {
    auto const teachers = row_teachers(row);
    for (auto const& id : teachers) {
        if (!directory.find_teacher(id)) return UnitBlock::TeacherMissing;
    }
    for (auto const& id : teachers) {
        if (!directory.find_teacher(id)->active) return UnitBlock::TeacherInactive;
    }
    return UnitBlock::None;
}

// Meant for a single build call, which moves the result out. Model, directory and options are held
// by reference and must outlive the builder.
class SetupBuilder {
public:
    SetupBuilder(Model const& model, Directory const& directory, GenerateOptions const& options,
                 std::vector<bool> chosen)
        : m_model(model), m_directory(directory), m_options(options), m_resources(model, width_of(model)) {
        auto& problem = m_setup.problem;
        // periods is the length of the day in the settings; width, the stride of slot numbers, can
        // be larger when a grid is wider.
        problem.periods = model.settings.period_count();
        problem.width = width_of(model);
        for (int day : model.settings.work_days) {
            if (day >= 0 && day < week_days) problem.work_days[static_cast<size_t>(day)] = true;
        }
        problem.chosen = std::move(chosen);
        for (size_t s = 0; s < model.sections.size(); ++s) m_setup.section_of.push_back(static_cast<int>(s));
        // One entry per plan row: -1 for no unit so far, shared_row_marker for a row of a shared
        // lesson without a unit, otherwise the position in problem.units.
        m_unit_of_row.resize(model.sections.size());
        for (size_t s = 0; s < model.sections.size(); ++s)
            m_unit_of_row[s].assign(model.sections[s].plan.size(), -1);
    }

    Setup build() {
        // Shared rows go first so that the second pass skips them, and the fixed pass comes last
        // because it looks up the units of both. The resources are taken only after it, as it can
        // still add teachers and rooms.
        build_shared_units();
        build_own_units();
        build_fixed();
        m_setup.problem.resources = m_resources.take();
        return std::move(m_setup);
    }

private:
    // With 7 periods in the settings and one grid 9 wide, the width is 9, so each cell of each
    // grid has its own slot number. It is at least 1 even for an empty model.
    static int width_of(Model const& model) {
        int width = model.settings.period_count();
        for (auto const& section : model.sections) width = std::max(width, section.grid.width());
        return std::max(width, 1);
    }

    bool chosen(int section) const { return m_setup.problem.chosen[static_cast<size_t>(section)]; }
    PlanItem const& row_of(int section, int row) const {
        return m_model.sections[static_cast<size_t>(section)].plan[static_cast<size_t>(row)];
    }

    void add_resources(Unit& unit, PlanItem const& row) {
        for (auto const& teacher : row_teachers(row)) unit.resources.push_back(m_resources.teacher(teacher));
        for (auto const& room : row_rooms(row)) unit.resources.push_back(m_resources.room(room));
    }

    // Makes one unit from the given rows, of which there must be at least one. Hours, daily
    // maximum, block and resources come from the first row alone, so callers pass rows that agree
    // on them or correct the result afterwards. A reason passed in wins over the teacher check.
    int add_unit(std::vector<std::pair<int, int>> const& rows, UnitBlock blocked,
                 std::optional<std::string> shared_id, std::vector<int> shared_sections = {}) {
        auto const& first = row_of(rows.front().first, rows.front().second);
        Unit unit;
        // A daily maximum of 0 or less becomes 1, so that a unit can have an hour on some day.
        unit.max_per_day = std::max(first.max_per_day, 1);
        unit.block = first.block;
        unit.hours = std::max(first.weekly_hours, 0);
        unit.blocked = blocked == UnitBlock::None ? teacher_block(first, m_directory) : blocked;
        add_resources(unit, first);
        UnitOrigin origin;
        origin.shared_id = std::move(shared_id);
        origin.shared_sections = std::move(shared_sections);
        int const index = static_cast<int>(m_setup.problem.units.size());
        for (auto const& [section, row] : rows) {
            // unit.sections, origin.rows and origin.lessons run in parallel, one entry per
            // section. A second row of the same section adds nothing to them and is only mapped to
            // the unit below.
            if (std::find(unit.sections.begin(), unit.sections.end(), section) == unit.sections.end()) {
                unit.sections.push_back(section);
                origin.rows.push_back(row);
                origin.lessons.push_back(cell_for_row(row_of(section, row)));
            }
            m_unit_of_row[static_cast<size_t>(section)][static_cast<size_t>(row)] = index;
        }
        // units and origins grow together, so one index serves both.
        m_setup.problem.units.push_back(std::move(unit));
        m_setup.origins.push_back(std::move(origin));
        return index;
    }

    void build_shared_units() {
        // The map walks the shared ids in sorted order, which keeps the unit numbers the same for
        // the same model.
        std::map<std::string, std::vector<std::pair<int, int>>> shared;
        for (size_t s = 0; s < m_model.sections.size(); ++s) {
            auto const& plan = m_model.sections[s].plan;
            for (size_t r = 0; r < plan.size(); ++r) {
                if (plan[r].shared_id && !plan[r].shared_id->empty() && has_subject(plan[r]))
                    shared[*plan[r].shared_id].emplace_back(static_cast<int>(s), static_cast<int>(r));
            }
        }
        for (auto const& [id, rows] : shared) {
            // Counts distinct branches: two rows with the same id in one branch are still a lonely
            // id and keep their -1, which leaves them to build_own_units.
            std::set<int> sections;
            for (auto const& entry : rows) sections.insert(entry.first);
            if (sections.size() < 2) continue;  // a lonely shared id: the row is placed as its branch's own
            bool any_chosen = false;
            bool all_chosen = true;
            for (int section : sections) {
                any_chosen = any_chosen || chosen(section);
                all_chosen = all_chosen && chosen(section);
            }
            // Marked before any decision, so rows that get no unit below are still kept out of the
            // second pass. add_unit overwrites the mark where a unit is made.
            for (auto const& [section, row] : rows)
                m_unit_of_row[static_cast<size_t>(section)][static_cast<size_t>(row)] = shared_row_marker;
            if (!any_chosen) continue;
            // Rows that disagree can't form one unit. Each row of a chosen branch gets a blocked
            // unit of its own, while rows of the other branches keep the mark.
            if (!shared_definition_consistent(m_model, rows)) {
                for (auto const& entry : rows) {
                    if (chosen(entry.first))
                        add_unit({entry}, UnitBlock::SharedMismatch, id, {sections.begin(), sections.end()});
                }
                continue;
            }
            // A shared lesson has to move in all its branches at once. If only two of its three
            // branches are chosen, the unit is made but blocked.
            add_unit(rows, all_chosen ? UnitBlock::None : UnitBlock::SharedBlocked, id,
                     {sections.begin(), sections.end()});
        }
    }

    // Rows of one branch with the same teaching_key are merged into a single unit.
    void build_own_units() {
        for (size_t s = 0; s < m_model.sections.size(); ++s) {
            if (!chosen(static_cast<int>(s))) continue;
            auto const& plan = m_model.sections[s].plan;
            std::map<std::string, std::vector<std::pair<int, int>>> by_key;
            // by_key sorts by key, so the order of first appearance in the plan is kept here and
            // decides the unit numbers.
            std::vector<std::string> order;
            for (size_t r = 0; r < plan.size(); ++r) {
                if (m_unit_of_row[s][r] != -1 || !has_subject(plan[r])) continue;
                auto key = teaching_key(plan[r]);
                auto& rows = by_key[key];
                if (rows.empty()) order.push_back(key);
                rows.emplace_back(static_cast<int>(s), static_cast<int>(r));
            }
            for (auto const& key : order) {
                auto const& rows = by_key[key];
                int const unit = add_unit(rows, UnitBlock::None, std::nullopt);
                int hours = 0;
                for (auto const& entry : rows)
                    hours += std::max(row_of(entry.first, entry.second).weekly_hours, 0);
                // add_unit took the hours of the first row only. Merged rows of 2 and 3 hours give
                // 5, and a negative number counts as 0.
                m_setup.problem.units[static_cast<size_t>(unit)].hours = hours;
            }
        }
    }

    // Marks the slots the search must leave alone and records the lessons in them. Both tables are
    // flat, section times slot count plus slot: with 40 slots, slot 5 of section 2 is entry 85.
    void build_fixed() {
        auto& problem = m_setup.problem;
        int const slots = problem.slot_count();
        auto const sections = m_model.sections.size();
        problem.fixed.assign(sections * static_cast<size_t>(slots), 0);
        m_setup.kept.assign(sections * static_cast<size_t>(slots), std::nullopt);
        for (size_t s = 0; s < sections; ++s) {
            auto const& section = m_model.sections[s];
            // In an unchosen branch, or in Fill mode, each lesson already in the grid stays.
            // Otherwise only locked slots do.
            bool const all_fixed = !chosen(static_cast<int>(s)) || m_options.mode == Mode::Fill;
            for (int day = 0; day < week_days; ++day) {
                for (int period = 0; period < problem.width; ++period) {
                    Slot const slot{day, period};
                    int const index = day * problem.width + period;
                    auto const& place = section.grid.at(slot);
                    if (!all_fixed && !section.is_locked(slot)) continue;
                    // An empty slot stays open unless it is locked; a locked empty one is marked
                    // fixed but yields no lesson.
                    if (!place && !section.is_locked(slot)) continue;
                    auto const i = s * static_cast<size_t>(slots) + static_cast<size_t>(index);
                    problem.fixed[i] = 1;
                    if (!place) continue;
                    m_setup.kept[i] = *place;
                    FixedLesson lesson;
                    lesson.section = static_cast<int>(s);
                    lesson.slot = index;
                    auto const row = matching_row(section, *place);
                    if (row) {
                        // The row may have no unit, as in an unchosen branch, where the entry is
                        // negative and the lesson stays without one.
                        int const unit = m_unit_of_row[s][*row];
                        if (unit >= 0) lesson.unit = unit;
                    }
                    // A lesson tied to a unit needs no list, since the unit has its resources.
                    // Others carry their own, so that their teachers still count as busy.
                    if (lesson.unit < 0) {
                        for (auto const& teacher : cell_teachers(*place))
                            lesson.resources.push_back(m_resources.teacher(teacher));
                        // Rooms are read from the plan row, so a lesson that matches no row is
                        // recorded with its teachers only.
                        if (row) {
                            for (auto const& room : row_rooms(section.plan[*row]))
                                lesson.resources.push_back(m_resources.room(room));
                        }
                    }
                    problem.fixed_lessons.push_back(std::move(lesson));
                }
            }
        }
    }

    // Rows of a shared lesson never become their branch's own unit.
    static constexpr int shared_row_marker = -2;

    Model const& m_model;
    Directory const& m_directory;
    GenerateOptions const& m_options;
    ResourceTable m_resources;
    Setup m_setup;
    std::vector<std::vector<int>> m_unit_of_row;
};

}  // namespace

// Without a key list each section is chosen; with an empty list none is, and grids enter only as
// fixed lessons. The first unknown key ends the call before anything is built, and a repeated key
// changes nothing.
Result<Setup> build_setup(Model const& model, Directory const& directory, GenerateOptions const& options) {
    std::vector<bool> chosen(model.sections.size(), !options.section_keys.has_value());
    if (options.section_keys) {
        for (auto const& key : *options.section_keys) {
            auto it = std::find_if(model.sections.begin(), model.sections.end(),
                                   [&](Section const& section) { return section.key == key; });
            if (it == model.sections.end()) return Error{"unknown-section", "Şube bulunamadı: " + key};
            chosen[static_cast<size_t>(it - model.sections.begin())] = true;
        }
    }
    return SetupBuilder(model, directory, options, std::move(chosen)).build();
}

// Keys that match no section are ignored here, unlike in build_setup.
std::vector<std::string> widen_section_choice(Model const& model, std::vector<std::string> const& keys) {
    std::vector<bool> chosen(model.sections.size(), false);
    for (size_t s = 0; s < model.sections.size(); ++s)
        chosen[s] = std::find(keys.begin(), keys.end(), model.sections[s].key) != keys.end();
    // Shared ids held by each section; a lonely id links nothing.
    std::map<std::string, std::vector<size_t>> holders;
    for (size_t s = 0; s < model.sections.size(); ++s) {
        for (auto const& row : model.sections[s].plan) {
            if (row.shared_id && !row.shared_id->empty()) {
                auto& list = holders[*row.shared_id];
                // Sections are visited in rising order, so a look at the last entry is enough to
                // keep a section from being listed twice.
                if (list.empty() || list.back() != s) list.push_back(s);
            }
        }
    }
    // One round may not be enough. If id a links B and C, id b links A and B, and only A is
    // chosen, the first round passes a by and adds B through b, the second adds C through a, and
    // the third changes nothing and ends the loop. It must end, as each further round needs a
    // newly set flag.
    bool grew = true;
    while (grew) {
        grew = false;
        for (auto const& [id, sections] : holders) {
            bool const touched =
                std::any_of(sections.begin(), sections.end(), [&](size_t s) { return chosen[s]; });
            if (!touched) continue;
            for (size_t s : sections) {
                if (!chosen[s]) {
                    chosen[s] = true;
                    grew = true;
                }
            }
        }
    }
    std::vector<std::string> widened;
    for (size_t s = 0; s < model.sections.size(); ++s) {
        if (chosen[s]) widened.push_back(model.sections[s].key);
    }
    return widened;
}

}  // namespace kelvora::engine::generator
