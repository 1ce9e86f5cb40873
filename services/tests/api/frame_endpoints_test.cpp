/*
 * Checks what a signed-in caller may read through these endpoints and which refusals come back:
 * 403 for another institution's or user's id, 401 without a token. SetUp logs in with the first
 * seeded account and keeps its token, institution id and user id, the two ids as strings because
 * the tests paste them into query strings. Requests pass through call into the router, and
 * get_json adds the status check and the parsing. Text taken from the database is percent-encoded
 * before it enters a target.
 */
#include "api/registry.h"

#include "app/app_context.h"
#include "http/router.h"
#include "seed/permissions.h"
#include "seed/seed.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvora::api {
namespace {

// Works byte by byte: ASCII letters, digits, '-', '.' and '_' pass through, and other bytes become
// '%' with two hex digits. The letter "ş" is the UTF-8 bytes C5 9F and becomes "%C5%9F".
std::string percent_encoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters for bytes above 127: with a signed char the shift below could give
    // a negative index into hex.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // For the byte C5 the high half is 12, giving 'C', and the low half is 5, giving '5'.
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// The header counters, notifications, global search, workplace inquiry and
// permission catalogue, answered without sockets over the seeded demo data.
class FrameEndpointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_temp = std::make_unique<testing::TempDatabase>();
        m_accounts = seed::seed_demo_data(*m_temp->database, 30);
        app::Options options;
        options.data_dir = m_temp->dir();
        m_context = std::make_unique<app::AppContext>(options, m_temp->database);
        m_router = std::make_unique<http::Router>(main_api_router());
        // Sent with signed_in set to false, since there is no token to put in the header yet.
        auto answer = call("POST", "/v1/auth/login",
                           nlohmann::json{{"email", m_accounts.accounts[0].email},
                                          {"password", m_accounts.accounts[0].password}}
                               .dump(),
                           false);
        // Stops the fixture on a failed login, before the answer is read for a token and ids it
        // would not hold.
        ASSERT_EQ(answer.status, 200) << answer.body;
        auto body = nlohmann::json::parse(answer.body);
        m_token = body["tokens"]["access"]["token"].get<std::string>();
        m_company = std::to_string(body["user"]["company_id"].get<std::int64_t>());
        m_user = std::to_string(body["user"]["id"].get<std::int64_t>());
    }

    // Passing false for signed_in leaves the authorization header out altogether, which is how the
    // 401 case is produced.
    http::Response call(std::string method, const std::string& target, std::string body = {},
                        bool signed_in = true) {
        http::Request request;
        request.method = std::move(method);
        EXPECT_TRUE(http::split_target(target, request.path, request.query));
        request.body = std::move(body);
        if (!request.body.empty()) request.headers["content-type"] = "application/json";
        if (signed_in) request.headers["authorization"] = "Bearer " + m_token;
        return m_router->route(request, *m_context);
    }

    nlohmann::json get_json(const std::string& target) {
        auto response = call("GET", target);
        EXPECT_EQ(response.status, 200) << target << " " << response.body;
        return nlohmann::json::parse(response.body);
    }

    // Declared first and so destroyed last: the database directory outlives the context and the
    // router.
    std::unique_ptr<testing::TempDatabase> m_temp;
    seed::SeedResult m_accounts;
    std::unique_ptr<app::AppContext> m_context;
    std::unique_ptr<http::Router> m_router;
    std::string m_token, m_company, m_user;
};

TEST_F(FrameEndpointsTest, ReadingNotificationsClearsOnlyTheirCount) {
    // The same target is read before and after marking as read, so the two answers differ just by
    // that one request.
    auto unreads = "/v1/unreads/list?company_id=" + m_company + "&user_id=" + m_user;
    auto before = get_json(unreads);
    EXPECT_EQ(before["messages_unread_count"], 3);
    EXPECT_EQ(before["notifications_unread_count"], 3);

    // Here notifications_id carries the institution id. With three notifications and a limit of 2,
    // the page holds two rows while totalResults still says 3.
    auto page = get_json("/v1/notifications/list?page=1&limit=2&sortBy=desc&notifications_id=" + m_company);
    EXPECT_EQ(page["results"].size(), 2u);
    EXPECT_EQ(page["totalResults"], 3);
    EXPECT_TRUE(page["results"][0].contains("created_at"));

    auto read =
        call("POST", "/v1/notifications/read", nlohmann::json{{"notifications_id", m_company}}.dump());
    EXPECT_EQ(read.status, 200) << read.body;
    auto after = get_json(unreads);
    EXPECT_EQ(after["notifications_unread_count"], 0);
    // The message counter staying at 3 shows that reading notifications leaves unread messages
    // alone.
    EXPECT_EQ(after["messages_unread_count"], 3);
}

TEST_F(FrameEndpointsTest, CountersAndNotificationsStayWithinTheCallersInstitutionAndUser) {
    // Relies on the signed-in account having neither institution 2 nor user 2. The first two
    // targets change one id each, so the institution and the user are checked separately.
    const std::vector<std::string> foreign = {"/v1/unreads/list?company_id=2&user_id=" + m_user,
                                              "/v1/unreads/list?company_id=" + m_company + "&user_id=2",
                                              "/v1/notifications/list?notifications_id=2",
                                              "/v1/search/global?company_id=2&q=ab",
                                              "/v1/iyzipay/market-place/workplace-inquiry?company_id=2"};
    for (const auto& target : foreign) EXPECT_EQ(call("GET", target).status, 403) << target;
    EXPECT_EQ(call("POST", "/v1/notifications/read", nlohmann::json{{"notifications_id", 2}}.dump()).status,
              403);
    // Without a token the answer is 401 even though the institution is the right one, while a
    // known caller asking for foreign data gets 403.
    EXPECT_EQ(call("GET", "/v1/unreads/list?company_id=" + m_company, {}, false).status, 401);
}

TEST_F(FrameEndpointsTest, GlobalSearchFindsStudentsUsersAndAccountsFromTwoCharacters) {
    // Takes a name that is certainly in the seeded data, so the search below has something to
    // find.
    auto students = get_json("/v1/registration/certain/list?id=" + m_company + "&limit=1");
    auto name = students["results"][0]["name_lastname"].get<std::string>();

    auto found = get_json("/v1/search/global?company_id=" + m_company + "&q=" + percent_encoded(name));
    // Fatal, because the next lines index the first student.
    ASSERT_FALSE(found["students"].empty());
    EXPECT_EQ(found["students"][0]["name_lastname"], name);
    EXPECT_EQ(found["students"][0]["registration_type"], "certain");
    EXPECT_TRUE(found["students"][0].contains("class_name"));

    EXPECT_EQ(get_json("/v1/search/global?company_id=" + m_company + "&q=Selin")["users"][0]["email"],
              m_accounts.accounts[0].email);
    EXPECT_EQ(get_json("/v1/search/global?company_id=" + m_company + "&q=Servis")["current_accounts"].size(),
              1u);

    // The first two come down to one letter, the second after its spaces are trimmed. The others
    // decode to "%%" and "__", which are long enough but are SQL LIKE wildcards; unescaped in a
    // pattern they would match names at large instead of nothing.
    for (std::string short_or_wild : {"a", "%20a%20", "%25%25", "__"}) {
        auto answer = get_json("/v1/search/global?company_id=" + m_company + "&q=" + short_or_wild);
        EXPECT_TRUE(answer["students"].empty() && answer["users"].empty() &&
                    answer["current_accounts"].empty())
            << short_or_wild;
    }
}

TEST_F(FrameEndpointsTest, WorkplaceInquiryAndPermissionCatalogue) {
    auto inquiry = call("GET", "/v1/iyzipay/market-place/workplace-inquiry?company_id=" + m_company);
    EXPECT_EQ(inquiry.status, 200);
    // The body is the JSON value null with status 200, not an empty body, which would make parse
    // throw.
    EXPECT_TRUE(nlohmann::json::parse(inquiry.body).is_null());

    auto keys = get_json("/v1/roles/all-keys-list");
    // Comparing with the seed's own list makes the count follow when a permission is added there.
    EXPECT_EQ(keys.size(), seed::k_all_permission_ids.size());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "ROLE_USERS"), keys.end());
}

}  // namespace
}  // namespace kelvora::api
