// Why hours stayed unplaced, in the user's words and in structured form.

#include "generator/generator.h"
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <array>

namespace kelvora::engine::generator {

namespace {

enum CauseIndex : size_t {
    TeacherUnavailable,
    TeacherBusy,
    RoomBusy,
    LessonDailyMax,
    TeacherDailyCap,
    SearchStopped,
    CauseCount,
};

constexpr std::array<char const*, CauseCount> cause_codes {
    "teacher-unavailable", "teacher-busy", "room-busy", "lesson-daily-max", "teacher-daily-cap", "search-stopped"
};

std::string day_list(std::vector<int> days)
{
    std::sort(days.begin(), days.end());
    std::vector<std::string> names;
    for (int day : days)
        names.push_back(day_name(day));
    return join_names(names);
}

}

std::vector<UnplacedEntry> Generator::explain() const
{
    auto const& problem = m_setup.problem;
    auto const& state = m_search->state();
    int const slots = problem.slot_count();
    std::vector<UnplacedEntry> entries;

    auto section_key = [&](int section) { return m_model.sections[static_cast<size_t>(m_setup.section_of[static_cast<size_t>(section)])].key; };
    auto section_name = [&](int section) { return m_directory.section_name(section_key(section)); };
    auto resource_name = [&](int resource) {
        auto const& spec = problem.resources[static_cast<size_t>(resource)];
        if (spec.kind == ResourceKind::Teacher)
            return m_directory.teacher_name(spec.id);
        if (auto const* room = m_model.settings.find_room(spec.id))
            return room->name;
        return "Kayıtsız derslik (#" + spec.id + ")";
    };
    // The branches whose lesson at the slot uses the resource.
    auto users_at = [&](int resource, int slot, std::vector<int>& users) {
        auto const& id = problem.resources[static_cast<size_t>(resource)].id;
        bool const teacher = problem.resources[static_cast<size_t>(resource)].kind == ResourceKind::Teacher;
        for (int section = 0; section < problem.section_count(); ++section) {
            if (!state.section_filled(section, slot))
                continue;
            int const unit = state.section_unit(section, slot);
            bool uses = false;
            if (unit >= 0) {
                auto const& resources = problem.units[static_cast<size_t>(unit)].resources;
                uses = std::find(resources.begin(), resources.end(), resource) != resources.end();
            } else if (auto const& kept = m_setup.kept[static_cast<size_t>(section) * static_cast<size_t>(slots) + static_cast<size_t>(slot)]) {
                auto const& model_section = m_model.sections[static_cast<size_t>(m_setup.section_of[static_cast<size_t>(section)])];
                if (teacher) {
                    auto const teachers = cell_teachers(*kept);
                    uses = std::find(teachers.begin(), teachers.end(), id) != teachers.end();
                } else if (auto const row = matching_row(model_section, *kept)) {
                    auto const rooms = row_rooms(model_section.plan[*row]);
                    uses = std::find(rooms.begin(), rooms.end(), id) != rooms.end();
                }
            }
            if (uses && std::find(users.begin(), users.end(), section) == users.end())
                users.push_back(section);
        }
    };

    for (int u = 0; u < static_cast<int>(problem.units.size()); ++u) {
        auto const& unit = problem.units[static_cast<size_t>(u)];
        auto const& origin = m_setup.origins[static_cast<size_t>(u)];
        bool const shared = !origin.shared_sections.empty();
        std::vector<int> teachers;
        std::vector<int> rooms;
        for (int resource : unit.resources) {
            if (problem.resources[static_cast<size_t>(resource)].kind == ResourceKind::Teacher)
                teachers.push_back(resource);
            else
                rooms.push_back(resource);
        }
        std::vector<std::string> teacher_names;
        for (int teacher : teachers)
            teacher_names.push_back(resource_name(teacher));
        std::vector<std::string> branch_names;
        std::vector<std::string> branch_keys;
        for (int section : origin.shared_sections) {
            branch_names.push_back(section_name(section));
            branch_keys.push_back(section_key(section));
        }

        for (size_t position = 0; position < unit.sections.size(); ++position) {
            int const section = unit.sections[position];
            if (!problem.chosen[static_cast<size_t>(section)])
                continue;
            int cells = 0;
            for (int slot = 0; slot < slots; ++slot)
                cells += state.section_unit(section, slot) == u ? 1 : 0;
            int const hours = std::max(0, unit.hours - cells);
            if (hours == 0)
                continue;

            UnplacedEntry entry;
            auto const& lesson = origin.lessons[position];
            entry.section_key = section_key(section);
            auto const& model_section = m_model.sections[static_cast<size_t>(m_setup.section_of[static_cast<size_t>(section)])];
            entry.plan_id = model_section.plan[static_cast<size_t>(origin.rows[position])].id;
            entry.subject = lesson.subject;
            if (!lesson.teacher_id.empty())
                entry.teacher_id = lesson.teacher_id;
            entry.hours = hours;
            if (shared)
                entry.shared_sections = branch_keys;

            std::string reason = section_name(section) + ": " + lesson.subject;
            if (!teacher_names.empty())
                reason += " (" + join_names(teacher_names) + ")";
            reason += " dersinin " + std::to_string(hours) + " saati yerleştirilemedi.";
            if (shared)
                reason += " Ders " + join_names(branch_names) + " şubelerinin ortak dersidir.";

            if (unit.blocked == UnitBlock::TeacherMissing) {
                entry.kind = "teacher-missing";
                std::vector<std::string> missing;
                for (int teacher : teachers) {
                    if (!m_directory.find_teacher(problem.resources[static_cast<size_t>(teacher)].id))
                        missing.push_back(resource_name(teacher));
                }
                if (teachers.size() == 1)
                    reason += " Öğretmeni personel listesinde yok (silinmiş olabilir); plandan başka bir öğretmen seçin.";
                else
                    reason += " " + join_names(missing) + " personel listesinde yok (silinmiş olabilir); plandan başka bir öğretmen seçin.";
            } else if (unit.blocked == UnitBlock::TeacherInactive) {
                entry.kind = "teacher-inactive";
                std::vector<std::string> inactive;
                for (int teacher : teachers) {
                    auto const* known = m_directory.find_teacher(problem.resources[static_cast<size_t>(teacher)].id);
                    if (known && !known->active)
                        inactive.push_back(known->name);
                }
                reason += " " + join_names(inactive) + " pasif; plandan başka bir öğretmen seçin.";
            } else if (unit.blocked == UnitBlock::SharedMismatch) {
                entry.kind = "shared-mismatch";
                reason += " Ortak dersin tanımı şubeler arasında farklı (öğretmen, haftalık saat, günlük en çok saat ya da derslik); planı düzeltin.";
            } else if (unit.blocked == UnitBlock::SharedBlocked) {
                entry.kind = "shared-blocked";
                std::vector<std::string> outside;
                for (int other : unit.sections) {
                    if (!problem.chosen[static_cast<size_t>(other)])
                        outside.push_back(section_name(other));
                }
                reason += " " + join_names(outside)
                    + " bu üretime dahil değil; ortak ders yalnız bütün şubeleri birlikte seçilince yerleştirilir (sabit şubedeki saatleri korunur).";
            } else if (unit.sections.size() > 1 && state.unit_total(u) >= unit.hours) {
                entry.kind = "shared-cell-taken";
                reason += " Ortak dersin başka şubede sabitlenen saatinde bu şubenin hücresi dolu ya da kilitli.";
            } else {
                std::array<std::vector<int>, CauseCount> cause_days;
                std::array<int, CauseCount> cause_slots {};
                std::array<std::vector<int>, CauseCount> cause_resources;
                std::vector<int> busy_sections;
                int smallest_cap = no_daily_cap;
                int free_slots = 0;
                for (int slot : state.valid_slots()) {
                    bool free = true;
                    for (int s : unit.sections)
                        free = free && !state.section_fixed(s, slot) && !state.section_filled(s, slot);
                    if (!free)
                        continue;
                    ++free_slots;
                    int const day = problem.day_of(slot);
                    std::vector<int> involved;
                    size_t cause = SearchStopped;
                    for (int teacher : teachers) {
                        if (state.resource_unavailable(teacher, slot))
                            involved.push_back(teacher);
                    }
                    if (!involved.empty()) {
                        cause = TeacherUnavailable;
                    } else {
                        for (int teacher : teachers) {
                            if (state.resource_busy(teacher, slot)) {
                                involved.push_back(teacher);
                                users_at(teacher, slot, busy_sections);
                            }
                        }
                        if (!involved.empty())
                            cause = TeacherBusy;
                    }
                    if (cause == SearchStopped) {
                        for (int room : rooms) {
                            if (state.resource_busy(room, slot))
                                involved.push_back(room);
                        }
                        if (!involved.empty())
                            cause = RoomBusy;
                    }
                    if (cause == SearchStopped && state.unit_day_count(u, day) >= unit.max_per_day)
                        cause = LessonDailyMax;
                    if (cause == SearchStopped) {
                        for (int teacher : teachers) {
                            int const cap = problem.resources[static_cast<size_t>(teacher)].daily_cap;
                            if (state.resource_day_busy(teacher, day) >= cap) {
                                involved.push_back(teacher);
                                smallest_cap = std::min(smallest_cap, cap);
                            }
                        }
                        if (!involved.empty())
                            cause = TeacherDailyCap;
                    }
                    ++cause_slots[cause];
                    if (std::find(cause_days[cause].begin(), cause_days[cause].end(), day) == cause_days[cause].end())
                        cause_days[cause].push_back(day);
                    for (int resource : involved) {
                        auto& list = cause_resources[cause];
                        if (std::find(list.begin(), list.end(), resource) == list.end())
                            list.push_back(resource);
                    }
                }
                if (free_slots == 0) {
                    entry.kind = "no-free-slot";
                    reason += unit.sections.size() > 1 ? " Ortak dersin şubelerinde aynı anda boş (kilitsiz) ders saati kalmadı."
                                     : " Şubenin haftalık programında boş (kilitsiz) ders saati kalmadı.";
                } else {
                    entry.kind = "slot-causes";
                    std::vector<std::string> texts;
                    for (size_t cause = 0; cause < CauseCount; ++cause) {
                        if (cause_slots[cause] == 0)
                            continue;
                        UnplacedCause structured;
                        structured.code = cause_codes[cause];
                        structured.slots = cause_slots[cause];
                        structured.days = cause_days[cause];
                        std::sort(structured.days.begin(), structured.days.end());
                        // Resources in the unit's own order.
                        std::vector<std::string> names;
                        for (int resource : unit.resources) {
                            auto const& list = cause_resources[cause];
                            if (std::find(list.begin(), list.end(), resource) == list.end())
                                continue;
                            names.push_back(resource_name(resource));
                            if (cause == RoomBusy)
                                structured.room_ids.push_back(problem.resources[static_cast<size_t>(resource)].id);
                            else
                                structured.teacher_ids.push_back(problem.resources[static_cast<size_t>(resource)].id);
                        }
                        std::string const count = std::to_string(cause_slots[cause]);
                        std::string const days = day_list(cause_days[cause]);
                        switch (cause) {
                        case TeacherUnavailable:
                            texts.push_back(count + " saatte " + join_names(names) + " uygun değil (" + days + ")");
                            break;
                        case TeacherBusy: {
                            std::sort(busy_sections.begin(), busy_sections.end());
                            std::string where;
                            for (int s : busy_sections) {
                                structured.section_keys.push_back(section_key(s));
                                where += (where.empty() ? "" : ", ") + section_name(s);
                            }
                            texts.push_back(count + " saatte " + join_names(names) + " başka şubede derste (" + days + (where.empty() ? "" : "; " + where) + ")");
                            break;
                        }
                        case RoomBusy:
                            texts.push_back(count + " saatte " + join_names(names) + " başka derste kullanılıyor (" + days + ")");
                            break;
                        case LessonDailyMax:
                            structured.limit = unit.max_per_day;
                            texts.push_back(days + " günü dersin günlük en çok " + std::to_string(unit.max_per_day) + " saat sınırı dolu");
                            break;
                        case TeacherDailyCap:
                            structured.limit = smallest_cap;
                            texts.push_back(days + " günü " + join_names(names) + " günlük en çok " + std::to_string(smallest_cap) + " ders sınırına ulaştı");
                            break;
                        default:
                            texts.push_back(count + " uygun saat var ama arama tamamlanmadan durduruldu");
                            break;
                        }
                        entry.causes.push_back(std::move(structured));
                    }
                    reason += unit.sections.size() > 1 ? " Şubelerin birlikte boş" : " Şubenin boş";
                    reason += " " + std::to_string(free_slots) + " ders saatinden: ";
                    for (size_t i = 0; i < texts.size(); ++i)
                        reason += (i == 0 ? "" : "; ") + texts[i];
                    reason += ".";
                }
            }
            entry.reason = std::move(reason);
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

}
