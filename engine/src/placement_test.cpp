/*
 * Exercises placing, clearing and moving lessons, and the maps that foretell where a lesson may
 * land, on one small school of four branches. shared_school builds the model, staff makes the
 * directory from it, and tests then add lessons, locks or limits before the call under test.
 * Operations return a new model, which some tests feed into the next step. Refusal messages are
 * compared in full, so their wording is pinned too. Slots are {day, period}, both counted from
 * zero, with Monday as day 0.
 */
#include "placement.h"
#include "fixtures.h"
#include "schedule_check.h"

#include <gtest/gtest.h>
#include <functional>

namespace kelvora::engine {
namespace {

using testing::lesson;
using testing::put;
using testing::row;
using testing::school;
using testing::section;
using testing::shared_row;
using testing::staff;

// Branches 5-A, 5-B, 5-C share physical education (t6); 6-A is unrelated.
Model shared_school() {
    Model model = school({"5-A", "5-B", "5-C", "6-A"});
    for (auto const* key : {"5-A", "5-B", "5-C"}) {
        section(model, key).plan = {shared_row("p1", "Beden Eğitimi", "t6", "s1"),
                                    row("p2", "Matematik", "", 4)};
    }
    // Index 1 is p2, created above without a teacher. Three different teachers let these branches
    // hold Matematik at the same time without a clash, which the move test with partners relies
    // on.
    section(model, "5-A").plan[1].teacher_id = "t1";
    section(model, "5-B").plan[1].teacher_id = "t2";
    section(model, "5-C").plan[1].teacher_id = "t3";
    // t1 and t6 also teach in the branches above; the clash cases build on that overlap.
    section(model, "6-A").plan = {row("p1", "Fizik", "t1", 3), row("p2", "Atletizm", "t6", 2)};
    return model;
}

// The key must name an existing branch, as the lookup result is used directly.
Place at(Model const& model, char const* key, Slot slot) {
    return model.find_section(key)->grid.at(slot);
}

// Placing goes through 5-B and clearing through 5-C, so the effect must not depend on which
// sharing branch is used.
TEST(Placement, SharedLessonPlacedInOneBranchAppearsInAllAndClearsInAll) {
    Model const model = shared_school();
    auto const directory = staff(model);
    auto const placed = place_row(model, directory, "5-B", {1, 2}, "p1");
    ASSERT_TRUE(placed.applied) << (placed.violations.empty() ? "" : placed.violations[0].message);
    for (auto const* key : {"5-A", "5-B", "5-C"})
        EXPECT_EQ(at(placed.model, key, {1, 2}), (Place{lesson("Beden Eğitimi", "t6")})) << key;
    EXPECT_EQ(placed.changed.size(), 3u);
    EXPECT_FALSE(at(model, "5-A", {1, 2}));  // the old model is untouched

    auto const cleared = clear_slot(placed.model, directory, "5-C", {1, 2});
    ASSERT_TRUE(cleared.applied);
    for (auto const* key : {"5-A", "5-B", "5-C"}) EXPECT_FALSE(at(cleared.model, key, {1, 2})) << key;
}

TEST(Placement, PlacingOverASharedLessonEmptiesItsPartners) {
    Model model = shared_school();
    auto const directory = staff(model);
    model = place_row(model, directory, "5-A", {0, 0}, "p1").model;
    // 5-A replaces the shared lesson with its own; if the other two kept it, the lesson would be
    // out of step.
    auto const change = place_row(model, directory, "5-A", {0, 0}, "p2");
    ASSERT_TRUE(change.applied);
    EXPECT_EQ(at(change.model, "5-A", {0, 0})->subject, "Matematik");
    EXPECT_FALSE(at(change.model, "5-B", {0, 0}));
    EXPECT_FALSE(at(change.model, "5-C", {0, 0}));
}

TEST(Placement, RefusalsLeaveTheModelUnchanged) {
    struct Case {
        char const* name;
        // Takes the model by mutable reference so a case can add its setup before the refused
        // call.
        std::function<Change(Model&, Directory const&)> act;
        char const* code;
        char const* message;
    };
    std::vector<Case> const cases{
        {"unknown branch",
         [](Model& m, Directory const& d) {
             return place_row(m, d, "9-Z", {0, 0}, "p1");
         },
         "section-missing", "Şube bulunamadı."},
        {"locked slot",
         [](Model& m, Directory const& d) {
             // Period 1 reads as the 2nd lesson. No branch prefix is expected, because the lock is
             // in the branch being edited.
             section(m, "6-A").locks = {{0, 1}};
             return place_row(m, d, "6-A", {0, 1}, "p1");
         },
         "locked", "Pazartesi 2. ders sabitlenmiş; önce kilidi kaldırın."},
        {"locked partner slot",
         [](Model& m, Directory const& d) {
             // 5-A itself is free; the lock is in a branch written along with it, so the message
             // starts with that branch's label.
             section(m, "5-C").locks = {{2, 0}};
             return place_row(m, d, "5-A", {2, 0}, "p1");
         },
         "locked", "5 / C: Çarşamba 1. ders sabitlenmiş; önce kilidi kaldırın."},
        {"non-work day",
         [](Model& m, Directory const& d) {
             return place_row(m, d, "6-A", {5, 0}, "p1");
         },
         "non-work-day", "Cumartesi çalışma günü değil."},
        {"beyond the periods",
         [](Model& m, Directory const& d) {
             return place_row(m, d, "6-A", {0, 8}, "p1");
         },
         "outside-periods", "9. ders saati tanımlı değil."},
        {"teacher busy in a partner's slot",
         [](Model& m, Directory const& d) {
             // The lesson would go to 5-A, 5-B and 5-C, yet the message names just 6 / A: the
             // sharing branches form one unit and do not clash with one another.
             put(m, "6-A", {3, 3}, lesson("Atletizm", "t6"));
             return place_row(m, d, "5-A", {3, 3}, "p1");
         },
         "teacher-clash", "Mustafa Öztürk Perşembe 4. ders saatinde 6 / A şubesinde derste."},
        {"teacher unavailable",
         [](Model& m, Directory const& d) {
             m.teachers["t1"].unavailable = {{0, 0}};
             return place_row(m, d, "6-A", {0, 0}, "p1");
         },
         "teacher-unavailable", "Ayşe Yılmaz Pazartesi 1. ders saatinde uygun değil."},
        {"teacher daily maximum",
         [](Model& m, Directory const& d) {
             m.teachers["t1"].max_daily = 1;
             // Period 0 is already taught, so adding period 5 raises the day from 1 to 2, above
             // the maximum of 1. Using different periods keeps a teacher clash from coming first.
             put(m, "5-A", {0, 0}, lesson("Matematik", "t1"));
             return place_row(m, d, "6-A", {0, 5}, "p1");
         },
         "teacher-daily-cap", "Ayşe Yılmaz Pazartesi günü en çok 1 derse girebilir."},
        {"subject daily maximum",
         [](Model& m, Directory const& d) {
             section(m, "6-A").plan[0].max_per_day = 1;
             put(m, "6-A", {4, 0}, lesson("Fizik", "t1"));
             return place_row(m, d, "6-A", {4, 1}, "p1");
         },
         "subject-daily-cap", "Fizik dersi Cuma günü en çok 1 saat olabilir."},
        {"room in use",
         [](Model& m, Directory const& d) {
             m.settings.rooms = {{"r1", "Laboratuvar"}};
             section(m, "6-A").plan[0].room_id = "r1";
             // The room belongs to the plan row, so the lesson put into 5-A has to match this row
             // for the room to count as taken.
             section(m, "5-A").plan[1].room_id = "r1";
             put(m, "5-A", {1, 1}, lesson("Matematik", "t1"));
             put(m, "5-A", {1, 1}, lesson("Matematik", "t1"));
             m.teachers["t1"].max_daily = 8;
             // With t1 in both lessons the teacher clash would be found before the room clash, and
             // only the first violation is compared.
             section(m, "6-A").plan[0].teacher_id = "t9";
             return place_row(m, d, "6-A", {1, 1}, "p1");
         },
         "room-clash", "Laboratuvar Salı 2. ders saatinde 5 / A şubesinin dersinde kullanılıyor."},
        {"shared lesson to another branch",
         [](Model& m, Directory const& d) {
             // Assigned back to m, so the model compared at the end already holds the shared
             // lesson.
             m = place_row(m, d, "5-A", {0, 0}, "p1").model;
             return move_cell(m, d, {"5-A", {0, 0}}, {"6-A", {0, 1}});
         },
         "shared-move", "Ortak ders başka bir şubeye taşınamaz; aynı şubede başka bir saate taşıyın."},
        {"moving onto the same teacher in another branch",
         [](Model& m, Directory const& d) {
             put(m, "6-A", {0, 0}, lesson("Fizik", "t1"));
             put(m, "5-A", {2, 0}, lesson("Matematik", "t1"));
             // The target in 5-A is empty; the refusal comes from 6-A, where t1 teaches at that
             // time.
             return move_cell(m, d, {"5-A", {2, 0}}, {"5-A", {0, 0}});
         },
         "teacher-clash", "Ayşe Yılmaz Pazartesi 1. ders saatinde 6 / A şubesinde derste."},
        {"move from a locked slot",
         [](Model& m, Directory const& d) {
             put(m, "6-A", {0, 0}, lesson("Fizik", "t1"));
             // The lock is on the source, which a move changes as well as the target.
             section(m, "6-A").locks = {{0, 0}};
             return move_cell(m, d, {"6-A", {0, 0}}, {"6-A", {0, 3}});
         },
         "locked", "Pazartesi 1. ders sabitlenmiş; önce kilidi kaldırın."},
    };
    for (auto const& c : cases) {
        // Built afresh so that one case's locks and limits do not reach the next.
        Model model = shared_school();
        auto const directory = staff(model);
        auto const change = c.act(model, directory);
        EXPECT_FALSE(change.applied) << c.name;
        // ASSERT ends the test on an empty list, before element 0 is read.
        ASSERT_FALSE(change.violations.empty()) << c.name;
        EXPECT_EQ(change.violations[0].code, c.code) << c.name;
        EXPECT_EQ(change.violations[0].message, c.message) << c.name;
        // `model` carries the case's own setup by now, so equality shows that the refused call
        // itself changed nothing.
        EXPECT_EQ(change.model, model) << c.name;
    }
}

TEST(Placement, RepeatedFindingsOfPartnerWritesAreReportedOnce) {
    Model model = shared_school();
    auto const directory = staff(model);
    // The three branch writes give findings with the same code, teacher and slot, so one of them
    // remains.
    model.teachers["t6"].unavailable = {{0, 4}};
    auto const change = place_row(model, directory, "5-A", {0, 4}, "p1");
    ASSERT_EQ(change.violations.size(), 1u);
    EXPECT_EQ(change.violations[0].code, "teacher-unavailable");
}

TEST(Placement, MovesWithinABranchCarryPartnersAlong) {
    Model model = shared_school();
    auto const directory = staff(model);
    model = place_row(model, directory, "5-A", {0, 0}, "p1").model;
    // 5-A and 5-B hold a lesson at the target and 5-C holds none, so the move must exchange in two
    // branches and simply shift in the third.
    put(model, "5-A", {0, 3}, lesson("Matematik", "t1"));
    put(model, "5-B", {0, 3}, lesson("Matematik", "t2"));
    auto const moved = move_cell(model, directory, {"5-A", {0, 0}}, {"5-A", {0, 3}});
    ASSERT_TRUE(moved.applied) << (moved.violations.empty() ? "" : moved.violations[0].message);
    for (auto const* key : {"5-A", "5-B", "5-C"})
        EXPECT_EQ(at(moved.model, key, {0, 3})->subject, "Beden Eğitimi") << key;
    EXPECT_EQ(at(moved.model, "5-A", {0, 0})->subject, "Matematik");
    EXPECT_EQ(at(moved.model, "5-B", {0, 0})->subject, "Matematik");
    EXPECT_FALSE(at(moved.model, "5-C", {0, 0}));
    // Compares the number of findings before and after, not their content.
    EXPECT_TRUE(schedule_check(moved.model, directory).size() == schedule_check(model, directory).size());
}

TEST(Placement, MovesBetweenBranchesExchangeAndEmptyMovesChangeNothing) {
    Model model = shared_school();
    auto const directory = staff(model);
    put(model, "6-A", {1, 0}, lesson("Fizik", "t1"));
    put(model, "5-B", {2, 0}, lesson("Matematik", "t2"));
    // Neither subject is in the plan of its new branch, so the exchange shows that a move does not
    // need a plan row there.
    auto const moved = move_cell(model, directory, {"6-A", {1, 0}}, {"5-B", {2, 0}});
    ASSERT_TRUE(moved.applied);
    EXPECT_EQ(at(moved.model, "5-B", {2, 0})->subject, "Fizik");
    EXPECT_EQ(at(moved.model, "6-A", {1, 0})->subject, "Matematik");

    // An empty source counts as applied with no changes, not as a refusal.
    auto const nothing = move_cell(model, directory, {"6-A", {4, 4}}, {"6-A", {4, 5}});
    EXPECT_TRUE(nothing.applied);
    EXPECT_TRUE(nothing.changed.empty());
    EXPECT_EQ(nothing.model, model);
}

TEST(Feasibility, RowMapMatchesPlacingAtEverySlot) {
    Model model = shared_school();
    auto const directory = staff(model);
    // Two different obstacles: t6 busy in an unrelated branch on Monday, and below it a lock in a
    // partner branch on Tuesday.
    put(model, "6-A", {0, 2}, lesson("Atletizm", "t6"));
    section(model, "5-B").locks = {{1, 1}};
    auto const map = row_feasibility(model, directory, "5-A", "p1");
    // Seven days, weekend included, by eight periods: 56 entries.
    ASSERT_EQ(map.size(), 7u * 8u);
    for (auto const& entry : map) {
        // Tries a real placement on the same model for each entry, so the map and place_row must
        // agree on both verdict and message.
        auto const change = place_row(model, directory, "5-A", entry.slot, "p1");
        // 5-A holds no lessons, so nothing can be swapped and Allowed is the one positive verdict
        // to expect.
        EXPECT_EQ(entry.drop == Drop::Allowed, change.applied) << slot_label(entry.slot);
        if (!change.applied) {
            EXPECT_EQ(entry.reason, change.violations[0].message) << slot_label(entry.slot);
        } else {
            // The slots in 5-B and 5-C that would be written along with 5-A.
            EXPECT_EQ(entry.partners.size(), 2u);
        }
    }
    auto const refused = [&](Slot slot) {
        for (auto const& entry : map) {
            if (entry.slot == slot) return entry.drop == Drop::Refused;
        }
        return false;
    };
    EXPECT_TRUE(refused({0, 2}));
    EXPECT_TRUE(refused({1, 1}));
    EXPECT_TRUE(refused({6, 0}));
    EXPECT_FALSE(refused({0, 3}));
}

TEST(Feasibility, MoveMapCountsItsOwnSlotAndMarksSwaps) {
    Model model = shared_school();
    auto const directory = staff(model);
    put(model, "6-A", {0, 0}, lesson("Fizik", "t1"));
    put(model, "6-A", {0, 1}, lesson("Atletizm", "t6"));
    // t1 also teaches the Fizik cell being moved, which rules out {2, 2} for it although 6-A is
    // empty there.
    put(model, "5-A", {2, 2}, lesson("Matematik", "t1"));
    auto const map = move_feasibility(model, directory, {"6-A", {0, 0}});
    auto const drop_at = [&](Slot slot) {
        for (auto const& entry : map) {
            if (entry.slot == slot) return entry.drop;
        }
        return Drop::Refused;
    };
    EXPECT_EQ(drop_at({0, 0}), Drop::Unchanged);
    // Atletizm would go back to {0, 0}, where t6 has no other lesson, so the exchange is possible.
    EXPECT_EQ(drop_at({0, 1}), Drop::Swaps);
    EXPECT_EQ(drop_at({0, 5}), Drop::Allowed);
    EXPECT_EQ(drop_at({2, 2}), Drop::Refused);
    // Day 6 is Sunday, in the map but not a work day.
    EXPECT_EQ(drop_at({6, 1}), Drop::Refused);
}

}  // namespace
}  // namespace kelvora::engine
