/*
 * Checks a placed timetable and returns its findings, with Turkish messages. The walk over the
 * branches comes first: it reports what is wrong inside one branch and also notes, slot by slot,
 * which teachers and rooms are in use. The room and teacher passes read those tables, so they have
 * to run after it. The pass over shared lessons needs only the model and its index. A lesson that
 * several branches hold together counts as one unit throughout, which is how a joint lesson is
 * told apart from a double booking.
 */
#include "schedule_check.h"
#include "model_index.h"
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace kelvora::engine {

namespace {

// Who uses a resource at a slot: distinct units, and the branches involved.
struct SlotUse {
    // Two or more units mean a clash. With a joint lesson of branches 0 and 2, this list holds one
    // number while sections holds both 0 and 2, so no clash is seen.
    std::vector<int> units;
    std::vector<int> sections;
};

// Meant for a single run: the tables and findings build up in members and nothing resets them.
class ScheduleChecker {
public:
    // m_width becomes the width of the widest grid, so one slot numbering fits all the branches.
    // It has to be final before the first use table is sized.
    ScheduleChecker(Model const& model, Directory const& directory)
        : m_model(model), m_directory(directory), m_index(model), m_periods(model.settings.period_count()) {
        for (auto const& section : model.sections) m_width = std::max(m_width, section.grid.width());
    }

    std::vector<Finding> run() {
        for (size_t s = 0; s < m_model.sections.size(); ++s) check_section(static_cast<int>(s));
        // Shared lessons are compared through the index, so this step does not depend on the use
        // tables.
        check_shared();
        check_rooms();
        check_teachers();
        // Comes last because the passes append errors and warnings mixed together.
        put_errors_first(m_findings);
        // Moving from a member leaves the checker without its findings, so run() is not for
        // calling twice.
        return std::move(m_findings);
    }

private:
    // The result refers into m_findings, so it holds only until the next add(), which may
    // reallocate the vector. Callers fill in the remaining fields before they add anything else.
    Finding& add(std::string code, Severity severity, std::string message) {
        m_findings.push_back(
            {std::move(code), severity, std::move(message), {}, {}, {}, {}, {}, {}, false, {}});
        return m_findings.back();
    }

    // For findings about one cell: the branch key and the slot are both set here, and the caller
    // adds a teacher or the split mark if it applies.
    Finding& add_at(Section const& section, Slot slot, std::string code, Severity severity,
                    std::string message) {
        auto& finding = add(std::move(code), severity, std::move(message));
        finding.section_keys.push_back(section.key);
        finding.cells.push_back({section.key, slot});
        return finding;
    }

    // Gives the number under which a lesson occupies its teachers and rooms. An ordinary lesson
    // uses its branch index, and so does a shared one with fewer than two holders. Joint lessons
    // are numbered from the branch count upward, so the two ranges cannot meet: with 5 branches
    // the first joint lesson met gets 5, the next 6.
    int unit_of(int s, Slot slot) {
        auto const* shared = m_index.shared_at(s, slot);
        if (shared == nullptr || m_index.shared_holders(*shared) < 2) return s;
        auto [it, added] = m_shared_units.try_emplace(
            *shared, static_cast<int>(m_model.sections.size() + m_shared_units.size()));
        (void)added;
        // For an id seen before, try_emplace keeps the stored number and drops the new one, so all
        // holders of a shared lesson get the same unit.
        return it->second;
    }

    // Both lists are kept free of duplicates, because their sizes are later read as counts of
    // lessons and of branches.
    static void record(std::vector<SlotUse>& uses, size_t at, int unit, int section) {
        auto& use = uses[at];
        if (std::find(use.units.begin(), use.units.end(), unit) == use.units.end()) use.units.push_back(unit);
        // Tested apart from the unit: the second branch of a joint lesson brings no new unit but
        // still has to be listed.
        if (std::find(use.sections.begin(), use.sections.end(), section) == use.sections.end())
            use.sections.push_back(section);
    }

    // Finds the slot table of a teacher or room, creating it at first use. The order list
    // remembers ids as they are first met, since iterating an unordered_map would give the
    // findings no dependable order.
    std::vector<SlotUse>& uses_of(std::unordered_map<std::string, std::vector<SlotUse>>& table,
                                  std::vector<std::string>& order, std::string const& id) {
        auto [it, added] = table.try_emplace(id);
        if (added) {
            // One entry for each day and period of the week, indexed by day * m_width + period.
            it->second.resize(static_cast<size_t>(days_in_week * m_width));
            order.push_back(id);
        }
        return it->second;
    }

    // Reports the faults of one filled cell and then records its teachers and rooms. The tests do
    // not exclude each other, so one cell can yield several findings, and a faulty cell is still
    // recorded for the clash checks.
    void check_cell(int s, Section const& section, Slot slot, Cell const& cell, std::string const& label) {
        // Stands in for a blank subject so that the messages below still read as sentences.
        std::string const lesson = trim(cell.subject).empty() ? "ders" : cell.subject;
        // Periods count from 0: with 8 lesson hours a day, 7 is the last valid one and 8 is
        // already outside.
        if (slot.period >= m_periods) {
            add_at(section, slot, "outside-periods", Severity::Error,
                   label + ": " + lesson + " tanımlı ders saatlerinin dışında (günde " +
                       std::to_string(m_periods) + " ders saati var).");
        }
        if (!m_model.settings.is_work_day(slot.day)) {
            add_at(section, slot, "non-work-day", Severity::Error,
                   label + ": " + day_name(slot.day) + " çalışma günü değil ama " + lesson + " var.");
        }
        if (trim(cell.subject).empty())
            add_at(section, slot, "no-subject", Severity::Warning, label + ": ders adı seçilmemiş.");
        // In a split cell the teachers belong to the parts, so each part without one gets its own
        // finding, and the cell's own teacher_id is not looked at.
        if (cell.is_split()) {
            for (auto const& part : cell.groups) {
                if (part.teacher_id.empty()) {
                    add_at(section, slot, "no-teacher", Severity::Warning,
                           label + ": " + (trim(part.subject).empty() ? lesson : part.subject) +
                               " dersinin öğretmeni yok.")
                        .split = true;
                }
            }
        } else if (cell.teacher_id.empty()) {
            add_at(section, slot, "no-teacher", Severity::Warning,
                   label + ": " + lesson + " dersinin öğretmeni yok.");
        }
        int const unit = unit_of(s, slot);
        // With a width of 8, day 2 and period 3 give 19; the later passes get them back as 19 / 8
        // = 2 and 19 % 8 = 3.
        size_t const at = static_cast<size_t>(slot.day * m_width + slot.period);
        // An unavailable teacher is recorded all the same, so the hour still counts towards
        // clashes and limits.
        for (auto const& teacher : cell_teachers(cell)) {
            if (auto const* constraints = m_model.find_teacher(teacher);
                constraints && constraints->is_unavailable(slot)) {
                add_at(section, slot, "teacher-unavailable", Severity::Error,
                       label + ": " + m_directory.teacher_name(teacher) + " bu saatte uygun değil.")
                    .teacher_id = teacher;
            }
            record(uses_of(m_teachers, m_teacher_order, teacher), at, unit, s);
        }
        // Rooms come from the plan row behind the cell, not from the cell. A lesson that matches
        // no row therefore takes up no room here.
        int const row = m_index.row_at(s, slot);
        if (row >= 0) {
            for (auto const& room : row_rooms(section.plan[static_cast<size_t>(row)]))
                record(uses_of(m_rooms, m_room_order, room), at, unit, s);
        }
    }

    // Runs the checks that need only one branch: its cells, the gaps in its days, and its plan.
    void check_section(int s) {
        auto const& section = m_model.sections[static_cast<size_t>(s)];
        std::string const name = m_directory.section_name(section.key);
        auto const& grid = section.grid;
        // Goes over the whole week rather than the work days, otherwise lessons on a day off would
        // go unseen.
        for (int day = 0; day < days_in_week; ++day) {
            for (int period = 0; period < grid.width(); ++period) {
                Slot const slot{day, period};
                if (auto const& place = grid.at(slot))
                    check_cell(s, section, slot, *place, name + ", " + slot_label(slot));
            }
        }
        // Gaps are looked for on work days only. An hour is a gap when it is empty and lies
        // between the first and last lesson of the day; free hours before or after do not count.
        for (int day : m_model.settings.work_days) {
            int first = -1;
            int last = -1;
            for (int period = 0; period < grid.width(); ++period) {
                if (grid.at({day, period})) {
                    if (first < 0) first = period;
                    last = period;
                }
            }
            std::vector<std::string> gaps;
            // A scratch object, used just to collect the empty slots until it is known whether
            // there is a finding to hold them.
            Finding cells;
            // On a day without lessons first stays -1 and the loop does not start. With lessons in
            // periods 0, 1 and 4 it tests 1 to 3 and finds 2 and 3, shown as "3., 4.".
            for (int period = first + 1; first >= 0 && period < last; ++period) {
                if (!grid.at({day, period})) {
                    gaps.push_back(std::to_string(period + 1) + ".");
                    cells.cells.push_back({section.key, {day, period}});
                }
            }
            if (!gaps.empty()) {
                std::string periods;
                for (size_t i = 0; i < gaps.size(); ++i) periods += (i ? ", " : "") + gaps[i];
                auto& finding = add("section-gap", Severity::Warning,
                                    name + ": " + day_name(day) + " günü derslerin arasında boş saat var (" +
                                        periods + " ders).");
                finding.section_keys.push_back(section.key);
                finding.cells = std::move(cells.cells);
            }
        }
        // A branch without a plan is left out, since otherwise all its lessons would be reported
        // as off plan.
        if (!section.plan.empty()) check_plan(s, section, name);
    }

    // Sorts the branch's lessons by the plan row they belong to, then judges each row by its
    // slots. Lessons without a row are grouped by teaching key, so one stray lesson placed three
    // times gives one finding with three cells.
    void check_plan(int s, Section const& section, std::string const& name) {
        auto const& grid = section.grid;
        std::vector<std::vector<Slot>> placed(section.plan.size());
        struct OffPlan {
            // Points into the model's grid, which is const here and outlives this call.
            Cell const* cell;
            std::vector<Slot> slots;
        };
        std::vector<OffPlan> off_plan;
        std::unordered_map<std::string, size_t> off_plan_keys;
        for (int day = 0; day < days_in_week; ++day) {
            for (int period = 0; period < grid.width(); ++period) {
                Slot const slot{day, period};
                auto const& place = grid.at(slot);
                if (!place) continue;
                int const row = m_index.row_at(s, slot);
                if (row >= 0) {
                    // Slots are added by day and then by period; the block test in check_row_hours
                    // relies on this order.
                    placed[static_cast<size_t>(row)].push_back(slot);
                    continue;
                }
                // Offers the next free index of off_plan. A key seen before keeps its old index,
                // so the slot joins the existing group.
                auto [it, added] = off_plan_keys.try_emplace(teaching_key(*place), off_plan.size());
                if (added) off_plan.push_back({&*place, {}});
                off_plan[it->second].slots.push_back(slot);
            }
        }
        // Rows with no placed slot are passed on too; that is how a wholly unplaced lesson is
        // reported as missing.
        for (size_t r = 0; r < section.plan.size(); ++r)
            check_row_hours(section, section.plan[r], placed[r], name);
        for (auto const& lesson : off_plan) report_off_plan(section, *lesson.cell, lesson.slots, name);
    }

    // Ties the finding to a plan row and copies its shared id and split state. Cells are left to
    // the caller, as missing hours have none to show.
    Finding& add_for_row(Section const& section, PlanItem const& row, std::string code, Severity severity,
                         std::string message) {
        auto& finding = add(std::move(code), severity, std::move(message));
        finding.section_keys.push_back(section.key);
        finding.row_id = row.id;
        finding.shared_id = row.shared_id;
        finding.split = row.is_split();
        return finding;
    }

    // The row's placed hours against its weekly hours, daily maximum and block.
    void check_row_hours(Section const& section, PlanItem const& row, std::vector<Slot> const& slots,
                         std::string const& name) {
        std::string const subject = row_subject(row);
        int const count = static_cast<int>(slots.size());
        // With 4 weekly hours and 3 placed, 1 is missing and the message shows 3/4.
        if (count < row.weekly_hours) {
            add_for_row(section, row, "plan-missing-hours", Severity::Warning,
                        name + ": " + subject + " dersinin " + std::to_string(row.weekly_hours - count) +
                            " saati eksik (" + std::to_string(count) + "/" +
                            std::to_string(row.weekly_hours) + ").");
        } else if (count > std::max(0, row.weekly_hours)) {
            // Negative weekly hours count as zero for the surplus: with -1 planned, 2 placed hours
            // are 2 too many, not 3, and none placed gives no finding.
            auto& finding =
                add_for_row(section, row, "plan-extra-hours", Severity::Warning,
                            name + ": " + subject + " dersi plandan " +
                                std::to_string(count - std::max(0, row.weekly_hours)) + " saat fazla (" +
                                std::to_string(count) + "/" + std::to_string(row.weekly_hours) + ").");
            for (auto const slot : slots) finding.cells.push_back({section.key, slot});
        }
        for (int day = 0; day < days_in_week; ++day) {
            std::vector<int> periods;
            for (auto const slot : slots) {
                if (slot.day == day) periods.push_back(slot.period);
            }
            if (periods.empty()) continue;
            // Only the hours of a single day are compared with the cap, so a row can get one
            // finding for each day that breaks it.
            if (static_cast<int>(periods.size()) > row.max_per_day) {
                auto& finding = add_for_row(section, row, "subject-daily-cap", Severity::Error,
                                            name + ": " + subject + " dersi " + day_name(day) + " günü " +
                                                std::to_string(periods.size()) + " saat; günde en çok " +
                                                std::to_string(row.max_per_day) + " saat olabilir.");
                for (int period : periods) finding.cells.push_back({section.key, {day, period}});
            }
            // The periods are distinct and ascending, so they are adjacent exactly when their span
            // equals their number. Periods 2, 3 and 5 span 4 but number 3, so the block is broken.
            // A single hour passes.
            if (row.block && periods.back() - periods.front() + 1 != static_cast<int>(periods.size())) {
                auto& finding = add_for_row(section, row, "block-split", Severity::Warning,
                                            name + ": " + subject + " dersinin " + day_name(day) +
                                                " günündeki saatleri bitişik değil.");
                for (int period : periods) finding.cells.push_back({section.key, {day, period}});
            }
        }
    }

    // A lesson in the grid that no plan row of the branch stands for.
    void report_off_plan(Section const& section, Cell const& cell, std::vector<Slot> const& slots,
                         std::string const& name) {
        // The cell is the first one met with this teaching key; its teachers and subject speak for
        // all the slots in the group.
        std::vector<std::string> names;
        for (auto const& id : cell_teachers(cell)) names.push_back(m_directory.teacher_name(id));
        std::string const teacher = names.empty() ? "" : " (" + join_names(names) + ")";
        auto& finding = add("off-plan", Severity::Warning,
                            name + ": " + cell_subject(cell) + " dersi" + teacher + " ders planında yok (" +
                                std::to_string(slots.size()) + " saat).");
        finding.section_keys.push_back(section.key);
        for (auto const slot : slots) finding.cells.push_back({section.key, slot});
    }

    // Compares the holders of each shared lesson hour by hour. Ids are taken in the order they
    // first appear in the plans, which fixes the order of the findings.
    void check_shared() {
        std::vector<std::string> order;
        for (auto const& section : m_model.sections) {
            for (auto const& row : section.plan) {
                if (row.shared_id && std::find(order.begin(), order.end(), *row.shared_id) == order.end())
                    order.push_back(*row.shared_id);
            }
        }
        for (auto const& shared : order) {
            auto const& rows = m_index.shared_rows(shared);
            if (m_index.shared_holders(shared) < 2) continue;
            // A branch may own more than one row with the same shared id, so holders are reduced
            // to distinct branches before they are named.
            std::vector<int> holders;
            for (auto const& [s, r] : rows) {
                (void)r;
                if (std::find(holders.begin(), holders.end(), s) == holders.end()) holders.push_back(s);
            }
            std::vector<std::string> all_names;
            for (int s : holders)
                all_names.push_back(m_directory.section_name(m_model.sections[static_cast<size_t>(s)].key));
            // The first row supplies the subject shown in the message for all holders.
            auto const& first = m_model.sections[static_cast<size_t>(rows.front().first)]
                                    .plan[static_cast<size_t>(rows.front().second)];
            for (int day = 0; day < days_in_week; ++day) {
                for (int period = 0; period < m_width; ++period) {
                    Slot const slot{day, period};
                    std::vector<int> present;
                    std::vector<int> missing;
                    for (auto const& [s, r] : rows) {
                        // The row index has to match, not merely the presence of some lesson: a
                        // branch that has a different lesson in this hour counts as missing.
                        bool const here = m_index.row_at(s, slot) == r;
                        auto& list = here ? present : missing;
                        if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
                    }
                    // An hour is in order when all holders have the lesson or none has. If A has
                    // it in the first hour and B in the second, both hours are reported.
                    if (present.empty() || missing.empty()) continue;
                    std::vector<std::string> present_names;
                    std::vector<std::string> missing_names;
                    // Added with an empty message that is written once the names are known. No
                    // other finding may be added in between, or the reference could dangle.
                    auto& finding = add("shared-out-of-sync", Severity::Error, "");
                    for (int s : present) {
                        auto const& key = m_model.sections[static_cast<size_t>(s)].key;
                        present_names.push_back(m_directory.section_name(key));
                        finding.cells.push_back({key, slot});
                    }
                    for (int s : missing) {
                        auto const& key = m_model.sections[static_cast<size_t>(s)].key;
                        missing_names.push_back(m_directory.section_name(key));
                        // The slot of a branch that lacks the lesson is listed as well, so the
                        // finding covers both sides of the mismatch.
                        finding.cells.push_back({key, slot});
                    }
                    for (int s : holders)
                        finding.section_keys.push_back(m_model.sections[static_cast<size_t>(s)].key);
                    finding.shared_id = shared;
                    finding.message = "Ortak ders " + row_subject(first) + " (" + join_names(all_names) +
                                      "): " + slot_label(slot) + " saatinde " + join_names(present_names) +
                                      " şubesinde var ama " + join_names(missing_names) +
                                      " şubesinde yok. Ortak ders bütün şubelerinde aynı saatte olmalı.";
                }
            }
        }
    }

    // Returns the names for the message and, as a side effect, adds the branch keys and cells to
    // the finding, so call it once per finding.
    std::vector<std::string> branch_names(std::vector<int> const& sections, Finding& finding, Slot slot) {
        std::vector<std::string> names;
        for (int s : sections) {
            auto const& key = m_model.sections[static_cast<size_t>(s)].key;
            names.push_back(m_directory.section_name(key));
            finding.section_keys.push_back(key);
            finding.cells.push_back({key, slot});
        }
        return names;
    }

    // Reports an hour in which a room serves two or more units. Parts of one split lesson share
    // their branch's unit, so a room used twice within the same cell does not show up here.
    void check_rooms() {
        for (auto const& id : m_room_order) {
            // The id is sure to be in the table, because uses_of fills the table and the order
            // list together.
            auto const& uses = m_rooms[id];
            for (size_t at = 0; at < uses.size(); ++at) {
                if (uses[at].units.size() < 2) continue;
                Slot const slot{static_cast<int>(at) / m_width, static_cast<int>(at) % m_width};
                auto& finding = add("room-clash", Severity::Error, "");
                auto const names = branch_names(uses[at].sections, finding, slot);
                finding.room_id = id;
                // Counts lessons, not branches: a joint lesson of A and B together with C's own
                // lesson gives 2 lessons but three names.
                finding.message = m_model.settings.room_name(id) + " " + slot_label(slot) + " saatinde " +
                                  std::to_string(uses[at].units.size()) +
                                  " derste birden kullanılıyor: " + join_names(names) + ".";
            }
        }
    }

    // Checks each teacher met in the grid against the directory, for clashes, and against the
    // limits set in the model. Teachers without a placed lesson have no table and are not visited.
    void check_teachers() {
        for (auto const& id : m_teacher_order) {
            auto const& uses = m_teachers[id];
            std::string const name = m_directory.teacher_name(id);
            auto const* known = m_directory.find_teacher(id);
            auto const* constraints = m_model.find_teacher(id);
            int total = 0;
            std::array<std::vector<int>, days_in_week> per_day;
            for (size_t at = 0; at < uses.size(); ++at) {
                if (uses[at].units.empty()) continue;
                // Counts occupied hours, not lessons, so an hour with a clash or a joint lesson
                // adds one to the total.
                ++total;
                // Slots are visited in ascending order, which leaves each day's periods sorted for
                // the search for runs below.
                per_day[at / static_cast<size_t>(m_width)].push_back(static_cast<int>(at) % m_width);
            }
            // A teacher unknown to the directory is an error, an inactive one a warning. Neither
            // ends the checks, so clashes and limits are still reported.
            if (known == nullptr) {
                add("teacher-missing", Severity::Error,
                    name + " personel listesinde yok ama programda " + std::to_string(total) +
                        " saat dersi var.")
                    .teacher_id = id;
            } else if (!known->active) {
                add("teacher-inactive", Severity::Warning,
                    name + " pasif ama programda " + std::to_string(total) + " saat dersi var.")
                    .teacher_id = id;
            }
            for (size_t at = 0; at < uses.size(); ++at) {
                if (uses[at].units.size() < 2) continue;
                Slot const slot{static_cast<int>(at) / m_width, static_cast<int>(at) % m_width};
                auto& finding = add("teacher-clash", Severity::Error, "");
                auto const names = branch_names(uses[at].sections, finding, slot);
                finding.teacher_id = id;
                // Unlike the room message, this one counts branches, so the number agrees with the
                // names that follow.
                finding.message = name + " " + slot_label(slot) + " saatinde " +
                                  std::to_string(uses[at].sections.size()) +
                                  " şubede birden derste: " + join_names(names) + ".";
            }
            // Without an entry in the model there are no limits to test; the directory and clash
            // findings above do not depend on one.
            if (constraints == nullptr) continue;
            for (int day = 0; day < days_in_week; ++day) {
                auto const& periods = per_day[static_cast<size_t>(day)];
                // An unset limit means no check, and a day exactly at the limit passes.
                if (constraints->max_daily && static_cast<int>(periods.size()) > *constraints->max_daily) {
                    add("teacher-daily-cap", Severity::Error,
                        name + " " + day_name(day) + " günü " + std::to_string(periods.size()) +
                            " derste; günlük sınırı " + std::to_string(*constraints->max_daily) + ".")
                        .teacher_id = id;
                }
                if (!constraints->consecutive_lessons) continue;
                // Cuts the day into runs of adjacent periods. For 0, 1, 2 and 4 with a limit of 2,
                // the first run has i = 0 and j = 2, so its length 3 is reported as hours 1 to 3;
                // the run holding 4 alone passes.
                for (size_t i = 0; i < periods.size();) {
                    size_t j = i;
                    while (j + 1 < periods.size() && periods[j + 1] == periods[j] + 1) ++j;
                    int const run = static_cast<int>(j - i + 1);
                    if (run > *constraints->consecutive_lessons) {
                        add("teacher-consecutive", Severity::Warning,
                            name + " " + day_name(day) + " günü " + std::to_string(periods[i] + 1) + ".–" +
                                std::to_string(periods[j] + 1) + ". derslerde peş peşe " +
                                std::to_string(run) + " derste; sınırı " +
                                std::to_string(*constraints->consecutive_lessons) + ".")
                            .teacher_id = id;
                    }
                    // Continues behind the whole run, so a long run gives one finding instead of
                    // one for each of its tails.
                    i = j + 1;
                }
            }
            if (constraints->weekly_hours && total > *constraints->weekly_hours) {
                add("teacher-weekly-limit", Severity::Warning,
                    name + " haftada " + std::to_string(total) + " saat derste; haftalık sınırı " +
                        std::to_string(*constraints->weekly_hours) + " saat.")
                    .teacher_id = id;
            }
        }
    }

    // Held by reference, as is the directory, so both must outlive the checker.
    Model const& m_model;
    Directory const& m_directory;
    ModelIndex m_index;
    // The number of lesson hours the settings define. A grid may be wider than this, which is why
    // m_width is kept apart and the tables have room for hours outside the defined ones.
    int m_periods;
    int m_width = 0;
    // Unit numbers of joint lessons by shared id, handed out as the grid walk meets them.
    std::unordered_map<std::string, int> m_shared_units;
    std::unordered_map<std::string, std::vector<SlotUse>> m_teachers;
    // Must hold the same ids as m_teachers, each once; uses_of adds to both. The room pair below
    // follows the same rule.
    std::vector<std::string> m_teacher_order;
    std::unordered_map<std::string, std::vector<SlotUse>> m_rooms;
    std::vector<std::string> m_room_order;
    std::vector<Finding> m_findings;
};

}  // namespace

// Uses a new checker for each call, so no tables or findings carry over from an earlier one.
std::vector<Finding> schedule_check(Model const& model, Directory const& directory) {
    return ScheduleChecker(model, directory).run();
}

}  // namespace kelvora::engine
