/*
 * Sends requests straight into the main API's router and checks the status, headers and JSON that
 * come back. The fixture seeds one database and builds one router for the whole suite, so what a
 * test writes stays visible to the later ones. Tests that need a user sign in first and pass the
 * access token on as a header. The database failure test builds small routers of its own over the
 * shared context, and the last test checks integer conversion without any fixture.
 */
#include "http/router.h"

#include "api/registry.h"
#include "app/app_context.h"
#include "auth/tokens.h"
#include "db/record_store.h"
#include "http/api_error.h"
#include "seed/seed.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvora::http {
namespace {

// The main API answered without sockets, over a small seeded database.
class RouterTest : public ::testing::Test {
protected:
    // Runs once for the suite, not once per test. The context needs the seeded database and its
    // directory, so the temporary database comes first.
    static void SetUpTestSuite() {
        temp = new testing::TempDatabase();
        accounts = new seed::SeedResult(seed::seed_demo_data(*temp->database, 30));
        app::Options options;
        options.data_dir = temp->dir();
        context = new app::AppContext(options, temp->database);
        router = new Router(api::main_api_router());
    }
    // Deletes in the reverse order of creation, so the router and the context are gone before the
    // database they work on.
    static void TearDownTestSuite() {
        delete router;
        delete context;
        delete accounts;
        delete temp;
    }

    static Response call(std::string method, std::string target, std::string body = {},
                         std::map<std::string, std::string, std::less<>> headers = {}) {
        Request request;
        request.method = std::move(method);
        // The target is split into path and query before routing. Broken escapes in the query pass
        // this step, so a test can send them on to the router.
        EXPECT_TRUE(split_target(target, request.path, request.query));
        request.body = std::move(body);
        request.headers = std::move(headers);
        // A body without a content type is sent as JSON. Header names are looked up in lower case,
        // so tests must write them that way.
        if (!request.body.empty() && !request.headers.contains("content-type"))
            request.headers["content-type"] = "application/json";
        return router->route(request, *context);
    }

    static nlohmann::json json_of(const Response& response) { return nlohmann::json::parse(response.body); }

    // Signs in the full-rights administrator; returns the sign-in answer.
    static nlohmann::json sign_in() {
        const auto& admin = accounts->accounts[0];
        auto response = call("POST", "/v1/auth/login",
                             nlohmann::json{{"email", admin.email}, {"password", admin.password}}.dump());
        EXPECT_EQ(response.status, 200) << response.body;
        return json_of(response);
    }

    // Takes the full answer of sign_in, not the token itself, and picks the access token out of
    // it.
    static std::map<std::string, std::string, std::less<>> bearer(const nlohmann::json& answer) {
        return {{"authorization", "Bearer " + answer["tokens"]["access"]["token"].get<std::string>()}};
    }

    static inline testing::TempDatabase* temp = nullptr;
    static inline seed::SeedResult* accounts = nullptr;
    static inline app::AppContext* context = nullptr;
    static inline Router* router = nullptr;
};

TEST_F(RouterTest, UnknownPathWrongMethodAndBadJsonAnswerTurkishErrors) {
    struct Case {
        const char* method;
        const char* target;
        const char* body;
        int status;
    };
    // A known path with the wrong method gives 405, an unknown path 404. The last case has both a
    // broken escape and no token and must answer 401, so the missing sign-in is reported before
    // the query.
    for (auto c :
         {Case{"GET", "/v1/no/such/thing", "", 404}, Case{"GET", "/v1/auth/login", "", 405},
          Case{"DELETE", "/v1/company/list", "", 405}, Case{"POST", "/v1/auth/login", "{\"email\":", 400},
          Case{"GET", "/v1/company/list?a=%zz", "", 401}}) {
        auto response = call(c.method, c.target, c.body);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.target;
        auto body = json_of(response);
        ASSERT_TRUE(body["message"].is_string()) << response.body;
        EXPECT_FALSE(body["message"].get<std::string>().empty());
    }
}

TEST_F(RouterTest, TokenRules) {
    auto answer = sign_in();
    EXPECT_EQ(call("GET", "/v1/company/list").status, 401);
    EXPECT_EQ(call("GET", "/v1/company/list", {}, {{"authorization", "Bearer "}}).status, 401);
    EXPECT_EQ(call("GET", "/v1/company/list", {}, {{"authorization", "Bearer not-a-token"}}).status, 401);
    // A valid token without the "Bearer " scheme in front of it is refused as well.
    EXPECT_EQ(call("GET", "/v1/company/list", {},
                   {{"authorization", answer["tokens"]["access"]["token"].get<std::string>()}})
                  .status,
              401);
    // The refresh token is not an access token.
    EXPECT_EQ(call("GET", "/v1/company/list", {},
                   {{"authorization", "Bearer " + answer["tokens"]["refresh"]["token"].get<std::string>()}})
                  .status,
              401);
    // The same request with the proper header succeeds, which shows that the refusals above come
    // from the token and not from the path.
    EXPECT_EQ(call("GET", "/v1/company/list", {}, bearer(answer)).status, 200);

    nlohmann::json expired;
    {
        auto session = temp->database->session();
        // The lifetime of -1 yields a token that has already run out, so the test does not have to
        // wait for one to expire.
        expired = auth::issue_tokens(session, answer["user"]["id"], answer["user"]["company_id"], -1);
    }
    EXPECT_EQ(call("GET", "/v1/company/list", {},
                   {{"authorization", "Bearer " + expired["access"]["token"].get<std::string>()}})
                  .status,
              401);
}

TEST_F(RouterTest, InstitutionScopeIsEnforcedWhateverIdIsSent) {
    auto answer = sign_in();
    auto headers = bearer(answer);
    auto own = std::to_string(answer["user"]["company_id"].get<std::int64_t>());
    // Relies on the seeded administrator having at least two branches, the one at index 1 not
    // being the institution signed in to. If it were, the requests below would be allowed and the
    // test would fail.
    auto other_branch = std::to_string(answer["user"]["branches"][1]["id"].get<std::int64_t>());

    auto list = call("GET", "/v1/registration/certain/list?id=" + own + "&page=1&limit=5", {}, headers);
    ASSERT_EQ(list.status, 200);
    auto envelope = json_of(list);
    EXPECT_EQ(envelope["results"].size(), 5u);
    EXPECT_EQ(envelope["limit"], 5);
    // More rows exist than the page shows, so the five results come from the limit and not from a
    // lack of data.
    EXPECT_GT(envelope["totalResults"], 5);
    for (const auto& row : envelope["results"])
        EXPECT_EQ(std::to_string(row["company_id"].get<std::int64_t>()), own);

    // The institution can arrive as "id" or as "company_id", so both are tried. The last target
    // decodes to "1 OR 1=1", which is not a number and must not be read as 1.
    const std::vector<std::string> foreign{
        "/v1/registration/certain/list?id=" + other_branch, "/v1/classes/list?company_id=" + other_branch,
        "/v1/company/list?user_id=1&company_id=" + other_branch, "/v1/classes/list?company_id=1%20OR%201=1"};
    for (const auto& target : foreign) {
        auto response = call("GET", target, {}, headers);
        // Either status is accepted, since a foreign id and a malformed one may be refused for
        // different reasons. What matters is that no results come back.
        EXPECT_TRUE(response.status == 403 || response.status == 400) << target << " " << response.status;
        EXPECT_EQ(json_of(response).count("results"), 0u);
    }
    // Another user's id in /company/list is refused too.
    EXPECT_EQ(call("GET", "/v1/company/list?user_id=999&company_id=" + own, {}, headers).status, 403);
}

TEST_F(RouterTest, CorsAllowsOnlyThePanelsOrigins) {
    auto preflight = call("OPTIONS", "/v1/auth/login", {},
                          {{"origin", "kelvora://app"}, {"access-control-request-method", "POST"}});
    EXPECT_EQ(preflight.status, 204);
    // Looks at the first header with exactly this name and searches for the value inside it. An
    // empty value is found in any text, so passing "" asks whether the header is there at all.
    auto has = [](const Response& r, std::string_view name, std::string_view value) {
        for (const auto& [k, v] : r.headers) {
            if (k == name) return v.find(value) != std::string::npos;
        }
        return false;
    };
    EXPECT_TRUE(has(preflight, "Access-Control-Allow-Origin", "kelvora://app"));
    EXPECT_TRUE(has(preflight, "Access-Control-Allow-Headers", "Authorization"));

    auto foreign = call("OPTIONS", "/v1/auth/login", {},
                        {{"origin", "https://evil.example"}, {"access-control-request-method", "POST"}});
    EXPECT_EQ(foreign.status, 403);
    // An ordinary request from an unknown origin is still answered, but without the allow header,
    // so a browser keeps the answer from the page that asked.
    auto plain = call("GET", "/v1/_health", {}, {{"origin", "https://evil.example"}});
    EXPECT_EQ(plain.status, 200);
    EXPECT_FALSE(has(plain, "Access-Control-Allow-Origin", ""));
    EXPECT_TRUE(has(call("GET", "/v1/_health", {}, {{"origin", "http://localhost:1431"}}),
                    "Access-Control-Allow-Origin", "localhost:1431"));
}

TEST_F(RouterTest, OutboxOnlyForThisMachine) {
    // Built by hand because call() has no way to set from_loopback. The first request leaves it at
    // its default, which counts as this machine.
    Request request;
    request.method = "GET";
    request.path = "/_local/outbox";
    EXPECT_EQ(router->route(request, *context).status, 200);
    // Nothing else in the request changes, so the 403 can only come from this flag.
    request.from_loopback = false;
    EXPECT_EQ(router->route(request, *context).status, 403);
}

// Failures of the database layer, raised by real SQL where SQLite can be made
// to fail on demand, become answers here: the user sees a Turkish message,
// never SQL or its error text.
TEST_F(RouterTest, DatabaseFailuresBecomeAnswersWithoutTheirDetails) {
    struct Case {
        std::string name;
        std::function<void(db::Database&)> fail;
        int status;
        std::string message;
    };
    // The duplicate key case copies an existing company with its id, so it needs at least one
    // seeded company: with none, nothing would be inserted and the answer would be 200. The lock
    // case throws the error directly, since a real one would need a second connection and a wait.
    const std::vector<Case> cases{
        {"a refused filter",
         [](db::Database& database) {
             auto s = database.reader();
             db::ListQuery query;
             query.filters = {{"x') OR 1=1 --", "1"}};
             db::records::list(s, "students", 1, query);
         },
         400, "Geçersiz bir alana göre filtreleme istendi."},
        {"a duplicate key",
         [](db::Database& database) {
             auto s = database.session();
             s.exec(
                 "INSERT INTO companies (id, group_id, data, created_at, updated_at) "
                 "SELECT id, group_id, data, created_at, updated_at FROM companies LIMIT 1");
         },
         500, default_message(ApiErrorCode::Internal)},
        {"SQL that does not prepare",
         [](db::Database& database) {
             auto s = database.reader();
             s.prepare("SELECT secret_column FROM no_such_table");
         },
         500, default_message(ApiErrorCode::Internal)},
        {"a lock held too long",
         [](db::Database&) { throw db::DatabaseError("BEGIN IMMEDIATE: database is locked", SQLITE_BUSY); },
         503, default_message(ApiErrorCode::Unavailable)},
    };
    for (const auto& c : cases) {
        Router own;
        // The handler keeps a reference to the case, which outlives the router because both belong
        // to the same loop pass. The path is registered as "/fails" and requested as "/v1/fails",
        // so the router adds the prefix.
        own.get("/fails", Access::Public, [&c](Call& call) -> Response {
            c.fail(call.app.db());
            return Response::json(200, nlohmann::json::object());
        });
        Request request;
        request.method = "GET";
        request.path = "/v1/fails";
        auto answer = own.route(request, *context);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(json_of(answer)["message"], c.message) << c.name;
        // These two words would come from SQLite's own error text: the missing table's name and
        // the start of its "UNIQUE constraint failed" message. Finding either one in the body
        // would mean that the text had leaked.
        EXPECT_EQ(answer.body.find("no_such_table"), std::string::npos) << c.name;
        EXPECT_EQ(answer.body.find("UNIQUE"), std::string::npos) << c.name;
    }
}

TEST(JsonInteger, WholeNumbersInsideInt64OnlyAndNeverByACast) {
    // The limits are tested from both sides. -2^63 fits as a double, but 2^63 does not, and the
    // largest int64 rounds up to 2^63 when it becomes a double, so the upper comparison has to
    // exclude that value. Casting a double outside the range is undefined in C++, hence the check
    // must come before the cast. Text must be plain digits: "1e3" is refused, although the number
    // 7.0 is accepted.
    const std::pair<nlohmann::json, std::optional<std::int64_t>> cases[] = {
        {7, 7},
        {-7, -7},
        {"7", 7},
        {7.0, 7},
        {-9223372036854775807LL - 1, std::numeric_limits<std::int64_t>::min()},
        {nlohmann::json(std::uint64_t{9223372036854775807ULL}), std::numeric_limits<std::int64_t>::max()},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {nlohmann::json(std::uint64_t{9223372036854775808ULL}), std::nullopt},
        {nlohmann::json(std::uint64_t{18446744073709551615ULL}), std::nullopt},
        {9223372036854775808.0, std::nullopt},
        {1e20, std::nullopt},
        {-1e300, std::nullopt},
        {nlohmann::json::parse("1e400", nullptr, false), std::nullopt},
        {7.5, std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1e3", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(json_integer(value), expected) << value.dump();
}

}  // namespace
}  // namespace kelvora::http
