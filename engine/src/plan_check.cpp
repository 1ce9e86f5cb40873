/*
 * Checks lesson plans against the school's periods, work days, teachers and rooms, and describes
 * each problem as a Finding with a Turkish message. plan_check builds a PlanChecker and calls run,
 * which handles one section at a time (locks, rows, capacity) and then the checks that compare
 * sections with each other. The checks share m_findings, which they append to through add and
 * add_for, and m_index, which ties locked slots to plan rows. m_keys decides which sections are
 * looked at, except for lock clashes.
 */
#include "plan_check.h"
#include "availability.h"
#include "model_index.h"
#include "plan_checker.h"
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace kelvora::engine {

namespace plan_checking {

PlanChecker::PlanChecker(Model const& model, Directory const& directory, std::span<std::string const> keys)
    : m_model(model),
      m_directory(directory),
      m_index(model),
      m_keys(keys.begin(), keys.end()),
      m_periods(model.settings.period_count()),
      m_days(static_cast<int>(model.settings.work_days.size())) {}

// Missing periods or work days do not end the run: the later checks go on with a weekly capacity
// of zero, so a section with planned hours is reported as over capacity too. The findings are
// moved out at the end, so a checker serves one run.
std::vector<Finding> PlanChecker::run() {
    if (m_periods == 0) add("no-periods", Severity::Error, "Ders saatleri tanımlı değil.");
    if (m_days == 0) add("no-work-days", Severity::Error, "Çalışma günü seçilmemiş.");
    // Walking the model's sections rather than the keys gives findings in model order. A repeated
    // key does not repeat its section, and a key that matches no section is ignored.
    for (size_t s = 0; s < m_model.sections.size(); ++s) {
        if (m_keys.contains(m_model.sections[s].key)) check_section(static_cast<int>(s));
    }
    check_teachers();
    check_rooms();
    check_shared_definitions();
    check_lock_clashes();
    put_errors_first(m_findings);
    return std::move(m_findings);
}

// The returned reference points at the newest entry of m_findings and may dangle after the next
// add, so callers fill in the extra fields straight away. The values are positional and must
// follow the field order of Finding.
Finding& PlanChecker::add(std::string code, Severity severity, std::string message) {
    m_findings.push_back({std::move(code), severity, std::move(message), {}, {}, {}, {}, {}, {}, false, {}});
    return m_findings.back();
}

// Pass a null row for a finding about the section or a cell; otherwise the row's id, shared id and
// split flag are copied so that the finding can be traced back to it.
Finding& PlanChecker::add_for(Section const& section, PlanItem const* row, std::string code,
                              Severity severity, std::string message) {
    auto& finding = add(std::move(code), severity, std::move(message));
    finding.section_keys.push_back(section.key);
    if (row != nullptr) {
        finding.row_id = row->id;
        finding.shared_id = row->shared_id;
        finding.split = row->is_split();
    }
    return finding;
}

// An id that is unknown to the directory counts as unusable, just like an inactive teacher. The
// day and load checks skip such ids because check_teacher_of reports them on the row.
bool PlanChecker::teacher_usable(std::string const& id) const {
    auto const* teacher = m_directory.find_teacher(id);
    return teacher != nullptr && teacher->active;
}

// The three tests on a locked lesson are independent, so one lock can yield several findings:
// outside the grid, a teacher who is unavailable, and no matching plan row.
void PlanChecker::check_locks(int s, Section const& section, std::string const& name) {
    for (auto const slot : section.locks) {
        auto const& place = section.grid.at(slot);
        // A lock on an empty cell has no lesson to examine here, but check_capacity still counts
        // it as a closed hour.
        if (!place) continue;
        std::string const subject = cell_subject(*place);
        SectionSlot const at{section.key, slot};
        // Periods count from zero: with 8 periods, 7 is the last valid value and 8 is already
        // outside.
        if (!m_model.settings.is_work_day(slot.day) || slot.period >= m_periods) {
            add_for(section, nullptr, "lock-outside-grid", Severity::Error,
                    name + ": sabitlenen " + subject + " dersi (" + slot_label(slot) +
                        ") çalışılmayan bir günde ya da tanımlı ders saatlerinin dışında.")
                .cells.push_back(at);
        }
        for (auto const& teacher : cell_teachers(*place)) {
            auto const* constraints = m_model.find_teacher(teacher);
            // A teacher without a constraints entry has no unavailable slots, so null means there
            // is nothing to test.
            if (constraints == nullptr || !constraints->is_unavailable(slot)) continue;
            auto& finding =
                add_for(section, nullptr, "lock-teacher-unavailable", Severity::Error,
                        name + ": sabitlenen " + subject + " dersinde " + m_directory.teacher_name(teacher) +
                            " " + slot_label(slot) + " saatinde uygun değil.");
            finding.cells.push_back(at);
            finding.teacher_id = teacher;
        }
        // A negative row index means that no plan row matches the locked lesson. With an empty
        // plan this would hold for every lock, so check_section's single plan-empty warning stands
        // in for it.
        if (!section.plan.empty() && m_index.row_at(s, slot) < 0) {
            add_for(section, nullptr, "lock-off-plan", Severity::Warning,
                    name + ": sabitlenen " + subject + " dersi (" + slot_label(slot) + ") ders planında yok.")
                .cells.push_back(at);
        }
    }
}

// Used for a whole row and for a single part of a split row. The caller passes who as a finished
// possessive phrase such as "Matematik dersinin", because the messages continue straight on with
// the word for teacher; part only switches the noun in the warning.
void PlanChecker::check_teacher_of(Section const& section, PlanItem const& row, std::string const& name,
                                   std::optional<std::string> const& teacher, std::string const& who,
                                   bool part) {
    if (!teacher) {
        // A row without hours is not placed and already has its own warning, so a missing teacher
        // is not worth a second one.
        if (row.weekly_hours > 0) {
            add_for(section, &row, "plan-no-teacher", Severity::Warning,
                    name + ": " + who + " öğretmeni seçilmemiş; " + (part ? "parça" : "ders") +
                        " öğretmensiz yerleştirilir.");
        }
        return;
    }
    auto const* known = m_directory.find_teacher(*teacher);
    if (known == nullptr) {
        add_for(section, &row, "plan-teacher-missing", Severity::Error,
                name + ": " + who +
                    " öğretmeni personel listesinde yok (silinmiş olabilir). Başka bir öğretmen seçin.")
            .teacher_id = teacher;
    } else if (!known->active) {
        add_for(section, &row, "plan-teacher-inactive", Severity::Error,
                name + ": " + who + " öğretmeni " + known->name + " pasif. Başka bir öğretmen seçin.")
            .teacher_id = teacher;
    }
}

// keys is owned by check_section and carried from row to row, which is how duplicates within a
// section are found. A row that returns early for its daily maximum does not enter its key.
void PlanChecker::check_row(Section const& section, PlanItem const& row, std::string const& name,
                            std::unordered_set<std::string>& keys) {
    std::string const subject = row_subject(row);
    // For a split row the subjects that count are those of its parts, so the row's own subject is
    // tested only when it is not split.
    if (!row.is_split() && trim(row.subject).empty())
        add_for(section, &row, "plan-no-subject", Severity::Error,
                name + ": ders adı boş bir plan satırı var.");
    if (row.is_split()) {
        // One blank part is enough, so the row gets a single finding however many parts lack a
        // subject.
        bool const blank_part = std::any_of(row.groups.begin(), row.groups.end(),
                                            [](PlanPart const& part) { return trim(part.subject).empty(); });
        if (blank_part)
            add_for(section, &row, "plan-no-subject", Severity::Error,
                    name + ": " + subject + " bölünen grubunda ders adı boş bir parça var.");
    }
    if (row.weekly_hours <= 0)
        add_for(section, &row, "plan-invalid-hours", Severity::Warning,
                name + ": " + subject + " dersinin haftalık saati girilmemiş; ders yerleştirilmez.");
    // Stops here because the arithmetic below needs a positive daily maximum; with 0 the cap would
    // come out as 0 hours and add a second error for the same cause. The room and teacher checks
    // are skipped as well.
    if (row.max_per_day < 1) {
        add_for(section, &row, "plan-invalid-hours", Severity::Error,
                name + ": " + subject + " dersinin günlük en çok saati en az 1 olmalı.");
        return;
    }
    // insert reports false when an earlier row gave the same teaching key, so the later row of the
    // pair gets the warning. "Matematik" and "MATEMATİK" with the same teacher share a key.
    if (!keys.insert(teaching_key(row)).second)
        add_for(section, &row, "plan-duplicate", Severity::Warning,
                name + ": " + subject +
                    " dersi aynı öğretmenle planda birden çok satırda; satırları birleştirin.");
    bool daily_cap = false;
    // Widened before multiplying so that a huge daily maximum cannot overflow int. For 5 weekly
    // hours at 1 a day over 4 days, 1 × 4 = 4 is below 5 and the row is reported.
    if (static_cast<long long>(row.max_per_day) * m_days < row.weekly_hours) {
        daily_cap = true;
        long long const reachable = static_cast<long long>(row.max_per_day) * m_days;
        add_for(section, &row, "plan-daily-cap", Severity::Error,
                name + ": " + subject + " haftada " + std::to_string(row.weekly_hours) +
                    " saat ama günde en çok " + std::to_string(row.max_per_day) + " saat × " +
                    std::to_string(m_days) + " gün = " + std::to_string(reachable) +
                    " saat yerleştirilebilir. Günlük en çok saati artırın ya da haftalık saati azaltın.");
    }
    if (row.is_split()) check_split_parts(section, row, name, subject);
    for (auto const& room : row_rooms(row)) {
        if (m_model.settings.find_room(room) == nullptr) {
            add_for(section, &row, "plan-room-missing", Severity::Error,
                    name + ": " + subject +
                        " dersinin dersliği derslik listesinde yok (silinmiş olabilir). Başka bir derslik "
                        "seçin ya da dersliği kaldırın.")
                .room_id = room;
        }
    }
    if (row.is_split()) {
        for (auto const& part : row.groups) {
            std::string const part_subject = trim(part.subject).empty() ? "(adsız)" : part.subject;
            check_teacher_of(section, row, name, part.teacher_id,
                             subject + " bölünen grubunda " + part_subject + " parçasının", true);
        }
    } else {
        check_teacher_of(section, row, name, row.teacher_id, subject + " dersinin", false);
    }
    auto const teachers = row_teachers(row);
    // The day check needs at least one teacher and all of them usable, since an unknown or
    // inactive one already has an error. It is also skipped after a daily cap error, because the
    // same shortage would be reported twice.
    bool const teachers_usable =
        !teachers.empty() && std::all_of(teachers.begin(), teachers.end(),
                                         [&](std::string const& id) { return teacher_usable(id); });
    if (teachers_usable && row.weekly_hours > 0 && !daily_cap)
        check_teacher_days(section, row, name, subject, teachers);
}

// The parts of a split row are taught at the same time, so a teacher or a room may appear in one
// part at most. Parts without a teacher or room are left out of the comparison.
void PlanChecker::check_split_parts(Section const& section, PlanItem const& row, std::string const& name,
                                    std::string const& subject) {
    std::vector<std::string> seen_teachers;
    std::vector<std::string> seen_rooms;
    std::set<std::string> reported_teachers;
    std::set<std::string> reported_rooms;
    for (auto const& part : row.groups) {
        if (part.teacher_id) {
            if (std::find(seen_teachers.begin(), seen_teachers.end(), *part.teacher_id) !=
                seen_teachers.end()) {
                // Succeeds only at the first repeat of an id: a teacher in three parts gives one
                // finding, not two.
                if (reported_teachers.insert(*part.teacher_id).second) {
                    add_for(
                        section, &row, "plan-split-invalid", Severity::Error,
                        name + ": " + subject + " bölünen grubunda " +
                            m_directory.teacher_name(*part.teacher_id) +
                            " birden çok parçada; aynı saatte işlenen parçaların öğretmenleri farklı olmalı.")
                        .teacher_id = part.teacher_id;
                }
            } else {
                seen_teachers.push_back(*part.teacher_id);
            }
        }
        if (part.room_id) {
            if (std::find(seen_rooms.begin(), seen_rooms.end(), *part.room_id) != seen_rooms.end()) {
                if (reported_rooms.insert(*part.room_id).second) {
                    add_for(section, &row, "plan-split-invalid", Severity::Error,
                            name + ": " + subject + " bölünen grubunda " +
                                m_model.settings.room_name(*part.room_id) +
                                " birden çok parçada; bir derslik aynı saatte tek grubu alır.")
                        .room_id = part.room_id;
                }
            } else {
                seen_rooms.push_back(*part.room_id);
            }
        }
    }
}

// Adds up, day by day, the hours in which all the given teachers are free together, with each day
// limited to the row's daily maximum. The caller guarantees that teachers is not empty, which
// front() below relies on.
void PlanChecker::check_teacher_days(Section const& section, PlanItem const& row, std::string const& name,
                                     std::string const& subject, std::vector<std::string> const& teachers) {
    int reachable = 0;
    std::vector<std::string> closed_days;
    for (int day : m_model.settings.work_days) {
        int const available = joint_day_availability(m_model, teachers, day);
        // Only days with no common free hour are named in the message; a partly free day just
        // lowers the total.
        if (available == 0) closed_days.push_back(day_name(day));
        // Example: 6 hours at 2 a day, with three of five work days closed, gives 2 + 2 = 4
        // reachable hours, so the row is 2 short.
        reachable += std::min(available, row.max_per_day);
    }
    if (reachable >= row.weekly_hours) return;
    std::vector<std::string> names;
    for (auto const& id : teachers) names.push_back(m_directory.teacher_name(id));
    std::string const who = teachers.size() == 1 ? names.front() + " uygun olduğu günlerde"
                                                 : join_names(names) + " birlikte uygun oldukları saatlerde";
    std::string const days =
        closed_days.empty() ? "" : " (" + join_names(closed_days) + " günü hiç uygun değil)";
    auto& finding =
        add_for(section, &row, "plan-teacher-days", Severity::Error,
                name + ": " + subject + " haftada " + std::to_string(row.weekly_hours) + " saat ama " + who +
                    " bu derse en çok " + std::to_string(reachable) + " saat girebilir" + days + ".");
    // The finding has room for one teacher id, so a joint shortage carries the first teacher while
    // the message names them all.
    finding.teacher_id = teachers.front();
}

void PlanChecker::check_section(int s) {
    auto const& section = m_model.sections[static_cast<size_t>(s)];
    std::string const name = m_directory.section_name(section.key);
    check_locks(s, section, name);
    if (section.plan.empty())
        add_for(section, nullptr, "plan-empty", Severity::Warning, name + ": ders planı boş.");
    std::unordered_set<std::string> keys;
    // Holds the first row seen for each shared id. The pointers stay valid because the plan is not
    // changed during the check.
    std::unordered_map<std::string, PlanItem const*> shared_rows;
    for (auto const& row : section.plan) {
        check_row(section, row, name, keys);
        if (!row.shared_id) continue;
        auto [it, added] = shared_rows.emplace(*row.shared_id, &row);
        // A later row with the same shared id in this section is a mismatch. The holder count is
        // asked only for the first one, so shared-single comes up at most once per id and section.
        if (!added) {
            add_for(section, &row, "shared-mismatch", Severity::Error,
                    name + ": " + row_subject(*it->second) + " ve " + row_subject(row) +
                        " aynı ortak dersin satırı olarak işaretli; bir şubede ortak dersin tek satırı "
                        "olabilir.");
        } else if (m_index.shared_holders(*row.shared_id) < 2) {
            add_for(section, &row, "shared-single", Severity::Warning,
                    name + ": " + row_subject(row) +
                        " ortak ders olarak işaretli ama başka şubede eşi yok; tek şubenin dersi gibi "
                        "yerleştirilir.");
        }
    }
    check_locked_rows(s, section, name);
    check_capacity(s, section, name);
}

// Sorts the section's locks by the plan row they belong to, then compares each group with the
// row's weekly hours and, per work day, with its daily maximum.
void PlanChecker::check_locked_rows(int s, Section const& section, std::string const& name) {
    std::vector<std::vector<Slot>> locked(section.plan.size());
    for (auto const slot : section.locks) {
        int const row = m_index.row_at(s, slot);
        // Locks that match no row are dropped here; check_locks deals with them.
        if (row >= 0) locked[static_cast<size_t>(row)].push_back(slot);
    }
    for (size_t r = 0; r < section.plan.size(); ++r) {
        auto const& row = section.plan[r];
        auto const& slots = locked[r];
        if (slots.empty()) continue;
        std::string const subject = row_subject(row);
        if (static_cast<int>(slots.size()) > row.weekly_hours) {
            auto& finding = add_for(section, &row, "lock-over-plan", Severity::Warning,
                                    name + ": " + subject + " dersinin sabitlenen saatleri (" +
                                        std::to_string(slots.size()) + ") plandaki haftalık saati (" +
                                        std::to_string(row.weekly_hours) + ") aşıyor.");
            for (auto const slot : slots) finding.cells.push_back({section.key, slot});
        }
        for (int day : m_model.settings.work_days) {
            int const count = static_cast<int>(
                std::count_if(slots.begin(), slots.end(), [&](Slot slot) { return slot.day == day; }));
            // A daily maximum below 1 is already an error from check_row, and without this guard
            // every locked day of the row would be reported again.
            if (row.max_per_day >= 1 && count > row.max_per_day) {
                auto& finding =
                    add_for(section, &row, "lock-daily-cap", Severity::Error,
                            name + ": " + subject + " dersinin " + day_name(day) +
                                " günü sabitlenen saatleri (" + std::to_string(count) +
                                ") günlük en çok saati (" + std::to_string(row.max_per_day) + ") aşıyor.");
                for (auto const slot : slots) {
                    if (slot.day == day) finding.cells.push_back({section.key, slot});
                }
            }
        }
    }
}

// Compares the planned hours with periods × work days, less the locked cells that do nothing for
// the plan.
void PlanChecker::check_capacity(int s, Section const& section, std::string const& name) {
    long long total = 0;
    // Negative hours count as zero, so they cannot offset the hours of other rows.
    for (auto const& row : section.plan) total += std::max(0, row.weekly_hours);
    int const capacity = m_periods * m_days;
    int closed = 0;
    for (auto const slot : section.locks) {
        // Slots outside the grid were never part of the capacity, so they must not be subtracted
        // from it.
        if (!m_model.settings.is_work_day(slot.day) || slot.period >= m_periods) continue;
        // A locked lesson that belongs to a plan row is already in total, so subtracting its cell
        // would count it twice. Example: 8 periods × 5 days with one locked empty cell leaves 39
        // hours, and a plan of 41 is 2 over.
        if (!section.grid.at(slot) || m_index.row_at(s, slot) < 0) ++closed;
    }
    long long const open = capacity - closed;
    if (total <= open) return;
    std::string const locked =
        closed > 0 ? " (" + std::to_string(closed) + " saat sabitlenmiş hücrelerle kapalı)" : "";
    add_for(section, nullptr, "section-over-capacity", Severity::Error,
            name + ": planın toplamı " + std::to_string(total) + " saat, haftalık kapasite " +
                std::to_string(open) + " saat" + locked + ". " + std::to_string(total - open) +
                " saat fazla.")
        .over_hours = static_cast<int>(total - open);
}

}  // namespace plan_checking

// Keys come in model order. Because empty plans are left out, plan-empty comes up only for keys
// that a caller picks itself.
std::vector<std::string> planned_sections(Model const& model) {
    std::vector<std::string> keys;
    for (auto const& section : model.sections) {
        if (!section.plan.empty()) keys.push_back(section.key);
    }
    return keys;
}

std::vector<Finding> plan_check(Model const& model, Directory const& directory,
                                std::span<std::string const> section_keys) {
    return plan_checking::PlanChecker(model, directory, section_keys).run();
}

}  // namespace kelvora::engine
