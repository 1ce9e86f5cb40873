/*
 * Tests plan_check by finding code and exact message text. A table-driven test starts from a small
 * two-section school and changes it just enough to trigger one code. The tests after it cover what
 * a single change cannot show: the order of findings, checks that suppress others, shared lessons,
 * lock clashes and teachers who are needed together. Since messages_of picks out one code, other
 * findings of the same model do not disturb a case.
 */
#include "plan_check.h"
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

// Checks the sections whose plan is not empty, with the fixture staff as the directory. A test
// that needs other keys or an altered directory calls plan_check directly.
std::vector<Finding> check(Model const& model) {
    auto const keys = planned_sections(model);
    return plan_check(model, staff(model), keys);
}

// One model per plan-check code, with the exact message it must give.
TEST(PlanCheck, EveryCodeWithItsMessage) {
    // build alters a fresh base model, and messages lists the texts expected for code, in the
    // order found. The plan-empty case leaves messages empty because the loop below handles it
    // separately.
    struct Case {
        char const* code;
        Severity severity;
        std::function<void(Model&)> build;
        std::vector<std::string> messages;
    };
    std::vector<Case> const cases{
        {"no-periods",
         Severity::Error,
         [](Model& m) { m.settings.class_hours.clear(); },
         {"Ders saatleri tanımlı değil."}},
        {"no-work-days",
         Severity::Error,
         [](Model& m) { m.settings.work_days.clear(); },
         {"Çalışma günü seçilmemiş."}},
        {"lock-outside-grid",
         Severity::Error,
         [](Model& m) {
             // The cell is filled as well as locked because check_locks passes over locks on empty
             // cells. Period 0 is valid, so it is day 5, a Saturday, that puts the lock outside
             // the grid.
             put(m, "5-A", {5, 0}, lesson("Müzik", "t1"));
             section(m, "5-A").locks = {{5, 0}};
         },
         {"5 / A: sabitlenen Müzik dersi (Cumartesi 1. ders) çalışılmayan bir günde ya da tanımlı ders "
          "saatlerinin dışında."}},
        {"lock-teacher-unavailable",
         Severity::Error,
         [](Model& m) {
             // Day 1 and period 2 read as "Salı 3. ders" in the message, since both count from
             // zero.
             put(m, "5-A", {1, 2}, lesson("Matematik", "t1"));
             section(m, "5-A").locks = {{1, 2}};
             m.teachers["t1"].unavailable = {{1, 2}};
         },
         {"5 / A: sabitlenen Matematik dersinde Ayşe Yılmaz Salı 3. ders saatinde uygun değil."}},
        {"lock-off-plan",
         Severity::Warning,
         [](Model& m) {
             // The only plan row of 5-A is Matematik with t1, so this lesson matches no row.
             put(m, "5-A", {0, 0}, lesson("Satranç", "t2"));
             section(m, "5-A").locks = {{0, 0}};
         },
         {"5 / A: sabitlenen Satranç dersi (Pazartesi 1. ders) ders planında yok."}},
        {"plan-empty", Severity::Warning, [](Model& m) { section(m, "5-B").plan.clear(); }, {}},
        {"plan-no-subject",
         Severity::Error,
         [](Model& m) {
             // A subject of spaces must count as empty, which shows that it is trimmed. The split
             // row below has a subject of its own, so its finding can only come from the blank
             // second part.
             section(m, "5-A").plan.push_back(row("p9", "  ", "t1"));
             auto split = row("p8", "Dil", "t1");
             split.groups = {{"İngilizce", "t1", std::nullopt}, {"", "t2", std::nullopt}};
             section(m, "5-A").plan.push_back(split);
         },
         {"5 / A: ders adı boş bir plan satırı var.",
          "5 / A: Dil bölünen grubunda ders adı boş bir parça var."}},
        {"plan-invalid-hours",
         Severity::Warning,
         [](Model& m) { section(m, "5-A").plan[0].weekly_hours = 0; },
         {"5 / A: Matematik dersinin haftalık saati girilmemiş; ders yerleştirilmez."}},
        {"plan-duplicate",
         Severity::Warning,
         [](Model& m) { section(m, "5-A").plan.push_back(row("p9", "MATEMATİK", "t1")); },
         {"5 / A: MATEMATİK dersi aynı öğretmenle planda birden çok satırda; satırları birleştirin."}},
        {"plan-daily-cap",
         Severity::Error,
         [](Model& m) {
             // Four days at 1 hour reach 4 of the 5 hours; with a fifth work day the row would
             // just fit.
             m.settings.work_days = {0, 1, 2, 3};
             section(m, "5-A").plan[0] = row("p1", "Matematik", "t1", 5, 1);
         },
         {"5 / A: Matematik haftada 5 saat ama günde en çok 1 saat × 4 gün = 4 saat yerleştirilebilir. "
          "Günlük en çok saati artırın ya da haftalık saati azaltın."}},
        {"plan-split-invalid",
         Severity::Error,
         [](Model& m) {
             // The room has to exist, so that its name can appear in the message.
             m.settings.rooms = {{"r1", "Dil Sınıfı"}};
             auto split = row("p9", "Dil", "t3");
             // Both the teacher and the room repeat, and each gets its own finding, the teacher's
             // first.
             split.groups = {{"İngilizce", "t3", "r1"}, {"Almanca", "t3", "r1"}};
             section(m, "5-A").plan.push_back(split);
         },
         {"5 / A: Dil bölünen grubunda Zeynep Kaya birden çok parçada; aynı saatte işlenen parçaların "
          "öğretmenleri farklı olmalı.",
          "5 / A: Dil bölünen grubunda Dil Sınıfı birden çok parçada; bir derslik aynı saatte tek grubu "
          "alır."}},
        {"plan-room-missing",
         Severity::Error,
         [](Model& m) { section(m, "5-A").plan[0].room_id = "r7"; },
         {"5 / A: Matematik dersinin dersliği derslik listesinde yok (silinmiş olabilir). Başka bir derslik "
          "seçin ya da dersliği kaldırın."}},
        {"plan-no-teacher",
         Severity::Warning,
         [](Model& m) {
             section(m, "5-A").plan[0].teacher_id.reset();
             auto split = row("p9", "Dil", "");
             // The second part has neither subject nor teacher, so the message falls back to
             // "(adsız)". The first part has a teacher and adds nothing to the expected list.
             split.groups = {{"İngilizce", "t4", std::nullopt}, {"", std::nullopt, std::nullopt}};
             section(m, "5-A").plan.push_back(split);
         },
         {"5 / A: Matematik dersinin öğretmeni seçilmemiş; ders öğretmensiz yerleştirilir.",
          "5 / A: Dil bölünen grubunda (adsız) parçasının öğretmeni seçilmemiş; parça öğretmensiz "
          "yerleştirilir."}},
        {"plan-teacher-missing",
         Severity::Error,
         [](Model& m) { section(m, "5-A").plan[0].teacher_id = "x9"; },
         {"5 / A: Matematik dersinin öğretmeni personel listesinde yok (silinmiş olabilir). Başka bir "
          "öğretmen seçin."}},
        {"plan-teacher-days",
         Severity::Error,
         [](Model& m) {
             // At 2 a day over five days the daily maximum allows 10 hours, so no daily cap error
             // hides the day check. Closing three whole days leaves 2 × 2 = 4 hours for the 6
             // planned.
             section(m, "5-A").plan[0] = row("p1", "Matematik", "t1", 6, 2);
             for (int day : {0, 1, 2}) {
                 for (int p = 0; p < 8; ++p) m.teachers["t1"].unavailable.push_back({day, p});
             }
         },
         {"5 / A: Matematik haftada 6 saat ama Ayşe Yılmaz uygun olduğu günlerde bu derse en çok 4 saat "
          "girebilir (Pazartesi, Salı ve Çarşamba günü hiç uygun değil)."}},
        {"shared-single",
         Severity::Warning,
         [](Model& m) { section(m, "5-A").plan[0].shared_id = "s3"; },
         {"5 / A: Matematik ortak ders olarak işaretli ama başka şubede eşi yok; tek şubenin dersi gibi "
          "yerleştirilir."}},
        {"lock-over-plan",
         Severity::Warning,
         [](Model& m) {
             // Two locks against one weekly hour. They lie on different days, so the daily maximum
             // plays no part.
             section(m, "5-A").plan[0].weekly_hours = 1;
             for (int day : {0, 1}) {
                 put(m, "5-A", {day, 0}, lesson("Matematik", "t1"));
                 section(m, "5-A").locks.push_back({day, 0});
             }
         },
         {"5 / A: Matematik dersinin sabitlenen saatleri (2) plandaki haftalık saati (1) aşıyor."}},
        {"lock-daily-cap",
         Severity::Error,
         [](Model& m) {
             // Both locks fall on the same day, which breaks a daily maximum of 1 although the
             // row's two weekly hours cover them.
             section(m, "5-A").plan[0].max_per_day = 1;
             for (int p : {0, 1}) {
                 put(m, "5-A", {2, p}, lesson("Matematik", "t1"));
                 section(m, "5-A").locks.push_back({2, p});
             }
         },
         {"5 / A: Matematik dersinin Çarşamba günü sabitlenen saatleri (2) günlük en çok saati (1) aşıyor."}},
        {"section-over-capacity",
         Severity::Error,
         [](Model& m) {
             // 40 hours at 8 a day fit the row exactly, so the excess shows up only for the
             // section as a whole once Tarih makes it 41.
             section(m, "5-A").plan[0].weekly_hours = 40;
             section(m, "5-A").plan[0].max_per_day = 8;
             section(m, "5-A").plan.push_back(row("p2", "Tarih", "t5", 1));
             // The locked cell is empty and so takes an hour away: 40 - 1 = 39, and the plan is 2
             // hours over.
             section(m, "5-A").locks = {{4, 7}};
         },
         {"5 / A: planın toplamı 41 saat, haftalık kapasite 39 saat (1 saat sabitlenmiş hücrelerle kapalı). "
          "2 saat fazla."}},
        {"teacher-over-availability",
         Severity::Error,
         [](Model& m) {
             // The 9 hours here and the 2 of Matematik in 5-A make 11. A daily limit of 2 over
             // five days allows 10, so the teacher is over although each row fits by itself.
             section(m, "5-B").plan.push_back(row("p2", "Geometri", "t1", 9, 2));
             m.teachers["t1"].max_daily = 2;
         },
         {"Ayşe Yılmaz: planlardaki toplam yükü 11 saat ama haftada en çok 10 saat derse girebilir (uygun "
          "olmadığı saatler, günde en çok 2 ders düşüldü)."}},
        {"teacher-over-weekly-limit",
         Severity::Warning,
         [](Model& m) { m.teachers["t1"].weekly_hours = 1; },
         {"Ayşe Yılmaz: planlardaki toplam yükü 2 saat, haftalık sınırı 1 saat."}},
        {"room-over-capacity",
         Severity::Error,
         [](Model& m) {
             m.settings.rooms = {{"r1", "Spor Salonu"}};
             // One work day leaves the room 8 hours. Rows of 6 and 3 hours each fit alone and have
             // different teachers, so it is the room that is over, by 1.
             m.settings.work_days = {0};
             section(m, "5-A").plan[0] = row("p1", "Beden", "t6", 6, 8);
             section(m, "5-A").plan[0].room_id = "r1";
             section(m, "5-B").plan[0] = row("p1", "Beden", "t7", 3, 8);
             section(m, "5-B").plan[0].room_id = "r1";
         },
         {"Spor Salonu: bu dersliği isteyen derslerin toplamı 9 saat ama haftada 8 ders saati var. 1 saat "
          "fazla."}},
        {"lock-teacher-clash",
         Severity::Error,
         [](Model& m) {
             put(m, "5-A", {0, 3}, lesson("Matematik", "t1"));
             // This lesson is not in the plan of 5-B; the clash is still found because teachers
             // are read from the locked cell.
             put(m, "5-B", {0, 3}, lesson("Geometri", "t1"));
             section(m, "5-A").locks = {{0, 3}};
             section(m, "5-B").locks = {{0, 3}};
         },
         {"Ayşe Yılmaz Pazartesi 4. ders saatinde birden çok şubede sabitlenmiş: 5 / A ve 5 / B."}},
    };
    // The model is rebuilt for each case, so no change leaks into the next one.
    for (auto const& c : cases) {
        Model model = school({"5-A", "5-B"});
        section(model, "5-A").plan = {row("p1", "Matematik", "t1")};
        section(model, "5-B").plan = {row("p1", "Türkçe", "t2")};
        c.build(model);
        auto const findings = check(model);
        auto const found = messages_of(findings, c.code);
        if (std::string(c.code) == "plan-empty") {
            // An empty plan is not among the branches checked by default.
            std::vector<std::string> const keys{"5-B"};
            auto const direct = plan_check(model, staff(model), keys);
            EXPECT_EQ(messages_of(direct, c.code), (std::vector<std::string>{"5 / B: ders planı boş."}));
            continue;
        }
        EXPECT_EQ(found, c.messages) << c.code;
        // The severity is checked on each finding with the code. plan-invalid-hours also exists as
        // an error, so its case must trigger the warning alone.
        for (auto const& finding : findings) {
            if (finding.code == c.code) {
                EXPECT_EQ(finding.severity, c.severity) << c.code;
            }
        }
    }
}

TEST(PlanCheck, ErrorsComeFirstAndAnInvalidDailyMaximumStopsTheRow) {
    Model model = school({"5-A"});
    // The second row has three faults: 50 weekly hours, a daily maximum of 0 and an unknown
    // teacher. Only the daily maximum may be reported, because check_row stops there.
    section(model, "5-A").plan = {row("p1", "Resim", "", 2), row("p2", "Müzik", "x9", 50, 0)};
    auto const findings = check(model);
    ASSERT_FALSE(findings.empty());
    // Once a warning has been seen, each later finding must be a warning too; an error after it
    // fails the test.
    bool warning_seen = false;
    for (auto const& finding : findings) {
        if (finding.severity == Severity::Warning)
            warning_seen = true;
        else
            EXPECT_FALSE(warning_seen) << finding.code;
    }
    EXPECT_EQ(messages_of(findings, "plan-invalid-hours"),
              (std::vector<std::string>{"5 / A: Müzik dersinin günlük en çok saati en az 1 olmalı."}));
    EXPECT_TRUE(messages_of(findings, "plan-teacher-missing").empty());
    EXPECT_TRUE(messages_of(findings, "plan-daily-cap").empty());
}

TEST(PlanCheck, InactiveTeacherFailsTheRowButNotTheLoadChecks) {
    Model model = school({"5-A"});
    // 30 hours would break both limits set below if the teacher were active. At 8 a day the row
    // stays under its daily cap, so that error is not what silences the day check.
    section(model, "5-A").plan = {row("p1", "Matematik", "t1", 30, 8)};
    model.teachers["t1"].max_daily = 1;
    model.teachers["t1"].weekly_hours = 2;
    auto teachers = staff(model).teachers();
    teachers[0].active = false;
    // This directory has no section names, so the expected message shows the bare key "5-A"
    // instead of "5 / A".
    Directory const directory(teachers, {});
    std::vector<std::string> const keys{"5-A"};
    auto const findings = plan_check(model, directory, keys);
    EXPECT_EQ(messages_of(findings, "plan-teacher-inactive"),
              (std::vector<std::string>{
                  "5-A: Matematik dersinin öğretmeni Ayşe Yılmaz pasif. Başka bir öğretmen seçin."}));
    EXPECT_TRUE(messages_of(findings, "teacher-over-availability").empty());
    EXPECT_TRUE(messages_of(findings, "teacher-over-weekly-limit").empty());
    EXPECT_TRUE(messages_of(findings, "plan-teacher-days").empty());
}

TEST(PlanCheck, SharedLessonsCountOnceAndMustAgree) {
    Model model = school({"5-A", "5-B", "5-C"});
    model.settings.rooms = {{"r1", "Spor Salonu"}};
    for (auto const* key : {"5-A", "5-B", "5-C"}) {
        auto shared = shared_row("p1", "Beden Eğitimi", "t6", "s1", 3);
        shared.room_id = "r1";
        section(model, key).plan = {shared};
    }
    // The limit equals the hours of one shared lesson, so it holds only if the three sections
    // count once; counted separately they would make 9.
    model.teachers["t6"].weekly_hours = 3;
    auto findings = check(model);
    EXPECT_TRUE(messages_of(findings, "teacher-over-weekly-limit").empty());
    EXPECT_TRUE(messages_of(findings, "room-over-capacity").empty());
    EXPECT_TRUE(messages_of(findings, "shared-mismatch").empty());

    // The teacher and the weekly hours now differ in 5-C, and these are the two fields that the
    // second message must name.
    section(model, "5-C").plan[0].teacher_id = "t7";
    section(model, "5-C").plan[0].weekly_hours = 2;
    // The copy keeps the shared id, so 5-B holds two rows of the same shared lesson, which is an
    // error of its own. push_back copes with an argument taken from the same vector.
    section(model, "5-B").plan.push_back(section(model, "5-B").plan[0]);
    section(model, "5-B").plan[1].id = "p2";
    // The new subject lets the message tell the two rows apart; it does not count as a difference
    // between the sections.
    section(model, "5-B").plan[1].subject = "Jimnastik";
    findings = check(model);
    // Both findings are errors, so they stay in the order found: the one from the section's own
    // check, then the comparison across sections. 5-B is named once in the second although it has
    // two rows.
    EXPECT_EQ(
        messages_of(findings, "shared-mismatch"),
        (std::vector<std::string>{"5 / B: Beden Eğitimi ve Jimnastik aynı ortak dersin satırı olarak "
                                  "işaretli; bir şubede ortak dersin tek satırı olabilir.",
                                  "Ortak ders Beden Eğitimi (5 / A, 5 / B ve 5 / C): öğretmen ve haftalık "
                                  "saat şubeler arasında farklı. Ortak ders bütün şubelerde aynı öğretmen, "
                                  "saat ve derslikle tanımlanmalı; ders yerleştirilmez."}));
}

TEST(PlanCheck, LockedSharedLessonIsOneUnitButUnrelatedRoomsClash) {
    Model model = school({"5-A", "5-B", "5-C"});
    model.settings.rooms = {{"r1", "Laboratuvar"}};
    for (auto const* key : {"5-A", "5-B"}) {
        section(model, key).plan = {shared_row("p1", "Beden", "t6", "s1")};
        put(model, key, {0, 0}, lesson("Beden", "t6"));
        // In slot {0, 0} both sections hold the same shared lesson, which must not clash. Slot {1,
        // 1} is filled below with unrelated lessons.
        section(model, key).locks = {{0, 0}, {1, 1}};
    }
    auto fizik = row("p2", "Fizik", "t1");
    fizik.room_id = "r1";
    section(model, "5-A").plan.push_back(fizik);
    auto kimya = row("p1", "Kimya", "t2");
    kimya.room_id = "r1";
    section(model, "5-C").plan = {kimya};
    put(model, "5-A", {1, 1}, lesson("Fizik", "t1"));
    // Kimya is not in the plan of 5-B, so this lock brings in its teacher but no room. That is why
    // the teacher clash names 5-B and 5-C, and the room clash 5-A and 5-C.
    put(model, "5-B", {1, 1}, lesson("Kimya", "t2"));
    put(model, "5-C", {1, 1}, lesson("Kimya", "t2"));
    section(model, "5-C").locks = {{1, 1}};
    auto const findings = check(model);
    EXPECT_TRUE(messages_of(findings, "lock-teacher-clash").size() == 1);
    EXPECT_EQ(messages_of(findings, "lock-teacher-clash"),
              (std::vector<std::string>{
                  "Mehmet Demir Salı 2. ders saatinde birden çok şubede sabitlenmiş: 5 / B ve 5 / C."}));
    EXPECT_EQ(messages_of(findings, "lock-room-clash"),
              (std::vector<std::string>{
                  "Laboratuvar Salı 2. ders saatinde birden çok derse sabitlenmiş: 5 / A ve 5 / C."}));
}

TEST(PlanCheck, TeacherDaysForSeveralTeachersTogether) {
    Model model = school({"5-A"});
    // 5 hours at 1 a day just fit five work days, so a shortage can only come from the teachers'
    // free time.
    auto split = row("p1", "Dil", "t1", 5, 1);
    split.groups = {{"İngilizce", "t1", std::nullopt}, {"Almanca", "t2", std::nullopt}};
    section(model, "5-A").plan = {split};
    // Each teacher misses a different day, and the split row needs both at once, so Monday and
    // Tuesday both drop out: 3 days × 1 hour = 3 of the 5 hours.
    for (int p = 0; p < 8; ++p) {
        model.teachers["t1"].unavailable.push_back({0, p});
        model.teachers["t2"].unavailable.push_back({1, p});
    }
    auto const findings = check(model);
    EXPECT_EQ(messages_of(findings, "plan-teacher-days"),
              (std::vector<std::string>{
                  "5 / A: Dil haftada 5 saat ama Ayşe Yılmaz ve Mehmet Demir birlikte uygun oldukları "
                  "saatlerde bu derse en çok 3 saat girebilir (Pazartesi ve Salı günü hiç uygun değil)."}));
}

}  // namespace
}  // namespace kelvora::engine
