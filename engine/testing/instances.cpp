/*
 * Generates a benchmark school by arithmetic alone, with no random numbers, so equal shapes give
 * equal instances. A fixed list of rows is unrolled into one lesson order; each pair of branches
 * reads it from its own offset, and teachers are chosen for the slots that this yields. Plans are
 * built before the grid of each branch, since every cell is made from its plan row. The directory
 * is collected along the way, and directory_json() turns such a directory into JSON.
 */
#include "instances.h"
#include "class_hours.h"
#include "document.h"
#include "teaching.h"

#include <algorithm>
#include <array>
#include <string>

namespace kelvora::engine::testing {

namespace {

struct RowShape {
    char const* subject;
    int hours;
};

// The hours add up to 40, which fills eight periods on five days. Positions matter:
// school_instance() treats index 7 as the laboratory, 8 as the split language and 9 as the shared
// lesson, so reordering needs changes there too.
constexpr std::array rows{
    RowShape{"Matematik", 6},
    RowShape{"Türkçe", 5},
    RowShape{"Fen Bilimleri", 5},
    RowShape{"Sosyal Bilgiler", 4},
    RowShape{"Tarih", 4},
    RowShape{"Coğrafya", 4},
    RowShape{"Din Kültürü", 4},
    RowShape{"Fizik Laboratuvarı", 3},
    RowShape{"İngilizce / Almanca", 3},
    RowShape{"Beden Eğitimi", 2},
};

std::string teacher_id(int number) {
    return std::to_string(100 + number);
}

}  // namespace

Instance school_instance(InstanceShape const& shape) {
    Model model = new_model();
    model = set_class_hours(std::move(model), compute_class_hours(model.settings, shape.periods).hours);
    model.settings.work_days.clear();
    for (int day = 0; day < shape.work_days && day < days_in_week; ++day)
        model.settings.work_days.push_back(day);
    for (int room = 1; room <= shape.rooms; ++room)
        model.settings.rooms.push_back({"r" + std::to_string(room), "Laboratuvar " + std::to_string(room)});

    std::vector<DirectoryTeacher> teachers;
    for (int t = 0; t < shape.teachers; ++t)
        teachers.push_back({teacher_id(t), "Öğretmen " + std::to_string(t + 1), true});
    std::vector<DirectorySection> names;

    int const slots = shape.periods * shape.work_days;
    // One lesson order, shifted by the pair so that partners line up.
    std::vector<size_t> order;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int h = 0; h < rows[r].hours; ++h) order.push_back(r);
    }
    int const length = static_cast<int>(order.size());
    // The row a branch has at position k of its week. Branches 4 and 5 are pair 2 and start at
    // offset 6, just past the six Matematik hours, so both begin with Türkçe. The modulo wraps the
    // order round.
    auto const row_at = [&](int s, int k) { return order[static_cast<size_t>((k + (s / 2) * 3) % length)]; };
    // Teachers are given greedily so that none teaches two branches at once;
    // when no teacher is free the instance keeps the clash.
    std::vector<std::vector<bool>> busy(static_cast<size_t>(shape.teachers),
                                        std::vector<bool>(static_cast<size_t>(slots)));
    // Picks a teacher for all hours of row r in branch s and marks those positions as busy.
    // Candidates are tried from start onwards, wrapping round; partner is a teacher to pass over,
    // or -1 for none. The busy table is indexed by position k, which stands for the same slot in
    // every branch.
    auto const give = [&](int s, size_t r, int start, int partner) {
        std::vector<int> mine;
        for (int k = 0; k < slots; ++k) {
            if (row_at(s, k) == r) mine.push_back(k);
        }
        for (int i = 0; i < shape.teachers; ++i) {
            int const t = (start + i) % shape.teachers;
            if (t == partner) continue;
            bool const free = std::none_of(mine.begin(), mine.end(), [&](int k) {
                return busy[static_cast<size_t>(t)][static_cast<size_t>(k)];
            });
            // The last candidate is taken even when busy, so the search ends with a teacher and
            // the clash stays.
            if (free || i + 1 == shape.teachers) {
                for (int k : mine) busy[static_cast<size_t>(t)][static_cast<size_t>(k)] = true;
                return t;
            }
        }
        // Reached when the last candidate is the partner.
        return start % shape.teachers;
    };
    std::vector<std::string> pair_teacher(static_cast<size_t>(shape.sections / 2 + 1));
    for (int s = 0; s < shape.sections; ++s) {
        Section section;
        section.class_id = std::to_string(s / 4 + 1);
        section.section_id = std::to_string(s % 4 + 1);
        section.key = section.class_id + "-" + section.section_id;
        // Key and display name count differently: s = 5 has the key "2-2" and the name "6. Sınıf /
        // B".
        names.push_back({section.key, std::to_string(s / 4 + 5) + ". Sınıf / " +
                                          std::string(1, static_cast<char>('A' + s % 4))});
        section.grid = Grid(shape.periods);
        for (size_t r = 0; r < rows.size(); ++r) {
            PlanItem row;
            row.id = "p" + std::to_string(r + 1);
            row.subject = rows[r].subject;
            row.weekly_hours = rows[r].hours;
            row.max_per_day = 2;
            int const pair = s / 2;
            // Spreads the first candidates over the staff: branch 1, row 2 starts at (7 + 22) % 70
            // = 29. The teacher count is the divisor, so it must not be zero.
            int const start = (s * 7 + static_cast<int>(r) * 11) % shape.teachers;
            if (r == 9) {
                auto& shared = pair_teacher[static_cast<size_t>(pair)];
                // The first branch of the pair picks the teacher and the second reuses it. One
                // marking is enough, because both have the lesson at the same positions.
                if (shared.empty()) shared = teacher_id(give(s, r, start, -1));
                row.teacher_id = shared;
                row.shared_id = "s" + std::to_string(pair + 1);
            } else if (r == 8) {
                int const first = give(s, r, start, -1);
                // The first group's teacher is passed as partner, since both groups are taught at
                // the same time.
                int const second = give(s, r, start + 1, first);
                row.groups = {{"İngilizce", teacher_id(first), std::nullopt},
                              {"Almanca", teacher_id(second), std::nullopt}};
            } else {
                row.teacher_id = teacher_id(give(s, r, start, -1));
                // The check for rooms also keeps the modulo from dividing by zero.
                if (r == 7 && shape.rooms > 0) row.room_id = "r" + std::to_string(s % shape.rooms + 1);
            }
            section.plan.push_back(std::move(row));
        }
        // Stops after one pass through the order, so a longer week keeps empty slots instead of
        // repeating lessons beyond their planned hours.
        for (int k = 0; k < slots && k < length; ++k) {
            // Column by column, so that a lesson's hours spread over the days.
            Slot const slot{model.settings.work_days[static_cast<size_t>(k % shape.work_days)],
                            k / shape.work_days};
            section.grid.set(slot, cell_for_row(section.plan[row_at(s, k)]));
        }
        model.sections.push_back(std::move(section));
    }
    return {std::move(model), Directory(std::move(teachers), std::move(names))};
}

nlohmann::json directory_json(Directory const& directory) {
    // Starting from an array keeps an empty directory as [], where a default JSON value would be
    // null.
    nlohmann::json teachers = nlohmann::json::array();
    for (auto const& teacher : directory.teachers())
        teachers.push_back({{"id", teacher.id}, {"name", teacher.name}, {"active", teacher.active}});
    nlohmann::json sections = nlohmann::json::array();
    for (auto const& section : directory.sections())
        sections.push_back({{"key", section.key}, {"name", section.name}});
    return {{"teachers", std::move(teachers)}, {"sections", std::move(sections)}};
}

}  // namespace kelvora::engine::testing
