/*
 * Checks how the generator explains the hours it could not place: the kind, the hours, the
 * structured causes and the Turkish sentence shown to the user. Each test sets up a timetable
 * small enough to force one particular failure, or stops the run early, and then reads
 * result.unplaced or result.root_causes. Many sentences are compared in full, so a change of
 * wording in the generator has to be made here too.
 */
#include "fixture.h"

#include <gtest/gtest.h>
#include <functional>

namespace kelvora::engine::generator {
namespace {

using testing::Fixture;
using testing::row;

// Records a failure unless there is exactly one entry, yet still returns something readable so the
// caller's checks can run. The reference normally points into the result, so callers keep the
// result in a variable of their own.
UnplacedEntry const& only_entry(GenerateResult const& result) {
    EXPECT_EQ(result.unplaced.size(), 1u);
    static UnplacedEntry const none;
    return result.unplaced.empty() ? none : result.unplaced.front();
}

TEST(UnplacedReasonTest, TeachersThatCannotTeach) {
    struct Case {
        char const* name;
        // Empty for an ordinary lesson; otherwise the groups of a split lesson, each with its own
        // teacher.
        std::vector<PlanPart> parts;
        bool inactive;
        char const* kind;
        std::string reason;
    };
    Case const cases[] = {
        {"one missing teacher",
         {},
         false,
         "teacher-missing",
         "9 / A: Matematik (Kayıtsız öğretmen (#t9)) dersinin 2 saati yerleştirilemedi. Öğretmeni personel "
         "listesinde yok (silinmiş "
         "olabilir); plandan başka bir öğretmen seçin."},
        {"a missing teacher among several",
         {{"Almanca", "t1", std::nullopt}, {"Fransızca", "t9", std::nullopt}},
         false,
         "teacher-missing",
         "9 / A: Almanca / Fransızca (Ayşe Kaya ve Kayıtsız öğretmen (#t9)) dersinin 2 saati "
         "yerleştirilemedi. Kayıtsız öğretmen (#t9) "
         "personel listesinde yok (silinmiş olabilir); plandan başka bir öğretmen seçin."},
        {"inactive teacher",
         {},
         true,
         "teacher-inactive",
         "9 / A: Matematik (Ayşe Kaya) dersinin 2 saati yerleştirilemedi. Ayşe Kaya pasif; plandan başka bir "
         "öğretmen seçin."},
    };
    for (auto const& c : cases) {
        Fixture fixture(4, {0, 1});
        fixture.teacher("t1", "Ayşe Kaya", !c.inactive);
        // Teacher t9 is never added to the directory, which makes it the missing one; t1 is
        // registered and only switched to inactive.
        auto plan = row("p1", "Matematik", c.inactive ? "t1" : "t9", 2);
        if (!c.parts.empty()) {
            plan.groups = c.parts;
            plan.subject = "Almanca / Fransızca";
            // The row itself names the registered t1, so the missing t9 can be found only by
            // looking through the groups.
            plan.teacher_id = "t1";
        }
        fixture.section("c1-1", "9 / A").plan = {plan};
        auto const result = fixture.generate();
        auto const& entry = only_entry(result);
        EXPECT_EQ(entry.kind, c.kind) << c.name;
        EXPECT_EQ(entry.reason, c.reason) << c.name;
        // All 8 slots of the week are free, so both hours fail because of the teacher and not for
        // lack of room.
        EXPECT_EQ(entry.hours, 2) << c.name;
        EXPECT_EQ(entry.plan_id, "p1") << c.name;
    }
}

// Two branches sharing a physical education lesson.
Fixture shared_pair(int hours_a, int hours_b) {
    Fixture fixture(3, {0, 1});
    fixture.teacher("t1", "Ayşe Kaya");
    // The rows have different plan ids; only the equal shared_id joins them into one lesson, which
    // lets t1 be in both sections at once.
    auto a = row("p1", "Beden Eğitimi", "t1", hours_a);
    a.shared_id = "s1";
    auto b = row("p4", "Beden Eğitimi", "t1", hours_b);
    b.shared_id = "s1";
    fixture.section("c1-1", "9 / A").plan = {a};
    fixture.section("c1-2", "9 / B").plan = {b};
    return fixture;
}

TEST(UnplacedReasonTest, SharedLessonsThatCannotBePlaced) {
    {
        // Weekly hours of 2 and 3 contradict each other, so nothing of the lesson is placed and
        // each section gets its own entry.
        auto const fixture = shared_pair(2, 3);
        auto const result = fixture.generate();
        ASSERT_EQ(result.unplaced.size(), 2u);
        EXPECT_EQ(result.unplaced[0].reason,
                  "9 / A: Beden Eğitimi (Ayşe Kaya) dersinin 2 saati yerleştirilemedi. Ders 9 / A ve 9 / B "
                  "şubelerinin ortak dersidir. Ortak dersin tanımı "
                  "şubeler arasında farklı (öğretmen, haftalık saat, günlük en çok saat ya da derslik); "
                  "planı düzeltin.");
        EXPECT_EQ(result.unplaced[1].kind, "shared-mismatch");
        EXPECT_EQ(result.unplaced[1].section_key, "c1-2");
    }
    {
        auto const fixture = shared_pair(2, 2);
        GenerateOptions options;
        // Section c1-2 stays fixed and cannot receive the shared hours, so c1-1 loses both of its
        // hours and is the only one reported.
        options.section_keys = std::vector<std::string>{"c1-1"};
        auto const result = fixture.generate(options);
        auto const& entry = only_entry(result);
        EXPECT_EQ(entry.kind, "shared-blocked");
        EXPECT_EQ(entry.reason,
                  "9 / A: Beden Eğitimi (Ayşe Kaya) dersinin 2 saati yerleştirilemedi. Ders 9 / A ve 9 / B "
                  "şubelerinin ortak dersidir. 9 / B bu "
                  "üretime dahil değil; ortak ders yalnız bütün şubeleri birlikte seçilince yerleştirilir "
                  "(sabit şubedeki saatleri korunur).");
        EXPECT_EQ(entry.shared_sections, (std::vector<std::string>{"c1-1", "c1-2"}));
        // Widening the choice first adds the partner section and so avoids the refusal tested
        // above.
        EXPECT_EQ(widen_section_choice(fixture.model, {"c1-1"}), (std::vector<std::string>{"c1-1", "c1-2"}));
    }
    {
        // In "fill" mode branch A keeps the shared lesson at Monday 1; branch B
        // holds another lesson there, so the mirror cannot land.
        auto fixture = shared_pair(1, 1);
        fixture.section("c1-1", "9 / A").grid.set({0, 0}, Cell{"Beden Eğitimi", "t1", {}});
        // This lesson is in no plan and t2 is not registered, yet in Fill mode it still occupies
        // the slot.
        fixture.section("c1-2", "9 / B").grid.set({0, 0}, Cell{"Müzik", "t2", {}});
        GenerateOptions options;
        options.mode = Mode::Fill;
        auto const result = fixture.generate(options);
        auto const& entry = only_entry(result);
        // Branch A already has its hour, so only branch B is missing one.
        EXPECT_EQ(entry.section_key, "c1-2");
        EXPECT_EQ(entry.kind, "shared-cell-taken");
        EXPECT_EQ(entry.reason,
                  "9 / B: Beden Eğitimi (Ayşe Kaya) dersinin 1 saati yerleştirilemedi. Ders 9 / A ve 9 / B "
                  "şubelerinin ortak dersidir. Ortak "
                  "dersin başka şubede sabitlenen saatinde bu şubenin hücresi dolu ya da kilitli.");
    }
}

TEST(UnplacedReasonTest, OverCapacityLeavesNoFreeSlot) {
    {
        Fixture fixture(2, {0});
        fixture.teacher("t1", "Ayşe Kaya");
        // Three hours meet two slots. The daily cap is 3, so it cannot be the reason, and the one
        // hour left over is due to the full week alone.
        fixture.section("c1-1", "9 / A").plan = {row("p1", "Matematik", "t1", 3, 3)};
        auto const result = fixture.generate();
        auto const& entry = only_entry(result);
        EXPECT_EQ(entry.kind, "no-free-slot");
        EXPECT_EQ(entry.reason,
                  "9 / A: Matematik (Ayşe Kaya) dersinin 1 saati yerleştirilemedi. Şubenin haftalık "
                  "programında boş (kilitsiz) ders saati kalmadı.");
        EXPECT_FALSE(result.stats.complete);
        EXPECT_EQ(result.stats.placed_hours, 2);
        EXPECT_EQ(result.stats.unplaced_hours, 1);
    }
    {
        auto fixture = shared_pair(3, 3);
        // One day of three periods, with the caps raised to 3 below, leaves the lock on branch B
        // as the only obstacle.
        fixture.model.settings.work_days = {0};
        fixture.model.sections[0].plan[0].max_per_day = 3;
        fixture.model.sections[1].plan[0].max_per_day = 3;
        // Branch B can use periods 0 and 1 only, so two of the three shared hours fit. The last
        // slot is still free in branch A, but a shared hour needs it free in both, and the missing
        // hour is reported for each section.
        fixture.section("c1-2", "9 / B").locks = {{0, 2}};
        auto const result = fixture.generate();
        ASSERT_EQ(result.unplaced.size(), 2u);
        for (auto const& entry : result.unplaced) {
            EXPECT_EQ(entry.hours, 1);
            EXPECT_NE(
                entry.reason.find("Ortak dersin şubelerinde aynı anda boş (kilitsiz) ders saati kalmadı."),
                std::string::npos)
                << entry.reason;
        }
    }
}

// Before the reasons per lesson, the result names what was planned over the
// slots it has, as the plan check does, with the hours too many.
TEST(UnplacedReasonTest, RootCausesComeFromThePlanCheck) {
    struct Cause {
        std::string code;
        std::string about;  // teacher, room or branch
        int over;
    };
    // The order matters: a finding about a teacher or room may also list sections, so the section
    // is used only when neither is set.
    auto about = [](Finding const& finding) {
        if (finding.teacher_id) return *finding.teacher_id;
        if (finding.room_id) return *finding.room_id;
        return finding.section_keys.empty() ? std::string() : finding.section_keys.front();
    };
    struct Case {
        char const* name;
        // Edits the fixture after its teachers are registered and before it is generated.
        std::function<void(Fixture&)> plan;
        std::vector<Cause> expected;
    };
    // Each case has two days of two periods, so 4 slots a week. In the first, 5 hours are one too
    // many for the section and for its teacher; the daily cap of 3 would allow 6 and adds no
    // cause.
    Case const cases[] = {
        {"branch and teacher over their week",
         [](Fixture& f) { f.section("c1-1", "9 / A").plan = {row("p1", "Matematik", "t1", 5, 3)}; },
         {{"section-over-capacity", "c1-1", 1}, {"teacher-over-availability", "t1", 1}}},
        {"teacher away",
         [](Fixture& f) {
             // Three of the four slots are blocked, so t1 can give one of the two planned hours
             // and is over by 1, while the section itself has room.
             f.model.teachers["t1"].unavailable = {{0, 0}, {0, 1}, {1, 0}};
             f.section("c1-1", "9 / A").plan = {row("p1", "Matematik", "t1", 2, 2)};
         },
         {{"teacher-over-availability", "t1", 1}}},
        {"room asked for too often",
         [](Fixture& f) {
             f.model.settings.rooms.push_back({"lab", "Laboratuvar"});
             f.section("c1-1", "9 / A").plan = {row("p1", "Kimya", "t1", 3, 2)};
             f.section("c1-2", "9 / B").plan = {row("p1", "Fizik", "t2", 3, 2)};
             // Both rows use the same room: 3 + 3 = 6 hours for 4 slots, which is 2 too many. Each
             // section and each teacher needs only 3 of 4 slots, so the room is the single cause.
             f.model.sections[0].plan[0].room_id = "lab";
             f.model.sections[1].plan[0].room_id = "lab";
         },
         {{"room-over-capacity", "lab", 2}}},
        {"everything fits",
         [](Fixture& f) { f.section("c1-1", "9 / A").plan = {row("p1", "Matematik", "t1", 4, 2)}; },
         {}},
    };
    for (auto const& c : cases) {
        Fixture fixture(2, {0, 1});
        fixture.teacher("t1", "Ayşe Kaya");
        fixture.teacher("t2", "Can Demir");
        c.plan(fixture);
        auto const result = fixture.generate();
        // Findings are flattened to text such as "room-over-capacity lab 2", so a failed
        // comparison prints readable lists; -1 stands for a finding without over_hours.
        std::vector<std::string> got;
        for (auto const& finding : result.root_causes)
            got.push_back(finding.code + " " + about(finding) + " " +
                          std::to_string(finding.over_hours.value_or(-1)));
        std::vector<std::string> expected;
        for (auto const& cause : c.expected)
            expected.push_back(cause.code + " " + cause.about + " " + std::to_string(cause.over));
        EXPECT_EQ(got, expected) << c.name;
        // In these cases the timetable is incomplete exactly when a root cause is named; the last
        // case fills all four slots and names none.
        EXPECT_EQ(result.root_causes.empty(), result.stats.complete) << c.name;
    }
}

TEST(UnplacedReasonTest, CausesPerFreeSlot) {
    // Monday only, three periods. Ayşe Kaya is away in the first period and
    // teaches branch B (not generated) in the second; the room is taken by
    // branch B in the third.
    Fixture fixture(3, {0});
    fixture.teacher("t1", "Ayşe Kaya");
    fixture.teacher("t2", "Mehmet Demir");
    fixture.model.settings.rooms = {{"r1", "Fizik Laboratuvarı"}};
    fixture.model.teachers["t1"].unavailable = {{0, 0}};
    auto& b = fixture.section("c1-2", "9 / B");
    auto lab = row("p1", "Fizik", "t2", 1);
    lab.room_id = "r1";
    b.plan = {row("p2", "Kimya", "t1", 1), lab};
    b.grid.set({0, 1}, Cell{"Kimya", "t1", {}});
    // The cell names no room; it is the plan row for Fizik in this branch that ties the lesson to
    // r1.
    b.grid.set({0, 2}, Cell{"Fizik", "t2", {}});
    // A daily cap of 3 covers both hours, so each of the three slots is refused only for the
    // obstacle prepared in it.
    auto kimya = row("p1", "Kimya", "t1", 2, 3);
    kimya.room_id = "r1";
    fixture.section("c1-1", "9 / A").plan = {kimya};
    GenerateOptions options;
    // Leaving out branch B fixes its lessons in place, so the generator cannot solve the conflict
    // by moving them.
    options.section_keys = std::vector<std::string>{"c1-1"};
    auto const result = fixture.generate(options);
    auto const& entry = only_entry(result);
    EXPECT_EQ(entry.kind, "slot-causes");
    EXPECT_EQ(entry.reason,
              "9 / A: Kimya (Ayşe Kaya) dersinin 2 saati yerleştirilemedi. Şubenin boş 3 ders saatinden: 1 "
              "saatte Ayşe Kaya uygun değil "
              "(Pazartesi); 1 saatte Ayşe Kaya başka şubede derste (Pazartesi; 9 / B); 1 saatte Fizik "
              "Laboratuvarı başka derste kullanılıyor "
              "(Pazartesi).");
    // The structured causes follow the order of the sentence but hold ids in place of names: c1-2
    // for 9 / B and r1 for the laboratory.
    ASSERT_EQ(entry.causes.size(), 3u);
    EXPECT_EQ(entry.causes[1].code, "teacher-busy");
    EXPECT_EQ(entry.causes[1].section_keys, std::vector<std::string>{"c1-2"});
    EXPECT_EQ(entry.causes[2].room_ids, std::vector<std::string>{"r1"});
}

TEST(UnplacedReasonTest, DailyLimits) {
    // Monday only: the lesson may take one period a day; the teacher's second
    // lesson is refused by her daily limit of one.
    Fixture fixture(3, {0});
    fixture.teacher("t1", "Ayşe Kaya");
    fixture.model.teachers["t1"].max_daily = 1;
    // After the first hour both the lesson's cap and the teacher's limit of 1 are used up. The
    // sentence names the lesson's cap, so that one takes precedence in the explanation.
    fixture.section("c1-1", "9 / A").plan = {row("p1", "Fizik", "t1", 2, 1)};
    auto result = fixture.generate();
    ASSERT_EQ(result.unplaced.size(), 1u);
    EXPECT_EQ(result.unplaced[0].reason,
              "9 / A: Fizik (Ayşe Kaya) dersinin 1 saati yerleştirilemedi. Şubenin boş 2 ders saatinden: "
              "Pazartesi günü dersin günlük en çok 1 "
              "saat sınırı dolu.");

    // The section already exists, so this replaces its plan. Two different lessons of one hour
    // each stay within their own caps, which leaves the teacher's limit as the only obstacle.
    fixture.section("c1-1", "9 / A").plan = {row("p1", "Fizik", "t1", 1), row("p2", "Kimya", "t1", 1)};
    result = fixture.generate();
    ASSERT_EQ(result.unplaced.size(), 1u);
    // Only the cause is compared, so the test does not depend on which of the two lessons was left
    // out.
    EXPECT_NE(
        result.unplaced[0].reason.find(
            "Şubenin boş 2 ders saatinden: Pazartesi günü Ayşe Kaya günlük en çok 1 ders sınırına ulaştı."),
        std::string::npos)
        << result.unplaced[0].reason;
    EXPECT_EQ(result.unplaced[0].causes.at(0).limit, 1);
}

TEST(UnplacedReasonTest, StoppedBeforeTheSearchEnded) {
    Fixture fixture(4, {0, 1});
    fixture.teacher("t1", "Ayşe Kaya");
    fixture.section("c1-1", "9 / A").plan = {row("p1", "Matematik", "t1", 2)};
    auto generator = Generator::start(fixture.model, fixture.directory(), {});
    ASSERT_TRUE(generator.has_value());
    // Stopped before any run() call, so nothing is placed and all 4 x 2 = 8 slots remain suitable.
    // The reason must then blame the early stop and not a rule.
    generator.value()->stop();
    auto const result = generator.value()->result();
    EXPECT_TRUE(result.stats.cancelled);
    auto const& entry = only_entry(result);
    EXPECT_EQ(entry.reason,
              "9 / A: Matematik (Ayşe Kaya) dersinin 2 saati yerleştirilemedi. Şubenin boş 8 ders saatinden: "
              "8 uygun saat var ama arama "
              "tamamlanmadan durduruldu.");
}

}  // namespace
}  // namespace kelvora::engine::generator
