/*
 * Builds small timetables with the fixtures, runs schedule_check on them and compares the exact
 * Turkish messages, picked out by finding code. The first test is a table: each case adds its own
 * change to the same two-branch base model. The other tests need a different set-up: a hand-made
 * directory, a lesson shared by several branches, or a shortened day. Slots are zero-based {day,
 * period} pairs while the messages count periods from 1, so {2, 4} is reported as Çarşamba 5.
 * ders.
 */
#include "schedule_check.h"
#include "class_hours.h"
#include "fixtures.h"

#include <gtest/gtest.h>
#include <functional>

namespace kelvora::engine {
namespace {

using testing::lesson;
using testing::messages_of;
using testing::put;
using testing::row;
using testing::school;
using testing::section;
using testing::shared_row;
using testing::staff;

// A case looks only at findings of its own code, because a small timetable often breaks several
// rules at once. The teacher-unavailable case, for example, places one of three planned Matematik
// hours and so is also short of hours.
TEST(ScheduleCheck, EveryCodeWithItsMessage) {
    struct Case {
        char const* code;
        Severity severity;
        std::function<void(Model&)> build;
        std::vector<std::string> messages;
    };
    std::vector<Case> const cases{
        {"outside-periods",
         Severity::Error,
         [](Model& m) {
             put(m, "5-A", {0, 8}, lesson("Müzik", "t3"));
         },
         {"5 / A, Pazartesi 9. ders: Müzik tanımlı ders saatlerinin dışında (günde 8 ders saati var)."}},
        {"non-work-day",
         Severity::Error,
         [](Model& m) {
             // The subject is left blank on purpose: the message for a day off names the slot and
             // the day, so it must read well without a subject.
             put(m, "5-A", {6, 0}, lesson("", "t3"));
         },
         {"5 / A, Pazar 1. ders: Pazar çalışma günü değil ama ders var."}},
        {"no-subject",
         Severity::Warning,
         [](Model& m) {
             put(m, "5-A", {0, 0}, lesson("", "t3"));
         },
         {"5 / A, Pazartesi 1. ders: ders adı seçilmemiş."}},
        {"no-teacher",
         Severity::Warning,
         [](Model& m) {
             put(m, "5-A", {0, 0}, lesson("Resim", ""));
             // For a split lesson the message names the part without a teacher, Almanca, and not
             // the joined subject. The part that has its teacher gives no message.
             put(m, "5-A", {0, 1}, Cell{"İngilizce / Almanca", "t1", {{"İngilizce", "t1"}, {"Almanca", ""}}});
         },
         {"5 / A, Pazartesi 1. ders: Resim dersinin öğretmeni yok.",
          "5 / A, Pazartesi 2. ders: Almanca dersinin öğretmeni yok."}},
        {"teacher-unavailable",
         Severity::Error,
         [](Model& m) {
             put(m, "5-A", {2, 4}, lesson("Matematik", "t1"));
             m.teachers["t1"].unavailable = {{2, 4}};
         },
         {"5 / A, Çarşamba 5. ders: Ayşe Yılmaz bu saatte uygun değil."}},
        {"section-gap",
         Severity::Warning,
         [](Model& m) {
             // Periods 0, 3 and 5 leave 1, 2 and 4 free, which read as 2., 3. and 5. ders. The
             // free periods after the last lesson are not gaps.
             for (int p : {0, 3, 5}) put(m, "5-A", {1, p}, lesson("Matematik", "t1"));
         },
         {"5 / A: Salı günü derslerin arasında boş saat var (2., 3., 5. ders)."}},
        {"plan-missing-hours",
         Severity::Warning,
         [](Model& m) {
             put(m, "5-A", {0, 0}, lesson("Matematik", "t1"));
         },
         {"5 / A: Matematik dersinin 2 saati eksik (1/3)."}},
        {"plan-extra-hours",
         Severity::Warning,
         [](Model& m) {
             // The lower-case spelling must still count towards the plan row, and the message
             // keeps the plan's spelling. Four hours against three planned gives 1 extra; one hour
             // a day keeps the daily cap out of it.
             for (int day : {0, 1, 2, 3}) put(m, "5-A", {day, 0}, lesson("matematik", "t1"));
         },
         {"5 / A: Matematik dersi plandan 1 saat fazla (4/3)."}},
        {"subject-daily-cap",
         Severity::Error,
         [](Model& m) {
             for (int p : {0, 1, 2}) put(m, "5-A", {4, p}, lesson("Matematik", "t1"));
         },
         {"5 / A: Matematik dersi Cuma günü 3 saat; günde en çok 2 saat olabilir."}},
        {"block-split",
         Severity::Warning,
         [](Model& m) {
             put(m, "5-A", {0, 0}, lesson("Matematik", "t1"));
             // Tarih fills the period between the two Matematik hours, so the day has no free
             // period and the split comes only from the lesson in between.
             put(m, "5-A", {0, 1}, lesson("Tarih", "t5"));
             put(m, "5-A", {0, 2}, lesson("Matematik", "t1"));
         },
         {"5 / A: Matematik dersinin Pazartesi günündeki saatleri bitişik değil."}},
        {"off-plan",
         Severity::Warning,
         [](Model& m) {
             // Off-plan hours are added up per lesson: two Satranç periods make one finding of 2
             // hours. The teacher appears in brackets only where the lesson has one, so Drama has
             // none.
             put(m, "5-A", {0, 0}, lesson("Satranç", "t4"));
             put(m, "5-A", {0, 1}, lesson("Satranç", "t4"));
             put(m, "5-A", {0, 2}, lesson("Drama", ""));
         },
         {"5 / A: Satranç dersi (Ali Çelik) ders planında yok (2 saat).",
          "5 / A: Drama dersi ders planında yok (1 saat)."}},
        {"teacher-missing",
         Severity::Error,
         [](Model& m) {
             // An id that is not on the staff list is shown as #x7, so the message still tells
             // which teacher the timetable refers to.
             put(m, "5-B", {0, 0}, lesson("Fizik", "x7"));
         },
         {"Kayıtsız öğretmen (#x7) personel listesinde yok ama programda 1 saat dersi var."}},
        {"teacher-daily-cap",
         Severity::Error,
         [](Model& m) {
             m.teachers["t2"].max_daily = 1;
             put(m, "5-B", {3, 0}, lesson("Türkçe", "t2"));
             put(m, "5-B", {3, 1}, lesson("Türkçe", "t2"));
         },
         {"Mehmet Demir Perşembe günü 2 derste; günlük sınırı 1."}},
        {"teacher-consecutive",
         Severity::Warning,
         [](Model& m) {
             m.teachers["t2"].consecutive_lessons = 2;
             // Periods 1 to 3 form one run of three, reported as 2.–4. and compared with the limit
             // of 2.
             for (int p : {1, 2, 3}) put(m, "5-B", {0, p}, lesson("Türkçe", "t2"));
         },
         {"Mehmet Demir Pazartesi günü 2.–4. derslerde peş peşe 3 derste; sınırı 2."}},
        {"teacher-weekly-limit",
         Severity::Warning,
         [](Model& m) {
             m.teachers["t2"].weekly_hours = 1;
             put(m, "5-B", {0, 0}, lesson("Türkçe", "t2"));
             put(m, "5-B", {1, 0}, lesson("Türkçe", "t2"));
         },
         {"Mehmet Demir haftada 2 saat derste; haftalık sınırı 1 saat."}},
        {"teacher-clash",
         Severity::Error,
         [](Model& m) {
             put(m, "5-A", {0, 0}, lesson("Matematik", "t1"));
             // The subjects differ, so the clash rests on the teacher and the slot alone. Neither
             // branch has a shared row that would excuse it.
             put(m, "5-B", {0, 0}, lesson("Geometri", "t1"));
         },
         {"Ayşe Yılmaz Pazartesi 1. ders saatinde 2 şubede birden derste: 5 / A ve 5 / B."}},
        {"room-clash",
         Severity::Error,
         [](Model& m) {
             m.settings.rooms = {{"r1", "Laboratuvar"}};
             // The room is set on the plan row, not on the placed lesson, so the check has to find
             // the row behind each lesson. Different teachers keep this apart from a teacher
             // clash.
             section(m, "5-A").plan[0].room_id = "r1";
             section(m, "5-B").plan = {row("p1", "Türkçe", "t2")};
             section(m, "5-B").plan[0].room_id = "r1";
             put(m, "5-A", {1, 1}, lesson("Matematik", "t1"));
             put(m, "5-B", {1, 1}, lesson("Türkçe", "t2"));
         },
         {"Laboratuvar Salı 2. ders saatinde 2 derste birden kullanılıyor: 5 / A ve 5 / B."}},
    };
    for (auto const& c : cases) {
        // A fresh model for each case keeps one case's lessons and limits out of the next.
        Model model = school({"5-A", "5-B"});
        section(model, "5-A").plan = {row("p1", "Matematik", "t1", 3)};
        section(model, "5-B").plan = {};
        // Runs after the base plans are set, so a case may edit or replace them, as room-clash
        // does, and before staff(model), so the directory is made from the finished model.
        c.build(model);
        auto const findings = schedule_check(model, staff(model));
        // Compares the whole list, so a missing, repeated or reordered message fails as well as a
        // wrong text.
        EXPECT_EQ(messages_of(findings, c.code), c.messages) << c.code;
        for (auto const& finding : findings) {
            if (finding.code == c.code) {
                EXPECT_EQ(finding.severity, c.severity) << c.code;
            }
        }
    }
}

TEST(ScheduleCheck, InactiveTeacherOnlyWarns) {
    Model model = school({"5-A"});
    put(model, "5-A", {0, 0}, lesson("Tarih", "t1"));
    // The directory is written by hand so that t1 is listed but not active. That is a different
    // finding from teacher-missing, where the id is not listed at all.
    Directory const directory({{"t1", "Ayşe Yılmaz", false}}, {});
    auto const findings = schedule_check(model, directory);
    EXPECT_EQ(messages_of(findings, "teacher-inactive"),
              (std::vector<std::string>{"Ayşe Yılmaz pasif ama programda 1 saat dersi var."}));
}

TEST(ScheduleCheck, SharedLessonInThreeBranchesIsNoClashButUnrelatedBranchesAre) {
    Model model = school({"5-A", "5-B", "5-C", "6-A"});
    model.settings.rooms = {{"r1", "Spor Salonu"}};
    for (auto const* key : {"5-A", "5-B", "5-C"}) {
        // The common shared id s1 ties the three rows together. Without it, the same teacher and
        // room in one slot would count as clashes.
        section(model, key).plan = {shared_row("p1", "Beden Eğitimi", "t6", "s1", 1)};
        section(model, key).plan[0].room_id = "r1";
        put(model, key, {0, 0}, lesson("Beden Eğitimi", "t6"));
    }
    auto findings = schedule_check(model, staff(model));
    EXPECT_TRUE(messages_of(findings, "teacher-clash").empty());
    EXPECT_TRUE(messages_of(findings, "room-clash").empty());
    EXPECT_TRUE(messages_of(findings, "shared-out-of-sync").empty());

    // 6-A has no row with s1, so its lesson is unrelated to the shared one. The clash then lists
    // all four branches of the slot, not just the newcomer and one other.
    put(model, "6-A", {0, 0}, lesson("Atletizm", "t6"));
    findings = schedule_check(model, staff(model));
    EXPECT_EQ(messages_of(findings, "teacher-clash"),
              (std::vector<std::string>{"Mustafa Öztürk Pazartesi 1. ders saatinde 4 şubede birden derste: 5 "
                                        "/ A, 5 / B, 5 / C ve 6 / A."}));
}

TEST(ScheduleCheck, SharedLessonMissingInSomeBranches) {
    Model model = school({"5-A", "5-B", "5-C"});
    for (auto const* key : {"5-A", "5-B", "5-C"})
        section(model, key).plan = {shared_row("p1", "Beden", "t6", "s1", 1)};
    // Only 5-A gets the lesson. The check must give one finding that names both sides, the branch
    // that has it and the two that lack it.
    put(model, "5-A", {2, 3}, lesson("Beden", "t6"));
    auto const findings = schedule_check(model, staff(model));
    EXPECT_EQ(messages_of(findings, "shared-out-of-sync"),
              (std::vector<std::string>{
                  "Ortak ders Beden (5 / A, 5 / B ve 5 / C): Çarşamba 4. ders saatinde 5 / A şubesinde var "
                  "ama 5 / B ve 5 / C şubesinde yok. Ortak ders bütün şubelerinde aynı saatte olmalı."}));
    // Stops the test here when there are no findings, since front() on an empty vector is
    // undefined.
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().code, "shared-out-of-sync");  // errors before the missing-hours warnings
}

TEST(ScheduleCheck, FewerPeriodsKeepsLessonsAndReportsThemOutside) {
    Model model = school({"5-A"});
    put(model, "5-A", {0, 7}, lesson("Müzik", "t3"));
    auto hours = model.settings.class_hours;
    // Drops the eighth period, while the lesson sits in period 7, the eighth counted from zero.
    hours.pop_back();
    model = set_class_hours(std::move(model), hours);
    // The lesson must survive the shorter day: the grid stays wide enough to hold it, and the
    // check reports it instead of the change deleting it.
    EXPECT_EQ(section(model, "5-A").grid.at({0, 7})->subject, "Müzik");
    EXPECT_EQ(
        messages_of(schedule_check(model, staff(model)), "outside-periods"),
        (std::vector<std::string>{
            "5 / A, Pazartesi 8. ders: Müzik tanımlı ders saatlerinin dışında (günde 7 ders saati var)."}));
}

}  // namespace
}  // namespace kelvora::engine
