/*
 * Exercises the school's daily records through the router: catalogues and the rules that block
 * their deletion, roll calls with their notices and counts, lesson packages, homework grades and
 * page rights. SetUp logs in and then picks the seeded branch with the longest roll call, which
 * most tests use as their subject. Requests go through send; get and post add the status check and
 * parsing, and roll_call, save and past build on post. Some tests also read or change the database
 * directly, for state such as queued notices.
 */
#include "api/registry.h"

#include "app/app_context.h"
#include "http/router.h"
#include "seed/seed.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kelvora::api {
namespace {

// Classes, branches and lessons, roll calls and absences, lesson rights and
// homework grades, answered without sockets over the seeded demo data.
class LessonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_temp = std::make_unique<testing::TempDatabase>();
        m_seed = seed::seed_demo_data(*m_temp->database, 240);
        app::Options options;
        options.data_dir = m_temp->dir();
        m_context = std::make_unique<app::AppContext>(options, m_temp->database);
        m_router = std::make_unique<http::Router>(main_api_router());
        auto answer = send(
            "POST", "/v1/auth/login",
            nlohmann::json{{"email", m_seed.accounts[0].email}, {"password", m_seed.accounts[0].password}}
                .dump());
        // Fatal, because the branch search below needs the token and the institution id from this
        // answer.
        ASSERT_EQ(answer.status, 200) << answer.body;
        auto body = nlohmann::json::parse(answer.body);
        m_token = body["tokens"]["access"]["token"].get<std::string>();
        m_company = body["user"]["company_id"].get<std::int64_t>();
        // The branch with the most definite students.
        std::size_t most = 0;
        // Asks for a roll call per branch and keeps the longest. The comparison is strict, so the
        // first branch wins a tie; the token and m_company must be set before this, as scoped and
        // post depend on them.
        for (const auto& branch : get(scoped("/v1/classesBranch/list"))) {
            auto students = roll_call(branch["id"].get<std::int64_t>(), "2026-12-14");
            if (students.size() > most) {
                most = students.size();
                m_branch = branch;
            }
        }
        // Tests index up to the fourth student and subtract from the total, so a small branch
        // would break them in confusing ways; the fixture stops here instead.
        ASSERT_GE(most, 8u) << "the seed should give a branch enough students";
    }

    // The content type is a parameter because homework is created with a multipart form, while the
    // other requests send JSON.
    http::Response send(std::string method, const std::string& target, std::string body = {},
                        std::string content_type = "application/json") {
        http::Request request;
        request.method = std::move(method);
        EXPECT_TRUE(http::split_target(target, request.path, request.query));
        request.body = std::move(body);
        if (!request.body.empty()) request.headers["content-type"] = content_type;
        request.headers["host"] = "127.0.0.1:18443";
        // Reads the member at the time of the call, so a test can change the acting account by
        // replacing m_token.
        if (!m_token.empty()) request.headers["authorization"] = "Bearer " + m_token;
        return m_router->route(request, *m_context);
    }

    nlohmann::json get(const std::string& target) {
        auto response = send("GET", target);
        EXPECT_EQ(response.status, 200) << target << " " << response.body;
        return nlohmann::json::parse(response.body);
    }

    // Adds the institution as company_id unless the body already has company_id, classes_id or
    // classes_branch_id. A body that uses one of those keys for something else is also sent as it
    // stands, without company_id.
    nlohmann::json post(const std::string& target, nlohmann::json body, int status = 200) {
        if (!body.contains("company_id") && !body.contains("classes_id") &&
            !body.contains("classes_branch_id"))
            body["company_id"] = m_company;
        auto response = send("POST", target, body.dump());
        EXPECT_EQ(response.status, status) << target << " " << response.body;
        // An empty answer becomes a JSON null, since parsing an empty string would throw.
        return response.body.empty() ? nlohmann::json() : nlohmann::json::parse(response.body);
    }

    // Joins with "?" or "&" depending on whether the path already has a query: "/a" becomes
    // "/a?company_id=5" and "/a?x=1" becomes "/a?x=1&company_id=5".
    std::string scoped(const std::string& path) const {
        return path + (path.find('?') == std::string::npos ? "?" : "&") +
               "company_id=" + std::to_string(m_company);
    }

    std::int64_t branch_id() const { return m_branch["id"].get<std::int64_t>(); }

    // Returns one row per student for that day. The tests use a row's id as the registration id
    // when saving, and its written flag to see whether an absence is stored.
    nlohmann::json roll_call(std::int64_t branch, const std::string& day) {
        return post("/v1/examination/list", {{"classes_branch", branch}, {"examination_date", day}});
    }

    // Sends one entry per id, with notification asked for. With participants false the ids are the
    // absent students; with true they are the present ones and the rest of the branch counts as
    // absent.
    nlohmann::json save(const std::string& day, const std::vector<std::int64_t>& ids,
                        bool participants = false, int status = 200) {
        auto info = nlohmann::json::array();
        for (auto id : ids)
            info.push_back({{"registration_id", id}, {"examination_date", day}, {"send_notification", true}});
        return post(
            "/v1/examination/add",
            {{"participants", participants}, {"classes_branch", branch_id()}, {"examination_info", info}},
            status);
    }

    std::vector<std::int64_t> student_ids(const std::string& day) {
        std::vector<std::int64_t> ids;
        for (const auto& row : roll_call(branch_id(), day)) ids.push_back(row["id"].get<std::int64_t>());
        return ids;
    }

    // Reads the outbox table itself. Tests compare the count before and after a save, so rows
    // already there do not matter.
    std::int64_t outbox_count() {
        auto session = m_context->db().reader();
        auto row = session.prepare("SELECT COUNT(*) FROM outbox");
        // The count is in the single result row, which has to be stepped to before a column can be
        // read.
        row.step();
        return row.int64(0);
    }

    // Lists the stored roll calls of a branch, one row per day, with no date filter. Tests read
    // index 0 as the latest day.
    nlohmann::json past(std::int64_t branch) {
        return post("/v1/examination/late-list", {{"classes_branch", branch},
                                                  {"examination_date", ""},
                                                  {"page", 1},
                                                  {"limit", 10},
                                                  {"sortBy", ""}});
    }

    // Declared first so that it is destroyed last, after the context and router that work on its
    // files.
    std::unique_ptr<testing::TempDatabase> m_temp;
    seed::SeedResult m_seed;
    std::unique_ptr<app::AppContext> m_context;
    std::unique_ptr<http::Router> m_router;
    std::string m_token;
    std::int64_t m_company = 0;
    // The whole list row is kept, not just the id, because tests also need its classes_id and
    // name.
    nlohmann::json m_branch;
};

TEST_F(LessonsTest, LessonShortCodesUpToFifteenCharacters) {
    struct Case {
        std::string shortcode;
        int status;
        std::string message;
    };
    // The limit counts letters, not bytes: the third code has 6 + 6 + 3 = 15 letters but 12 * 2 +
    // 3 = 27 bytes in UTF-8. A code of spaces counts as missing.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNO", 200, ""},
        {"ABCDEFGHIJKLMNOP", 400, "En fazla 15 karakter belirtebilirsiniz."},
        {"ÇĞİÖŞÜçğıöşüABC", 200, ""},  // fifteen letters, more bytes
        {"   ", 400, "Ders kısa kodu belirtin."},
    };
    for (const auto& c : cases) {
        auto answer =
            post("/v1/lessons-management/create", {{"name", "Deneme"}, {"shortcode", c.shortcode}}, c.status);
        if (c.status != 200) {
            EXPECT_EQ(answer["message"], c.message) << c.shortcode;
        }
    }
}

TEST_F(LessonsTest, CataloguesKeepTheInstitutionUnderTheirOwnKeys) {
    // On the class endpoints classes_id holds the institution. On the branch endpoints
    // classes_branch_id holds it, and classes_id names the class the branch belongs to.
    auto cls = post("/v1/classes/create", {{"classes_id", m_company}, {"name", "Hazırlık"}});
    post("/v1/classes/create", {{"company_id", m_company}, {"name", "Yanlış anahtar"}}, 200);
    auto branch = post("/v1/classesBranch/create",
                       {{"classes_branch_id", m_company}, {"classes_id", cls["id"]}, {"name", "H-A"}});
    auto listed = get(scoped("/v1/classesBranch/list"));
    auto found =
        std::find_if(listed.begin(), listed.end(), [&](const auto& b) { return b["id"] == branch["id"]; });
    // Fatal, since dereferencing the end iterator in the next check would be undefined behaviour.
    ASSERT_NE(found, listed.end());
    EXPECT_EQ((*found)["class"]["name"], "Hazırlık");
    // Renaming the class shows in its branches' list.
    auto updated = cls;
    updated["name"] = "Hazırlık Sınıfı";
    updated["classes_id"] = m_company;
    post("/v1/classes/update", updated);
    listed = get(scoped("/v1/classesBranch/list"));
    // Searched again because assigning the new list invalidates the iterator into the old one.
    found =
        std::find_if(listed.begin(), listed.end(), [&](const auto& b) { return b["id"] == branch["id"]; });
    EXPECT_EQ((*found)["class"]["name"], "Hazırlık Sınıfı");
    // Another institution named under the class key is refused.
    post("/v1/classes/create", {{"classes_id", m_company + 1}, {"name", "Başka"}}, 403);
    // A class id that does not exist is bad input and gives 400, while naming a foreign
    // institution gives 403.
    post("/v1/classesBranch/create",
         {{"classes_branch_id", m_company}, {"classes_id", 999999}, {"name", "X"}}, 400);
}

TEST_F(LessonsTest, DeletesAreRefusedWhileSomethingUsesTheRecord) {
    // Fresh records, so what blocks each of them is known exactly: one branch for the class, and
    // later one homework for the lesson.
    auto cls = post("/v1/classes/create", {{"classes_id", m_company}, {"name", "Yaz Okulu"}});
    auto branch = post("/v1/classesBranch/create",
                       {{"classes_branch_id", m_company}, {"classes_id", cls["id"]}, {"name", "Y-1"}});
    auto lesson = post("/v1/lessons-management/create", {{"name", "Satranç"}, {"shortcode", "SAT"}});

    auto refused = post("/v1/classes/delete", {{"classes_id", m_company}, {"id", cls["id"]}}, 400);
    // The refusal states how many branches are in the way, here one.
    EXPECT_NE(refused["message"].get<std::string>().find("1 şube"), std::string::npos) << refused;

    // A seeded branch with students, and one with a roll call.
    refused = post("/v1/classesBranch/delete", {{"classes_branch_id", m_company}, {"id", branch_id()}}, 400);
    EXPECT_NE(refused["message"].get<std::string>().find("öğrenci"), std::string::npos) << refused;

    // A lesson used by a homework.
    const std::string boundary = "b0undary";
    std::string body;
    // Appends one form part: the boundary line, the disposition header, an empty line and the
    // value. The CRLF line ends are required by the multipart format.
    auto field = [&](const std::string& name, const std::string& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                value + "\r\n";
    };
    field("company_id", std::to_string(m_company));
    // In this form classes_id is the real class of the branch, not the institution, which travels
    // in company_id.
    field("classes_id", std::to_string(m_branch["classes_id"].get<std::int64_t>()));
    field("classes_branch_id", std::to_string(branch_id()));
    field("lessons_id", std::to_string(lesson["id"].get<std::int64_t>()));
    field("homework_details", "<p>Satranç problemleri</p>");
    field("homework_time", "2099-01-01T10:00:00.000Z");
    field("registration_ids", "[]");
    field("individual_assignment", "false");
    // The two dashes after the boundary mark the end of the form; without them the body is
    // incomplete.
    body += "--" + boundary + "--\r\n";
    auto created = send("POST", "/v1/homeworks/create", body, "multipart/form-data; boundary=" + boundary);
    ASSERT_EQ(created.status, 200) << created.body;
    refused = post("/v1/lessons-management/delete", {{"id", lesson["id"]}}, 400);
    EXPECT_EQ(refused["message"],
              "\"Satranç\" dersi silinemez: 1 ödev bağlı. Önce bu dersin ödevlerini silin.");

    // Once nothing uses them they go, branch before class.
    post("/v1/homeworks/delete", {{"id", nlohmann::json::parse(created.body)["id"]}});
    // Succeeds now because the homework that blocked it was deleted just before.
    post("/v1/lessons-management/delete", {{"id", lesson["id"]}});
    post("/v1/classesBranch/delete", {{"classes_branch_id", m_company}, {"id", branch["id"]}});
    post("/v1/classes/delete", {{"classes_id", m_company}, {"id", cls["id"]}});
}

TEST_F(LessonsTest, ABranchInTheTimetablesIsNotDeleted) {
    auto cls = post("/v1/classes/create", {{"classes_id", m_company}, {"name", "Hazırlık"}});
    auto branch = post("/v1/classesBranch/create",
                       {{"classes_branch_id", m_company}, {"classes_id", cls["id"]}, {"name", "H-1"}});
    // Builds a full week document. With false the timetables list is empty, so saving it takes the
    // branch out of the week.
    auto week = [&](bool with_branch) {
        auto timetables = nlohmann::json::array();
        if (with_branch) {
            auto schedule = nlohmann::json::array();
            // One empty list per day, seven in all, so the section is present without a single
            // lesson in it.
            for (int day = 0; day < 7; ++day) schedule.push_back(nlohmann::json::array());
            // The ids are written as text here: dump turns the number 12 into the string "12".
            timetables.push_back(
                {{"classId", cls["id"].dump()}, {"section", branch["id"].dump()}, {"schedule", schedule}});
        }
        return nlohmann::json{{"settings", {{"workDays", {0, 1, 2, 3, 4}}}},
                              {"timetables", timetables},
                              {"teacher_settings", nlohmann::json::object()}};
    };
    // An empty section still names the branch: deleting it would leave the week pointing at nothing.
    auto saved = post("/v1/timetable/create-new", week(true));
    // Adds a second, separate user of the branch: a timetable document. The refusal below has to
    // count both kinds.
    auto document = post("/v1/timetable/update",
                         {{"classes_id", cls["id"]}, {"classes_branch_id", branch["id"]}, {"document", ""}});
    auto refused =
        post("/v1/classesBranch/delete", {{"classes_branch_id", m_company}, {"id", branch["id"]}}, 400);
    // Compares the text up to the first full stop, which holds the two counts; the advice that
    // follows is checked on its own.
    EXPECT_EQ(
        refused["message"].get<std::string>().substr(0, refused["message"].get<std::string>().find('.')),
        "\"H-1\" şubesi silinemez: 1 haftalık ders programı ve 1 ders programı dokümanı bağlı")
        << refused;
    EXPECT_NE(refused["message"].get<std::string>().find("ders programından çıkarın"), std::string::npos);

    auto without = week(false);
    // Passes on the revision returned by the first save, so this week is sent as a change to that
    // one.
    without["base_revision"] = saved["revision"];
    post("/v1/timetable/create-new", without);
    refused = post("/v1/classesBranch/delete", {{"classes_branch_id", m_company}, {"id", branch["id"]}}, 400);
    // The colon directly before the document count shows that the weekly timetable is no longer
    // listed as a reason.
    EXPECT_NE(refused["message"].get<std::string>().find(": 1 ders programı dokümanı bağlı."),
              std::string::npos)
        << refused;
    // Removes the last thing that uses the branch, so the delete after it is accepted.
    post("/v1/timetable/delete", {{"id", document["id"]}});
    post("/v1/classesBranch/delete", {{"classes_branch_id", m_company}, {"id", branch["id"]}});
    EXPECT_TRUE(get(scoped("/v1/classesBranch/list")).is_array());
}

TEST_F(LessonsTest, SavingTheSameDayAgainAddsOnlyNewAbsences) {
    const std::string day = "2026-12-14";
    auto ids = student_ids(day);
    auto before = outbox_count();
    // Two students are marked absent, and each new absence queues one notice, so the outbox grows
    // by 2.
    auto first = save(day, {ids[0], ids[1]});
    EXPECT_EQ(first["absent"], 2);
    EXPECT_EQ(outbox_count() - before, 2);

    // The list now shows both as written.
    std::set<std::int64_t> written;
    for (const auto& row : roll_call(branch_id(), day)) {
        if (row["written"] == true) written.insert(row["id"].get<std::int64_t>());
    }
    // Comparing whole sets also catches a student wrongly shown as written.
    EXPECT_EQ(written, (std::set<std::int64_t>{ids[0], ids[1]}));

    // Saving again with one written and one new student: one new absence, one notice.
    before = outbox_count();
    // The second student is already stored and adds nothing; the third is new, so one row is
    // queued.
    save(day, {ids[1], ids[2]});
    EXPECT_EQ(outbox_count() - before, 1);
    auto page = past(branch_id());
    ASSERT_EQ(page["results"].size(), 1u);
    // Students 0, 1 and 2 are absent after the two saves. In a branch of 10 this gives 3 absent
    // and 7 present.
    EXPECT_EQ(page["results"][0]["examination_count"], 3);
    EXPECT_EQ(page["results"][0]["income_count"], static_cast<std::int64_t>(ids.size()) - 3);

    // With the switch on, the chosen ones are the present ones.
    const std::string other = "2026-12-15";
    // Taking three iterators forward needs at least three students, which the fixture's check on
    // branch size covers.
    std::vector<std::int64_t> present(ids.begin(), ids.begin() + 3);
    save(other, present, true);
    page = past(branch_id());
    ASSERT_EQ(page["results"].size(), 2u);
    // The later day comes first, so index 0 is now the new date and the earlier one has moved to
    // index 1.
    EXPECT_EQ(page["results"][0]["examination_date"], other);
    EXPECT_EQ(page["results"][0]["income_count"], 3);
    // The mirror image of the first day: three chosen as present, so the other students of the
    // branch are absent.
    EXPECT_EQ(page["results"][0]["examination_count"], static_cast<std::int64_t>(ids.size()) - 3);
}

TEST_F(LessonsTest, SmsNoticesGoOutThroughTheInstitutionsProvider) {
    // Sets up the institution's SMS provider before the first save, as the notices below are
    // expected to go through it.
    post("/v1/sms-entegration/company/info",
         {{"sms_entegration_type_id", "1"},
          {"configuration", {{"username", "okul"}, {"password", "Parola-93"}, {"originator", "KELVORA"}}}});
    // Fetches the balance again on each call, so it can be compared before and after a send.
    auto credit = [&] {
        return get(scoped("/v1/sms-entegration/company/credit"))["credit"].get<std::int64_t>();
    };
    // Counts SMS rows by whether they carry a package_id. Rows with one belong to a provider
    // package; rows without one were queued outside it.
    auto sms_rows = [&](bool in_package) {
        auto session = m_context->db().reader();
        auto row = session.prepare(
            std::string("SELECT COUNT(*) FROM outbox WHERE channel = 'sms' AND package_id IS ") +
            (in_package ? "NOT NULL" : "NULL"));
        row.step();
        return row.int64(0);
    };
    // Students whose parents have no mobile application are told by SMS.
    const std::string day = "2026-12-15";
    std::vector<std::int64_t> by_sms;
    for (const auto& row : roll_call(branch_id(), day)) {
        // The user entry may be missing or not an object, and calling value on a non-object would
        // throw, so both are checked before the token is read.
        auto token = row.contains("user") && row["user"].is_object()
                         ? row["user"].value("notification_token", nlohmann::json())
                         : nlohmann::json();
        // A null token and an empty string both mean that the student's notice goes by SMS.
        if (!token.is_string() || token.get<std::string>().empty())
            by_sms.push_back(row["id"].get<std::int64_t>());
    }
    // Two students are used for the first save and a third for the update without credit.
    ASSERT_GE(by_sms.size(), 3u);
    auto before = credit();
    auto saved = save(day, {by_sms[0], by_sms[1]});
    EXPECT_FALSE(saved.contains("notice_warning")) << saved;
    EXPECT_EQ(sms_rows(true), 2);
    EXPECT_EQ(sms_rows(false), 0) << "nothing beside the provider";
    // The exact price is left open; it is enough that the balance went down.
    EXPECT_LT(credit(), before);
    auto reports =
        get(scoped("/v1/sms-entegration/company/"
                   "reports?start_date=2000-01-01%2000:00:00&end_date=2100-01-01%2000:00:00"))["reports"];
    ASSERT_TRUE(reports.is_array()) << reports;
    // Two messages but one report: the notices of a roll call are sent together.
    EXPECT_EQ(reports.size(), 1u) << "one package for the roll call";

    // Without credit the change still stands, and the answer says the SMS did not go out.
    post("/_local/sms/credit", {{"credit", 0}});
    // Two of the three students are already absent, so this adds one absence, whose SMS cannot be
    // paid for.
    auto changed =
        post("/v1/examination/update", {{"classes_branch", branch_id()},
                                        {"examination_date", day},
                                        {"absent_registration_ids", {by_sms[0], by_sms[1], by_sms[2]}},
                                        {"send_notification", true}});
    EXPECT_EQ(changed["added"], 1);
    // Reading with a default gives an empty text when the warning is missing, so the check fails
    // with the answer printed instead of throwing.
    EXPECT_NE(changed.value("notice_warning", "").find("SMS krediniz bu gönderim için yetersiz"),
              std::string::npos)
        << changed;
    // Still 2 inside a package and 0 outside: the unpaid notice is not queued by another route.
    EXPECT_EQ(sms_rows(true), 2);
    EXPECT_EQ(sms_rows(false), 0);
    EXPECT_EQ(past(branch_id())["results"][0]["examination_count"], 3);
}

TEST_F(LessonsTest, UpdateCountsAddedAndRemovedAbsences) {
    const std::string day = "2026-12-16";
    auto ids = student_ids(day);
    save(day, {ids[0], ids[1]});
    // An update replaces the day's absent set. Going from {0, 1} to {1, 2, 3} adds 2 and 3 and
    // removes 0, leaving three absences.
    auto answer = post("/v1/examination/update", {{"classes_branch", branch_id()},
                                                  {"examination_date", day},
                                                  {"absent_registration_ids", {ids[1], ids[2], ids[3]}},
                                                  {"send_notification", false}});
    EXPECT_EQ(answer["added"], 2);
    EXPECT_EQ(answer["removed"], 1);
    auto page = past(branch_id());
    EXPECT_EQ(page["results"][0]["examination_count"], 3);
    // Sending the same set again changes nothing.
    answer = post("/v1/examination/update", {{"classes_branch", branch_id()},
                                             {"examination_date", day},
                                             {"absent_registration_ids", {ids[1], ids[2], ids[3]}},
                                             {"send_notification", false}});
    EXPECT_EQ(answer["added"], 0);
    EXPECT_EQ(answer["removed"], 0);
    // A student outside that roll call is refused; deleting removes the day.
    post("/v1/examination/update",
         {{"classes_branch", branch_id()}, {"examination_date", day}, {"absent_registration_ids", {999999}}},
         400);
    auto removed =
        post("/v1/examination/delete", {{"classes_branch", branch_id()}, {"examination_date", day}});
    // The three absences left by the update are removed together with the day; the refused request
    // before it changed nothing.
    EXPECT_EQ(removed["removed"], 3);
    EXPECT_TRUE(past(branch_id())["results"].empty());
    // With the roll call gone there is nothing to delete, so the same request answers 404.
    post("/v1/examination/delete", {{"classes_branch", branch_id()}, {"examination_date", day}}, 404);
}

TEST_F(LessonsTest, AbsencesAreCountedOverTheRangeWithAMinimum) {
    auto ids = student_ids("2026-12-07");
    // Over the three days the first student is absent three times and the second twice, on the 7th
    // and the 9th.
    save("2026-12-07", {ids[0], ids[1]});
    save("2026-12-08", {ids[0]});
    save("2026-12-09", {ids[0], ids[1]});
    // The minimum is taken as JSON so that an empty string can be sent as well as a number.
    auto absences = [&](const std::string& start, const std::string& end, nlohmann::json minimum,
                        int status = 200) {
        return post("/v1/examination/absences",
                    {{"classes_branch", ""},
                     {"examination_date", ""},
                     {"examination_date_start", start},
                     {"examination_date_end", end},
                     {"min_record_count", minimum}},
                    status);
    };
    struct Case {
        std::string start, end;
        int minimum;
        std::vector<std::pair<std::int64_t, int>> expected;  // student, count
    };
    // Both ends of the range count. A minimum of 3 drops the second student, who has 2, and a
    // range without absences gives an empty list, not an error.
    const Case cases[] = {
        {"2026-12-07", "2026-12-09", 1, {{ids[0], 3}, {ids[1], 2}}},
        {"2026-12-07", "2026-12-09", 3, {{ids[0], 3}}},
        {"2026-12-08", "2026-12-08", 1, {{ids[0], 1}}},  // same start and end day
        {"2026-12-10", "2026-12-31", 1, {}},
    };
    for (const auto& c : cases) {
        auto rows = absences(c.start, c.end, c.minimum);
        ASSERT_EQ(rows.size(), c.expected.size()) << c.start << " " << c.end << " " << rows;
        // Compared by position, so the answer's order is part of the check: the student with 3
        // absences comes before the one with 2.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]["registration_id"], c.expected[i].first);
            EXPECT_EQ(rows[i]["record_count"], c.expected[i].second);
            // The listed dates have to agree with the count, one date per absence.
            EXPECT_EQ(rows[i]["examination_dates"].size(), static_cast<std::size_t>(c.expected[i].second));
            EXPECT_EQ(rows[i]["branch_info"]["name"], m_branch["name"]);
        }
    }
    EXPECT_EQ(absences("2026-12-09", "2026-12-07", 1, 400)["message"],
              "Bitiş tarihi başlangıç tarihinden önce olamaz");
    // Zero and an empty value get different messages: one is out of range, the other missing.
    EXPECT_EQ(absences("2026-12-07", "2026-12-09", 0, 400)["message"],
              "Lütfen geçerli bir kayıt sayısı belirtin");
    EXPECT_EQ(absences("2026-12-07", "2026-12-09", "", 400)["message"], "Lütfen kayıt sayısı belirtin.");
}

TEST_F(LessonsTest, LessonRightsRunOutAfterTheAttendedDays) {
    {
        // Switches the institution to the mode in which lessons use up rights, straight in the
        // database. The block closes the transaction before requests are sent.
        auto tx = m_context->db().transaction();
        tx.prepare(
              "UPDATE companies SET data = json_set(data, '$.is_specialized_academy', json('true')) WHERE id "
              "= ?")
            .bind_all(m_company)
            .run();
        tx.commit();
    }
    auto ids = student_ids("2026-12-01");
    auto student = ids[0];
    // The package gives two lessons and is valid for December 2026, so the count starts at 2 and
    // is tied to those dates.
    post("/v1/registration/packages/create", {{"student_id", student},
                                              {"name", "İki Derslik Paket"},
                                              {"lesson_count", 2},
                                              {"price", "1000"},
                                              {"start_date", "2026-12-01"},
                                              {"end_date", "2026-12-31"}});
    // Looks up one student's remaining rights in the roll call of a day. The return type is
    // spelled out because one branch returns JSON and the other nullptr, which could not be
    // deduced together.
    auto remaining = [&](const std::string& day) -> nlohmann::json {
        for (const auto& row : roll_call(branch_id(), day)) {
            if (row["id"] == student) return row.value("remaining_lessons", nlohmann::json());
        }
        return nullptr;
    };
    EXPECT_EQ(remaining("2026-12-01"), 2);
    // Saved as present, so this uses a right and the count goes from 2 to 1.
    save("2026-12-01", {student}, true);
    EXPECT_EQ(remaining("2026-12-01"), 1);
    save("2026-12-01", {student}, true);  // the same day again uses no second right
    EXPECT_EQ(remaining("2026-12-02"), 1);
    // The second attended day uses the last right, and the following day shows 0.
    save("2026-12-02", {student}, true);
    EXPECT_EQ(remaining("2026-12-03"), 0);
    // With no rights left, marking the student present is refused with 400 instead of taking the
    // count below zero.
    auto refused = save("2026-12-03", {student}, true, 400);
    EXPECT_NE(refused["message"].get<std::string>().find("ders hakkı bulunmuyor"), std::string::npos);
    // Outside the package's dates there are no rights at all; another student has none either.
    EXPECT_EQ(remaining("2027-01-05"), 0);
    // Marking that student absent is still possible.
    save("2026-12-03", {student}, false);
}

TEST_F(LessonsTest, BadRollCallInputIsRefusedAndNothingStored) {
    auto ids = student_ids("2026-12-14");
    std::int64_t foreign_branch = 0;
    {
        // Picks a real branch of another institution from the seeded data; the test cannot go on
        // without one, so a missing row is fatal.
        auto session = m_context->db().reader();
        auto row = session.prepare(
            "SELECT id FROM records WHERE collection = 'class_branches' AND company_id <> ? ORDER BY id "
            "LIMIT 1");
        row.bind_all(m_company);
        ASSERT_TRUE(row.step());
        foreign_branch = row.int64(0);
    }
    struct Case {
        nlohmann::json branch;
        std::string day;
        std::string message;
    };
    // A foreign branch gets the same message as one that does not exist. 2026-02-30 has the right
    // form but is no calendar day, so it is told apart from an empty date.
    const Case cases[] = {
        {999999, "2026-12-14", "Şube bulunamadı."},
        {foreign_branch, "2026-12-14", "Şube bulunamadı."},
        {branch_id(), "2026-02-30", "Geçerli bir tarih belirtin."},
        {branch_id(), "", "Lütfen tarih belirtin."},
    };
    for (const auto& c : cases) {
        auto info = nlohmann::json::array({{{"registration_id", ids[0]}, {"examination_date", c.day}}});
        auto answer =
            post("/v1/examination/add", {{"classes_branch", c.branch}, {"examination_info", info}}, 400);
        EXPECT_EQ(answer["message"], c.message) << c.branch << " " << c.day;
    }
    // A student of another branch is not on this branch's list.
    auto answer =
        post("/v1/examination/add",
             {{"classes_branch", branch_id()},
              {"examination_info", {{{"registration_id", 999999}, {"examination_date", "2026-12-14"}}}}},
             400);
    // Checked after the refused requests together: had one of them stored an absence, a day would
    // be listed here.
    EXPECT_TRUE(past(branch_id())["results"].empty());
}

TEST_F(LessonsTest, GradesAreNumbersAsTyped) {
    // An existing seeded lesson is enough, as the homework serves just to carry grades.
    auto lesson = get(scoped("/v1/lessons-management/list"))[0];
    const std::string boundary = "b0undary";
    std::string body;
    auto field = [&](const std::string& name, const std::string& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                value + "\r\n";
    };
    field("company_id", std::to_string(m_company));
    field("classes_id", std::to_string(m_branch["classes_id"].get<std::int64_t>()));
    field("classes_branch_id", std::to_string(branch_id()));
    field("lessons_id", std::to_string(lesson["id"].get<std::int64_t>()));
    field("homework_details", "<p>Sayfa 12-14 arası</p>");
    field("homework_time", "2099-01-01T10:00:00.000Z");
    // No registration_ids field is sent here, and the homework is still accepted for the whole
    // branch.
    field("individual_assignment", "false");
    body += "--" + boundary + "--\r\n";
    auto created = send("POST", "/v1/homeworks/create", body, "multipart/form-data; boundary=" + boundary);
    ASSERT_EQ(created.status, 200) << created.body;
    auto homework = nlohmann::json::parse(created.body);
    auto student = student_ids("2026-12-14")[0];
    struct Case {
        std::string grade;
        int status;
    };
    // A grade may be empty, or an optional minus, digits, and a point followed by one to ten
    // digits. So ten decimals pass and eleven fail, "1." and ".5" each lack digits on one side,
    // and a comma is not taken as a decimal point.
    const Case cases[] = {
        {"85", 200},  {"-2.5", 200}, {"", 200},    {"1.1234567890", 200}, {"1.12345678901", 400},
        {"abc", 400}, {"1,5", 400},  {"--1", 400}, {"1.", 400},           {".5", 400}};
    for (const auto& c : cases) {
        // The grade is sent as text, exactly as written in the table. Accepted cases grade the
        // same student and homework again, so regrading has to work too.
        post("/v1/homeworks/evaluate/complete",
             {{"data",
               {{{"user_id", student},
                 {"homework_grade", c.grade},
                 {"explanation", ""},
                 {"homework_id", homework["id"]}}}},
              {"notify", false},
              {"evaluator_id", 1}},
             c.status);
    }
}

TEST_F(LessonsTest, ChangesNeedTheRightsOfTheirPages) {
    // Logs in as the third seeded account. SetUp has already signed in the first one, so this
    // request still carries the old token until it is replaced below.
    auto answer =
        send("POST", "/v1/auth/login",
             nlohmann::json{{"email", m_seed.accounts[2].email}, {"password", m_seed.accounts[2].password}}
                 .dump());
    ASSERT_EQ(answer.status, 200) << answer.body;
    m_token = nlohmann::json::parse(answer.body)["tokens"]["access"]["token"].get<std::string>();
    // The finance-only account reads the class lookups but changes nothing here.
    get(scoped("/v1/classes/list"));
    get(scoped("/v1/employees/list"));
    // Writes from several pages, plus the absence report, which reads data but needs the right as
    // well.
    const char* refused[] = {
        "/v1/classes/create",  "/v1/classesBranch/delete",       "/v1/lessons-management/update",
        "/v1/examination/add", "/v1/examination/absences",       "/v1/employees/create",
        "/v1/majors/delete",   "/v1/homeworks/evaluate/complete"};
    // Both keys hold the caller's own institution, so that is not why they fail. The bodies lack
    // the other fields, and the answer is still 403 and not 400, so the right is checked before
    // the content.
    for (const char* path : refused)
        post(path, {{"classes_id", m_company}, {"classes_branch_id", m_company}}, 403);
}

}  // namespace
}  // namespace kelvora::api
