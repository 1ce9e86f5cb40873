/*
 * Checks the stored-document readers against one small hand-built timetable, rebuilt on every call
 * so that no test can disturb another. The document mixes regular entries with awkward ones: a
 * class hour that does not count, an empty cell, a split lesson, a subject without a teacher's
 * plan row and a class id stored both as number and as text. The expected values depend on the
 * positions of these entries, so a change to the document can break several tests at once.
 */
#include "stored_reading.h"

#include <gtest/gtest.h>

namespace kelvora::engine {
namespace {

using nlohmann::json;

// Periods are positions in the day's array: 0 is plain, 1 is empty, 2 is split between t2 and t3,
// and 3 has a teacher but no subject.
json stored() {
    json monday = json::array(
        {{{"subject", "Matematik"}, {"teacher", "t1"}},
         {{"subject", ""}, {"teacher", ""}},
         {{"subject", "İngilizce / Almanca"},
          {"teacher", "t2"},
          {"groups",
           {{{"subject", "İngilizce"}, {"teacher", "t2"}}, {{"subject", "Almanca"}, {"teacher", "t3"}}}}},
         {{"subject", ""}, {"teacher", "t4"}}});
    json other = json::array({{{"subject", "Matematik"}, {"teacher", "t1"}}});
    // Puts the given cells on Monday and leaves the other six days empty, which is why day 1
    // yields no lessons below.
    auto const schedule = [](json day) {
        return json::array(
            {day, json::array(), json::array(), json::array(), json::array(), json::array(), json::array()});
    };
    // Of the three class hours, "8:30" with a single-digit hour counts but the one ending at
    // "24:00" does not.
    return {
        {"settings",
         {{"classHours",
           {{{"startTime", "8:30"}, {"endTime", "09:10"}},
            {{"startTime", "09:20"}, {"endTime", "24:00"}},
            {{"startTime", "10:10"}, {"endTime", "10:50"}}}},
          {"workDays", {0, 2}},
          {"rooms", {{{"id", "r1"}, {"name", "Dil Lab"}}}},
          {"plans",
           {{"5-A",
             {{{"id", "p1"}, {"subject", "matematik"}, {"teacherId", "t1"}, {"roomId", "r1"}},
              {{"id", "p2"},
               {"subject", "Dil"},
               {"groups",
                {{{"subject", "İngilizce"}, {"teacherId", "t2"}, {"roomId", "r1"}},
                 {{"subject", "Almanca"}, {"teacherId", "t3"}}}}}}},
            {"5-B", {{{"id", "p1"}, {"subject", "Matematik"}, {"teacherId", "t1"}, {"roomId", "r1"}}}}}}}},
        {"timetables",
         {{{"classId", 5}, {"section", "A"}, {"schedule", schedule(monday)}},
          {{"classId", "5"}, {"section", "B"}, {"schedule", schedule(other)}}}}};
}

TEST(StoredReading, WeekdayWithMondayFirst) {
    EXPECT_EQ(weekday_of(2026, 12, 21), 0);
    EXPECT_EQ(weekday_of(2024, 2, 29), 3);
    EXPECT_EQ(weekday_of(2000, 1, 1), 5);
    EXPECT_EQ(weekday_of(1970, 1, 4), 6);
}

TEST(StoredReading, ClassHoursCountOnlyValidEntries) {
    auto const hours = stored_class_hours(stored());
    ASSERT_EQ(hours.size(), 2u);
    EXPECT_EQ(hours[0].start, 8 * 60 + 30);
    // The period is the position in the stored list, so dropping entry 1 leaves periods 0 and 2.
    EXPECT_EQ(hours[1].period, 2);
    EXPECT_EQ(period_at(hours, 8 * 60 + 30), 0);
    EXPECT_EQ(period_at(hours, 9 * 60 + 10), std::nullopt);  // end is exclusive
    EXPECT_EQ(period_at(hours, 10 * 60 + 49), 2);
}

TEST(StoredReading, LessonsOfABranchOnADay) {
    auto const lessons = section_lessons(stored(), "5", "A", 0);
    ASSERT_EQ(lessons.size(), 3u);
    EXPECT_EQ(lessons[0].subject, "Matematik");
    EXPECT_EQ(lessons[0].end, 9 * 60 + 10);
    EXPECT_EQ(lessons[1].period, 2);
    EXPECT_EQ(lessons[1].subject, "İngilizce / Almanca");
    EXPECT_EQ(lessons[1].teacher_ids, (std::vector<std::string>{"t2", "t3"}));
    EXPECT_EQ(lessons[1].parts.size(), 2u);
    // The cell at period 3 survives on its teacher alone. It has no start because only three class
    // hours are stored.
    EXPECT_EQ(lessons[2].subject, "");
    EXPECT_FALSE(lessons[2].start);
    EXPECT_TRUE(section_lessons(stored(), "5", "A", 1).empty());
    EXPECT_TRUE(section_lessons(stored(), "9", "Z", 0).empty());
}

TEST(StoredReading, LessonsOfATeacherWithTheRoomWhenOnlyOne) {
    auto const lessons = teacher_lessons(stored(), "t1", 0);
    ASSERT_EQ(lessons.size(), 1u);
    EXPECT_EQ(lessons[0].subjects, (std::vector<std::string>{"Matematik"}));
    // The number 5 and the text "5" both come out as class id "5".
    EXPECT_EQ(lessons[0].sections,
              (std::vector<std::pair<std::string, std::string>>{{"5", "A"}, {"5", "B"}}));
    EXPECT_EQ(lessons[0].room_name, "Dil Lab");
    auto const german = teacher_lessons(stored(), "t3", 0);
    ASSERT_EQ(german.size(), 1u);
    EXPECT_EQ(german[0].subjects, (std::vector<std::string>{"Almanca"}));
    // Only the other part of the split row names a room, and t3 does not inherit it.
    EXPECT_FALSE(german[0].room_name);
}

TEST(StoredReading, WorkDaysStoredOrDefaultPlusExtra) {
    EXPECT_EQ(stored_work_days(stored(), {5}), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(stored_work_days(json(), {}), (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace kelvora::engine
