/*
 * Builds a timetabling problem backwards from a timetable: it plants lessons slot by slot, reads
 * the plans off the result, then limits the teachers to little more than the slots they were
 * planted in. Some teachers then get extra hours that their remaining slots cannot hold. The
 * planted timetable is kept beside the model with emptied grids, together with a bound computed
 * from the teachers' shortages. The steps share tables of who is busy and which row sits where,
 * and they draw from one seeded generator, so their order is part of the result: one more draw
 * changes everything after it.
 */
#include "tight_school.h"

#include "availability.h"
#include "class_hours.h"
#include "document.h"
#include "generator/mulberry32.h"
#include "teaching.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace kelvora::engine::testing {

namespace {

constexpr int periods = 8;
constexpr int work_days = 5;
constexpr int used_periods = 7;  // the planted timetable fills periods 1–7 of every day
// Covers all eight periods, so the unused last period of each day also has an entry in every
// table.
constexpr int slots = work_days * periods;
constexpr int teacher_load = 24;  // planned hours a teacher of a subject aims at

struct Subject {
    char const* name;
    int hours;
};

// 29 hours taught by one teacher; with the split language (4) and shared
// physical education (2) a branch has 35.
constexpr std::array subjects{
    Subject{"Matematik", 6}, Subject{"Türkçe", 5}, Subject{"Fizik", 2},           Subject{"Kimya", 2},
    Subject{"Biyoloji", 2},  Subject{"Tarih", 3},  Subject{"Coğrafya", 2},        Subject{"Din Kültürü", 2},
    Subject{"Felsefe", 2},   Subject{"Müzik", 1},  Subject{"Görsel Sanatlar", 1}, Subject{"Bilişim", 1},
};
constexpr int language_hours = 4;
constexpr int sport_hours = 2;

// Numbers the week day by day: day 2, period 3 is slot 19. The reverse is slot / periods and slot
// % periods.
int slot_of(int day, int period) {
    return day * periods + period;
}

// Holds the state of one build. build() moves the model out at the end, so a Planter serves for
// one call.
class Planter {
public:
    explicit Planter(TightShape const& shape) : m_shape(shape), m_random(shape.seed) {
        // At least one pair of branches is needed for the shared lesson. Later steps read m_shape,
        // which has the raised count.
        m_shape.sections = std::max(m_shape.sections, 2);
    }

    TightSchool build() {
        make_settings();
        make_sections();
        make_teachers();
        plant_sport();
        for (int s = 0; s < m_shape.sections; ++s) plant_section(s);
        // Has to follow all planting, because a study hour for a later branch can still change how
        // busy a teacher is, and before overload(), which edits the plan rows made here.
        read_plans();
        TightSchool school;
        school.directory = Directory(directory_teachers(), m_names);
        // Runs before constrain_teachers(), which looks up the teachers chosen here to leave them
        // without spare slots.
        overload(school);
        constrain_teachers();
        // Copied before the grids are emptied. The copy has the final plans and constraints too,
        // so its grid lacks the hours that overload() added.
        school.planted = m_model;
        for (auto& section : m_model.sections) section.grid = Grid(periods);
        school.model = std::move(m_model);
        school.lower_bound = availability_lower_bound(school.model);
        for (auto const& section : school.model.sections) {
            // Shared rows count once for each branch here, unlike in the lower bound.
            for (auto const& row : section.plan) school.total_hours += row.weekly_hours;
        }
        return school;
    }

private:
    // A lesson of one branch while planting. The item has no id or weekly hours until read_plans()
    // fills them in from what was really placed.
    struct Row {
        PlanItem item;
        // Hours still to place; occupy() counts it down.
        int target = 0;
        // Indices into the teacher tables. A split lesson has two, and both must be free at once.
        std::vector<int> teachers;
        bool gym = false;
    };

    void make_settings() {
        m_model = new_model();
        m_model = set_class_hours(std::move(m_model), compute_class_hours(m_model.settings, periods).hours);
        m_model.settings.work_days.clear();
        for (int day = 0; day < work_days; ++day) m_model.settings.work_days.push_back(day);
        m_model.settings.rooms.push_back({"gym", "Spor Salonu"});
    }

    void make_sections() {
        for (int s = 0; s < m_shape.sections; ++s) {
            Section section;
            section.class_id = std::to_string(s / 4 + 9);
            section.section_id = std::to_string(s % 4 + 1);
            // Branch 5 gets the key "10-2" and the name "10. Sınıf / B".
            section.key = section.class_id + "-" + section.section_id;
            section.grid = Grid(periods);
            m_names.push_back({section.key, std::to_string(s / 4 + 9) + ". Sınıf / " +
                                                std::string(1, static_cast<char>('A' + s % 4))});
            m_model.sections.push_back(std::move(section));
        }
        m_rows.resize(static_cast<size_t>(m_shape.sections));
        m_at.assign(static_cast<size_t>(m_shape.sections), std::vector<int>(slots, -1));
    }

    // The returned index is valid in both m_teacher_subject and m_busy, so the two must grow
    // together.
    int new_teacher(std::string subject) {
        m_teacher_subject.push_back(std::move(subject));
        m_busy.emplace_back(slots, false);
        return static_cast<int>(m_teacher_subject.size()) - 1;
    }

    // A pool of teachers per subject, each taking about `teacher_load` hours;
    // branches are dealt round robin from a random start.
    std::vector<int> pool(std::string const& subject, int hours_per_section, int sections) {
        // Rounds up: 6 hours in 10 branches are 60, and (60 + 23) / 24 gives 3 teachers. The
        // minimum of one keeps the pool usable as a divisor when dealing out branches.
        int const count = std::max(1, (hours_per_section * sections + teacher_load - 1) / teacher_load);
        std::vector<int> teachers;
        for (int i = 0; i < count; ++i) teachers.push_back(new_teacher(subject));
        return teachers;
    }

    void make_teachers() {
        int const n = m_shape.sections;
        for (auto const& subject : subjects) {
            auto const teachers = pool(subject.name, subject.hours, n);
            int const start = m_random.below(static_cast<int>(teachers.size()));
            for (int s = 0; s < n; ++s) {
                Row row;
                row.item.subject = subject.name;
                row.target = subject.hours;
                row.teachers = {
                    teachers[static_cast<size_t>((s + start) % static_cast<int>(teachers.size()))]};
                m_rows[static_cast<size_t>(s)].push_back(std::move(row));
            }
        }
        auto const english = pool("İngilizce", language_hours, n);
        auto const german = pool("Almanca", language_hours, n);
        for (int s = 0; s < n; ++s) {
            Row row;
            row.item.subject = "İngilizce / Almanca";
            row.target = language_hours;
            // The second pool is read one place further on, so branch 0 gets the first English
            // teacher with the second German one. With a single teacher the modulo falls back to
            // that one.
            row.teachers = {english[static_cast<size_t>(s) % english.size()],
                            german[static_cast<size_t>(s + 1) % german.size()]};
            m_rows[static_cast<size_t>(s)].push_back(std::move(row));
        }
        // Physical education: one shared lesson per pair of branches, in the gym.
        auto const sport = pool("Beden Eğitimi", sport_hours, n);
        // With an odd number of branches the last one has no partner and gets no sport row.
        for (int s = 0; s + 1 < n; s += 2) {
            for (int partner : {s, s + 1}) {
                Row row;
                row.item.subject = "Beden Eğitimi";
                row.item.shared_id = "s" + std::to_string(s / 2 + 1);
                row.target = sport_hours;
                row.teachers = {sport[static_cast<size_t>(s / 2) % sport.size()]};
                row.gym = true;
                // Has to be the last row added to each branch: plant_sport() finds it at the end
                // of the list and uses the same index for both partners.
                m_rows[static_cast<size_t>(partner)].push_back(std::move(row));
            }
        }
    }

    bool teachers_free(Row const& row, int slot) const {
        return std::all_of(row.teachers.begin(), row.teachers.end(),
                           [&](int t) { return !m_busy[static_cast<size_t>(t)][static_cast<size_t>(slot)]; });
    }

    // Books the slot for the branch, the row's teachers and, for sport, the gym. It checks
    // nothing, so the caller must have found the slot free. For a shared lesson it runs once per
    // partner: teacher and gym are simply marked again, while each branch counts down its own row.
    void occupy(int s, int r, int slot) {
        auto& row = m_rows[static_cast<size_t>(s)][static_cast<size_t>(r)];
        for (int t : row.teachers) m_busy[static_cast<size_t>(t)][static_cast<size_t>(slot)] = true;
        if (row.gym) m_gym[static_cast<size_t>(slot)] = true;
        m_at[static_cast<size_t>(s)][static_cast<size_t>(slot)] = r;
        --row.target;
    }

    int day_count(int s, int r, int day) const {
        int count = 0;
        for (int p = 0; p < periods; ++p)
            count += m_at[static_cast<size_t>(s)][static_cast<size_t>(slot_of(day, p))] == r;
        return count;
    }

    // Both branches of a pair at once, as one double period where one fits.
    void plant_sport() {
        for (int s = 0; s + 1 < m_shape.sections; s += 2) {
            int const r = static_cast<int>(m_rows[static_cast<size_t>(s)].size()) - 1;
            auto fits = [&](int slot) {
                return m_at[static_cast<size_t>(s)][static_cast<size_t>(slot)] < 0 &&
                       m_at[static_cast<size_t>(s + 1)][static_cast<size_t>(slot)] < 0 &&
                       !m_gym[static_cast<size_t>(slot)] &&
                       teachers_free(m_rows[static_cast<size_t>(s)][static_cast<size_t>(r)], slot);
            };
            int const first_day = m_random.below(work_days);
            bool done = false;
            for (int d = 0; d < work_days && !done; ++d) {
                int const day = (first_day + d) % work_days;
                // The second hour is p + 1, so the last start is period 5 and the double ends in
                // period 6.
                for (int p = 0; p + 1 < used_periods && !done; ++p) {
                    if (fits(slot_of(day, p)) && fits(slot_of(day, p + 1))) {
                        for (int k : {p, p + 1}) {
                            occupy(s, r, slot_of(day, k));
                            occupy(s + 1, r, slot_of(day, k));
                        }
                        done = true;
                    }
                }
            }
        }
    }

    // Slot by slot, preferring to finish a double period, then a lesson that
    // was not on the previous day; where no planned teacher is free a study
    // hour with a free teacher fills the slot.
    void plant_section(int s) {
        auto& rows = m_rows[static_cast<size_t>(s)];
        for (int day = 0; day < work_days; ++day) {
            for (int p = 0; p < used_periods; ++p) {
                int const slot = slot_of(day, p);
                // Already taken by sport.
                if (m_at[static_cast<size_t>(s)][static_cast<size_t>(slot)] >= 0) continue;
                // No row carries over from the day before, so a double period cannot span two
                // days.
                int const before = p > 0 ? m_at[static_cast<size_t>(s)][static_cast<size_t>(slot - 1)] : -1;
                int best = -1;
                double best_value = -1;
                for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
                    auto const& row = rows[static_cast<size_t>(r)];
                    // Sport is left out even with hours to place, since placing it here would fill
                    // one partner only.
                    if (row.target <= 0 || row.gym || !teachers_free(row, slot)) continue;
                    int const today = day_count(s, r, day);
                    // A second hour on a day is allowed only directly after the first, and a third
                    // not at all.
                    if (today >= 2 || (today == 1 && before != r)) continue;
                    // Rows with many hours left go first, and the random part decides between
                    // equal ones.
                    double value = row.target + m_random.next();
                    // Outweighs every target: a row with one hour left scores over 21 as a
                    // continuation, while a fresh six-hour row stays near 6.
                    if (before == r) value += 20;
                    // Targets are at most 6, so a lesson from the day before falls below the
                    // starting best of -1 unless it continues a double. If nothing else scores,
                    // the slot goes to a study hour.
                    if (day > 0 && day_count(s, r, day - 1) > 0) value -= 10;
                    if (value > best_value) {
                        best = r;
                        best_value = value;
                    }
                }
                if (best < 0) best = study_row(s, slot);
                // Still negative when every teacher is busy; the slot then stays empty.
                if (best >= 0) occupy(s, best, slot);
            }
        }
    }

    // Finds the free teacher with the fewest hours, the lowest index winning a tie, and returns
    // the row of that teacher's study hour in this branch, or -1 if nobody is free. Teachers of
    // any subject qualify, including those who do not teach the branch otherwise.
    int study_row(int s, int slot) {
        int chosen = -1;
        for (int t = 0; t < static_cast<int>(m_busy.size()); ++t) {
            if (m_busy[static_cast<size_t>(t)][static_cast<size_t>(slot)]) continue;
            if (chosen < 0 || load_of(t) < load_of(chosen)) chosen = t;
        }
        if (chosen < 0) return -1;
        auto& rows = m_rows[static_cast<size_t>(s)];
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            auto const& row = rows[static_cast<size_t>(r)];
            if (row.item.subject.ends_with(" Etüt") && row.teachers.front() == chosen) {
                // Leaves exactly the one hour that the caller's occupy() takes off again. Back at
                // zero, the row is not picked by the ordinary search in plant_section().
                rows[static_cast<size_t>(r)].target = 1;
                return r;
            }
        }
        Row row;
        row.item.subject = m_teacher_subject[static_cast<size_t>(chosen)] + " Etüt";
        row.teachers = {chosen};
        row.target = 1;
        // May move the rows in memory, so no reference to a single row may be held across a call.
        rows.push_back(std::move(row));
        return static_cast<int>(rows.size()) - 1;
    }

    // Counts busy slots rather than rows, so a shared lesson weighs once.
    int load_of(int t) const {
        return static_cast<int>(
            std::count(m_busy[static_cast<size_t>(t)].begin(), m_busy[static_cast<size_t>(t)].end(), true));
    }

    std::string teacher_id(int t) const { return "t" + std::to_string(t + 1); }

    // Weekly hours and the grids are read off the planted arrangement.
    void read_plans() {
        for (int s = 0; s < m_shape.sections; ++s) {
            auto& section = m_model.sections[static_cast<size_t>(s)];
            auto const& rows = m_rows[static_cast<size_t>(s)];
            // Maps a planting row to its place in the plan. The two differ once a row without
            // hours has been skipped.
            std::vector<int> index(rows.size(), -1);
            for (size_t r = 0; r < rows.size(); ++r) {
                int hours = 0;
                for (int slot = 0; slot < slots; ++slot)
                    hours += m_at[static_cast<size_t>(s)][static_cast<size_t>(slot)] == static_cast<int>(r);
                // A lesson that found no slot does not enter the plan, so what is planned is what
                // was placed. A six-hour subject with four hours placed is planned with four.
                if (hours == 0) continue;
                PlanItem item = rows[r].item;
                item.id = "p" + std::to_string(section.plan.size() + 1);
                item.weekly_hours = hours;
                item.max_per_day = 2;
                item.block = true;
                if (rows[r].teachers.size() == 2) {
                    item.groups = {{"İngilizce", teacher_id(rows[r].teachers[0]), std::nullopt},
                                   {"Almanca", teacher_id(rows[r].teachers[1]), std::nullopt}};
                }
                // Set for split rows as well, where it names the first group's teacher.
                item.teacher_id = teacher_id(rows[r].teachers[0]);
                if (rows[r].gym) item.room_id = "gym";
                index[r] = static_cast<int>(section.plan.size());
                section.plan.push_back(std::move(item));
            }
            for (int slot = 0; slot < slots; ++slot) {
                int const r = m_at[static_cast<size_t>(s)][static_cast<size_t>(slot)];
                if (r < 0) continue;
                // The index is valid here, because a row found in a slot has at least one hour and
                // so was given a plan entry.
                section.grid.set(
                    {slot / periods, slot % periods},
                    cell_for_row(section.plan[static_cast<size_t>(index[static_cast<size_t>(r)])]));
            }
        }
    }

    std::vector<DirectoryTeacher> directory_teachers() const {
        std::vector<DirectoryTeacher> teachers;
        for (size_t t = 0; t < m_teacher_subject.size(); ++t)
            teachers.push_back({teacher_id(static_cast<int>(t)),
                                m_teacher_subject[t] + " Öğretmeni " + std::to_string(t + 1), true});
        return teachers;
    }

    // Over-planned teachers: one of their own lessons gets extra hours, and
    // they keep no spare slot, so exactly those hours cannot be placed.
    void overload(TightSchool& school) {
        std::vector<int> candidates;
        for (int t = 0; t < static_cast<int>(m_teacher_subject.size()); ++t) {
            if (m_teacher_subject[static_cast<size_t>(t)] == "Matematik" ||
                m_teacher_subject[static_cast<size_t>(t)] == "Türkçe" ||
                m_teacher_subject[static_cast<size_t>(t)] == "Tarih")
                candidates.push_back(t);
        }
        int const wanted = std::min<int>(m_shape.overloaded_teachers, static_cast<int>(candidates.size()));
        for (int i = 0; i < wanted; ++i) {
            // Spreads the picks over the candidates: 3 wanted out of 9 takes 0, 3 and 6. As no
            // more are wanted than exist, no teacher is picked twice.
            int const t = candidates[static_cast<size_t>(i * static_cast<int>(candidates.size()) /
                                                         std::max(wanted, 1))];
            std::string const id = teacher_id(t);
            bool given = false;
            for (auto& section : m_model.sections) {
                for (auto& row : section.plan) {
                    // Only the first suitable row over all branches is raised. Study hours do not
                    // count as the teacher's own lesson.
                    if (given || row.teacher_id != id || row.is_split() || row.shared_id ||
                        row.subject.ends_with(" Etüt"))
                        continue;
                    row.weekly_hours += m_shape.extra_hours;
                    // Lifts the daily limit far enough for the week to hold the raised hours: 12
                    // hours need (12 + 4) / 5 = 3 a day, while up to 10 keep the 2.
                    row.max_per_day =
                        std::max(row.max_per_day, (row.weekly_hours + work_days - 1) / work_days);
                    given = true;
                }
            }
            // A teacher without a suitable row is neither reported nor deprived of spare slots.
            if (given) {
                school.overloaded.push_back(id);
                m_no_spare.insert(t);
            }
        }
    }

    // A teacher may teach at its planted slots and at `spare_slots` others;
    // every third one has the daily limit the planted timetable meets exactly.
    void constrain_teachers() {
        for (int t = 0; t < static_cast<int>(m_busy.size()); ++t) {
            auto const& busy = m_busy[static_cast<size_t>(t)];
            std::vector<int> others;
            for (int slot = 0; slot < slots; ++slot) {
                // Includes the last period of each day, so a spare slot may lie outside the
                // planted part of the week.
                if (!busy[static_cast<size_t>(slot)]) others.push_back(slot);
            }
            int const spare = m_no_spare.contains(t)
                                  ? 0
                                  : std::min<int>(m_shape.spare_slots, static_cast<int>(others.size()));
            for (int i = 0; i < spare; ++i) {
                // The first steps of a shuffle: each round swaps a random remaining slot to the
                // front, which gives `spare` different slots. The range is not empty, because
                // spare is at most the number of slots.
                int const pick = i + m_random.below(static_cast<int>(others.size()) - i);
                std::swap(others[static_cast<size_t>(i)], others[static_cast<size_t>(pick)]);
            }
            TeacherConstraints constraints;
            std::vector<int> away(others.begin() + spare, others.end());
            // Undoes the shuffle's order, so the list runs by day and period.
            std::sort(away.begin(), away.end());
            for (int slot : away) constraints.unavailable.push_back({slot / periods, slot % periods});
            // Indices 1, 4, 7 and so on, which are the teachers "t2", "t5", "t8".
            if (t % 3 == 1) {
                int most = 0;
                for (int day = 0; day < work_days; ++day) {
                    int count = 0;
                    for (int p = 0; p < periods; ++p)
                        count += busy[static_cast<size_t>(slot_of(day, p))] ? 1 : 0;
                    most = std::max(most, count);
                }
                // The limit is the teacher's busiest planted day. Someone with no lessons gets
                // none, as a limit of zero would forbid all teaching.
                if (most > 0) constraints.max_daily = most;
            }
            m_model.teachers.emplace(teacher_id(t), std::move(constraints));
        }
    }

    TightShape m_shape;
    generator::Mulberry32 m_random;
    Model m_model;
    std::vector<DirectorySection> m_names;
    std::vector<std::vector<Row>> m_rows;        // per section
    // The numbers refer to m_rows, not to the plan, which may have fewer rows.
    std::vector<std::vector<int>> m_at;          // per section × slot: the row, or -1
    std::vector<std::vector<bool>> m_busy;       // per teacher × slot
    std::vector<std::string> m_teacher_subject;  // per teacher
    // There is one gym, so a single flag per slot keeps two pairs apart.
    std::vector<bool> m_gym = std::vector<bool>(slots, false);
    std::set<int> m_no_spare;
};

}  // namespace

TightSchool tight_school(TightShape const& shape) {
    return Planter(shape).build();
}

// Adds up, over the teachers, the planned hours that exceed what their availability allows: 26
// hours against 24 possible slots add 2. A teacher with room to spare adds zero and does not
// offset another's shortage.
int availability_lower_bound(Model const& model) {
    std::map<std::string, int> load;
    std::set<std::string> shared_seen;
    for (auto const& section : model.sections) {
        for (auto const& row : section.plan) {
            if (row.weekly_hours <= 0) continue;
            // A shared lesson is taught once, so only the first row with its id counts. Rows
            // without hours are skipped earlier and do not use up the id.
            if (row.shared_id && !shared_seen.insert(*row.shared_id).second) continue;
            // Each group teacher of a split row is busy for all its hours.
            for (auto const& id : row_teachers(row)) load[id] += row.weekly_hours;
        }
    }
    int bound = 0;
    for (auto const& [id, hours] : load) bound += std::max(0, hours - teacher_week_availability(model, id));
    return bound;
}

}  // namespace kelvora::engine::testing
