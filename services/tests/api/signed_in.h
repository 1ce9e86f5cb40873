/*
 * Provides a ready signed-in test environment: a seeded temporary database, an application
 * context, a router and helpers that route requests directly. Setup logs in first and stores the
 * token and home institution, which the helpers then add to requests and paths. Tests derive from
 * the fixture and call the helpers for their own endpoints.
 */
#pragma once

#include "api/registry.h"
#include "app/app_context.h"
#include "http/router.h"
#include "seed/seed.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelvora::testing {

// The seeded demo data, the main API's router and the first account signed
// in to its home branch, answered without sockets.
class SignedIn : public ::testing::Test {
protected:
    // Login runs while token is empty, so it goes out without authorization; the branch list after
    // it needs both token and company. If login fails, the test body is skipped.
    void SetUp() override {
        temp = std::make_unique<TempDatabase>();
        accounts = seed::seed_demo_data(*temp->database, 30);
        app::Options options;
        options.data_dir = temp->dir();
        context = std::make_unique<app::AppContext>(options, temp->database);
        router = std::make_unique<http::Router>(api::main_api_router());
        auto answer = send(
            "POST", "/v1/auth/login",
            nlohmann::json{{"email", accounts.accounts[0].email}, {"password", accounts.accounts[0].password}}
                .dump());
        ASSERT_EQ(answer.status, 200) << answer.body;
        auto body = nlohmann::json::parse(answer.body);
        token = body["tokens"]["access"]["token"].get<std::string>();
        company = body["user"]["company_id"].get<std::int64_t>();
        for (const auto& branch : get("/v1/branches/change/list?company_id=" + std::to_string(company)))
            if (branch["id"] != company) other = branch["id"].get<std::int64_t>();
    }

    http::Response send(std::string method, const std::string& target, std::string body = {},
                        const std::map<std::string, std::string>& headers = {}) {
        http::Request request;
        request.method = std::move(method);
        EXPECT_TRUE(http::split_target(target, request.path, request.query));
        request.body = std::move(body);
        if (!request.body.empty()) request.headers["content-type"] = "application/json";
        request.headers["host"] = "127.0.0.1:18443";
        if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
        // Applied last, so a test can replace the defaults, including host or authorization.
        for (const auto& [name, value] : headers) request.headers[name] = value;
        return router->route(request, *context);
    }

    nlohmann::json get(const std::string& target, int status = 200) {
        auto response = send("GET", target);
        EXPECT_EQ(response.status, status) << target << " " << response.body;
        return nlohmann::json::parse(response.body);
    }

    nlohmann::json post(const std::string& target, const nlohmann::json& body, int status = 200,
                        const std::map<std::string, std::string>& headers = {}) {
        auto response = send("POST", target, body.dump(), headers);
        EXPECT_EQ(response.status, status) << target << " " << response.body;
        // With exceptions switched off, a body that is not JSON gives a discarded value instead of
        // throwing, unlike get().
        return response.body.empty() ? nlohmann::json()
                                     : nlohmann::json::parse(response.body, nullptr, false);
    }

    // An id of 0 means the home institution; pass other to address the second branch.
    std::string scoped(const std::string& path, std::int64_t id = 0) const {
        return path + (path.find('?') == std::string::npos ? "?" : "&") +
               "company_id=" + std::to_string(id ? id : company);
    }

    // Declared first so that it is destroyed last, after the context using its database.
    std::unique_ptr<TempDatabase> temp;
    seed::SeedResult accounts;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<http::Router> router;
    std::string token;
    std::int64_t company = 0;
    // Stays 0 when the account has no second branch; setup does not check this.
    std::int64_t other = 0;
};

}  // namespace kelvora::testing
