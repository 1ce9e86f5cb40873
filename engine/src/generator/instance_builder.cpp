/*
 * Builds a synthetic school whose timetable is known to be possible, by placing lessons first and
 * deriving the plans from the placement. build_instance clamps the shape and runs the Builder's
 * steps in a fixed order over shared state: placed records the cells of each section, and the
 * teacher tables record who is busy and how loaded. Weekly hours, daily maxima, rooms and teacher
 * absences are then fitted to that arrangement. The arrangement itself is not written into the
 * sections' grids, which stay as constructed.
 */
#include "generator/instance_builder.h"

#include "generator/mulberry32.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace kelvora::engine::generator {

namespace {

// Positions matter: 7 and 13 are the split groups, 8 is the shared lesson and 2 to 4 get the
// rooms. Reordering the list breaks those uses.
constexpr std::array<char const*, 14> subjects{
    "Matematik", "Türkçe",        "Fizik", "Kimya",           "Biyoloji",    "Tarih",   "Coğrafya",
    "İngilizce", "Beden Eğitimi", "Müzik", "Görsel Sanatlar", "Din Kültürü", "Felsefe", "Bilişim"};

std::string two_digits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// A cell entered in placed goes together with an occupy call for each teacher involved, so
// teacher_busy and placed describe the same arrangement. The row indices in placed stay valid only
// while no row is removed from a plan.
struct Builder {
    InstanceShape shape;
    Mulberry32 random;
    std::vector<std::vector<bool>> teacher_busy;  // teacher × slot
    std::vector<std::vector<int>> teacher_day;    // teacher × day
    // Mixes hours already placed with hours merely planned: occupy adds the first kind,
    // place_own_lessons the second ahead of time.
    std::vector<int> teacher_load;

    explicit Builder(InstanceShape const& s) : shape(s), random(s.seed) {
        teacher_busy.assign(static_cast<size_t>(shape.teachers),
                            std::vector<bool>(static_cast<size_t>(days_in_week * shape.periods), false));
        teacher_day.assign(static_cast<size_t>(shape.teachers), std::vector<int>(days_in_week, 0));
        teacher_load.assign(static_cast<size_t>(shape.teachers), 0);
    }

    // Days follow one another in the flat index: with 8 periods, day 2 and period 3 give 19.
    int slot_index(int day, int period) const { return day * shape.periods + period; }
    // Ids count from one, so teacher 0 is "t1". place_own_lessons turns an id back into an index
    // by dropping the first character and subtracting one, so both must change together.
    std::string teacher_id(int teacher) const { return "t" + std::to_string(teacher + 1); }

    bool free(int teacher, int day, int period) const {
        return !teacher_busy[static_cast<size_t>(teacher)][static_cast<size_t>(slot_index(day, period))];
    }
    // Does not check for a clash: the caller asks free first, or the counters would count one slot
    // twice.
    void occupy(int teacher, int day, int period) {
        teacher_busy[static_cast<size_t>(teacher)][static_cast<size_t>(slot_index(day, period))] = true;
        ++teacher_day[static_cast<size_t>(teacher)][static_cast<size_t>(day)];
        ++teacher_load[static_cast<size_t>(teacher)];
    }

    // The least-loaded teacher of a subject (teachers are spread over subjects
    // round robin), or of any subject when the subject has none.
    int teacher_for(size_t subject) const {
        int best = -1;
        for (int t = 0; t < shape.teachers; ++t) {
            // The subject filter applies only with at least 14 teachers, when every subject has
            // one: with 30 teachers, subject 2 belongs to teachers 2 and 16. With fewer, all
            // teachers compete for all subjects.
            if (static_cast<size_t>(t) % subjects.size() != subject % subjects.size() &&
                shape.teachers >= static_cast<int>(subjects.size()))
                continue;
            // The strict comparison gives ties to the lowest index, which keeps the choice
            // repeatable.
            if (best < 0 || teacher_load[static_cast<size_t>(t)] < teacher_load[static_cast<size_t>(best)])
                best = t;
        }
        return best;
    }

    void add_settings() {
        for (int period = 0; period < shape.periods; ++period) {
            // In minutes after midnight: lessons begin at 08:30, 50 minutes apart, and last 40.
            // Period 2 starts at 610, which is 10:10, and ends at 10:50.
            int const start = 8 * 60 + 30 + period * 50;
            model.settings.class_hours.push_back(
                {two_digits(start / 60) + ":" + two_digits(start % 60),
                 two_digits((start + 40) / 60) + ":" + two_digits((start + 40) % 60)});
        }
        model.settings.work_days.clear();
        for (int day = 0; day < shape.work_days; ++day) model.settings.work_days.push_back(day);
        for (int room = 0; room < shape.rooms; ++room)
            model.settings.rooms.push_back(
                {"r" + std::to_string(room + 1), "Laboratuvar " + std::to_string(room + 1)});
    }

    void add_sections() {
        placed.assign(static_cast<size_t>(shape.sections), {});
        for (int s = 0; s < shape.sections; ++s) {
            Section section;
            // Four branches make up a class: section 5 is in class 2 as branch 1, so its key is
            // "c2-2" and its name "6. Sınıf / B".
            int const class_number = s / 4 + 1;
            int const branch = s % 4;
            section.class_id = "c" + std::to_string(class_number);
            section.section_id = std::to_string(branch + 1);
            section.key = section.class_id + "-" + section.section_id;
            section.grid = Grid(shape.periods);
            section_names.push_back({section.key, std::to_string(class_number + 4) + ". Sınıf / " +
                                                      std::string(1, static_cast<char>('A' + branch))});
            model.sections.push_back(std::move(section));
        }
    }

    // The periods each section fills: from the first period, spread evenly
    // over the days, so a timetable without gaps exists.
    std::vector<std::pair<int, int>> fill_slots() const {
        std::vector<std::pair<int, int>> list;
        for (int day = 0; day < shape.work_days; ++day) {
            // The remainder goes to the first days: 33 hours over 5 days give 7, 7, 7, 6 and 6. A
            // day cannot overflow its periods because build_instance caps the hours at days times
            // periods.
            int const count = shape.hours_per_section / shape.work_days +
                              (day < shape.hours_per_section % shape.work_days ? 1 : 0);
            for (int period = 0; period < count; ++period) list.emplace_back(day, period);
        }
        return list;
    }

    // The id is unique within its section only. Hours start at zero because
    // read_plans_off_arrangement counts them up later. The index returned is what placed stores.
    int add_row(int s, PlanItem row) {
        auto& plan = model.sections[static_cast<size_t>(s)].plan;
        row.id = "p" + std::to_string(plan.size() + 1);
        row.weekly_hours = 0;
        plan.push_back(std::move(row));
        return static_cast<int>(plan.size()) - 1;
    }

    int day_count(int s, int row, int day) const {
        int count = 0;
        for (auto const& [at, r] : placed[static_cast<size_t>(s)])
            count += (r == row && at.first == day) ? 1 : 0;
        return count;
    }

    // Shared lessons: two branches, one teacher, the same slots.
    void place_shared_lessons() {
        int shared_number = 0;
        // Pairs are sections 0 and 1, 2 and 3, and so on. An odd section at the end stays without
        // a partner: five sections allow at most two pairs.
        for (int pair = 0; pair < shape.shared_pairs && 2 * pair + 1 < shape.sections; ++pair) {
            int const a = 2 * pair;
            int const b = 2 * pair + 1;
            int const teacher = teacher_for(8);
            std::string const shared_id = "s" + std::to_string(++shared_number);
            PlanItem row;
            row.subject = subjects[8];
            row.teacher_id = teacher_id(teacher);
            row.shared_id = shared_id;
            row.max_per_day = 2;
            // Both rows carry the same shared id and teacher, which is what ties the two branches
            // together.
            int const row_a = add_row(a, row);
            int const row_b = add_row(b, row);
            int hours = 0;
            for (auto const& [day, period] : fill_slots()) {
                // Two hours at most, and only on even-numbered days. If the teacher or the
                // branches have too few common free cells, the lesson ends up with fewer.
                if (hours == 2) break;
                if (day % 2 == 1 || !free(teacher, day, period) ||
                    placed[static_cast<size_t>(a)].count({day, period}) ||
                    placed[static_cast<size_t>(b)].count({day, period}))
                    continue;
                // One hour a day. Checking the first branch is enough, since the second receives
                // exactly the same cells.
                if (day_count(a, row_a, day) > 0) continue;
                // Occupied once for the two branches, as the teacher gives them a single lesson.
                occupy(teacher, day, period);
                placed[static_cast<size_t>(a)][{day, period}] = row_a;
                placed[static_cast<size_t>(b)][{day, period}] = row_b;
                ++hours;
            }
        }
    }

    // Split lessons: two groups taught at once by two teachers.
    void place_split_lessons() {
        for (int split = 0; split < shape.split_rows && split < shape.sections; ++split) {
            // Steps through the sections by three: with 10 sections the splits go to 1, 4 and 7.
            // When the section count is a multiple of three, a section comes round again and gets
            // another split row.
            int const s = (split * 3 + 1) % shape.sections;
            int const first = teacher_for(7);
            int second = teacher_for(13);
            // The groups meet at the same time and need two different people. With fewer than 14
            // teachers both lookups return the same one, so the next teacher steps in, wrapping
            // round at the end.
            if (second == first) second = (first + 1) % shape.teachers;
            PlanItem row;
            row.groups = {{"İngilizce", teacher_id(first), std::nullopt},
                          {"Bilişim", teacher_id(second), std::nullopt}};
            row.subject = "İngilizce / Bilişim";
            row.teacher_id = teacher_id(first);
            row.max_per_day = 2;
            int const index = add_row(s, row);
            int hours = 0;
            for (auto const& [day, period] : fill_slots()) {
                if (hours == 2) break;
                // The cell must be free for the section and both teachers, and each split takes at
                // most one hour a day.
                if (placed[static_cast<size_t>(s)].count({day, period}) || !free(first, day, period) ||
                    !free(second, day, period) || day_count(s, index, day) > 0)
                    continue;
                occupy(first, day, period);
                occupy(second, day, period);
                placed[static_cast<size_t>(s)][{day, period}] = index;
                ++hours;
            }
        }
    }

    // The branch's own lessons: about nine subjects, hours shared out.
    void place_own_lessons() {
        for (int s = 0; s < shape.sections; ++s) {
            auto const slots = fill_slots();
            std::vector<int> rows;
            std::vector<int> targets;
            // A random starting subject gives the sections different selections from the list.
            size_t const offset = static_cast<size_t>(random.below(static_cast<int>(subjects.size())));
            // Hours already taken by shared and split lessons count towards the section's total.
            int remaining = shape.hours_per_section - static_cast<int>(placed[static_cast<size_t>(s)].size());
            for (size_t i = 0; i < 9 && remaining > 0; ++i) {
                size_t const subject = (offset + i) % subjects.size();
                // With shared pairs in the shape, this subject is left to them, even in sections
                // that belong to no pair.
                if (subject == 8 && shape.shared_pairs > 0) continue;
                // For 35 hours the base is 35 / 8 = 4 and the random part moves it by at most one,
                // giving 3 to 5. The ninth subject takes whatever is left; if it is the one
                // skipped above, the leftover cells are filled by extra rows further down.
                int const target =
                    i == 8
                        ? remaining
                        : std::min(remaining, std::max(1, shape.hours_per_section / 8 + random.below(3) - 1));
                PlanItem row;
                row.subject = subjects[subject];
                row.teacher_id = teacher_id(teacher_for(subject));
                row.max_per_day = 2;
                rows.push_back(add_row(s, row));
                targets.push_back(target);
                remaining -= target;
                // Count the target as load now so that the next branch spreads out.
                teacher_load[static_cast<size_t>(std::stoi(row.teacher_id->substr(1)) - 1)] += target;
            }
            // Refers to the vector, not to its rows, so it remains usable when add_row enlarges
            // the plan inside the loop.
            auto const& plan = model.sections[static_cast<size_t>(s)].plan;
            for (auto const& [day, period] : slots) {
                if (placed[static_cast<size_t>(s)].count({day, period})) continue;
                std::vector<size_t> candidates;
                for (size_t i = 0; i < rows.size(); ++i) {
                    int const teacher =
                        std::stoi(plan[static_cast<size_t>(rows[i])].teacher_id->substr(1)) - 1;
                    // A row qualifies while it has hours to give, its teacher is free and it has
                    // fewer than two lessons that day.
                    if (targets[i] > 0 && free(teacher, day, period) && day_count(s, rows[i], day) < 2)
                        candidates.push_back(i);
                }
                int row = -1;
                int teacher = -1;
                if (!candidates.empty()) {
                    size_t const pick =
                        candidates[static_cast<size_t>(random.below(static_cast<int>(candidates.size())))];
                    row = rows[pick];
                    --targets[pick];
                    teacher = std::stoi(plan[static_cast<size_t>(row)].teacher_id->substr(1)) - 1;
                } else {
                    // No planned teacher is free: any free teacher takes an extra row.
                    for (int t = 0; t < shape.teachers; ++t) {
                        // Among the teachers free at this cell, the one with the least load is
                        // taken, and the lowest index on a tie.
                        if (free(t, day, period) &&
                            (teacher < 0 || teacher_load[static_cast<size_t>(t)] <
                                                teacher_load[static_cast<size_t>(teacher)]))
                            teacher = t;
                    }
                    // With no teacher free at all the cell stays empty. The plan still matches,
                    // because weekly hours are counted from the cells actually placed.
                    if (teacher < 0) continue;
                    PlanItem extra;
                    extra.subject =
                        std::string(subjects[static_cast<size_t>(teacher) % subjects.size()]) + " Etüt";
                    extra.teacher_id = teacher_id(teacher);
                    extra.max_per_day = 2;
                    row = add_row(s, extra);
                }
                occupy(teacher, day, period);
                // A planned hour entered the load with its target, and occupy has just counted it
                // again, so one is taken back: a target of 4 still weighs 4 once placed. Hours of
                // an extra row were not counted before and keep their one.
                teacher_load[static_cast<size_t>(teacher)] -= candidates.empty() ? 0 : 1;
                placed[static_cast<size_t>(s)][{day, period}] = row;
            }
        }
    }

    // Weekly hours and daily maxima are read off the arrangement.
    void read_plans_off_arrangement() {
        for (int s = 0; s < shape.sections; ++s) {
            auto& plan = model.sections[static_cast<size_t>(s)].plan;
            // Counts up from the zero that add_row set, so the plan asks for exactly the hours
            // placed.
            for (auto const& [at, row] : placed[static_cast<size_t>(s)])
                ++plan[static_cast<size_t>(row)].weekly_hours;
            for (size_t row = 0; row < plan.size(); ++row) {
                int most = 0;
                for (int day = 0; day < shape.work_days; ++day)
                    most = std::max(most, day_count(s, static_cast<int>(row), day));
                // At least 2, and never below what the arrangement puts into one day, so the limit
                // cannot rule the arrangement out.
                plan[row].max_per_day = std::max(2, most);
            }
        }
    }

    // Rooms go to rows whose cells never meet another row of the same room.
    void assign_rooms() {
        for (int room = 0; room < shape.rooms; ++room) {
            std::vector<std::vector<bool>> used(days_in_week,
                                                std::vector<bool>(static_cast<size_t>(shape.periods), false));
            // A room is given to at most six rows, counted over all sections.
            int given = 0;
            for (int s = 0; s < shape.sections && given < 6; ++s) {
                auto& plan = model.sections[static_cast<size_t>(s)].plan;
                for (size_t r = 0; r < plan.size() && given < 6; ++r) {
                    auto& row = plan[r];
                    // Rooms take turns over three subjects: room 0 serves Fizik, 1 Kimya, 2
                    // Biyoloji, and room 3 Fizik again, for rows that room 0 left without a room.
                    bool const wants =
                        row.subject == std::string(subjects[2 + static_cast<size_t>(room) % 3]);
                    if (!wants || row.is_split() || row.room_id || row.shared_id) continue;
                    bool clash = false;
                    // All cells of the row are tested before any is marked, so a row that clashes
                    // leaves no trace in the table.
                    for (auto const& [at, index] : placed[static_cast<size_t>(s)]) {
                        if (index == static_cast<int>(r) &&
                            used[static_cast<size_t>(at.first)][static_cast<size_t>(at.second)])
                            clash = true;
                    }
                    if (clash) continue;
                    for (auto const& [at, index] : placed[static_cast<size_t>(s)]) {
                        if (index == static_cast<int>(r))
                            used[static_cast<size_t>(at.first)][static_cast<size_t>(at.second)] = true;
                    }
                    row.room_id = "r" + std::to_string(room + 1);
                    ++given;
                }
            }
        }
    }

    // Rows that found no cell have no hours to plan. This has to come after the last use of
    // placed, because erasing a row shifts the indices stored there.
    void drop_empty_rows() {
        for (auto& section : model.sections)
            std::erase_if(section.plan, [](PlanItem const& row) { return row.weekly_hours == 0; });
    }

    // Teachers are away at some slots where the arrangement does not need them;
    // every fifth one has a daily limit that the arrangement meets exactly.
    std::vector<DirectoryTeacher> add_teachers() {
        std::vector<DirectoryTeacher> teachers;
        for (int t = 0; t < shape.teachers; ++t) {
            TeacherConstraints constraints;
            std::vector<Slot> away;
            // Limits the draws to four times the number wanted, so that a teacher with few free
            // slots cannot keep the loop going: for 5 absences there are at most 20 draws, and
            // fewer may be found.
            for (int attempt = 0; attempt < shape.unavailable_per_teacher * 4 &&
                                  static_cast<int>(away.size()) < shape.unavailable_per_teacher;
                 ++attempt) {
                int const day = random.below(shape.work_days);
                int const period = random.below(shape.periods);
                Slot const slot{day, period};
                // Only slots the arrangement leaves free for this teacher can become absences,
                // each at most once.
                if (free(t, day, period) && std::find(away.begin(), away.end(), slot) == away.end())
                    away.push_back(slot);
            }
            std::sort(away.begin(), away.end());
            constraints.unavailable = away;
            if (t % 5 == 4) {
                int most = 0;
                for (int day = 0; day < shape.work_days; ++day)
                    most = std::max(most, teacher_day[static_cast<size_t>(t)][static_cast<size_t>(day)]);
                // A teacher without any lesson gets no daily limit rather than a limit of zero.
                if (most > 0) constraints.max_daily = most;
            }
            // Given to teachers 3, 10, 17 and so on. Unlike the daily limit, this number is not
            // taken from the arrangement.
            if (t % 7 == 3) constraints.consecutive_lessons = 3;
            // The same id goes into the model's constraints and the directory, which links the
            // two.
            model.teachers.emplace(teacher_id(t), std::move(constraints));
            teachers.push_back({teacher_id(t), "Öğretmen " + std::to_string(t + 1), true});
        }
        return teachers;
    }

    Model model;
    std::vector<DirectorySection> section_names;
    // Per section: the cells placed, as (day, period) → (row index).
    std::vector<std::map<std::pair<int, int>, int>> placed;
};

}  // namespace

Instance build_instance(InstanceShape const& input) {
    InstanceShape shape = input;
    // Work days and periods are clamped first because the cap on hours is their product: with 5
    // days and 8 periods, a request for 60 hours becomes 40. The split lessons rely on there being
    // at least two teachers.
    shape.work_days = std::clamp(shape.work_days, 1, days_in_week);
    shape.periods = std::clamp(shape.periods, 1, 16);
    shape.teachers = std::max(shape.teachers, 2);
    shape.hours_per_section = std::clamp(shape.hours_per_section, 0, shape.work_days * shape.periods);
    Builder builder(shape);
    builder.add_settings();
    builder.add_sections();
    // Shared and split lessons go first because they need a cell free for several parties at once;
    // the sections' own lessons then fill what is left.
    builder.place_shared_lessons();
    builder.place_split_lessons();
    builder.place_own_lessons();
    builder.read_plans_off_arrangement();
    builder.assign_rooms();
    builder.drop_empty_rows();
    // Comes after all placement, since only then is it known which slots a teacher does not need.
    auto teachers = builder.add_teachers();
    return {std::move(builder.model), Directory(std::move(teachers), std::move(builder.section_names))};
}

}  // namespace kelvora::engine::generator
