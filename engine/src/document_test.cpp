/*
 * Pins down how stored JSON turns into a Model and back, including what becomes of malformed
 * input. The reading tests build small documents, pass them to read_document and check the model,
 * often together with its notes, while the writing tests check the JSON that write_document
 * produces. Round trips join both directions, so a value that one side drops or renames shows up
 * as a difference. The tests share no state; small builders supply places and seven-day schedules.
 * The last group covers the parser's depth limit and its answer to broken text.
 */
#include "document.h"
#include "instances.h"
#include "json_read.h"

#include <gtest/gtest.h>

namespace kelvora::engine {
namespace {

using nlohmann::json;

// Places store the teacher under "teacher", whereas plan rows use "teacherId"; mixing the two up
// in a test document would leave the teacher unread.
json place(char const* subject, char const* teacher) {
    return {{"subject", subject}, {"teacher", teacher}};
}

// Spelled out because returning empty braces would give a JSON null instead of an empty array.
json empty_row() {
    return json::array();
}

// The position in the outer array is the day, so the other six days need rows too. With day 1, the
// places land in the second row and the remaining rows stay empty.
json schedule_with(int day, std::vector<json> places) {
    json schedule = json::array();
    for (int d = 0; d < 7; ++d) schedule.push_back(d == day ? json(places) : empty_row());
    return schedule;
}

// Keeps the order of the notes, so comparing the whole list also catches an extra note or a
// changed order.
std::vector<std::string> codes(std::vector<Note> const& notes) {
    std::vector<std::string> out;
    for (auto const& note : notes) out.push_back(note.code);
    return out;
}

TEST(ReadDocument, AnswerThatIsNotAnObjectIsANewTimetable) {
    for (json const& answer : {json(), json::array(), json("yok"), json(0)}) {
        auto const read = read_document(answer);
        EXPECT_FALSE(read.exists);
        EXPECT_TRUE(read.notes.empty());
        ASSERT_EQ(read.model.settings.period_count(), 8);
        // With lessons of 40 minutes and breaks of 10 from 08:30, the fourth lesson ends at 11:40.
        // The fifth starting at 12:25 shows that the lunch break was counted in.
        EXPECT_EQ(read.model.settings.class_hours[4].start_time, "12:25");
        EXPECT_EQ(read.model.settings.work_days, (std::vector<int>{0, 1, 2, 3, 4}));
    }
}

// Each case spoils or omits some members and expects the others to be unaffected. Zero is refused
// as a lesson length but is a real value for lunchBreakAfter, so a shared "must be positive" check
// would break the fourth case.
TEST(ReadDocument, SettingsFallBackToDefaultsOneByOne) {
    struct Case {
        char const* name;
        json settings;
        double lesson;
        double pause;
        double lunch_after;
        std::string start;
    };
    std::vector<Case> const cases{
        {"empty", json::object(), 40, 10, 4, "08:30"},
        {"text parsed", {{"lessonDuration", "45"}, {"breakTime", " 5 "}}, 45, 5, 4, "08:30"},
        {"zero lesson refused", {{"lessonDuration", 0}, {"breakTime", -1}}, 40, 10, 4, "08:30"},
        {"no lunch break kept", {{"lunchBreakAfter", 0}}, 40, 10, 0, "08:30"},
        {"wrong types",
         {{"lessonDuration", true}, {"lunchBreakAfter", json::array()}, {"dayStartTime", ""}},
         40,
         10,
         4,
         "08:30"},
        {"start kept", {{"dayStartTime", "09:00"}}, 40, 10, 4, "09:00"},
    };
    for (auto const& c : cases) {
        auto const read = read_document({{"settings", c.settings}});
        auto const& s = read.model.settings;
        EXPECT_EQ(s.lesson_duration, c.lesson) << c.name;
        EXPECT_EQ(s.break_time, c.pause) << c.name;
        EXPECT_EQ(s.lunch_break_after, c.lunch_after) << c.name;
        EXPECT_EQ(s.day_start_time, c.start) << c.name;
        // Missing class hours come from the fixed stored defaults, even when the lesson length is
        // 45 or the day starts at 09:00. Only a new timetable has them computed from the
        // durations.
        EXPECT_EQ(s.class_hours, default_stored_class_hours()) << c.name;
    }
}

// Zero means no lunch break. If either direction treated it as missing, the next read would bring
// back the default of 4.
TEST(ReadDocument, LunchBreakAfterZeroSurvivesTheRoundTrip) {
    auto const read = read_document({{"settings", {{"lunchBreakAfter", 0}, {"workDays", {0}}}}});
    auto const again = read_document(write_document(read.model));
    EXPECT_EQ(again.model.settings.lunch_break_after, 0);
    EXPECT_EQ(write_document(again.model)["settings"]["lunchBreakAfter"], 0);
}

// Of six entries two survive: the first "r1" wins over its repeat, and "r2" takes its id as name.
// The empty id, the missing id and the bare number are dropped.
TEST(ReadDocument, RoomsNeedAnUnrepeatedIdAndNameDefaultsToIt) {
    json const rooms = json::array({{{"id", "r1"}, {"name", "Fizik Lab"}},
                                    {{"id", "r1"}, {"name", "Kopya"}},
                                    {{"id", ""}},
                                    {{"name", "Kimliksiz"}},
                                    {{"id", "r2"}},
                                    7});
    auto const read = read_document({{"settings", {{"rooms", rooms}}}});
    ASSERT_EQ(read.model.settings.rooms.size(), 2u);
    EXPECT_EQ(read.model.settings.rooms[0], (Room{"r1", "Fizik Lab"}));
    EXPECT_EQ(read.model.settings.rooms[1], (Room{"r2", "r2"}));
}

// The number, the entry without a section and the entry without a class make up the 3 in the
// message. Work days are stored here because lessons without them would add a note of their own to
// the list compared below.
TEST(ReadDocument, EntriesWithoutClassOrBranchAreCountedInOneNote) {
    json const document = {
        {"settings", {{"workDays", {0}}}},
        {"timetables",
         {5,
          {{"classId", "1"}},
          {{"section", "2"}},
          {{"classId", "1"}, {"section", "2"}, {"schedule", schedule_with(0, {place("Tarih", "t1")})}},
          {{"classId", "1"}, {"section", "2"}, {"schedule", schedule_with(1, {place("Kopya", "t2")})}}}}};
    auto const read = read_document(document);
    ASSERT_EQ(read.model.sections.size(), 1u);
    // The repeated entry holds its lesson on day 1, so finding "Tarih" on day 0 shows that the
    // first entry was used.
    EXPECT_EQ(read.model.sections[0].grid.at({0, 0})->subject, "Tarih");
    ASSERT_EQ(codes(read.notes),
              (std::vector<std::string>{"entry-dropped", "plan-derived", "entry-duplicate"}));
    EXPECT_EQ(read.notes[0].message,
              "Sınıf ya da şube bilgisi olmayan 3 program kaydı okunamadı ve atlandı.");
    EXPECT_EQ(read.notes[2].message, "1-2 şubesinin programı kayıtta birden çok kez var; ilki kullanıldı.");
    EXPECT_EQ(read.notes[1].message, "1-2 şubesinin ders planı mevcut programdan türetildi (1 ders).");
}

// The last lesson sits at index 9, two places past the 8 defined periods. It must be kept and
// reported, not cut, so the grid grows to 10. The stored empty plan and the work days keep the
// derivation notes out of the result.
TEST(ReadDocument, GridCutsTrailingEmptiesPadsRowsAndReportsExtraPeriods) {
    std::vector<json> places(10, place("", ""));
    places[9] = place("Müzik", "t3");
    places[1] = {
        {"subject", "x"}, {"teacher", ""}, {"groups", {place("İngilizce", "t1"), place("Almanca", "t2")}}};
    // Only one of the two groups has content, and one part is no split. The place therefore falls
    // back to its own subject and teacher.
    places[2] = {{"subject", "Resim"}, {"teacher", "t4"}, {"groups", {place("Tek", "t1"), place("", "")}}};
    json const document = {
        {"settings", {{"workDays", {0}}, {"plans", {{"1-A", json::array()}}}}},
        {"timetables", {{{"classId", 1}, {"section", "A"}, {"schedule", schedule_with(0, places)}}}}};
    auto const read = read_document(document);
    auto const& section = read.model.sections.at(0);
    EXPECT_EQ(section.key, "1-A");
    EXPECT_EQ(section.grid.width(), 10);
    auto const& split = section.grid.at({0, 1});
    ASSERT_TRUE(split && split->is_split());
    // A split place ignores its stored subject "x": the name is joined from the parts, and the
    // teacher is that of the first part.
    EXPECT_EQ(split->subject, "İngilizce / Almanca");
    EXPECT_EQ(split->teacher_id, "t1");
    EXPECT_EQ(section.grid.at({0, 2}), (Place{Cell{"Resim", "t4", {}}}));
    EXPECT_FALSE(section.grid.at({0, 0}));
    ASSERT_EQ(codes(read.notes), (std::vector<std::string>{"outside-periods"}));
    EXPECT_EQ(read.notes[0].message, "1-A şubesinde tanımlı 8 ders saatinin dışında ders var.");
    // Day 3 had an empty row, yet it is written with 10 places because every day shares one width.
    EXPECT_EQ(write_document(read.model)["timetables"][0]["schedule"][3].size(), 10u);
}

// Each row mixes valid members with ones that need repair. Ids must end up unique within the plan,
// and fractions are cut, not rounded: 4.7 becomes 4 and 3.9 becomes 3.
TEST(ReadDocument, PlanRowsAreNormalised) {
    json const rows = json::array({
        {{"id", "p2"},
         {"subject", "Matematik"},
         {"teacherId", ""},
         {"weeklyHours", 4.7},
         {"maxPerDay", 0},
         {"block", "evet"}},
        {{"id", "p2"},
         {"subject", "Fizik"},
         {"weeklyHours", "abc"},
         {"maxPerDay", 3.9},
         {"block", false},
         {"roomId", "r1"}},
        {{"subject", "Dil"},
         {"weeklyHours", -3},
         {"groups",
          {{{"subject", "İngilizce"}, {"teacherId", "t1"}, {"roomId", "r2"}}, {{"subject", "Almanca"}}}},
         {"roomId", "r9"},
         {"sharedId", "s4"}},
        {{"id", " "}, {"subject", "Tek parça"}, {"groups", {{{"subject", "Yalnız"}}}}},
    });
    auto const read = read_document({{"settings", {{"plans", {{"3-B", rows}}}}}});
    ASSERT_EQ(read.model.sections.size(), 1u);
    auto const& plan = read.model.sections[0].plan;
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(plan[0].id, "p2");
    EXPECT_FALSE(plan[0].teacher_id);
    EXPECT_EQ(plan[0].weekly_hours, 4);
    // A limit of 0 is refused and becomes the default 2. In the same way the text "evet" is not a
    // boolean, so block stays at its default of true.
    EXPECT_EQ(plan[0].max_per_day, 2);
    EXPECT_TRUE(plan[0].block);
    EXPECT_EQ(plan[1].id, "p3");  // repeated id: smallest free number from its position + 1
    EXPECT_EQ(plan[1].weekly_hours, 0);
    EXPECT_EQ(plan[1].max_per_day, 3);
    EXPECT_FALSE(plan[1].block);
    EXPECT_EQ(plan[1].room_id, "r1");
    // The third row has no id, so the search starts at p3. That was just given to the second row,
    // which leaves p4.
    EXPECT_EQ(plan[2].id, "p4");
    EXPECT_EQ(plan[2].weekly_hours, 0);
    EXPECT_TRUE(plan[2].is_split());
    EXPECT_FALSE(plan[2].room_id);  // no room of its own with parts
    EXPECT_EQ(plan[2].groups[0].room_id, "r2");
    EXPECT_EQ(plan[2].shared_id, "s4");
    // A blank id counts as missing. The search starts at p4, which is taken, and ends at p5.
    EXPECT_EQ(plan[3].id, "p5");
    EXPECT_FALSE(plan[3].is_split());
    // No timetable entry names this section, so class and branch come from splitting the plan key
    // "3-B".
    EXPECT_EQ(read.model.sections[0].class_id, "3");
    EXPECT_EQ(read.model.sections[0].section_id, "B");
}

// Subjects are compared without regard to case or outer spaces, so "matematik " counts with
// "Matematik" and t1 reaches 3 hours. The first spelling is kept. A different teacher makes a
// separate row, and a place without a subject counts for nothing.
TEST(ReadDocument, PlanDerivedFromTheGridCountsCellsPerTeachingKey) {
    std::vector<json> monday{place("Matematik", "t1"), place("matematik ", "t1"), place("Matematik", "t1"),
                             place("Matematik", "t2"), place("", "t5")};
    json const document = {
        {"timetables", {{{"classId", "1"}, {"section", "A"}, {"schedule", schedule_with(0, monday)}}}}};
    auto const read = read_document(document);
    auto const& plan = read.model.sections.at(0).plan;
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].id, "p1");
    EXPECT_EQ(plan[0].subject, "Matematik");
    EXPECT_EQ(plan[0].teacher_id, "t1");
    EXPECT_EQ(plan[0].weekly_hours, 3);
    EXPECT_EQ(plan[0].max_per_day, 3);
    EXPECT_EQ(plan[1].teacher_id, "t2");
    // The single lesson with t2 still gets a daily limit of 2, while the three on Monday raise the
    // limit for t1 to 3.
    EXPECT_EQ(plan[1].max_per_day, 2);
}

// Days run from 0 for Monday. A stored list is cleaned and sorted: "1" and 1 merge, while 9, -1,
// "x" and 2.5 are dropped. An empty list is treated like a missing one, and Monday to Friday
// applies only when there are no lessons to derive from.
TEST(ReadDocument, WorkDaysFromTheListOrDerivedFromLessons) {
    json const lessons = json::array({{{"classId", "1"},
                                       {"section", "A"},
                                       {"schedule",
                                        {{place("Tarih", "t1")},
                                         empty_row(),
                                         {place("", ""), place("Tarih", "t1")},
                                         empty_row(),
                                         empty_row(),
                                         empty_row(),
                                         empty_row()}}}});
    struct Case {
        char const* name;
        json document;
        std::vector<int> days;
        bool derived;
    };
    std::vector<Case> const cases{
        {"stored", {{"settings", {{"workDays", {4, "1", 1, 9, -1, "x", 2.5}}}}}, {1, 4}, false},
        {"missing, lessons on Monday and Wednesday", {{"timetables", lessons}}, {0, 2}, true},
        {"empty list, lessons",
         {{"settings", {{"workDays", json::array()}}}, {"timetables", lessons}},
         {0, 2},
         true},
        {"missing, no lessons", json::object(), {0, 1, 2, 3, 4}, false},
    };
    for (auto const& c : cases) {
        auto const read = read_document(c.document);
        EXPECT_EQ(read.model.settings.work_days, c.days) << c.name;
        // Searches for the one note instead of comparing the list, because the documents with
        // lessons but no plans also produce a plan-derived note.
        bool const derived = std::any_of(read.notes.begin(), read.notes.end(), [](Note const& n) {
            return n.code == "work-days-derived" &&
                   n.message == "Çalışma günleri kayıtta yoktu; programda ders olan günlerden türetildi.";
        });
        EXPECT_EQ(derived, c.derived) << c.name;
    }
}

// A section exists as soon as a plan or a lock names it, provided the key has both halves: "bozuk"
// has no dash and "-x" has no class. Locks are sorted and repeats merged; a day of 7, a negative
// period, a text day and a lone number are dropped.
TEST(ReadDocument, LocksAndPlansWithoutATimetableEntryBecomeSections) {
    json const settings = {
        {"plans",
         {{"7-C", json::array({{{"subject", "Kimya"}}})}, {"bozuk", json::array()}, {"-x", json::array()}}},
        {"locks", {{"7-C", {{2, 3}, {2, 3}, {0, 1}, {7, 0}, {1, -1}, {"1", 2}, {1}}}, {"8-D", {{0, 0}}}}}};
    auto const read = read_document({{"settings", settings}});
    ASSERT_EQ(read.model.sections.size(), 2u);
    EXPECT_EQ(read.model.sections[0].key, "7-C");
    EXPECT_EQ(read.model.sections[0].locks, (std::vector<Slot>{{0, 1}, {2, 3}}));
    EXPECT_EQ(read.model.sections[0].grid.width(), 8);
    EXPECT_EQ(read.model.sections[1].key, "8-D");
    EXPECT_TRUE(read.model.sections[1].plan.empty());
}

// Ids are trimmed, and an empty id is dropped. A limit of 0 means no limit, so it reads as an
// absent value and is written back as 0. The teacher "t2" keeps an entry even though its settings
// were not an object.
TEST(ReadDocument, TeacherSettingsKeepPositiveLimitsAndUnknownMembers) {
    json const teachers = {{" t1 ",
                            {{"maxDaily", 4.8},
                             {"weeklyHours", 0},
                             {"consecutiveLessons", "3"},
                             {"unavailable", {{0, 1}, {0, 0}}},
                             {"renk", "mavi"}}},
                           {"", {{"maxDaily", 2}}},
                           {"t2", "bozuk"}};
    auto const read = read_document({{"teacher_settings", teachers}});
    ASSERT_EQ(read.model.teachers.size(), 2u);
    auto const& t1 = read.model.teachers.at("t1");
    EXPECT_EQ(t1.max_daily, 4);
    EXPECT_FALSE(t1.weekly_hours);
    EXPECT_EQ(t1.consecutive_lessons, 3);
    EXPECT_EQ(t1.unavailable, (std::vector<Slot>{{0, 0}, {0, 1}}));
    auto const written = write_document(read.model)["teacher_settings"];
    EXPECT_EQ(written["t1"]["renk"], "mavi");
    EXPECT_EQ(written["t1"]["weeklyHours"], 0);
    EXPECT_EQ(written["t2"], (json{{"consecutiveLessons", 0}, {"weeklyHours", 0}}));
}

// Adds members the engine does not know, plus limits and locks, and expects the written document
// to equal the input exactly.
TEST(WriteDocument, UntouchedDocumentRoundTripsLosslessly) {
    auto const instance = testing::school_instance({6, 8, 5, 12, 2});
    json document = write_document(instance.model);
    document["settings"]["tema"] = {{"renk", "yeşil"}, {"liste", {1, 2, 3}}};
    // The writer puts out consecutiveLessons and weeklyHours for every teacher, so they must be
    // present here or the comparison would report them as added.
    document["teacher_settings"]["101"] = {{"not", "izinli"}, {"consecutiveLessons", 3}, {"weeklyHours", 0}};
    document["teacher_settings"]["101"]["maxDaily"] = 5;
    // The generated school must already contain 1-2, since a lock on an unknown key would create a
    // section. The slots are listed in sorted order because the reader sorts them.
    document["settings"]["locks"]["1-2"] = {{0, 0}, {1, 3}};
    auto const first = read_document(document);
    EXPECT_TRUE(first.notes.empty());
    json const written = write_document(first.model);
    // A JSON diff is a list of patch steps, so an empty array means equality and a failure prints
    // exactly what differs.
    EXPECT_EQ(json::diff(written, document), json::array());
    EXPECT_EQ(read_document(written).model, first.model);
}

// Comparing whole objects also proves which members are absent: the plain row has no sharedId or
// groups. Hours 1, limit 2 and block true are the PlanItem defaults, as the test never sets them.
TEST(WriteDocument, PlanRowsOnTheWire) {
    Model model = new_model();
    Section section;
    section.key = "1-A";
    section.class_id = "1";
    section.section_id = "A";
    section.grid = Grid(8);
    PlanItem plain;
    plain.id = "p1";
    plain.subject = "Fizik";
    plain.room_id = "r1";
    PlanItem split;
    split.id = "p2";
    split.subject = "İngilizce / Almanca";
    split.teacher_id = "t1";
    split.shared_id = "s1";
    split.groups = {{"İngilizce", "t1", "r2"}, {"Almanca", std::nullopt, std::nullopt}};
    section.plan = {plain, split};
    model.sections.push_back(section);
    auto const rows = write_document(model)["settings"]["plans"]["1-A"];
    EXPECT_EQ(rows[0], (json{{"id", "p1"},
                             {"subject", "Fizik"},
                             {"teacherId", nullptr},
                             {"weeklyHours", 1},
                             {"maxPerDay", 2},
                             {"block", true},
                             {"roomId", "r1"}}));
    EXPECT_EQ(rows[1]["sharedId"], "s1");
    EXPECT_FALSE(rows[1].contains("roomId"));
    EXPECT_EQ(rows[1]["groups"][0], (json{{"subject", "İngilizce"}, {"teacherId", "t1"}, {"roomId", "r2"}}));
    EXPECT_EQ(rows[1]["groups"][1], (json{{"subject", "Almanca"}, {"teacherId", nullptr}}));
    auto const settings = write_document(model)["settings"];
    // An empty room list is left out altogether, while locks is written even when it has no
    // entries.
    EXPECT_FALSE(settings.contains("rooms"));
    EXPECT_EQ(settings["locks"], json::object());
}

}  // namespace
}  // namespace kelvora::engine

namespace kelvora::engine {
namespace {

// Copying a nlohmann value recurses once per nesting level, so depth costs stack. The default
// limit must fall between the two depths tried here, and going over it yields a discarded value.
TEST(ParseJson, RefusesNestingTooDeepToCopySafely) {
    auto const nested = [](int depth) {
        return "{\"settings\":{\"x\":" + std::string(static_cast<size_t>(depth), '[') +
               std::string(static_cast<size_t>(depth), ']') + "}}";
    };
    EXPECT_FALSE(json_read::parse(nested(200)).is_discarded());
    EXPECT_TRUE(json_read::parse(nested(300)).is_discarded());
    // Real nesting is 1 against a limit of 3. The escaped quote checks that the scan does not take
    // it for the end of the text and start counting the brackets after it.
    EXPECT_FALSE(
        json_read::parse(R"({"a":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"[[[["})", 3)
            .is_discarded());  // brackets in text do not count
    // Truncated input is reported as a discarded value too, so callers test is_discarded() instead
    // of catching an exception.
    EXPECT_TRUE(json_read::parse("{\"a\":").is_discarded());
}

}  // namespace
}  // namespace kelvora::engine
