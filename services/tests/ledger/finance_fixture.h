/*
 * Gives finance tests a signed-in session with the main API and short helpers for requests,
 * accounts and journal sums. SetUp seeds a new database, builds the context and router over it and
 * signs in; sign_in stores the token and institution that send, get and post then use. Most
 * helpers go through the API as a client would, while balance and journal_rows read the database
 * directly, so a test can compare an answer with what was stored. TearDown checks the whole
 * ledger, which makes each test a consistency test too.
 */
#pragma once

#include "api/finance_common.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "http/router.h"
#include "seed/seed.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelvora::testing {

// The main API over a freshly seeded database, signed in as the finance user, answered without sockets.
// After every test the journal must be consistent with its sources.
class FinanceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_temp = std::make_unique<TempDatabase>();
        m_seed = seed::seed_demo_data(*m_temp->database, 10);
        app::Options options;
        options.data_dir = m_temp->dir();
        m_context = std::make_unique<app::AppContext>(options, m_temp->database);
        m_router = std::make_unique<http::Router>(api::main_api_router());
        sign_in("muhasebe@demo.kelvora.test");
    }

    void TearDown() override {
        // A test that leaves the journal inconsistent on purpose must set m_check_after to false,
        // or it fails here.
        if (m_check_after) {
            auto faults = api::finance::check_ledger(*m_temp->database);
            // The message is built only when the check fails, so front() is not called on an empty
            // list.
            EXPECT_TRUE(faults.empty()) << faults.front();
        }
    }

    // Can be called again in a test to change user. An address that is not in the seed leaves the
    // password empty, and the sign-in then fails.
    void sign_in(const std::string& email) {
        std::string password;
        for (const auto& account : m_seed.accounts) {
            if (account.email == email) password = account.password;
        }
        // Cleared first, so that the sign-in request does not carry the previous user's token.
        m_token.clear();
        auto answer =
            send("POST", "/v1/auth/login", nlohmann::json{{"email", email}, {"password", password}}.dump());
        // A fatal assertion leaves only this function. A test that calls sign_in itself goes on
        // afterwards with no token.
        ASSERT_EQ(answer.status, 200) << answer.body;
        auto body = nlohmann::json::parse(answer.body);
        m_token = body["tokens"]["access"]["token"].get<std::string>();
        m_company = body["user"]["company_id"].get<std::int64_t>();
    }

    // Adds no institution and checks no status, so it suits requests that get and post cannot
    // express, such as one for another institution.
    http::Response send(std::string method, const std::string& target, std::string body = {}) const {
        http::Request request;
        request.method = std::move(method);
        EXPECT_TRUE(http::split_target(target, request.path, request.query));
        request.body = std::move(body);
        if (!request.body.empty()) request.headers["content-type"] = "application/json";
        request.headers["host"] = "127.0.0.1:18443";
        if (!m_token.empty()) request.headers["authorization"] = "Bearer " + m_token;
        return m_router->route(request, *m_context);
    }

    nlohmann::json get(const std::string& path) const {
        // Joins with "&" if the path already has a query: "/x?page=2" for institution 1 becomes
        // "/v1/x?page=2&company_id=1".
        auto target = "/v1" + path + (path.find('?') == std::string::npos ? "?" : "&") +
                      "company_id=" + std::to_string(m_company);
        auto response = send("GET", target);
        EXPECT_EQ(response.status, 200) << target << " " << response.body;
        // Parsing does not throw here. An answer that is not JSON gives a discarded value, and the
        // status check above has already reported its body if it was an error.
        return nlohmann::json::parse(response.body, nullptr, false);
    }

    // POSTs with the institution added; expects the status.
    nlohmann::json post(const std::string& path, nlohmann::json body, int status = 200) const {
        // Overwrites any company_id the caller put in the body.
        body["company_id"] = m_company;
        auto response = send("POST", "/v1" + path, body.dump());
        EXPECT_EQ(response.status, status) << path << " " << body.dump() << " -> " << response.body;
        return response.body.empty() ? nlohmann::json()
                                     : nlohmann::json::parse(response.body, nullptr, false);
    }

    // A new register or bank account; returns its key.
    std::string new_cash(const std::string& name) {
        return post("/cashes/create", {{"name", name}})["unique_id"].get<std::string>();
    }
    std::string new_bank(const std::string& name) {
        return post("/banks/create", {{"bank_id", 4},
                                      {"account_name", name},
                                      {"account_no", "123456"},
                                      {"bank_branch", "Kadıköy"},
                                      {"iban", "TR330006100519786457841326"},
                                      {"is_pos", false}})["unique_id"]
            .get<std::string>();
    }

    // The balance of an account as the journal sums it, in kuruş.
    ledger::Kurus balance(const std::string& key) const {
        auto session = m_temp->database->reader();
        return ledger::sums(session, m_company, ledger::account_range(key)).balance();
    }

    // Counts the rows of all institutions, including any the seed wrote, so compare the number
    // before and after an action instead of expecting a fixed one.
    std::int64_t journal_rows() const {
        auto session = m_temp->database->reader();
        auto statement = session.prepare("SELECT COUNT(*) FROM money_movements");
        statement.step();
        return statement.int64(0);
    }

    // Creates a new type on each call and returns its id; it does not look up an existing one.
    std::int64_t type_id(const std::string& type, const std::string& name) {
        return post("/incomeExpenses/type/create", {{"type", type}, {"type_name", name}})["id"]
            .get<std::int64_t>();
    }

    // Members are destroyed in reverse order, so the router and context go before the temporary
    // database. Keep this order when adding members.
    std::unique_ptr<TempDatabase> m_temp;
    seed::SeedResult m_seed;
    std::unique_ptr<app::AppContext> m_context;
    std::unique_ptr<http::Router> m_router;
    std::string m_token;
    std::int64_t m_company = 0;
    bool m_check_after = true;
};

}  // namespace kelvora::testing
