/*
 * Exercises the plan, lock, room, teacher and class hour operations on small timetables built in
 * memory. A test sets up branches with school, fills in plan rows, cells and locks, calls an
 * operation and inspects what comes back. Operations take their model by value, so a test either
 * assigns the result back to its variable to chain steps, or keeps the old model beside the new
 * one to compare them. Several tests centre on lessons shared between branches, where a change in
 * one branch has to show up in its partners.
 */
#include "operations.h"
#include "class_hours.h"
#include "fixtures.h"

#include <gtest/gtest.h>

namespace kelvora::engine {
namespace {

using testing::lesson;
using testing::put;
using testing::row;
using testing::school;
using testing::section;
using testing::shared_row;

// 5-A and 5-B both hold row p1 under shared id s1 and both have its lesson at {0, 0}, which makes
// those two cells partners. Setting the id without both cells would leave nothing for the lock and
// clear tests to follow.
Model with_shared_pe() {
    Model model = school({"5-A", "5-B", "6-A"});
    for (auto const* key : {"5-A", "5-B"}) {
        section(model, key).plan = {shared_row("p1", "Beden", "t6", "s1"), row("p2", "Tarih", "t5", 2)};
        put(model, key, {0, 0}, lesson("Beden", "t6"));
    }
    // 5-B has the Tarih row in its plan but no placed cell, so {0, 1} is a filled slot of 5-A
    // without a partner.
    put(model, "5-A", {0, 1}, lesson("Tarih", "t5"));
    return model;
}

// Adding the same class and section twice must leave one entry, since the key joined from both
// parts, 5-A, already exists.
TEST(Sections, AddAndRemove) {
    Model model = school({});
    model = add_section(model, "5", "A");
    model = add_section(model, "5", "A");
    ASSERT_EQ(model.sections.size(), 1u);
    EXPECT_EQ(model.sections[0].key, "5-A");
    EXPECT_EQ(model.sections[0].grid.width(), 8);

    Model shared = with_shared_pe();
    shared = remove_section(shared, "5-B");
    EXPECT_FALSE(section(shared, "5-A").plan[0].shared_id);  // left with one branch
}

TEST(PlanRows, UpdateRewritesPlacedCellsAndPartners) {
    Model const before = with_shared_pe();
    // A copy of the row, edited on its own; before stays as it was and serves as the reference at
    // the end.
    auto changed = before.find_section("5-A")->plan[0];
    changed.teacher_id = "t7";
    changed.weekly_hours = 3;
    Model const after = update_plan_row(before, "5-A", changed);
    // The call named 5-A alone, yet the plan row and the placed cell must change in 5-B as well.
    for (auto const* key : {"5-A", "5-B"}) {
        auto const& item = after.find_section(key)->plan[0];
        EXPECT_EQ(item.teacher_id, "t7") << key;
        EXPECT_EQ(item.weekly_hours, 3) << key;
        EXPECT_EQ(after.find_section(key)->grid.at({0, 0}), (Place{lesson("Beden", "t7")})) << key;
    }
    EXPECT_EQ(before.find_section("5-B")->plan[0].teacher_id, "t6");  // value semantics

    // A row whose old subject was empty leaves its cells alone.
    Model blank = school({"7-A"});
    section(blank, "7-A").plan = {row("p1", "", "t1")};
    put(blank, "7-A", {0, 0}, lesson("", "t1"));
    blank = update_plan_row(blank, "7-A", row("p1", "Fizik", "t1"));
    EXPECT_EQ(section(blank, "7-A").grid.at({0, 0})->subject, "");
}

// The lock at {0, 1} goes together with the cell. Both removals start from the same model, so the
// Keep case does not see the result of the first one.
TEST(PlanRows, RemoveClearsCellsAndTheirLocksUnlessKept) {
    Model model = with_shared_pe();
    section(model, "5-A").locks = {{0, 1}};
    Model const removed = remove_plan_row(model, "5-A", "p2");
    EXPECT_FALSE(removed.find_section("5-A")->grid.at({0, 1}));
    EXPECT_TRUE(removed.find_section("5-A")->locks.empty());
    Model const kept = remove_plan_row(model, "5-A", "p2", CellsOfRemovedRow::Keep);
    EXPECT_TRUE(kept.find_section("5-A")->grid.at({0, 1}));
    EXPECT_EQ(kept.find_section("5-A")->plan.size(), 1u);
}

// The new number is one above the highest in use, not the first gap: p1 to p3 are unused here, yet
// p4 leads to p5. The id x has no number and does not disturb the count.
TEST(PlanRows, AddGivesTheNextFreeId) {
    Model model = school({"5-A"});
    section(model, "5-A").plan = {row("p4", "Tarih", "t5"), row("x", "Fizik", "t1")};
    model = add_plan_row(model, "5-A");
    auto const& added = section(model, "5-A").plan.back();
    EXPECT_EQ(added.id, "p5");
    EXPECT_EQ(added.weekly_hours, 1);
    EXPECT_EQ(added.max_per_day, 2);
    EXPECT_TRUE(added.block);
}

// A partner row counts as the same lesson when the teacher matches and the subjects differ just in
// case and outer spaces, so " beden" in 5-B is linked and takes over the spelling and the 2 hours
// of the source. 5-C has no such row and receives a new one with its own first id, p1.
TEST(SharedLessons, MakeSharedLinksSameLessonOrAddsARow) {
    Model model = school({"5-A", "5-B", "5-C"});
    section(model, "5-A").plan = {row("p1", "Beden", "t6", 2)};
    section(model, "5-B").plan = {row("p1", "Müzik", "t3"), row("p2", " beden", "t6", 1)};
    section(model, "5-A").plan.push_back(row("p2", "Resim", "t4"));
    // A shared id on a single row still counts when the next id is chosen, hence s5 below, and is
    // dropped by the same call.
    section(model, "5-A").plan[1].shared_id = "s4";
    std::vector<std::string> const partners{"5-B", "5-C"};
    model = make_shared(model, "5-A", "p1", partners);
    EXPECT_EQ(section(model, "5-A").plan[0].shared_id, "s5");
    // Refers into model, so it may be read only until model is assigned again by the detach step.
    auto const& linked = section(model, "5-B").plan[1];
    EXPECT_EQ(linked.shared_id, "s5");
    EXPECT_EQ(linked.weekly_hours, 2);
    EXPECT_EQ(linked.subject, "Beden");
    ASSERT_EQ(section(model, "5-C").plan.size(), 1u);
    EXPECT_EQ(section(model, "5-C").plan[0].shared_id, "s5");
    EXPECT_EQ(section(model, "5-C").plan[0].id, "p1");
    EXPECT_FALSE(section(model, "5-A").plan[1].shared_id);  // s4 had no partner

    // Two holders remain after 5-C leaves, so 5-A keeps s5. A link is dropped when just one branch
    // is left.
    model = detach_shared(model, "5-C", "p1");
    EXPECT_FALSE(section(model, "5-C").plan[0].shared_id);
    EXPECT_EQ(section(model, "5-A").plan[0].shared_id, "s5");
}

// The target plan is replaced by the three source rows, numbered afresh from p1 and without the
// shared id. The target rows spell one subject in three ways, which must be matched as equal,
// including the Turkish dotted capital.
TEST(CopyPlan, WithOrWithoutTeachers) {
    Model model = school({"5-A", "5-B"});
    auto split = row("p7", "Dil", "t1");
    split.groups = {{"İngilizce", "t1", std::nullopt}, {"Almanca", "t2", std::nullopt}};
    section(model, "5-A").plan = {shared_row("p3", "Matematik", "t1", "s1", 5), row("p9", "Tarih", "t5"),
                                  split};
    section(model, "5-B").plan = {row("p1", "MATEMATİK", "t8"), row("p2", "Matematik", ""),
                                  row("p3", "matematik", "t9")};
    // This cell names t8 while the new plan row ends up with t9, so it shows that copying a plan
    // does not rewrite the grid.
    put(model, "5-B", {0, 0}, lesson("MATEMATİK", "t8"));
    std::vector<std::string> const targets{"5-B"};

    Model const kept = copy_plan(model, "5-A", targets, Teachers::KeepTargets);
    auto const& plan = kept.find_section("5-B")->plan;
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].id, "p1");
    EXPECT_EQ(plan[0].teacher_id, "t9");  // the later row with a teacher wins
    EXPECT_FALSE(plan[0].shared_id);
    EXPECT_EQ(plan[0].weekly_hours, 5);
    // 5-B had no teacher for Tarih or for the split lesson, so KeepTargets leaves them open
    // instead of falling back to the teachers of 5-A.
    EXPECT_FALSE(plan[1].teacher_id);
    EXPECT_FALSE(plan[2].groups[0].teacher_id);
    EXPECT_TRUE(kept.find_section("5-B")->grid.at({0, 0}));  // placed cells untouched

    Model const copied = copy_plan(model, "5-A", targets, Teachers::Copy);
    EXPECT_EQ(copied.find_section("5-B")->plan[0].teacher_id, "t1");
    EXPECT_EQ(copied.find_section("5-B")->plan[2].groups[1].teacher_id, "t2");
}

// Shared cells are locked and released as a pair, from either side. Locking all of 5-A takes its
// two filled slots and reaches 5-B at {0, 0} alone; unlocking all of 5-B then frees that pair but
// leaves the lock of 5-A at {0, 1}.
TEST(Locks, ToggleLockAllAndUnlockFollowPartners) {
    Model model = with_shared_pe();
    model = toggle_lock(model, "5-A", {0, 0});
    EXPECT_EQ(section(model, "5-B").locks, (std::vector<Slot>{{0, 0}}));
    model = toggle_lock(model, "5-B", {0, 0});
    EXPECT_TRUE(section(model, "5-A").locks.empty());

    model = toggle_lock(model, "6-A", {3, 3});  // an empty slot may be locked
    EXPECT_EQ(section(model, "6-A").locks, (std::vector<Slot>{{3, 3}}));

    model = lock_all(model, "5-A");
    EXPECT_EQ(section(model, "5-A").locks, (std::vector<Slot>{{0, 0}, {0, 1}}));
    EXPECT_EQ(section(model, "5-B").locks, (std::vector<Slot>{{0, 0}}));
    model = unlock_all(model, "5-B");
    EXPECT_EQ(section(model, "5-A").locks, (std::vector<Slot>{{0, 1}}));
}

TEST(ClearSection, SkipsGroupsLockedInAnyBranch) {
    Model model = with_shared_pe();
    put(model, "5-A", {1, 0}, lesson("Tarih", "t5"));
    // Written straight into 5-B, because toggle_lock would lock 5-A too and the test would no
    // longer show that partner branches are looked at.
    section(model, "5-B").locks = {{0, 0}};
    model = clear_section(model, "5-A");
    EXPECT_TRUE(section(model, "5-A").grid.at({0, 0}));  // its partner is locked
    EXPECT_FALSE(section(model, "5-A").grid.at({0, 1}));
    EXPECT_FALSE(section(model, "5-A").grid.at({1, 0}));

    // With the lock gone, a second pass takes the shared lesson that the first one left in place.
    section(model, "5-B").locks.clear();
    model = clear_section(model, "5-A");
    EXPECT_FALSE(section(model, "5-B").grid.at({0, 0}));  // cleared with its partner
}

// Names are trimmed on adding and renaming, and the new id follows the highest existing one, r3 to
// r4.
TEST(Rooms, AddRenameRemove) {
    Model model = school({"5-A"});
    model.settings.rooms = {{"r3", "Lab"}};
    model = add_room(model, "  Spor Salonu ");
    EXPECT_EQ(model.settings.rooms.back(), (Room{"r4", "Spor Salonu"}));
    model = rename_room(model, "r3", " Fizik Lab");
    EXPECT_EQ(model.settings.rooms[0].name, "Fizik Lab");
    auto split = row("p2", "Dil", "t1");
    // r3 is used both by a plain row and by one group of a split row. Removal must reset both
    // references and leave the other group's r4 alone.
    split.groups = {{"İngilizce", "t1", "r3"}, {"Almanca", "t2", "r4"}};
    auto plain = row("p1", "Fizik", "t1");
    plain.room_id = "r3";
    section(model, "5-A").plan = {plain, split};
    model = remove_room(model, "r3");
    EXPECT_EQ(model.settings.rooms.size(), 1u);
    EXPECT_FALSE(section(model, "5-A").plan[0].room_id);
    EXPECT_FALSE(section(model, "5-A").plan[1].groups[0].room_id);
    EXPECT_EQ(section(model, "5-A").plan[1].groups[1].room_id, "r4");
}

// The first patch has a repeated slot, an unsorted order and a day 9 outside the week; sorted and
// filtered, two slots remain. The second patch leaves those and the daily limit of 4 untouched,
// and its weekly hours of 0 are stored as no limit.
TEST(TeacherConstraints, MergeOnlyGivenFields) {
    Model model = school({});
    model = set_teacher_constraints(model, "t1",
                                    {std::vector<Slot>{{1, 1}, {0, 2}, {1, 1}, {9, 0}}, std::optional<int>(4),
                                     std::nullopt, std::nullopt});
    model = set_teacher_constraints(
        model, "t1", {std::nullopt, std::nullopt, std::optional<int>(0), std::optional<int>(3)});
    auto const& teacher = model.teachers.at("t1");
    EXPECT_EQ(teacher.unavailable, (std::vector<Slot>{{0, 2}, {1, 1}}));
    EXPECT_EQ(teacher.max_daily, 4);
    EXPECT_FALSE(teacher.weekly_hours);
    EXPECT_EQ(teacher.consecutive_lessons, 3);
}

// 9 and -1 fall outside the days 0 to 6, and the repeated 4 is kept once.
TEST(WorkDays, KeepOnlyValidDaysAscending) {
    EXPECT_EQ(set_work_days(school({}), {4, 0, 9, 4, -1, 6}).settings.work_days, (std::vector<int>{0, 4, 6}));
}

// With the default settings lessons last 40 minutes with breaks of 10, except after the fourth,
// where 11:40 to 12:25 leaves 45 minutes for lunch. The day ends with the last lesson, without a
// trailing break.
TEST(ClassHours, ComputedFromDurations) {
    Settings settings;
    auto computed = compute_class_hours(settings, 8);
    std::vector<ClassHour> const expected{{"08:30", "09:10"}, {"09:20", "10:00"}, {"10:10", "10:50"},
                                          {"11:00", "11:40"}, {"12:25", "13:05"}, {"13:15", "13:55"},
                                          {"14:05", "14:45"}, {"14:55", "15:35"}};
    EXPECT_EQ(computed.hours, expected);
    EXPECT_EQ(computed.day_end_time, "15:35");

    // Zero turns the lunch break off. Times wrap at midnight: 23:55 plus 45 minutes gives 00:40.
    settings.lunch_break_after = 0;
    settings.day_start_time = "23:00";
    settings.lesson_duration = 45;
    computed = compute_class_hours(settings, 3);
    EXPECT_EQ(computed.hours,
              (std::vector<ClassHour>{{"23:00", "23:45"}, {"23:55", "00:40"}, {"00:50", "01:35"}}));
    EXPECT_TRUE(compute_class_hours(settings, 0).hours.empty());
    // The number of lessons is capped at 16.
    EXPECT_EQ(compute_class_hours(settings, 40).hours.size(), 16u);
}

// One message at most comes from each row, numbered from one. The fourth row starts at 09:50,
// before the 10:00 end above it, and 24:00 is no valid time, so the fifth row is reported like the
// malformed second.
TEST(ClassHours, HandEditedTableProblemsInOrder) {
    std::vector<ClassHour> const table{
        {"08:30", "09:10"}, {"9:5", "10:00"}, {"10:10", "10:00"}, {"09:50", "10:30"}, {"24:00", "25:00"}};
    EXPECT_EQ(class_hour_problems(table),
              (std::vector<std::string>{"2. dersin saati eksik.", "3. dersin bitişi başlangıcından önce.",
                                        "4. ders bir önceki dersle çakışıyor.", "5. dersin saati eksik."}));
    // A one-digit hour is accepted, and a lesson may start at the very minute the previous one
    // ends.
    EXPECT_TRUE(class_hour_problems({{"8:30", "9:10"}, {"09:10", "09:50"}}).empty());
}

// Periods count from zero, so the lesson at period 7 needs a width of 8 and holds 5-A there, while
// the empty 5-B follows the count down to 6 and up to 10. Six lessons and five breaks take 290
// minutes, from 09:00 to 13:50.
TEST(ClassHours, ResizingGridsKeepsLessonsBeyondTheNewCount) {
    Model model = school({"5-A", "5-B"});
    put(model, "5-A", {0, 7}, lesson("Müzik", "t3"));
    model = set_durations(model, {"09:00", 40, 10, 0, 0}, 6);
    EXPECT_EQ(model.settings.period_count(), 6);
    EXPECT_EQ(model.settings.day_end_time, "13:50");
    EXPECT_EQ(section(model, "5-A").grid.width(), 8);
    EXPECT_EQ(section(model, "5-B").grid.width(), 6);
    model = set_durations(model, {"09:00", 40, 10, 0, 0}, 10);
    EXPECT_EQ(section(model, "5-B").grid.width(), 10);
}

}  // namespace
}  // namespace kelvora::engine
