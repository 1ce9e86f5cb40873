/*
 * Checks that a weekly timetable can be replaced only on the basis of its latest revision, and
 * what follows for history, restore, change notices and uploaded files. SetUp() signs in and loads
 * the branches; document() builds a small valid body, a test alters it if needed, and save() posts
 * it with its base. An accepted save answers with a new revision that the next one has to carry.
 * The database is used directly to count messages, pick out students and plant another
 * institution's row.
 */
#include "signed_in.h"

#include "db/record_store.h"
#include "document.h"

#include <atomic>
#include <set>
#include <thread>

namespace kelvora::api {
namespace {

// The weekly timetable's compare-and-swap saves, its history and restore,
// change notices and the documents per branch, over the seeded demo data.
class TimetableTest : public testing::SignedIn {
protected:
    // A document with one lesson on Monday's first period of each branch.
    nlohmann::json document(const std::vector<std::pair<std::string, std::string>>& lessons) {
        auto timetables = nlohmann::json::array();
        for (const auto& [branch, subject] : lessons) {
            // A schedule is seven days, each a list of periods. Days without lessons stay in as
            // empty arrays, so that an index keeps meaning the same day.
            auto week = nlohmann::json::array();
            for (int day = 0; day < 7; ++day) week.push_back(nlohmann::json::array());
            week[0].push_back({{"subject", subject}, {"teacher", "7"}});
            timetables.push_back({{"classId", class_of(branch)}, {"section", branch}, {"schedule", week}});
        }
        return {{"company_id", company},
                {"settings", {{"workDays", {0, 1, 2, 3, 4}}, {"dayStartTime", "08:30"}}},
                {"timetables", timetables},
                {"teacher_settings", nlohmann::json::object()}};
    }

    // Ids are compared as JSON text, which for a number is its plain digits. The branches must
    // have been loaded by SetUp(); one not among them gets class "1".
    std::string class_of(const std::string& branch) {
        for (const auto& row : branches)
            if (row["id"].dump() == branch) return row["classes_id"].dump();
        return "1";
    }

    nlohmann::json save(nlohmann::json body, const std::string& base, int status = 200) {
        // An empty base leaves the field out, which is how a first save is made. The body is a
        // copy, so the caller's document does not gain a base_revision.
        if (!base.empty()) body["base_revision"] = base;
        return post("/v1/timetable/create-new", body, status);
    }

    // Counts the whole table whatever the company, so a test has to compare the number before and
    // after its own action.
    std::int64_t outbox_count() {
        auto session = context->db().reader();
        auto row = session.prepare("SELECT COUNT(*) FROM outbox");
        row.step();
        return row.int64(0);
    }

    // Signing in comes first because the branch list is fetched through the API. The notice test
    // needs two branches, one to change and one to leave alone.
    void SetUp() override {
        SignedIn::SetUp();
        branches = get(scoped("/v1/classesBranch/list"));
        ASSERT_GE(branches.size(), 2u);
        first = branches[0]["id"].dump();
        second = branches[1]["id"].dump();
    }

    nlohmann::json branches;
    std::string first, second;
};

TEST_F(TimetableTest, SavesOnlyOnTheRevisionItWasLoadedFrom) {
    EXPECT_TRUE(get(scoped("/v1/timetable/list-new")).is_null());
    // Nothing stored yet: a base names a version that does not exist.
    save(document({{first, "Matematik"}}), "made-up", 409);
    auto saved = save(document({{first, "Matematik"}}), "");
    auto revision = saved["revision"].get<std::string>();
    ASSERT_FALSE(revision.empty());
    // The number of notices is in the answer when the save asked for them with notify_changes, as
    // a later test does.
    EXPECT_FALSE(saved.contains("notified"));
    auto loaded = get(scoped("/v1/timetable/list-new"));
    EXPECT_EQ(loaded["revision"], revision);
    EXPECT_EQ(loaded["timetables"][0]["schedule"][0][0]["subject"], "Matematik");

    // Saving without a base, or on the first revision once a later one exists, is refused and changes
    // nothing.
    auto later = save(document({{first, "Fizik"}}), revision)["revision"].get<std::string>();
    for (const auto& stale : {std::string{}, revision}) {
        auto refused = save(document({{first, "Kimya"}}), stale, 409);
        EXPECT_EQ(refused["message"], "Ders programı siz düzenlerken başka biri tarafından kaydedildi.");
    }
    EXPECT_EQ(get(scoped("/v1/timetable/list-new"))["revision"], later);
    // The one entry is the replaced "Matematik": the current version is not listed, and the two
    // refused saves added nothing.
    EXPECT_EQ(get(scoped("/v1/timetable/history")).size(), 1u);
}

TEST_F(TimetableTest, OfRacingSavesOnOneBaseExactlyOneWinsAndNoVersionIsLost) {
    auto base = save(document({{first, "Matematik"}}), "")["revision"].get<std::string>();
    constexpr int k_racers = 6;
    std::atomic<int> ready{0};
    // Sized before the threads start, so each can write its own element without the vector moving
    // underneath.
    std::vector<int> statuses(k_racers);
    std::vector<std::thread> racers;
    for (int i = 0; i < k_racers; ++i) {
        auto body = document({{first, "Ders " + std::to_string(i)}});
        body["base_revision"] = base;
        // The text is made on the main thread and i is copied, since both body and i are gone or
        // changed by the next turn of the loop. The racers then wait for one another, so that the
        // six requests start close together on the same base.
        racers.emplace_back([&, i, text = body.dump()] {
            ++ready;
            while (ready < k_racers) std::this_thread::yield();
            statuses[static_cast<std::size_t>(i)] = send("POST", "/v1/timetable/create-new", text).status;
        });
    }
    for (auto& racer : racers) racer.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), k_racers - 1);
    // The base went into the history; the winner is current.
    auto history = get(scoped("/v1/timetable/history"));
    ASSERT_EQ(history.size(), 1u);
    // The position of the 200 is the racer's number, which is also in the subject it sent, so the
    // stored timetable can be matched to the accepted save.
    auto winner = std::find(statuses.begin(), statuses.end(), 200) - statuses.begin();
    EXPECT_EQ(get(scoped("/v1/timetable/list-new"))["timetables"][0]["schedule"][0][0]["subject"],
              "Ders " + std::to_string(winner));
}

TEST_F(TimetableTest, HistoryListsTheLastThirtyNewestFirstAndRestoreMakesANewCurrentOne) {
    std::string revision;
    // 33 saves, "Ders 0" to "Ders 32", each based on the one before and the first on nothing. One
    // is current and 32 are earlier, of which 30 are listed: "Ders 31" down to "Ders 2".
    for (int i = 0; i <= 32; ++i)
        revision =
            save(document({{first, "Ders " + std::to_string(i)}}), revision)["revision"].get<std::string>();
    auto history = get(scoped("/v1/timetable/history"));
    ASSERT_EQ(history.size(), 30u);
    EXPECT_GT(history[0]["id"].get<std::int64_t>(), history[29]["id"].get<std::int64_t>());
    EXPECT_FALSE(history[0]["saved_at"].get<std::string>().empty());
    EXPECT_FALSE(history[0]["saved_by_name"].get<std::string>().empty());

    // The newest earlier version held "Ders 31"; restoring it keeps "Ders 32" in the history.
    auto restored =
        post("/v1/timetable/history/restore", {{"company_id", company}, {"id", history[0]["id"]}});
    EXPECT_EQ(restored["timetables"][0]["schedule"][0][0]["subject"], "Ders 31");
    // A restore gets a revision of its own, and the version it replaces moves into the history.
    // That is why the newest entry below is "Ders 32" and can be restored in turn.
    EXPECT_NE(restored["revision"], revision);
    EXPECT_EQ(get(scoped("/v1/timetable/list-new"))["revision"], restored["revision"]);
    auto after = get(scoped("/v1/timetable/history"));
    auto newest = after[0]["id"];
    EXPECT_EQ(post("/v1/timetable/history/restore",
                   {{"company_id", company}, {"id", newest}})["timetables"][0]["schedule"][0][0]["subject"],
              "Ders 32");
    // The old base is stale now.
    save(document({{first, "Kimya"}}), revision, 409);
}

TEST_F(TimetableTest, AnotherInstitutionsVersionsAreNeitherListedNorRestored) {
    ASSERT_NE(other, 0);
    save(document({{first, "Matematik"}}), "");
    std::int64_t foreign = 0;
    {
        auto tx = context->db().transaction();
        foreign = db::records::insert(tx, "timetable_versions", other,
                                      {{"document", document({{first, "Yabancı"}})}, {"revision", "x"}})["id"]
                      .get<std::int64_t>();
        tx.commit();
    }
    EXPECT_TRUE(get(scoped("/v1/timetable/history")).empty());
    // Answered with 404 and not 403: the company is the user's own, but it has no version with
    // this id.
    post("/v1/timetable/history/restore", {{"company_id", company}, {"id", foreign}}, 404);
    // Naming the other institution is refused outright.
    post("/v1/timetable/history/restore", {{"company_id", other}, {"id", foreign}}, 403);
    EXPECT_EQ(get(scoped("/v1/timetable/list-new"))["timetables"][0]["schedule"][0][0]["subject"],
              "Matematik");
}

// Each body breaks one rule: a branch given twice, a timetable without its branch, settings that
// are text, timetables that are not a list. The closing null shows that nothing of them was
// stored.
TEST_F(TimetableTest, RefusesDocumentsTheReaderCannotTakeAsTheyAre) {
    auto duplicate = document({{first, "Matematik"}, {first, "Fizik"}});
    auto missing_branch = document({{first, "Matematik"}});
    missing_branch["timetables"][0].erase("section");
    auto no_settings = document({{first, "Matematik"}});
    no_settings["settings"] = "yok";
    auto no_weeks = document({{first, "Matematik"}});
    no_weeks["timetables"] = nlohmann::json::object();
    for (const auto& body : {duplicate, missing_branch, no_settings, no_weeks}) {
        auto refused = save(body, "", 400);
        EXPECT_FALSE(refused["message"].get<std::string>().empty()) << body.dump();
    }
    EXPECT_TRUE(get(scoped("/v1/timetable/list-new")).is_null());
}

TEST_F(TimetableTest, StoresADocumentTheReaderTakesWithNotesExactlyAsSent) {
    // An older record: no work days, no plans, and a lesson in the tenth period of an eight-period day.
    auto body = document({{first, "Matematik"}});
    body["settings"].erase("workDays");
    auto tuesday = nlohmann::json::array();
    for (int period = 0; period < 9; ++period) tuesday.push_back(nullptr);
    tuesday.push_back({{"subject", "Fizik"}, {"teacher", "7"}});
    body["timetables"][0]["schedule"][1] = tuesday;
    nlohmann::json sent{{"settings", body["settings"]},
                        {"timetables", body["timetables"]},
                        {"teacher_settings", body["teacher_settings"]}};
    // The reader is called directly to make sure that it takes this document with remarks: the
    // lesson at index 9 lies outside the day, and plans and work days had to be derived. The save
    // must then keep the gaps as sent and not store the derived values.
    std::set<std::string> codes;
    for (const auto& note : engine::read_document(sent).notes) codes.insert(note.code);
    EXPECT_EQ(codes, (std::set<std::string>{"outside-periods", "plan-derived", "work-days-derived"}));

    save(body, "");
    auto stored = get(scoped("/v1/timetable/list-new"));
    stored.erase("revision");
    EXPECT_EQ(stored, sent);
}

TEST_F(TimetableTest, NotifiesTheStudentsAndParentsOfTheBranchesWhoseWeekChanged) {
    auto revision =
        save(document({{first, "Matematik"}, {second, "Fizik"}}), "")["revision"].get<std::string>();
    auto before = outbox_count();
    // Only the second branch changes.
    auto body = document({{first, "Matematik"}, {second, "Kimya"}});
    body["notify_changes"] = true;
    auto saved = save(body, revision);
    auto sent = saved["notified"].get<std::int64_t>();
    EXPECT_EQ(outbox_count() - before, sent);
    // Worked out from the student records, independently of the answer: one message per phone
    // filled in, so a student with both numbers counts as two. Students who are not "certain" or
    // have notices switched off count as none; a missing permission counts as given.
    std::int64_t expected = 0;
    {
        auto session = context->db().reader();
        for (const auto& student : db::records::all(session, "registrations", company)) {
            if (student["class_branch"].dump() != second || student.value("state", "") != "certain" ||
                student.value("notification_permission", true) == false)
                continue;
            expected += (student.value("parent_phone", "").empty() ? 0 : 1) +
                        (student.value("phone", "").empty() ? 0 : 1);
        }
    }
    // Without this the comparison below would also hold when there was nobody to notify.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(sent, expected);
    // Nothing changed: nobody to tell.
    body["base_revision"] = saved["revision"];
    EXPECT_EQ(post("/v1/timetable/create-new", body)["notified"], 0);
}

TEST_F(TimetableTest, DocumentsTakeOnlyPdfOrWordFiles) {
    // Builds the multipart body by hand. With a file name the document goes in as a file, without
    // one as a text field holding an address or nothing. An id updates that record; leaving it out
    // creates one.
    auto upload = [&](const std::string& id, const std::string& filename, const std::string& data,
                      const std::string& address = "") {
        const std::string boundary = "b0undary";
        std::string body;
        auto field = [&](const std::string& name, const std::string& value) {
            // The format is strict about line ends: a part opens with two dashes and the boundary,
            // an empty line parts headers from value, and the closing boundary gets two more
            // dashes.
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                    value + "\r\n";
        };
        field("company_id", std::to_string(company));
        if (!id.empty()) field("id", id);
        field("classes_id", class_of(first));
        field("classes_branch_id", first);
        if (filename.empty())
            field("document", address);
        else
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"document\"; filename=\"" +
                    filename + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n";
        body += "--" + boundary + "--\r\n";
        return send("POST", "/v1/timetable/update", body,
                    {{"content-type", "multipart/form-data; boundary=" + boundary}});
    };
    auto created = upload("", "program.pdf", "%PDF-1.4 deneme");
    ASSERT_EQ(created.status, 200) << created.body;
    auto row = nlohmann::json::parse(created.body);
    auto id = row["id"].dump();
    auto address = row["document"].get<std::string>();
    EXPECT_NE(address.find("/program.pdf"), std::string::npos);
    EXPECT_EQ(row["classes_branch"]["id"].dump(), first);

    struct Case {
        std::string filename, data, address;
        int status;
    };
    // These run in order on one record. Name and content must both fit, so a GIF named .pdf and a
    // PDF named .exe are refused. A text address is accepted if it is the record's own, which is
    // tried before the .doc replaces that file. The empty value has to come last: it removes the
    // document, and the list is then checked for null.
    for (const auto& c :
         std::vector<Case>{{"program.pdf", "GIF89a", "", 400},
                           {"program.exe", "%PDF-1.4", "", 400},
                           {"", "", "https://example.com/baska.pdf", 400},
                           {"", "", address, 200},
                           {"program.doc", std::string{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8}, "", 200},
                           {"", "", "", 200}}) {
        auto answer = upload(id, c.filename, c.data, c.address);
        EXPECT_EQ(answer.status, c.status) << c.filename << " " << c.address << " " << answer.body;
    }
    auto list = get(scoped("/v1/timetable/list"));
    ASSERT_EQ(list["totalResults"], 1);
    EXPECT_TRUE(list["results"][0]["document"].is_null());
    EXPECT_EQ(upload("", "program.pdf", "%PDF-1.4").status, 200);
    EXPECT_NE(send("POST", "/v1/timetable/delete",
                   nlohmann::json{{"company_id", other}, {"id", std::stoll(id)}}.dump())
                  .status,
              200);
    post("/v1/timetable/delete", {{"company_id", company}, {"id", std::stoll(id)}});
    // Two records existed, the updated one and the one just created, so the accepted delete leaves
    // one.
    EXPECT_EQ(get(scoped("/v1/timetable/list"))["totalResults"], 1);
}

}  // namespace
}  // namespace kelvora::api
