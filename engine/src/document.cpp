/*
 * Reads a stored timetable document into a Model, filling gaps with defaults or with values
 * derived from the lessons. Malformed parts are skipped or replaced, and some of these repairs are
 * told as notes. The order matters: the settings give the number of periods, which sizes the
 * grids; the stored timetables come next, then sections known from plans or locks; the work days
 * follow the grids because they may be derived from them. A SectionReader carries the keys already
 * seen and the note list across both section passes.
 */
#include "document.h"
#include "class_hours.h"
#include "json_read.h"
#include "operations.h"
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace kelvora::engine {

using nlohmann::json;
using namespace json_read;

namespace {

// Members that this code reads by name; others are kept in settings.unknown. A setting that gets
// its own field has to be listed here too, or it would be held twice.
constexpr std::string_view known_settings[] = {
    "breakTime",      "lunchBreakAfter", "lunchBreakDuration", "dayStartTime", "dayEndTime",
    "lessonDuration", "classHours",      "workDays",           "rooms",        "plans",
    "locks",
};

constexpr std::string_view known_teacher_members[] = {
    "unavailable",
    "maxDaily",
    "weeklyHours",
    "consecutiveLessons",
};

bool is_known(std::string_view key, std::span<std::string_view const> known) {
    return std::find(known.begin(), known.end(), key) != known.end();
}

Settings read_settings(json const* stored) {
    Settings settings;
    // Cleared so that the defaults of Settings do not pass for stored days; read_work_days
    // supplies the days once the sections are read.
    settings.work_days.clear();
    // The default stays when the value is missing or not above 0; the break and lunch values below
    // may also be 0.
    if (auto value = number(member(*stored, "lessonDuration")); value && *value > 0)
        settings.lesson_duration = *value;
    auto const read_non_negative = [&](char const* key, double& field) {
        if (auto value = number(member(*stored, key)); value && *value >= 0) field = *value;
    };
    read_non_negative("breakTime", settings.break_time);
    read_non_negative("lunchBreakAfter", settings.lunch_break_after);
    read_non_negative("lunchBreakDuration", settings.lunch_break_duration);
    if (auto value = text(member(*stored, "dayStartTime")); value && !value->empty())
        settings.day_start_time = *value;
    if (auto value = text(member(*stored, "dayEndTime")); value && !value->empty())
        settings.day_end_time = *value;

    auto const* hours = member(*stored, "classHours");
    // An array counts as stored even when empty, which leaves the table empty; the default is for
    // a missing or malformed member.
    if (hours != nullptr && hours->is_array()) {
        for (auto const& entry : *hours)
            settings.class_hours.push_back(
                {text_or_empty(member(entry, "startTime")), text_or_empty(member(entry, "endTime"))});
    } else {
        settings.class_hours = default_stored_class_hours();
    }

    if (auto const* rooms = member(*stored, "rooms"); rooms != nullptr && rooms->is_array()) {
        std::unordered_set<std::string> seen;
        for (auto const& entry : *rooms) {
            auto id = text(member(entry, "id"));
            // The blank check trims, but the id is kept as stored, so ids that differ in outer
            // spaces are two rooms. insert fails for an id already seen, so the first entry wins.
            if (!id || trim(*id).empty() || !seen.insert(*id).second) continue;
            auto name = text(member(entry, "name"));
            settings.rooms.push_back({*id, name ? *name : *id});
        }
    }

    if (stored->is_object()) {
        for (auto it = stored->begin(); it != stored->end(); ++it) {
            if (!is_known(it.key(), known_settings)) settings.unknown[it.key()] = it.value();
        }
    }
    return settings;
}

std::vector<Slot> read_slots(json const* stored) {
    std::vector<Slot> slots;
    if (stored == nullptr || !stored->is_array()) return slots;
    for (auto const& pair : *stored) {
        if (!pair.is_array() || pair.size() != 2) continue;
        auto day = integer(&pair[0]);
        auto period = integer(&pair[1]);
        // Only numbers count here: a pair is written as two integers.
        if (!pair[0].is_number() || !pair[1].is_number() || !day || !period) continue;
        // The day has an upper bound but the period has none: slots past the table are kept, as
        // lessons there are.
        if (*day < 0 || *day >= days_in_week || *period < 0) continue;
        slots.push_back({*day, *period});
    }
    normalise_slots(slots);
    return slots;
}

Place read_place(json const& stored) {
    if (!stored.is_object()) return std::nullopt;
    if (auto const* groups = member(stored, "groups"); groups != nullptr && groups->is_array()) {
        std::vector<CellPart> parts;
        for (auto const& entry : *groups) {
            CellPart part{text_or_empty(member(entry, "subject")), text_or_empty(member(entry, "teacher"))};
            if (!part.subject.empty() || !part.teacher_id.empty()) parts.push_back(std::move(part));
        }
        // Two filled parts make a split cell, whose subject is joined from the parts and whose
        // teacher is the first part's. With fewer, the groups are dropped and the cell's own
        // subject and teacher are read below.
        if (parts.size() >= 2) {
            Cell cell;
            std::vector<std::string> subjects;
            for (auto const& part : parts) subjects.push_back(part.subject);
            cell.subject = joined_subject(subjects);
            cell.teacher_id = parts.front().teacher_id;
            cell.groups = std::move(parts);
            return cell;
        }
    }
    Cell cell{text_or_empty(member(stored, "subject")), text_or_empty(member(stored, "teacher")), {}};
    if (cell.subject.empty() && cell.teacher_id.empty()) return std::nullopt;
    return cell;
}

Grid read_grid(json const* schedule, int periods) {
    // The rows are read before the grid is made, since its width depends on them. Empty places at
    // a row's end are cut, so that stored padding does not widen the grid: with 8 periods, 10
    // stored places and the last lesson at index 8, the width is 9.
    std::vector<std::vector<Place>> rows(days_in_week);
    if (schedule != nullptr && schedule->is_array()) {
        for (size_t day = 0; day < days_in_week && day < schedule->size(); ++day) {
            auto const& stored = (*schedule)[day];
            if (!stored.is_array()) continue;
            for (auto const& place : stored) rows[day].push_back(read_place(place));
            while (!rows[day].empty() && !rows[day].back()) rows[day].pop_back();
        }
    }
    int width = periods;
    for (auto const& row : rows) width = std::max(width, static_cast<int>(row.size()));
    Grid grid(width);
    for (int day = 0; day < days_in_week; ++day) {
        for (size_t period = 0; period < rows[static_cast<size_t>(day)].size(); ++period)
            grid.set({day, static_cast<int>(period)}, std::move(rows[static_cast<size_t>(day)][period]));
    }
    return grid;
}

// Makes an empty string the same as a missing member, so that later code has one form of absent to
// test.
std::optional<std::string> optional_text(json const* value) {
    auto result = text(value);
    if (!result || result->empty()) return std::nullopt;
    return result;
}

PlanItem read_row(json const& stored) {
    PlanItem row;
    row.subject = text_or_empty(member(stored, "subject"));
    row.teacher_id = optional_text(member(stored, "teacherId"));
    // Missing or negative hours become 0; further down, a daily limit that is missing or below 1
    // becomes 2.
    row.weekly_hours = std::max(0, cut(member(stored, "weeklyHours")).value_or(0));
    auto const max_per_day = cut(member(stored, "maxPerDay"));
    row.max_per_day = max_per_day && *max_per_day >= 1 ? *max_per_day : 2;
    if (auto const* block = member(stored, "block"); block != nullptr && block->is_boolean())
        row.block = block->get<bool>();
    row.shared_id = optional_text(member(stored, "sharedId"));
    if (auto const* groups = member(stored, "groups"); groups != nullptr && groups->is_array()) {
        for (auto const& entry : *groups) {
            if (!entry.is_object()) continue;
            row.groups.push_back({text_or_empty(member(entry, "subject")),
                                  optional_text(member(entry, "teacherId")),
                                  optional_text(member(entry, "roomId"))});
        }
        // A single group is no split, so the row goes on as an ordinary one.
        if (row.groups.size() < 2) row.groups.clear();
    }
    // Comes after the groups because it depends on them: for a split row the rooms are in the
    // parts, and its own roomId is not read.
    if (!row.is_split()) row.room_id = optional_text(member(stored, "roomId"));
    return row;
}

// Works in two passes. Stored ids are claimed first through the whole plan, then rows without a
// usable one get p and a number, so a new id cannot take one stored further down. With the ids
// missing, p1, missing, the first row finds p1 taken and becomes p2, and the third becomes p3. A
// repeated id stays with its first row.
std::vector<PlanItem> read_plan(json const& stored) {
    std::vector<PlanItem> plan;
    std::vector<bool> needs_id;
    std::unordered_set<std::string> taken;
    for (auto const& entry : stored) {
        if (!entry.is_object()) continue;
        PlanItem row = read_row(entry);
        auto id = text(member(entry, "id"));
        bool const usable = id && !trim(*id).empty() && !taken.contains(*id);
        if (usable) {
            row.id = *id;
            taken.insert(*id);
        }
        needs_id.push_back(!usable);
        plan.push_back(std::move(row));
    }
    for (size_t i = 0; i < plan.size(); ++i) {
        if (!needs_id[i]) continue;
        // Counting starts at the row's own position and goes on until insert succeeds, which also
        // claims the id against the rows after.
        for (size_t number = i + 1;; ++number) {
            std::string candidate = "p" + std::to_string(number);
            if (taken.insert(candidate).second) {
                plan[i].id = std::move(candidate);
                break;
            }
        }
    }
    return plan;
}

// Builds one plan row for each teaching_key in the grid, in the order in which it first appears by
// day and period. Three lessons on one day and one on another give weekly_hours 4 and max_per_day
// 3. Cells without a subject make no row.
std::vector<PlanItem> derive_plan(Grid const& grid) {
    struct Derived {
        Cell cell;
        int count = 0;
        std::array<int, days_in_week> per_day{};
    };
    std::vector<Derived> derived;
    std::unordered_map<std::string, size_t> by_key;
    for (int day = 0; day < days_in_week; ++day) {
        for (int period = 0; period < grid.width(); ++period) {
            auto const& place = grid.at({day, period});
            if (!place || trim(place->subject).empty()) continue;
            // emplace is given the index that a new entry will have; for a known key it changes
            // nothing and gives back the old index.
            auto [it, added] = by_key.emplace(teaching_key(*place), derived.size());
            if (added) derived.push_back({*place, 0, {}});
            auto& entry = derived[it->second];
            ++entry.count;
            ++entry.per_day[static_cast<size_t>(day)];
        }
    }
    std::vector<PlanItem> plan;
    for (auto const& entry : derived) {
        PlanItem row;
        row.id = "p" + std::to_string(plan.size() + 1);
        row.subject = entry.cell.subject;
        if (!entry.cell.teacher_id.empty()) row.teacher_id = entry.cell.teacher_id;
        row.weekly_hours = entry.count;
        // At least 2, the same default as in read_row, and more where a day has more, so that the
        // lessons already there fit the derived limit.
        row.max_per_day = std::max(2, *std::max_element(entry.per_day.begin(), entry.per_day.end()));
        for (auto const& part : entry.cell.groups) {
            row.groups.push_back(
                {part.subject,
                 part.teacher_id.empty() ? std::nullopt : std::optional<std::string>(part.teacher_id),
                 std::nullopt});
        }
        plan.push_back(std::move(row));
    }
    return plan;
}

// Cuts at the first dash, so 5-A-1 gives 5 and A-1. A key without a dash, or with nothing on one
// side of it, gives no value.
std::optional<std::pair<std::string, std::string>> split_key(std::string const& key) {
    auto const dash = key.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == key.size()) return std::nullopt;
    return std::pair{key.substr(0, dash), key.substr(dash + 1)};
}

TeacherConstraints read_teacher(json const& stored) {
    TeacherConstraints teacher;
    teacher.unavailable = read_slots(member(stored, "unavailable"));
    // Zero and negative limits are read as no limit.
    auto const positive = [&](char const* key) -> std::optional<int> {
        auto value = cut(member(stored, key));
        return value && *value > 0 ? value : std::nullopt;
    };
    teacher.max_daily = positive("maxDaily");
    teacher.weekly_hours = positive("weeklyHours");
    teacher.consecutive_lessons = positive("consecutiveLessons");
    if (stored.is_object()) {
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (!is_known(it.key(), known_teacher_members)) teacher.unknown[it.key()] = it.value();
        }
    }
    return teacher;
}

// Reads the branches: the stored timetables first, then the branches that
// only a plan or locks name. Notes are added in reading order.
class SectionReader {
public:
    // Keeps pointers into stored_settings and a reference to notes, so both must outlive the
    // reader. The pointers are null when the member is missing, which the methods test for.
    SectionReader(json const& stored_settings, int periods, std::vector<Note>& notes)
        : m_plans(member(stored_settings, "plans")),
          m_locks(member(stored_settings, "locks")),
          m_periods(periods),
          m_notes(notes) {}

    void read_timetables(json const* timetables, std::vector<Section>& sections) {
        if (timetables == nullptr || !timetables->is_array()) return;
        std::vector<std::string> duplicates;
        int dropped = 0;
        for (auto const& entry : *timetables) {
            auto class_id = text(member(entry, "classId"));
            auto section_id = text(member(entry, "section"));
            // An entry without both halves cannot form a key, so it is counted here and told in
            // one note at the end.
            if (!entry.is_object() || !class_id || !section_id || class_id->empty() || section_id->empty()) {
                ++dropped;
                continue;
            }
            std::string key = *class_id + "-" + *section_id;
            // The first entry for a key wins. m_seen also tells add_keyed_sections later which
            // sections exist already.
            if (!m_seen.insert(key).second) {
                // A key stored three times is skipped twice but noted once.
                if (std::find(duplicates.begin(), duplicates.end(), key) == duplicates.end()) {
                    duplicates.push_back(key);
                    m_notes.push_back(
                        {"entry-duplicate",
                         key + " şubesinin programı kayıtta birden çok kez var; ilki kullanıldı.", key});
                }
                continue;
            }
            Section section;
            section.key = std::move(key);
            section.class_id = std::move(*class_id);
            section.section_id = std::move(*section_id);
            section.grid = read_grid(member(entry, "schedule"), m_periods);
            // The grid is wider than the table only if a lesson lies past it, as read_grid cuts
            // the empty ends.
            if (section.grid.width() > m_periods) {
                m_notes.push_back({"outside-periods",
                                   section.key + " şubesinde tanımlı " + std::to_string(m_periods) +
                                       " ders saatinin dışında ders var.",
                                   section.key});
            }
            // Needs the key and the grid, so it runs after both are set and before the section is
            // moved away.
            finish(section, true);
            sections.push_back(std::move(section));
        }
        // Told before the notes on the branches that were read.
        if (dropped > 0) {
            m_notes.insert(m_notes.begin(), {"entry-dropped",
                                             "Sınıf ya da şube bilgisi olmayan " + std::to_string(dropped) +
                                                 " program kaydı okunamadı ve atlandı.",
                                             std::nullopt});
        }
    }

    // Branches without a stored timetable that a plan or locks name.
    void add_keyed_sections(std::vector<Section>& sections) {
        // Plans come before locks and both share m_seen, so a key named in both gives one section,
        // in the order of the plans.
        for (json const* keyed : {m_plans, m_locks}) {
            if (keyed == nullptr || !keyed->is_object()) continue;
            for (auto it = keyed->begin(); it != keyed->end(); ++it) {
                auto halves = split_key(it.key());
                if (!halves || m_seen.contains(it.key())) continue;
                m_seen.insert(it.key());
                Section section;
                section.key = it.key();
                section.class_id = halves->first;
                section.section_id = halves->second;
                section.grid = Grid(m_periods);
                // The grid is empty, so there is nothing to derive a plan from.
                finish(section, false);
                sections.push_back(std::move(section));
            }
        }
    }

private:
    // The stored plan, or one derived from the grid (with a note); the locks.
    void finish(Section& section, bool from_grid) {
        json const* stored_plan = m_plans ? member(*m_plans, section.key) : nullptr;
        // A stored array is taken as the plan even when empty, so an emptied plan is not derived
        // again from the grid.
        if (stored_plan != nullptr && stored_plan->is_array()) {
            section.plan = read_plan(*stored_plan);
        } else if (from_grid) {
            section.plan = derive_plan(section.grid);
            if (!section.plan.empty()) {
                m_notes.push_back({"plan-derived",
                                   section.key + " şubesinin ders planı mevcut programdan türetildi (" +
                                       std::to_string(section.plan.size()) + " ders).",
                                   section.key});
            }
        }
        section.locks = read_slots(m_locks ? member(*m_locks, section.key) : nullptr);
    }

    json const* m_plans;
    json const* m_locks;
    int m_periods;
    std::vector<Note>& m_notes;
    std::unordered_set<std::string> m_seen;
};

// The stored work days, or, when none are stored, the days that have lessons
// (with a note), or Monday to Friday for an empty timetable.
std::vector<int> read_work_days(json const& stored_settings, std::vector<Section> const& sections,
                                std::vector<Note>& notes) {
    std::vector<int> work_days;
    if (auto const* stored = member(stored_settings, "workDays"); stored != nullptr && stored->is_array()) {
        for (auto const& day : *stored) {
            if (auto value = integer(&day); value && *value >= 0 && *value < days_in_week)
                work_days.push_back(*value);
        }
    }
    // unique removes equal neighbours only, so the days are sorted first.
    std::sort(work_days.begin(), work_days.end());
    work_days.erase(std::unique(work_days.begin(), work_days.end()), work_days.end());
    // A stored list without a valid day is treated like a missing one.
    if (!work_days.empty()) return work_days;
    for (int day = 0; day < days_in_week; ++day) {
        bool const used = std::any_of(sections.begin(), sections.end(), [&](Section const& section) {
            for (int period = 0; period < section.grid.width(); ++period) {
                if (section.grid.at({day, period})) return true;
            }
            return false;
        });
        if (used) work_days.push_back(day);
    }
    if (work_days.empty()) return {0, 1, 2, 3, 4};
    notes.push_back({"work-days-derived",
                     "Çalışma günleri kayıtta yoktu; programda ders olan günlerden türetildi.",
                     std::nullopt});
    return work_days;
}

// Teacher constraints by trimmed id; the first of ids equal after trimming wins.
void read_teachers(json const* stored, Model& model) {
    if (stored == nullptr || !stored->is_object()) return;
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        std::string id(trim(it.key()));
        // The object is walked in key order, so first means first by key: of " 7" and "7", the one
        // with the space wins.
        if (id.empty() || model.teachers.contains(id)) continue;
        model.teachers.emplace(std::move(id), read_teacher(it.value()));
    }
}

}  // namespace

ReadResult read_document(json const& document) {
    ReadResult result;
    // Anything but an object, null included, gives a new model and returns before exists is set.
    if (!document.is_object()) {
        result.model = new_model();
        return result;
    }
    result.exists = true;
    if (auto revision = text(member(document, "revision"))) result.revision = std::move(*revision);

    // Used when the settings are missing or malformed, so that the readers get an object to look
    // into. It is a local of the whole function because stored_settings may point to it until the
    // work days are read.
    json const empty = json::object();
    json const* stored_settings = member(document, "settings");
    if (stored_settings == nullptr || !stored_settings->is_object()) stored_settings = &empty;
    Model& model = result.model;
    model.settings = read_settings(stored_settings);
    SectionReader sections(*stored_settings, model.settings.period_count(), result.notes);
    sections.read_timetables(member(document, "timetables"), model.sections);
    sections.add_keyed_sections(model.sections);

    model.settings.work_days = read_work_days(*stored_settings, model.sections, result.notes);
    read_teachers(member(document, "teacher_settings"), model);
    return result;
}

// The durations are the defaults of Settings; the table of 8 periods and the day end are computed
// from them, so that the three agree.
Model new_model() {
    Model model;
    auto computed = compute_class_hours(model.settings, 8);
    model.settings.class_hours = std::move(computed.hours);
    model.settings.day_end_time = std::move(computed.day_end_time);
    return model;
}

}  // namespace kelvora::engine
