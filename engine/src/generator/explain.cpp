// Why hours stayed unplaced, in the user's words and in structured form.

#include "generator/generator.h"
#include "generator/id_lists.h"
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <array>

namespace kelvora::engine::generator {

namespace {

// The order is the order of blame: tally_free_slots tests the causes from top to bottom, and
// describe_causes lists them that way. The values also index cause_codes and the SlotTally arrays,
// so CauseCount must stay last.
enum CauseIndex : size_t {
    TeacherUnavailable,
    TeacherBusy,
    RoomBusy,
    LessonDailyMax,
    TeacherDailyCap,
    SearchStopped,
    CauseCount,
};

// Matched to CauseIndex by position. A new cause needs its code at the same place; a missing last
// one would still compile and leave a null pointer.
constexpr std::array<char const*, CauseCount> cause_codes{"teacher-unavailable", "teacher-busy",
                                                          "room-busy",           "lesson-daily-max",
                                                          "teacher-daily-cap",   "search-stopped"};

// Takes a copy, so sorting leaves the caller's list as it was.
std::string day_list(std::vector<int> days) {
    std::sort(days.begin(), days.end());
    std::vector<std::string> names;
    for (int day : days) names.push_back(day_name(day));
    return join_names(names);
}

// What every unplaced entry of one unit shares.
struct UnitFacts {
    // Teachers and rooms are indexes into the problem's resources; teacher_names runs parallel to
    // teachers.
    std::vector<int> teachers;
    std::vector<int> rooms;
    std::vector<std::string> teacher_names;
    std::vector<std::string> branch_names;  // shared lessons only
    std::vector<std::string> branch_keys;   // shared lessons only
};

// Per cause, over the free slots of a unit: how many slots, on which days,
// which resources; with the branches that keep a teacher busy and the
// smallest daily cap reached.
struct SlotTally {
    std::array<std::vector<int>, CauseCount> days;
    // A free slot is counted under exactly one cause, so these add up to free_slots.
    std::array<int, CauseCount> slots{};
    std::array<std::vector<int>, CauseCount> resources;
    // Filled only from slots whose cause is TeacherBusy.
    std::vector<int> busy_sections;
    int smallest_cap = no_daily_cap;
    int free_slots = 0;
};

// Builds one entry for each chosen section of a unit that lacks hours. run() finds the shortfall,
// entry_for() writes the opening sentence, and explain_block() looks for a reason that lies
// outside the free slots. Only when there is none does tally_free_slots() sort those slots by
// cause, for describe_causes() to put into words. The class holds references only, m_problem being
// part of the setup, so what it is built from must outlive it.
class Explainer {
public:
    Explainer(Model const& model, Directory const& directory, Setup const& setup, WorkingState const& state)
        : m_model(model), m_directory(directory), m_setup(setup), m_problem(setup.problem), m_state(state) {}

    // Hours are counted per section, not per unit, since the sections of a shared lesson can lack
    // different numbers: with unit.hours 5, a section holding 3 of the unit's cells gets an entry
    // for 2, and one holding 5 gets none.
    std::vector<UnplacedEntry> run() const {
        std::vector<UnplacedEntry> entries;
        for (int u = 0; u < static_cast<int>(m_problem.units.size()); ++u) {
            auto const& unit = m_problem.units[static_cast<size_t>(u)];
            UnitFacts const facts = facts_of(u);
            for (size_t position = 0; position < unit.sections.size(); ++position) {
                int const section = unit.sections[position];
                if (!m_problem.chosen[static_cast<size_t>(section)]) continue;
                int cells = 0;
                for (int slot = 0; slot < m_problem.slot_count(); ++slot)
                    cells += m_state.section_unit(section, slot) == u ? 1 : 0;
                int const hours = std::max(0, unit.hours - cells);
                if (hours > 0) entries.push_back(entry_for(u, position, hours, facts));
            }
        }
        return entries;
    }

private:
    Resource const& resource(int index) const { return m_problem.resources[static_cast<size_t>(index)]; }

    // The index is the problem's; section_of maps it to the section's place in the model, and the
    // two must not be mixed.
    Section const& model_section(int section) const {
        return m_model.sections[static_cast<size_t>(m_setup.section_of[static_cast<size_t>(section)])];
    }

    std::string section_key(int section) const { return model_section(section).key; }
    std::string section_name(int section) const { return m_directory.section_name(section_key(section)); }

    std::string resource_name(int index) const {
        auto const& spec = resource(index);
        if (spec.kind == ResourceKind::Teacher) return m_directory.teacher_name(spec.id);
        return m_model.settings.room_name(spec.id);
    }

    UnitFacts facts_of(int u) const {
        auto const& unit = m_problem.units[static_cast<size_t>(u)];
        UnitFacts facts;
        // Any kind other than Teacher is taken for a room, here and in resource_name. The unit's
        // own order is kept, and so the names in the opening sentence follow it.
        for (int index : unit.resources) {
            if (resource(index).kind == ResourceKind::Teacher)
                facts.teachers.push_back(index);
            else
                facts.rooms.push_back(index);
        }
        for (int teacher : facts.teachers) facts.teacher_names.push_back(resource_name(teacher));
        for (int section : m_setup.origins[static_cast<size_t>(u)].shared_sections) {
            facts.branch_names.push_back(section_name(section));
            facts.branch_keys.push_back(section_key(section));
        }
        return facts;
    }

    // position picks the same section in unit.sections, origin.lessons and origin.rows, so these
    // three lists must stay parallel. reason grows from left to right, and each sentence added
    // later begins with its own space.
    UnplacedEntry entry_for(int u, size_t position, int hours, UnitFacts const& facts) const {
        auto const& unit = m_problem.units[static_cast<size_t>(u)];
        auto const& origin = m_setup.origins[static_cast<size_t>(u)];
        bool const shared = !origin.shared_sections.empty();
        int const section = unit.sections[position];
        auto const& lesson = origin.lessons[position];

        UnplacedEntry entry;
        entry.section_key = section_key(section);
        entry.plan_id = model_section(section).plan[static_cast<size_t>(origin.rows[position])].id;
        entry.subject = lesson.subject;
        if (!lesson.teacher_id.empty()) entry.teacher_id = lesson.teacher_id;
        entry.hours = hours;
        if (shared) entry.shared_sections = facts.branch_keys;

        std::string reason = section_name(section) + ": " + lesson.subject;
        if (!facts.teacher_names.empty()) reason += " (" + join_names(facts.teacher_names) + ")";
        reason += " dersinin " + std::to_string(hours) + " saati yerleştirilemedi.";
        if (shared) reason += " Ders " + join_names(facts.branch_names) + " şubelerinin ortak dersidir.";

        // Asked first because a blocked unit has one reason whatever its slots look like; a tally
        // would blame slots that played no part.
        if (!explain_block(u, facts, entry, reason)) {
            SlotTally const tally = tally_free_slots(u, facts);
            // With no free slot there are no causes to list, so entry.causes stays empty and
            // describe_causes is not called.
            if (tally.free_slots == 0) {
                entry.kind = "no-free-slot";
                reason += unit.sections.size() > 1
                              ? " Ortak dersin şubelerinde aynı anda boş (kilitsiz) ders saati kalmadı."
                              : " Şubenin haftalık programında boş (kilitsiz) ders saati kalmadı.";
            } else {
                entry.kind = "slot-causes";
                reason += describe_causes(u, tally, entry.causes);
            }
        }
        entry.reason = std::move(reason);
        return entry;
    }

    // A unit that the search never tried, or whose cell another branch's
    // fixed hour took: its kind and reason. False when slots are to blame.
    bool explain_block(int u, UnitFacts const& facts, UnplacedEntry& entry, std::string& reason) const {
        // Touches entry.kind and reason only when it returns true, so after false the caller goes
        // on with both unchanged.
        auto const& unit = m_problem.units[static_cast<size_t>(u)];
        switch (unit.blocked) {
            case UnitBlock::TeacherMissing: {
                entry.kind = "teacher-missing";
                std::vector<std::string> missing;
                for (int teacher : facts.teachers) {
                    if (!m_directory.find_teacher(resource(teacher).id))
                        missing.push_back(resource_name(teacher));
                }
                // A single teacher is already named in the opening sentence; with several, the
                // missing ones are picked out by name.
                if (facts.teachers.size() == 1)
                    reason +=
                        " Öğretmeni personel listesinde yok (silinmiş olabilir); plandan başka bir öğretmen "
                        "seçin.";
                else
                    reason +=
                        " " + join_names(missing) +
                        " personel listesinde yok (silinmiş olabilir); plandan başka bir öğretmen seçin.";
                return true;
            }
            case UnitBlock::TeacherInactive: {
                entry.kind = "teacher-inactive";
                std::vector<std::string> inactive;
                for (int teacher : facts.teachers) {
                    auto const* known = m_directory.find_teacher(resource(teacher).id);
                    // A teacher who is not in the directory has no record to read and is passed
                    // over here.
                    if (known && !known->active) inactive.push_back(known->name);
                }
                reason += " " + join_names(inactive) + " pasif; plandan başka bir öğretmen seçin.";
                return true;
            }
            case UnitBlock::SharedMismatch:
                entry.kind = "shared-mismatch";
                reason +=
                    " Ortak dersin tanımı şubeler arasında farklı (öğretmen, haftalık saat, günlük en çok "
                    "saat ya da derslik); planı düzeltin.";
                return true;
            case UnitBlock::SharedBlocked: {
                entry.kind = "shared-blocked";
                std::vector<std::string> outside;
                for (int other : unit.sections) {
                    if (!m_problem.chosen[static_cast<size_t>(other)]) outside.push_back(section_name(other));
                }
                reason += " " + join_names(outside) +
                          " bu üretime dahil değil; ortak ders yalnız bütün şubeleri birlikte seçilince "
                          "yerleştirilir (sabit şubedeki saatleri korunur).";
                return true;
            }
            case UnitBlock::None:
                break;
        }
        // The unit as a whole has its hours, yet this section lacks some: with unit.hours 4,
        // unit_total 4 and only 3 cells here, the entry is for 1 hour, and no free slot is to
        // blame. A unit with one section goes on to the slot causes.
        if (unit.sections.size() > 1 && m_state.unit_total(u) >= unit.hours) {
            entry.kind = "shared-cell-taken";
            reason += " Ortak dersin başka şubede sabitlenen saatinde bu şubenin hücresi dolu ya da kilitli.";
            return true;
        }
        return false;
    }

    // Each slot free in every branch of the unit counts for the first cause
    // that rules it out, in the order of CauseIndex.
    SlotTally tally_free_slots(int u, UnitFacts const& facts) const {
        auto const& unit = m_problem.units[static_cast<size_t>(u)];
        SlotTally tally;
        for (int slot : m_state.valid_slots()) {
            bool free = true;
            // One fixed or filled cell rules the slot out for the whole unit, since a shared
            // lesson needs the same slot in each of its sections.
            for (int s : unit.sections)
                free = free && !m_state.section_fixed(s, slot) && !m_state.section_filled(s, slot);
            if (!free) continue;
            ++tally.free_slots;
            int const day = m_problem.day_of(slot);
            std::vector<int> involved;
            // SearchStopped also means that no cause has been found yet: the later tests run only
            // while it stands, and it is the result when none applies.
            size_t cause = SearchStopped;
            // All teachers are tested for one cause before the next is tried: if one is
            // unavailable and another is busy, the slot counts once, as unavailable, and only the
            // unavailable teacher is recorded.
            for (int teacher : facts.teachers) {
                if (m_state.resource_unavailable(teacher, slot)) involved.push_back(teacher);
            }
            if (!involved.empty()) {
                cause = TeacherUnavailable;
            } else {
                for (int teacher : facts.teachers) {
                    if (m_state.resource_busy(teacher, slot)) {
                        involved.push_back(teacher);
                        add_users_at(teacher, slot, tally.busy_sections);
                    }
                }
                if (!involved.empty()) cause = TeacherBusy;
            }
            if (cause == SearchStopped) {
                // involved is still empty here, since a teacher found above would have changed the
                // cause, so it can be reused for rooms.
                for (int room : facts.rooms) {
                    if (m_state.resource_busy(room, slot)) involved.push_back(room);
                }
                if (!involved.empty()) cause = RoomBusy;
            }
            // No resource is to blame for this cause, so involved stays empty and no names are
            // recorded.
            if (cause == SearchStopped && m_state.unit_day_count(u, day) >= unit.max_per_day)
                cause = LessonDailyMax;
            if (cause == SearchStopped) {
                for (int teacher : facts.teachers) {
                    int const cap = resource(teacher).daily_cap;
                    if (m_state.resource_day_busy(teacher, day) >= cap) {
                        involved.push_back(teacher);
                        // The cause reports one limit for all its days: when caps of 6 and 5 are
                        // both reached, it is 5.
                        tally.smallest_cap = std::min(tally.smallest_cap, cap);
                    }
                }
                if (!involved.empty()) cause = TeacherDailyCap;
            }
            ++tally.slots[cause];
            // Three slots on one day raise the count by 3 but list the day, and each resource
            // involved, once.
            add_once(tally.days[cause], day);
            for (int index : involved) add_once(tally.resources[cause], index);
        }
        return tally;
    }

    // Adds the branches whose lesson at the slot uses the resource.
    void add_users_at(int index, int slot, std::vector<int>& users) const {
        auto const& id = resource(index).id;
        bool const teacher = resource(index).kind == ResourceKind::Teacher;
        for (int section = 0; section < m_problem.section_count(); ++section) {
            if (!m_state.section_filled(section, slot)) continue;
            // A cell with a unit is checked against that unit's resource indexes. A negative unit
            // means the lesson must be read from kept and compared by id. kept is laid out section
            // by section: with 40 slots, section 2 and slot 5 are at 2 * 40 + 5 = 85.
            int const unit = m_state.section_unit(section, slot);
            bool uses = false;
            if (unit >= 0) {
                uses = contains(m_problem.units[static_cast<size_t>(unit)].resources, index);
            } else if (auto const& kept = m_setup.kept[static_cast<size_t>(section) *
                                                           static_cast<size_t>(m_problem.slot_count()) +
                                                       static_cast<size_t>(slot)]) {
                if (teacher) {
                    uses = contains(cell_teachers(*kept), id);
                } else if (auto const row = matching_row(model_section(section), *kept)) {
                    uses = contains(row_rooms(model_section(section).plan[*row]), id);
                }
            }
            if (uses) add_once(users, section);
        }
    }

    // The structured causes, and the sentence that names them.
    std::string describe_causes(int u, SlotTally tally, std::vector<UnplacedCause>& causes) const {
        auto const& unit = m_problem.units[static_cast<size_t>(u)];
        std::vector<std::string> texts;
        for (size_t cause = 0; cause < CauseCount; ++cause) {
            if (tally.slots[cause] == 0) continue;
            UnplacedCause structured;
            structured.code = cause_codes[cause];
            structured.slots = tally.slots[cause];
            structured.days = tally.days[cause];
            std::sort(structured.days.begin(), structured.days.end());
            // Resources in the unit's own order.
            std::vector<std::string> names;
            for (int index : unit.resources) {
                if (!contains(tally.resources[cause], index)) continue;
                names.push_back(resource_name(index));
                // Of the causes that record resources, only RoomBusy records rooms; the others
                // record teachers.
                if (cause == RoomBusy)
                    structured.room_ids.push_back(resource(index).id);
                else
                    structured.teacher_ids.push_back(resource(index).id);
            }
            std::string const count = std::to_string(tally.slots[cause]);
            std::string const days = day_list(tally.days[cause]);
            switch (cause) {
                case TeacherUnavailable:
                    texts.push_back(count + " saatte " + join_names(names) + " uygun değil (" + days + ")");
                    break;
                case TeacherBusy: {
                    // Puts the sections in index order instead of the order in which the slots met
                    // them. The tally is a copy, so it can be sorted in place, and one pass builds
                    // keys and names in the same order.
                    std::sort(tally.busy_sections.begin(), tally.busy_sections.end());
                    std::string where;
                    for (int s : tally.busy_sections) {
                        structured.section_keys.push_back(section_key(s));
                        where += (where.empty() ? "" : ", ") + section_name(s);
                    }
                    texts.push_back(count + " saatte " + join_names(names) + " başka şubede derste (" + days +
                                    (where.empty() ? "" : "; " + where) + ")");
                    break;
                }
                case RoomBusy:
                    texts.push_back(count + " saatte " + join_names(names) + " başka derste kullanılıyor (" +
                                    days + ")");
                    break;
                case LessonDailyMax:
                    // This cause and TeacherDailyCap name days in the sentence, not a number of
                    // slots; the number is still in structured.slots.
                    structured.limit = unit.max_per_day;
                    texts.push_back(days + " günü dersin günlük en çok " + std::to_string(unit.max_per_day) +
                                    " saat sınırı dolu");
                    break;
                case TeacherDailyCap:
                    structured.limit = tally.smallest_cap;
                    texts.push_back(days + " günü " + join_names(names) + " günlük en çok " +
                                    std::to_string(tally.smallest_cap) + " ders sınırına ulaştı");
                    break;
                default:
                    // Only SearchStopped gets here: its slots passed each test in
                    // tally_free_slots.
                    texts.push_back(count + " uygun saat var ama arama tamamlanmadan durduruldu");
                    break;
            }
            causes.push_back(std::move(structured));
        }
        std::string reason = unit.sections.size() > 1 ? " Şubelerin birlikte boş" : " Şubenin boş";
        // With 12 free slots, 5 with an unavailable teacher and 7 with a busy one, the sentence
        // opens with 12 and joins two texts with a semicolon. There is at least one text, since
        // entry_for calls this only when a free slot exists.
        reason += " " + std::to_string(tally.free_slots) + " ders saatinden: ";
        for (size_t i = 0; i < texts.size(); ++i) reason += (i == 0 ? "" : "; ") + texts[i];
        reason += ".";
        return reason;
    }

    Model const& m_model;
    Directory const& m_directory;
    Setup const& m_setup;
    Problem const& m_problem;
    WorkingState const& m_state;
};

}  // namespace

// Reads the search's state as it stands at the call, so entries must be asked for again once that
// state changes. m_search is dereferenced directly and must be set.
std::vector<UnplacedEntry> Generator::explain() const {
    return Explainer(m_model, m_directory, m_setup, m_search->state()).run();
}

}  // namespace kelvora::engine::generator
