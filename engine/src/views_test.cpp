/*
 * Checks the weekly views, the load figures and the plan status against one small school, built
 * afresh in each test so that a test may change it. The cells placed here name subjects and
 * teachers but no rooms; the rooms stand in the plan rows, so the expected rooms show that the
 * views join both. Teacher t6 is the busy case: a shared lesson, a clash and too many planned
 * hours meet in one week.
 */
#include "views.h"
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

// 5-A and 5-B share PE (t6, gym r1); 5-A has a split language lesson with
// t1 in the lab r2; t6 also teaches 6-A.
Model viewed_school() {
    Model model = school({"5-A", "5-B", "6-A"});
    model.settings.rooms = {{"r1", "Spor Salonu"}, {"r2", "Dil Lab"}};
    for (auto const* key : {"5-A", "5-B"}) {
        auto shared = shared_row("p1", "Beden", "t6", "s1");
        shared.room_id = "r1";
        section(model, key).plan = {shared};
        put(model, key, {0, 0}, lesson("Beden", "t6"));
    }
    auto split = row("p2", "İngilizce / Almanca", "t1", 3);
    split.groups = {{"İngilizce", "t1", "r2"}, {"Almanca", "t2", std::nullopt}};
    section(model, "5-A").plan.push_back(split);
    // The parts carry the same subjects and teachers as the groups of row p2, which is where the
    // lab comes from.
    put(model, "5-A", {1, 2}, Cell{"İngilizce / Almanca", "t1", {{"İngilizce", "t1"}, {"Almanca", "t2"}}});
    section(model, "6-A").plan = {row("p1", "Atletizm", "t6", 1)};
    // The same slot as the shared lesson, so t6 clashes here. With {2, 1} the branch has two
    // placed hours against one planned.
    put(model, "6-A", {0, 0}, lesson("Atletizm", "t6"));
    put(model, "6-A", {2, 1}, lesson("Atletizm", "t6"));
    model.teachers["t6"].max_daily = 2;
    model.teachers["t6"].weekly_hours = 2;
    model.teachers["t6"].unavailable = {{4, 0}, {4, 1}, {4, 2}, {5, 0}};
    return model;
}

TEST(Views, TeacherWeekListsASharedLessonOnceAndTheTeachersPart) {
    auto const model = viewed_school();
    auto const week = teacher_week(model, "t6");
    ASSERT_EQ(week.size(), 2u);
    EXPECT_EQ(week[0].slot, (Slot{0, 0}));
    ASSERT_EQ(week[0].lessons.size(), 2u);  // the shared lesson and the clash with 6-A
    EXPECT_EQ(week[0].lessons[0].section_keys, (std::vector<std::string>{"5-A", "5-B"}));
    EXPECT_EQ(week[0].lessons[0].room_id, "r1");
    EXPECT_EQ(week[0].lessons[1].section_keys, (std::vector<std::string>{"6-A"}));

    auto const german = teacher_week(model, "t2");
    ASSERT_EQ(german.size(), 1u);
    EXPECT_EQ(german[0].lessons[0].subject, "Almanca");
    // The plan gives this group no room, so the other group's r2 must not show up.
    EXPECT_FALSE(german[0].lessons[0].room_id);
}

TEST(Views, RoomWeekShowsThePartsUsingTheRoom) {
    auto const model = viewed_school();
    auto const lab = room_week(model, "r2");
    ASSERT_EQ(lab.size(), 1u);
    EXPECT_EQ(lab[0].lessons[0].subject, "İngilizce");
    EXPECT_EQ(lab[0].lessons[0].teacher_ids, (std::vector<std::string>{"t1"}));
    auto const gym = room_week(model, "r1");
    ASSERT_EQ(gym.size(), 1u);
    // Both branches sit in one shared lesson, so the gym has one entry and no clash.
    EXPECT_EQ(gym[0].lessons.size(), 1u);
}

TEST(Figures, RoomUseAndTeacherLoad) {
    auto const model = viewed_school();
    auto const rooms = room_use(model);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].used_slots, 1);
    EXPECT_EQ(rooms[0].planned_hours, 2);  // shared lesson once
    // Rows count per branch, unlike the hours: s1 stands in the plans of 5-A and 5-B.
    EXPECT_EQ(rooms[0].plan_rows, 2);
    EXPECT_EQ(rooms[0].capacity, 40);
    EXPECT_FALSE(rooms[0].over_capacity);

    auto const load = teacher_load(model, "t6");
    EXPECT_EQ(load.taught_slots, 2);
    EXPECT_EQ(load.planned_hours, 3);
    EXPECT_EQ(load.per_day, (std::vector<int>{1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(load.unavailable_slots, 3);  // Saturday is no work day
    // Each work day gives min(free periods, 2). Friday has 8 - 3 = 5 free and is still capped at
    // 2, so 5 × 2 = 10.
    EXPECT_EQ(load.available_slots, 10);
    // The planned hours decide: 2 + 1 = 3 exceeds the weekly 2, while the two taught slots would
    // not.
    EXPECT_TRUE(load.over_limit);
    EXPECT_EQ(load.section_keys, (std::vector<std::string>{"5-A", "5-B", "6-A"}));
    EXPECT_EQ(teacher_loads(model).size(), 3u);
}

TEST(Figures, PlanStatusOfABranch) {
    auto model = viewed_school();
    // No row of 6-A has this subject and teacher, so the hour is off plan and leaves the row's
    // count at 2.
    put(model, "6-A", {3, 0}, lesson("Satranç", "t4"));
    auto const status = plan_status(model, "6-A");
    ASSERT_EQ(status.rows.size(), 1u);
    EXPECT_EQ(status.rows[0].placed, 2);
    EXPECT_EQ(status.rows[0].extra, 1);
    EXPECT_EQ(status.off_plan.size(), 1u);
    EXPECT_EQ(status.off_plan_hours, 1);
    EXPECT_FALSE(status.complete);
    auto const partial = plan_status(model, "5-B");
    // The shared row plans two hours and 5-B has one cell.
    EXPECT_EQ(partial.missing, 1);
    EXPECT_FALSE(partial.complete);
}

}  // namespace
}  // namespace kelvora::engine
