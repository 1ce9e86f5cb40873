// Edits and placements on a model kept open by handle: each must give the
// same timetable as the same request on the document, keep the version it
// started from open (the caller's undo steps are those versions), and answer
// a view patch that turns the old written document into the new one.

#include "api/api.h"
#include "api/model_store.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace kelvora::engine {
namespace {

using nlohmann::json;

// Takes the request by value, so a test can pass a brace literal directly and still go on changing
// and resending a request of its own.
json call(json request) {
    return api::call(request);
}

// Builds seven rows whatever the working days are, each cell an object with empty subject and
// teacher. The period count must agree with the class hours of the document the grid goes into.
json empty_week(int periods) {
    json week = json::array();
    for (int day = 0; day < 7; ++day) {
        json row = json::array();
        for (int period = 0; period < periods; ++period) row.push_back({{"subject", ""}, {"teacher", ""}});
        week.push_back(row);
    }
    return week;
}

// Three branches of two classes, three teachers, a room, a PE lesson shared by
// 5-A and 5-B, a split language lesson in 6-A, two placed lessons and a lock.
json fixture() {
    // Four periods, which is why the grids below are built with empty_week(4).
    json const hours = json::array({{{"startTime", "08:30"}, {"endTime", "09:10"}},
                                    {{"startTime", "09:20"}, {"endTime", "10:00"}},
                                    {{"startTime", "10:10"}, {"endTime", "10:50"}},
                                    {{"startTime", "11:00"}, {"endTime", "11:40"}}});
    // The same row goes into the plans of 5-A and 5-B, and the common sharedId ties the two
    // together. Row ids repeat between branches: p1 is also the language row of 6-A, so a request
    // has to name the section along with the row.
    json pe = {{"id", "p1"},        {"subject", "Beden Eğitimi"},
               {"teacherId", "t3"}, {"weeklyHours", 2},
               {"maxPerDay", 2},    {"block", true},
               {"sharedId", "s1"},  {"roomId", "r1"}};
    json maths = {{"id", "p2"},       {"subject", "Matematik"}, {"teacherId", "t1"},
                  {"weeklyHours", 4}, {"maxPerDay", 2},         {"block", false}};
    // A split row names its teachers twice: t1 stands on the row itself and again in the first
    // group, while t2 appears in the second group alone.
    json language = {{"id", "p1"},
                     {"subject", "Almanca / Fransızca"},
                     {"teacherId", "t1"},
                     {"weeklyHours", 2},
                     {"maxPerDay", 1},
                     {"block", false},
                     {"groups", json::array({{{"subject", "Almanca"}, {"teacherId", "t1"}},
                                             {{"subject", "Fransızca"}, {"teacherId", "t2"}}})}};
    // 5-B has the same maths row under the same id p2, but taught by t2. Together with t2's
    // unavailable cell [2, 0] this gives the refused placement further down.
    json maths_b = maths;
    maths_b["teacherId"] = "t2";
    json a = empty_week(4);
    // Day 0, period 0 is also the cell locked for 5-A below, so the edits on row p2 of 5-A meet a
    // lesson that is both placed and locked.
    a[0][0] = {{"subject", "Matematik"}, {"teacher", "t1"}};
    json six = empty_week(4);
    // Day 1, period 2 is the cell that the lock, move and clear cases address. Grid cells name
    // their teacher under "teacher", where plan rows use "teacherId".
    six[1][2] = {{"subject", "Almanca / Fransızca"},
                 {"teacher", "t1"},
                 {"groups", json::array({{{"subject", "Almanca"}, {"teacher", "t1"}},
                                         {{"subject", "Fransızca"}, {"teacher", "t2"}}})}};
    return {{"settings",
             {{"classHours", hours},
              {"workDays", {0, 1, 2, 3, 4}},
              {"rooms", json::array({{{"id", "r1"}, {"name", "Spor Salonu"}}})},
              {"plans", {{"5-A", {pe, maths}}, {"5-B", {pe, maths_b}}, {"6-A", {language}}}},
              {"locks", {{"5-A", json::array({json::array({0, 0})})}}}}},
            {"timetables", json::array({{{"classId", "5"}, {"section", "A"}, {"schedule", a}},
                                        {{"classId", "5"}, {"section", "B"}, {"schedule", empty_week(4)}},
                                        {{"classId", "6"}, {"section", "A"}, {"schedule", six}}})},
            {"teacher_settings", {{"t2", {{"unavailable", json::array({json::array({2, 0})})}}}}}};
}

// The ids and section keys must match those in fixture(), which refers to teachers by id alone;
// their names stand here.
json directory() {
    return {{"teachers", json::array({{{"id", "t1"}, {"name", "Ayşe Yılmaz"}, {"active", true}},
                                      {{"id", "t2"}, {"name", "Mehmet Demir"}, {"active", true}},
                                      {{"id", "t3"}, {"name", "Fatma Kaya"}, {"active", true}}})},
            {"sections", json::array({{{"key", "5-A"}, {"name", "5. Sınıf / A"}},
                                      {{"key", "5-B"}, {"name", "5. Sınıf / B"}},
                                      {{"key", "6-A"}, {"name", "6. Sınıf / A"}}})}};
}

// Sends the document through a read and takes back what the engine writes. Results are compared
// with this form, because the fixture is put together by hand and need not be laid out as the
// engine would write it.
json written(json const& document) {
    return call({{"op", "read"}, {"document", document}})["document"];
}

// Class "5" and section "A" give "5-A", the form that plans, locks and the sections of a view use
// as their key.
std::string key_of(json const& entry) {
    return entry["classId"].get<std::string>() + "-" + entry["section"].get<std::string>();
}

// What a view keeping the written document does with a patch.
json patched(json document, json const& view) {
    // A reference into the local copy of the document, so the changes below land in the result
    // while the caller's document stays as it was.
    auto& settings = document["settings"];
    // Settings in a view replace the old ones whole, except plans and locks. Those two are set
    // aside and put back, because a view brings them section by section.
    if (view.contains("settings")) {
        json plans = settings["plans"];
        json locks = settings["locks"];
        settings = view["settings"];
        settings["plans"] = std::move(plans);
        settings["locks"] = std::move(locks);
    }
    if (view.contains("teacherSettings")) document["teacher_settings"] = view["teacherSettings"];
    // Indexes the old entries by key, so that a branch the view does not mention keeps its grid.
    std::map<std::string, json> entries;
    for (auto const& entry : document["timetables"]) entries[key_of(entry)] = entry;
    // Each listed section brings its whole plan, locks and entry, which replace the old ones
    // rather than being merged. The view must have a "sections" object even if it is empty, since
    // this lookup on a const value needs the key to exist.
    for (auto const& [key, part] : view["sections"].items()) {
        settings["plans"][key] = part["plan"];
        // A branch without locks has no key at all under locks. An empty array left here would
        // make the result differ from the written document.
        if (part["locks"].empty())
            settings["locks"].erase(key);
        else
            settings["locks"][key] = part["locks"];
        entries[key] = part["entry"];
    }
    std::vector<std::string> order;
    // With an order, the view decides which branches exist and in what sequence: leaving out "5-B"
    // removes it. Without one the old list stands, so a view that adds a branch has to send the
    // order too.
    if (view.contains("order")) {
        for (auto const& key : view["order"]) order.push_back(key.get<std::string>());
    } else {
        for (auto const& entry : document["timetables"]) order.push_back(key_of(entry));
    }
    // Rebuilds all three collections from the order, so a removed branch loses its plan and locks
    // along with its entry. The sequence matters for timetables, which is an array and compares by
    // position; plans and locks are objects and compare by key.
    json timetables = json::array();
    json plans = json::object();
    json locks = json::object();
    for (auto const& key : order) {
        timetables.push_back(entries[key]);
        plans[key] = settings["plans"][key];
        if (settings["locks"].contains(key)) locks[key] = settings["locks"][key];
    }
    // Has to wait until the loop is done, as the loop still reads the old plans and locks through
    // settings.
    settings["plans"] = std::move(plans);
    settings["locks"] = std::move(locks);
    document["timetables"] = std::move(timetables);
    return document;
}

// One request that is sent twice, once with a document and once with a handle; the name marks
// failures through SCOPED_TRACE.
struct Case {
    char const* name;
    json request;  // without document or handle
};

// Every request here must really change the fixture, because the test asserts that a new document
// comes back. Placements, moves and clears bring a directory, the edits do not.
std::vector<Case> cases() {
    // Gives no id, maxPerDay or block. Whatever the engine fills in must come out the same on both
    // paths, or the documents differ.
    json row = {{"subject", "Türkçe"}, {"teacherId", "t2"}, {"weeklyHours", 3}};
    // Keeps id, teacher and hours of p2 and changes the subject alone, while 5-A has a lesson of
    // the old subject at day 0, period 0.
    json renamed = {{"id", "p2"},        {"subject", "Matematik Uygulamaları"},
                    {"teacherId", "t1"}, {"weeklyHours", 4},
                    {"maxPerDay", 2},    {"block", false}};
    // Raises the weekly hours from 2 to 3 and is sent for 5-A. What happens to 5-B is checked
    // through the comparison of whole documents.
    json shared_hours = {{"id", "p1"},        {"subject", "Beden Eğitimi"},
                         {"teacherId", "t3"}, {"weeklyHours", 3},
                         {"maxPerDay", 2},    {"block", true},
                         {"sharedId", "s1"},  {"roomId", "r1"}};
    // The cell numbers follow the fixture. Going from four periods to three, for example, leaves
    // periods 0 to 2, so the lessons at periods 0 and 2 still lie inside the grid.
    return {
        {"add a branch", {{"op", "edit"}, {"action", "addSection"}, {"classId", "6"}, {"sectionId", "B"}}},
        {"remove a branch", {{"op", "edit"}, {"action", "removeSection"}, {"section", "5-B"}}},
        {"add a plan row", {{"op", "edit"}, {"action", "addPlanRow"}, {"section", "6-A"}, {"row", row}}},
        {"rename a subject",
         {{"op", "edit"}, {"action", "updatePlanRow"}, {"section", "5-A"}, {"row", renamed}}},
        {"shared row's hours reach the partner",
         {{"op", "edit"}, {"action", "updatePlanRow"}, {"section", "5-A"}, {"row", shared_hours}}},
        {"remove a placed row",
         {{"op", "edit"}, {"action", "removePlanRow"}, {"section", "5-A"}, {"rowId", "p2"}}},
        {"copy a plan with teachers",
         {{"op", "edit"},
          {"action", "copyPlan"},
          {"source", "5-A"},
          {"targets", {"6-A"}},
          {"copyTeachers", true}}},
        {"lock a cell",
         {{"op", "edit"}, {"action", "toggleLock"}, {"section", "6-A"}, {"day", 1}, {"period", 2}}},
        {"clear a branch", {{"op", "edit"}, {"action", "clearSection"}, {"section", "6-A"}}},
        {"rename the room", {{"op", "edit"}, {"action", "renameRoom"}, {"roomId", "r1"}, {"name", "Salon"}}},
        {"teacher's limits",
         {{"op", "edit"},
          {"action", "setTeacherConstraints"},
          {"teacherId", "t1"},
          {"maxDaily", 3},
          {"unavailable", json::array({json::array({4, 3})})}}},
        {"fewer periods", {{"op", "edit"}, {"action", "setDurations"}, {"count", 3}}},
        {"work days", {{"op", "edit"}, {"action", "setWorkDays"}, {"days", {0, 1, 2, 3, 4, 5}}}},
        {"place a shared row",
         {{"op", "place"},
          {"section", "5-B"},
          {"day", 3},
          {"period", 1},
          {"rowId", "p1"},
          {"directory", directory()}}},
        {"move a lesson",
         {{"op", "move"},
          {"from", {{"section", "6-A"}, {"day", 1}, {"period", 2}}},
          {"to", {{"section", "6-A"}, {"day", 4}, {"period", 0}}},
          {"directory", directory()}}},
        {"clear a cell",
         {{"op", "clear"}, {"section", "6-A"}, {"day", 1}, {"period", 2}, {"directory", directory()}}},
    };
}

// Each case starts from a freshly opened model, so no case sees the changes of another. The
// document path gives the expected result, and the handle path is then held against it.
TEST(HandleOps, EditsOnAnOpenModelMatchTheDocumentPath) {
    json const document = fixture();
    json const before = written(document);
    for (auto const& c : cases()) {
        SCOPED_TRACE(c.name);
        json on_document = c.request;
        on_document["document"] = document;
        json const expected = call(on_document);
        ASSERT_EQ(expected["ok"], true) << expected.dump();
        ASSERT_TRUE(expected.contains("document")) << "the case must change the timetable";

        json const opened = call({{"op", "open"}, {"document", document}});
        int const handle = opened["handle"];
        json on_handle = c.request;
        on_handle["handle"] = handle;
        json const answer = call(on_handle);
        ASSERT_EQ(answer["ok"], true) << answer.dump();
        EXPECT_FALSE(answer.contains("document"));
        EXPECT_EQ(answer["modified"], true);
        int const next = answer["handle"];
        EXPECT_NE(next, handle);
        // Violations are compared where the document path reports them; an answer without that
        // field is not held to have one.
        if (expected.contains("violations")) {
            EXPECT_EQ(answer["violations"], expected["violations"]);
        }

        // The new version is the document path's result; the old one is kept as it was.
        EXPECT_EQ(call({{"op", "write"}, {"handle", next}})["document"], expected["document"]);
        EXPECT_EQ(call({{"op", "write"}, {"handle", handle}})["document"], before);
        // The patch is applied to the written form, not to the raw fixture, because that is the
        // document a view describes changes to.
        EXPECT_EQ(patched(before, answer["view"]), expected["document"]);
        // Asking for the view afterwards, with the old version as base, must give the patch the
        // edit itself answered. Both versions therefore stay open until the end of the case.
        EXPECT_EQ(call({{"op", "view"}, {"handle", next}, {"base", handle}})["view"], answer["view"]);
        EXPECT_EQ(call({{"op", "same"}, {"handle", next}, {"other", handle}})["same"], false);

        // Checks and figures read the open model as they read the document.
        json plan_on_handle = {{"op", "planCheck"}, {"handle", next}, {"directory", directory()}};
        // The document side checks the edited document, so both sides look at the same timetable
        // and the whole answers can be compared.
        json plan_on_document = {
            {"op", "planCheck"}, {"document", expected["document"]}, {"directory", directory()}};
        EXPECT_EQ(call(plan_on_handle), call(plan_on_document));
        json schedule_on_handle = {{"op", "scheduleCheck"}, {"handle", next}, {"directory", directory()}};
        json schedule_on_document = {
            {"op", "scheduleCheck"}, {"document", expected["document"]}, {"directory", directory()}};
        EXPECT_EQ(call(schedule_on_handle), call(schedule_on_document));

        call({{"op", "close"}, {"handle", handle}});
        call({{"op", "close"}, {"handle", next}});
    }
}

TEST(HandleOps, AnEditThatChangesNothingAnswersTheSameHandle) {
    json const opened = call({{"op", "open"}, {"document", fixture()}});
    int const handle = opened["handle"];
    // Taken after the open, so the count already includes this handle. Counts are compared with
    // such a baseline and not with a fixed number, since a test that stops early can leave models
    // open.
    auto const open_before = api::open_model_count();
    // A rename to the name the room already has, the removal of a branch that does not exist, and
    // the work days already set. All three succeed with modified false instead of failing.
    json const unchanged[] = {
        {{"op", "edit"}, {"action", "renameRoom"}, {"roomId", "r1"}, {"name", "Spor Salonu"}},
        {{"op", "edit"}, {"action", "removeSection"}, {"section", "9-Z"}},
        {{"op", "edit"}, {"action", "setWorkDays"}, {"days", {0, 1, 2, 3, 4}}},
    };
    for (auto request : unchanged) {
        request["handle"] = handle;
        json const answer = call(request);
        EXPECT_EQ(answer["ok"], true) << answer.dump();
        EXPECT_EQ(answer["modified"], false) << request.dump();
        EXPECT_EQ(answer["handle"], handle);
        EXPECT_FALSE(answer.contains("view"));
    }
    EXPECT_EQ(api::open_model_count(), open_before);

    // A refused placement opens nothing either: t2 cannot teach on Wednesday's first period.
    json const refused = call({{"op", "place"},
                               {"handle", handle},
                               {"directory", directory()},
                               {"section", "5-B"},
                               {"day", 2},
                               {"period", 0},
                               {"rowId", "p2"}});
    // Row p2 of 5-B is the one t2 teaches, and the cell itself is empty, so t2's unavailable
    // period is what stands in the way.
    EXPECT_EQ(refused["applied"], false);
    EXPECT_FALSE(refused["violations"].empty());
    EXPECT_FALSE(refused.contains("handle"));
    EXPECT_EQ(api::open_model_count(), open_before);
    call({{"op", "close"}, {"handle", handle}});
}

TEST(HandleOps, TwoVersionsWithTheSameTimetableAreTheSame) {
    // Locking a cell and unlocking it again gives a new version equal to the first,
    // which is how an undo history tells that the saved timetable is back.
    int const first = call({{"op", "open"}, {"document", fixture()}})["handle"];
    // This cell of 5-B holds no lesson, so the lock is the one thing that changes.
    json const lock = {
        {"op", "edit"}, {"action", "toggleLock"}, {"section", "5-B"}, {"day", 0}, {"period", 1}};
    json request = lock;
    request["handle"] = first;
    int const locked = call(request)["handle"];
    // The second toggle must go to the locked version. Sent to the first handle again, it would
    // lock the cell once more instead of undoing the lock.
    request["handle"] = locked;
    int const unlocked = call(request)["handle"];
    // A new handle although the content is equal: "same" compares timetables, not handle numbers.
    EXPECT_NE(unlocked, first);
    EXPECT_EQ(call({{"op", "same"}, {"handle", unlocked}, {"other", first}})["same"], true);
    EXPECT_EQ(call({{"op", "same"}, {"handle", locked}, {"other", first}})["same"], false);
    for (int handle : {first, locked, unlocked}) call({{"op", "close"}, {"handle", handle}});
}

TEST(HandleOps, OpeningWithAViewAnswersTheWholeDocument) {
    json const document = fixture();
    json const opened = call({{"op", "open"}, {"document", document}, {"view", true}});
    // patched() reads plans and locks before it looks at the sections, so both start as empty
    // objects. With no timetables here to take an order from, the result is complete only if the
    // view brings the order itself.
    json empty = {{"settings", {{"plans", json::object()}, {"locks", json::object()}}},
                  {"timetables", json::array()},
                  {"teacher_settings", json::object()}};
    EXPECT_EQ(patched(empty, opened["view"]), written(document));
    call({{"op", "close"}, {"handle", opened["handle"]}});
}

TEST(HandleOps, PlanStatusOfSeveralSectionsMatchesEachOnItsOwn) {
    int const handle = call({{"op", "open"}, {"document", fixture()}})["handle"];
    json const statuses =
        call({{"op", "planStatus"}, {"handle", handle}, {"sections", {"5-A", "6-A", "9-Z"}}})["statuses"];
    // The unknown branch 9-Z gets an entry too, hence three. The size is asserted first because
    // looking up an absent key in a const json value is not defined.
    ASSERT_EQ(statuses.size(), 3u);
    for (char const* key : {"5-A", "6-A", "9-Z"}) {
        json one = call({{"op", "planStatus"}, {"handle", handle}, {"section", key}});
        // A single answer carries the ok flag of the call, which the entries of the list do not
        // have.
        one.erase("ok");
        EXPECT_EQ(statuses[key], one) << key;
    }
    // 5-A has its one maths lesson placed and none of its PE hours. The split lesson of 6-A counts
    // once, although two groups with two teachers share the cell.
    EXPECT_EQ(statuses["5-A"]["placed"], 1);
    EXPECT_EQ(statuses["6-A"]["placed"], 1);
    call({{"op", "close"}, {"handle", handle}});
}

TEST(HandleOps, ClosingFreesTheHandle) {
    auto const open_before = api::open_model_count();
    int const handle = call({{"op", "open"}, {"document", fixture()}})["handle"];
    EXPECT_EQ(api::open_model_count(), open_before + 1);
    EXPECT_EQ(call({{"op", "close"}, {"handle", handle}})["closed"], true);
    EXPECT_EQ(api::open_model_count(), open_before);
    // Closing a second time is answered with closed false, and a later request on the handle gets
    // the unknown-handle error.
    EXPECT_EQ(call({{"op", "close"}, {"handle", handle}})["closed"], false);
    json const after = call({{"op", "planStatus"}, {"handle", handle}, {"section", "5-A"}});
    EXPECT_EQ(after["ok"], false);
    EXPECT_EQ(after["error"]["code"], "unknown-handle");
}

TEST(HandleOps, AHandleNamingNoOpenModelIsRefused) {
    int const open = call({{"op", "open"}, {"document", fixture()}})["handle"];
    auto const open_before = api::open_model_count();
    // Besides numbers that name no open model, these are values of the wrong type. The array holds
    // a handle that is open, so it must not be unwrapped, and 1.5 must not be rounded to a whole
    // handle.
    json const bad_handles[] = {0, -1, 999999, "1", 1.5, nullptr, json::array({open})};
    // The place request has no directory, yet the error must still be the one about the handle.
    json const requests[] = {
        {{"op", "edit"}, {"action", "lockAll"}, {"section", "5-A"}},
        {{"op", "place"}, {"section", "5-B"}, {"day", 3}, {"period", 1}, {"rowId", "p1"}},
        {{"op", "feasibility"}, {"section", "5-A"}, {"rowId", "p2"}},
        {{"op", "planCheck"}},
        {{"op", "teacherLoads"}},
        {{"op", "write"}},
        {{"op", "view"}},
    };
    for (auto const& bad : bad_handles) {
        for (auto request : requests) {
            // The loop variable is a copy, so each of the seven bad handles goes into a fresh set
            // of the seven requests, 49 calls in all.
            request["handle"] = bad;
            json const answer = call(request);
            EXPECT_EQ(answer["ok"], false) << request.dump();
            EXPECT_EQ(answer["error"]["code"], "unknown-handle") << request.dump();
            EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty());
        }
    }
    // A good handle with a bad base or other model is refused too.
    EXPECT_EQ(call({{"op", "view"}, {"handle", open}, {"base", 999999}})["error"]["code"], "unknown-handle");
    // The second handle of a request is held to the same rule as the first, and a string in its
    // place gets the same error code.
    EXPECT_EQ(call({{"op", "same"}, {"handle", open}, {"other", "x"}})["error"]["code"], "unknown-handle");
    // The baseline was taken with the one good model open, so equality here shows that no refused
    // request opened or closed a model.
    EXPECT_EQ(api::open_model_count(), open_before);
    call({{"op", "close"}, {"handle", open}});
}

}  // namespace
}  // namespace kelvora::engine
