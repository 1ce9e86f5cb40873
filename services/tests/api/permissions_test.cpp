/*
 * Runs tables of API calls under two accounts and checks which are refused with 403 and with which
 * Turkish sentence. The fixture seeds a temporary database, builds the application context and
 * router on it, logs both accounts in, and picks a student and a pre-registration for the requests
 * to name. Each table row then goes through expect and send straight into the router. The second
 * test also rewrites the finance role in the database between tables while keeping the token from
 * the first login.
 */
#include "api/registry.h"

#include "app/app_context.h"
#include "http/router.h"
#include "seed/seed.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace kelvora::api {
namespace {

// Every route checks the permission ids its page needs against the caller's
// role, read afresh on each call; answered without sockets over the seed.
class PermissionsTest : public ::testing::Test {
protected:
    // The order matters: login needs the seeded accounts, the context and the router, and it also
    // fills m_company, which the list requests below put in their targets. A failed ASSERT here
    // ends the setup, and the test body is then not run.
    void SetUp() override {
        m_temp = std::make_unique<testing::TempDatabase>();
        // The result is kept because login takes each account's password from it.
        m_accounts = seed::seed_demo_data(*m_temp->database, 30);
        app::Options options;
        options.data_dir = m_temp->dir();
        m_context = std::make_unique<app::AppContext>(options, m_temp->database);
        m_router = std::make_unique<http::Router>(main_api_router());
        m_admin = login("yonetici@demo.kelvora.test");
        m_finance = login("muhasebe@demo.kelvora.test");
        auto students = send(m_admin, "GET", "/v1/registration/certain/list?limit=1&id=" + company());
        ASSERT_EQ(students.status, 200) << students.body;
        m_student = nlohmann::json::parse(students.body)["results"][0]["id"].get<std::int64_t>();
        auto pre = send(m_admin, "GET", "/v1/registration/pre/list?limit=1&id=" + company());
        ASSERT_EQ(pre.status, 200) << pre.body;
        auto pres = nlohmann::json::parse(pre.body)["results"];
        ASSERT_FALSE(pres.empty()) << "the seed should hold a pre-registration";
        m_pre = pres[0];
    }

    // Returns the access token and, as a side effect, overwrites m_company with the company of the
    // account that logged in, so the last login decides it. An unknown email records a failure and
    // returns an empty token, which send treats as an anonymous call.
    std::string login(const std::string& email) {
        for (const auto& account : m_accounts.accounts) {
            if (account.email != email) continue;
            auto answer = send("", "POST", "/v1/auth/login",
                               nlohmann::json{{"email", email}, {"password", account.password}}.dump());
            EXPECT_EQ(answer.status, 200) << answer.body;
            auto body = nlohmann::json::parse(answer.body);
            m_company = body["user"]["company_id"].get<std::int64_t>();
            return body["tokens"]["access"]["token"].get<std::string>();
        }
        ADD_FAILURE() << "no seeded account " << email;
        return {};
    }

    std::string company() const { return std::to_string(m_company); }

    // Builds the request by hand and passes it to the router directly. An empty token leaves out
    // the authorization header, which is how the login call itself is made.
    http::Response send(const std::string& token, std::string method, const std::string& target,
                        std::string body = {}) {
        http::Request request;
        request.method = std::move(method);
        EXPECT_TRUE(http::split_target(target, request.path, request.query));
        request.body = std::move(body);
        // Only a request with a body announces JSON, so a GET row goes out without a content type.
        if (!request.body.empty()) request.headers["content-type"] = "application/json";
        request.headers["host"] = "127.0.0.1:18443";
        if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
        return m_router->route(request, *m_context);
    }

    // Gives the finance role exactly these ids.
    void set_finance_role(const nlohmann::json& keys) {
        // The array is stored as JSON text in the role row, replacing the earlier ids instead of
        // adding to them. It has to be committed before the next send, since that call is expected
        // to see the new ids under the old token.
        auto tx = m_temp->database->transaction();
        tx.prepare("UPDATE roles SET keys = ? WHERE name = 'Muhasebe'").bind_all(keys.dump()).run();
        tx.commit();
    }

    struct Case {
        const char* method;
        std::string target;
        nlohmann::json body;
        int status;           // 0: anything but 403
        const char* message;  // the refusal, when 403
    };

    // Sends the rows in order, so a row that deletes something affects those after it. Method,
    // target and response body go into the failure text to identify the row.
    void expect(const std::string& token, const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            // A null body in the table means no body at all, not the JSON text "null".
            auto answer = send(token, c.method, c.target, c.body.is_null() ? "" : c.body.dump());
            // Status 0 is for calls whose outcome past the permission check is not the subject: a
            // 200, 400 or 404 all pass, and only 403 fails.
            if (c.status == 0) {
                EXPECT_NE(answer.status, 403) << c.method << " " << c.target << " " << answer.body;
                continue;
            }
            EXPECT_EQ(answer.status, c.status) << c.method << " " << c.target << " " << answer.body;
            if (c.message) {
                EXPECT_EQ(nlohmann::json::parse(answer.body)["message"], c.message) << c.target;
            }
        }
    }

    // Members are destroyed in reverse order, so the router and context go before the temporary
    // database they work on.
    std::unique_ptr<testing::TempDatabase> m_temp;
    seed::SeedResult m_accounts;
    std::unique_ptr<app::AppContext> m_context;
    std::unique_ptr<http::Router> m_router;
    std::string m_admin, m_finance;
    std::int64_t m_company = 0, m_student = 0;
    // The whole list row is kept, not just its id, because the conversion request is built from
    // it.
    nlohmann::json m_pre;
};

// One sentence for each kind of action: view, create, edit, delete. The tests compare the exact
// text, so a route that checks the wrong kind of id fails even though it still answers 403.
constexpr const char* k_view = "Bu sayfayı görüntüleme yetkiniz bulunmuyor.";
constexpr const char* k_create = "Kayıt ekleme yetkiniz bulunmuyor.";
constexpr const char* k_edit = "Kayıt düzenleme yetkiniz bulunmuyor.";
constexpr const char* k_delete = "Kayıt silme yetkiniz bulunmuyor.";

TEST_F(PermissionsTest, TheFinanceOnlyAccountReachesFinanceReadsButNotRegistrations) {
    auto student = std::to_string(m_student);
    // registration_application_id carries the company id in these requests, as payment_id does in
    // the debt inquiry below.
    auto registration = nlohmann::json{{"id", m_student}, {"registration_application_id", m_company}};
    // The refused delete comes first, and the later rows still read the same student, so a delete
    // that slipped through would tend to show there too. The full-rights account's real delete is
    // the last call of the test for the same reason.
    expect(
        m_finance,
        {
            {"POST", "/v1/registration/delete", registration, 403, k_delete},
            {"GET", "/v1/registration/pre/list?id=" + company(), nullptr, 403, k_view},
            {"GET", "/v1/registration/detail?student_id=" + student + "&company_id=" + company(), nullptr,
             403, k_view},
            {"POST",
             "/v1/registration/pre/create",
             {{"registration_application_id", m_company}},
             403,
             k_create},
            {"POST", "/v1/registration/notes/delete", {{"id", 1}, {"company_id", m_company}}, 403, k_delete},
            {"POST", "/v1/bulk-transactions/registration/upload", {{"company_id", m_company}}, 403, k_create},
            {"GET", "/v1/exam/records/list?company_id=" + company(), nullptr, 403, k_view},
            {"GET", "/v1/roles/all-keys-list", nullptr, 403, k_view},
            // The finance pages read students, their plans and invoices.
            {"GET", "/v1/registration/certain/list?id=" + company(), nullptr, 200, nullptr},
            {"POST",
             "/v1/payments/debt/inquiry",
             {{"registration_id", m_student}, {"payment_id", m_company}},
             200,
             nullptr},
            {"GET", "/v1/payments/installment/list?registration_id=" + student + "&company_id=" + company(),
             nullptr, 200, nullptr},
            {"GET", "/v1/payments/gib/student/invoices?student_id=" + student + "&company_id=" + company(),
             nullptr, 0, nullptr},
            // Lookups and the session's own calls serve every page.
            {"GET", "/v1/classes/list?company_id=" + company(), nullptr, 200, nullptr},
            {"GET", "/v1/notifications/list?company_id=" + company(), nullptr, 0, nullptr},
        });
    // The same calls pass for the full-rights account.
    expect(m_admin, {
                        {"GET", "/v1/registration/pre/list?id=" + company(), nullptr, 200, nullptr},
                        {"GET", "/v1/roles/all-keys-list", nullptr, 200, nullptr},
                        {"POST", "/v1/registration/delete", registration, 200, nullptr},
                    });
}

// Steps the finance role through three sets of ids without logging in again. Each write must be
// refused with the sentence for its own action until the matching id is present, and the view id
// alone must not open any of the writes tried here.
TEST_F(PermissionsTest, EachActionNeedsItsOwnIdAndRoleChangesApplyAtOnce) {
    auto note =
        nlohmann::json{{"student_id", m_student}, {"company_id", m_company}, {"note", "Veli arandı."}};
    auto registration = nlohmann::json{{"id", m_student}, {"registration_application_id", m_company}};
    set_finance_role({"ROLE_APPLICATIONS"});
    expect(m_finance, {
                          {"GET", "/v1/registration/pre/list?id=" + company(), nullptr, 200, nullptr},
                          {"POST", "/v1/registration/notes/create", note, 403, k_create},
                          {"POST", "/v1/registration/delete", registration, 403, k_delete},
                          {"POST",
                           "/v1/registration/notification-permission/update",
                           {{"id", m_student}, {"company_id", m_company}, {"notification_permission", false}},
                           403,
                           k_edit},
                          {"POST",
                           "/v1/payments/debt/inquiry",
                           {{"registration_id", m_student}, {"payment_id", m_company}},
                           200,
                           nullptr},
                      });

    // Edit alone may change a definite registration but not convert a pre-registration.
    set_finance_role({"ROLE_APPLICATIONS", "ROLE_APPLICATIONS_EDIT"});
    // Conversion sends the pre-registration back as it was listed, with the company id added. It
    // counts as a create, so the edit id does not cover it.
    auto convert = m_pre;
    convert["registration_application_id"] = m_company;
    expect(m_finance, {
                          {"POST", "/v1/registration/certain/create", convert, 403, k_create},
                          {"POST", "/v1/registration/notes/create", note, 403, k_create},
                      });

    // The edit id is gone again, which shows that create and delete do not depend on it. The note
    // is written before the delete because both name the same student.
    set_finance_role({"ROLE_APPLICATIONS", "ROLE_APPLICATIONS_CREATE", "ROLE_APPLICATIONS_DELETE"});
    expect(m_finance, {
                          {"POST", "/v1/registration/notes/create", note, 200, nullptr},
                          {"POST", "/v1/registration/delete", registration, 200, nullptr},
                      });
}

}  // namespace
}  // namespace kelvora::api
