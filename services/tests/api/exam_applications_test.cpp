/*
 * Runs exam session, exam record and exam application requests through the API router in-process,
 * with a temporary database seeded with demo data behind it. The fixture seeds first, then builds
 * the context and router, then logs in with the first seeded account; the token and institution id
 * from that answer feed the later requests. The helpers post and list both go through send, check
 * the status and return parsed JSON, so the tests can compare fields and error messages directly.
 */
#include "api/registry.h"

#include "app/app_context.h"
#include "http/router.h"
#include "seed/seed.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kelvora::api {
namespace {

class ExamApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_temp = std::make_unique<testing::TempDatabase>();
        auto accounts = seed::seed_demo_data(*m_temp->database, 10);
        app::Options options;
        options.data_dir = m_temp->dir();
        m_context = std::make_unique<app::AppContext>(options, m_temp->database);
        m_router = std::make_unique<http::Router>(main_api_router());
        auto answer = send(
            "POST", "/v1/auth/login",
            nlohmann::json{{"email", accounts.accounts[0].email}, {"password", accounts.accounts[0].password}}
                .dump());
        // A fatal failure here ends SetUp and gtest skips the test body, so a failed login is
        // reported once, with its answer, and no token is read from it.
        ASSERT_EQ(answer.status, 200) << answer.body;
        auto body = nlohmann::json::parse(answer.body);
        m_token = body["tokens"]["access"]["token"].get<std::string>();
        m_company = body["user"]["company_id"].get<std::int64_t>();
    }

    http::Response send(std::string method, const std::string& target, std::string body = {}) {
        http::Request request;
        request.method = std::move(method);
        EXPECT_TRUE(http::split_target(target, request.path, request.query));
        request.body = std::move(body);
        if (!request.body.empty()) request.headers["content-type"] = "application/json";
        // During the login in SetUp the token is still empty, so that request goes out without the
        // header.
        if (!m_token.empty()) request.headers["authorization"] = "Bearer " + m_token;
        return m_router->route(request, *m_context);
    }

    // Refusals are parsed too, which lets a test pass 400 and still read the message. The status
    // check is not fatal, so a mismatch is recorded and the test goes on.
    nlohmann::json post(const std::string& target, const nlohmann::json& body, int status = 200) {
        auto response = send("POST", target, body.dump());
        EXPECT_EQ(response.status, status) << target << " " << response.body;
        return nlohmann::json::parse(response.body);
    }

    // The path already gets "?id=", so extra has to start with "&" and be percent-encoded by the
    // caller.
    nlohmann::json list(const std::string& path, const std::string& extra = {}) {
        auto response = send("GET", path + "?id=" + std::to_string(m_company) + extra);
        EXPECT_EQ(response.status, 200) << response.body;
        return nlohmann::json::parse(response.body);
    }

    // Members are destroyed in reverse order, so the temporary database and its directory go last,
    // after the router and the context that use them.
    std::unique_ptr<testing::TempDatabase> m_temp;
    std::unique_ptr<app::AppContext> m_context;
    std::unique_ptr<http::Router> m_router;
    std::string m_token;
    std::int64_t m_company = 0;
};

// Rounds the clock down to the UTC day, adds the offset and formats it as YYYY-MM-DD. With -1 on
// 2026-03-01 the result is 2026-02-28.
std::string date_from_today(int days) {
    auto day =
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) + std::chrono::days{days};
    std::chrono::year_month_day ymd{day};
    char text[16];
    // The remainders bound the width of the numbers: 4 + 1 + 2 + 1 + 2 = 10 characters, which fits
    // the 16-byte buffer with its terminator.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()) % 10000,
                  static_cast<unsigned>(ymd.month()) % 100, static_cast<unsigned>(ymd.day()) % 100);
    return text;
}

TEST_F(ExamApplicationsTest, SessionsCannotBeDatedInThePastButTodayIsAccepted) {
    nlohmann::json session{{"name", "Bursluluk"},
                           {"exam_at", date_from_today(-1)},
                           {"exam_hour", "10:00"},
                           {"exam_session_id", m_company}};
    EXPECT_EQ(post("/v1/examsessions/create", session, 400)["message"],
              "Oturum tarihini geçmiş bir tarih belirtemezsiniz.");
    session["exam_at"] = date_from_today(0);
    auto created = post("/v1/examsessions/create", session);
    // The date is valid by now, so the one-letter name is the sole reason for this refusal.
    session["name"] = "B";
    EXPECT_EQ(post("/v1/examsessions/create", session, 400)["message"],
              "Oturum adını en az 2 karakter belirtin.");

    auto updated = created;
    updated["exam_hour"] = "14:00";
    updated["exam_session_id"] = m_company;
    post("/v1/examsessions/update", updated);
    // A total of 1 shows that the update changed the stored session instead of adding one, and
    // that the refused "B" left no row.
    auto found = list("/v1/examsessions/list", "&exam_at=" + date_from_today(0));
    ASSERT_EQ(found["totalResults"], 1);
    EXPECT_EQ(found["results"][0]["exam_hour"], "14:00");
    post("/v1/examsessions/delete", {{"id", created["id"]}, {"exam_session_id", m_company}});
    EXPECT_EQ(list("/v1/examsessions/list", "&exam_at=" + date_from_today(0))["totalResults"], 0);
}

TEST_F(ExamApplicationsTest, RecordsApplicationsAndOtherApplicationsKeepToTheirInstitution) {
    auto record = post("/v1/exam/records/create", {{"name_lastname", "Ayşe Yıldız"},
                                                   {"phone", "0532 111 22 33"},
                                                   {"identity", "10000000146"},
                                                   {"company_id", m_company}});
    EXPECT_EQ(record["phone"], "0532111223");
    EXPECT_EQ(
        post("/v1/exam/records/create",
             {{"name_lastname", "Ayşe"}, {"identity", "123"}, {"company_id", m_company}}, 400)["message"],
        "Minimum 11 karakter girin");
    // The query decodes to "Ayşe Y", so part of a name with a non-ASCII letter has to match.
    EXPECT_EQ(list("/v1/exam/records/list", "&name=Ay%C5%9Fe%20Y")["totalResults"], 1);

    // This test creates no application, so the row comes from the seed.
    auto applications = list("/v1/exam/list");
    ASSERT_GE(applications["totalResults"].get<int>(), 1);
    auto id = applications["results"][0]["id"];
    // The institution after the caller's own is refused, and the row stays, so the next delete
    // still finds it.
    EXPECT_EQ(send("POST", "/v1/exam/delete",
                   nlohmann::json{{"id", id}, {"exam_application_id", m_company + 1}}.dump())
                  .status,
              403);
    post("/v1/exam/delete", {{"id", id}, {"exam_application_id", m_company}});
    // The row went with the delete above, so repeating it answers 404.
    post("/v1/exam/delete", {{"id", id}, {"exam_application_id", m_company}}, 404);
    EXPECT_EQ(send("GET", "/v1/other/list?id=" + std::to_string(m_company + 1)).status, 403);
}

}  // namespace
}  // namespace kelvora::api
