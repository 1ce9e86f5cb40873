#include "instances.h"
#include "class_hours.h"
#include "document.h"
#include "teaching.h"

#include <array>
#include <string>

namespace kelvora::engine::testing {

namespace {

struct RowShape {
    char const* subject;
    int hours;
};

constexpr std::array rows {
    RowShape { "Matematik", 6 }, RowShape { "Türkçe", 5 }, RowShape { "Fen Bilimleri", 5 }, RowShape { "Sosyal Bilgiler", 4 },
    RowShape { "Tarih", 4 }, RowShape { "Coğrafya", 4 }, RowShape { "Din Kültürü", 4 }, RowShape { "Fizik Laboratuvarı", 3 },
    RowShape { "İngilizce / Almanca", 3 }, RowShape { "Beden Eğitimi", 2 },
};

std::string teacher_id(int number) { return std::to_string(100 + number); }

}

Instance school_instance(InstanceShape const& shape)
{
    Model model = new_model();
    model = set_class_hours(std::move(model), compute_class_hours(model.settings, shape.periods).hours);
    model.settings.work_days.clear();
    for (int day = 0; day < shape.work_days && day < days_in_week; ++day)
        model.settings.work_days.push_back(day);
    for (int room = 1; room <= shape.rooms; ++room)
        model.settings.rooms.push_back({ "r" + std::to_string(room), "Laboratuvar " + std::to_string(room) });

    std::vector<DirectoryTeacher> teachers;
    for (int t = 0; t < shape.teachers; ++t)
        teachers.push_back({ teacher_id(t), "Öğretmen " + std::to_string(t + 1), true });
    std::vector<DirectorySection> names;

    int const slots = shape.periods * shape.work_days;
    for (int s = 0; s < shape.sections; ++s) {
        Section section;
        section.class_id = std::to_string(s / 4 + 1);
        section.section_id = std::to_string(s % 4 + 1);
        section.key = section.class_id + "-" + section.section_id;
        names.push_back({ section.key, std::to_string(s / 4 + 5) + ". Sınıf / " + std::string(1, static_cast<char>('A' + s % 4)) });
        section.grid = Grid(shape.periods);
        for (size_t r = 0; r < rows.size(); ++r) {
            PlanItem row;
            row.id = "p" + std::to_string(r + 1);
            row.subject = rows[r].subject;
            row.weekly_hours = rows[r].hours;
            row.max_per_day = 2;
            int const pair = s / 2;
            if (r == 9) {
                row.teacher_id = teacher_id((pair * 3) % shape.teachers);
                row.shared_id = "s" + std::to_string(pair + 1);
            } else if (r == 8) {
                row.groups = { { "İngilizce", teacher_id((s * 5 + 1) % shape.teachers), std::nullopt },
                    { "Almanca", teacher_id((s * 5 + 2) % shape.teachers), std::nullopt } };
            } else {
                row.teacher_id = teacher_id((s * 7 + static_cast<int>(r) * 11) % shape.teachers);
                if (r == 7 && shape.rooms > 0)
                    row.room_id = "r" + std::to_string(s % shape.rooms + 1);
            }
            section.plan.push_back(std::move(row));
        }
        // One lesson order, shifted by the pair so that partners line up.
        std::vector<size_t> order;
        for (size_t r = 0; r < rows.size(); ++r) {
            for (int h = 0; h < rows[r].hours; ++h)
                order.push_back(r);
        }
        int const shift = (s / 2) * 3;
        for (int k = 0; k < slots && k < static_cast<int>(order.size()); ++k) {
            size_t const r = order[static_cast<size_t>((k + shift) % static_cast<int>(order.size()))];
            Slot const slot { model.settings.work_days[static_cast<size_t>(k / shape.periods)], k % shape.periods };
            section.grid.set(slot, cell_for_row(section.plan[r]));
        }
        model.sections.push_back(std::move(section));
    }
    return { std::move(model), Directory(std::move(teachers), std::move(names)) };
}

}
