/*
 * Exercises roles, users and periods through the HTTP routes, from the right to call them to the
 * texts of refusals. Requests are made as whoever `token` names; sign_in() and as() swap it for
 * one call and put the administrator's back. The lookup helpers ask the server again on each call,
 * so a test that changes something sees the stored result. The last test calls the router from
 * several threads to check that one active period remains.
 */
#include "signed_in.h"

#include <algorithm>
#include <thread>

namespace kelvora::api {
namespace {

// Roles, users and periods as the administration pages use them, over the seeded demo data; the fixture is
// signed in as the seeded administrator.
class Administration : public testing::SignedIn {
protected:
    // Signs in with a password and returns the access token (empty when refused).
    std::string sign_in(const std::string& email, const std::string& password, int status = 200) {
        // The login request goes out without the administrator's token, which is put back
        // afterwards so the test carries on as administrator.
        auto saved = std::exchange(token, std::string{});
        auto answer = post("/v1/auth/login", {{"email", email}, {"password", password}}, status);
        token = saved;
        return status == 200 ? answer["tokens"]["access"]["token"].get<std::string>() : std::string{};
    }

    std::string password_of(const std::string& email) const {
        for (const auto& account : accounts.accounts)
            if (account.email == email) return account.password;
        // ADD_FAILURE records the failure and goes on, because the ASSERT macros cannot be used in
        // a function that returns a value.
        ADD_FAILURE() << "no seeded account " << email;
        return {};
    }

    // Runs `call` with another caller's token.
    template <class F>
    auto as(const std::string& other, F call) {
        // The answer is held in a variable so that the token can be restored before returning;
        // `call` therefore has to return a value, which is why the lambdas below return their
        // get() or post().
        auto saved = std::exchange(token, other);
        auto answer = call();
        token = saved;
        return answer;
    }

    // Fetches the list anew, so user_count and the ids are current. A renamed role is no longer
    // found under its old name.
    nlohmann::json role_named(const std::string& name) {
        for (auto& role : get(scoped("/v1/roles/list")))
            if (role["authorization_name"] == name) return role;
        ADD_FAILURE() << "no role " << name;
        return {};
    }

    nlohmann::json user_with(const std::string& email) {
        auto page = get(scoped("/v1/users/list?limit=100&search=" + email));
        // Expects a single hit, so that the first result cannot silently be another account whose
        // data also matches the search.
        EXPECT_EQ(page["results"].size(), 1u) << page.dump();
        return page["results"][0];
    }

    // Reads the outbox table directly and takes the newest row by id. An empty string means no
    // mail was queued for that address.
    std::string last_mail_to(const std::string& address) {
        auto session = context->db().reader();
        auto row = session.prepare("SELECT text FROM outbox WHERE to_addr = ? ORDER BY id DESC LIMIT 1");
        row.bind_all(address);
        return row.step() ? row.text(0) : std::string{};
    }

    nlohmann::json periods() { return get(scoped("/v1/periods/list")); }

    // The seeded user these tests demote, deactivate and search for; the only one holding the
    // Muhasebe role, which the filters and the refusal to delete that role count on.
    static constexpr const char* k_accountant = "muhasebe@demo.kelvora.test";
};

std::vector<std::string> keys_of(const nlohmann::json& user) {
    return user["authorization_keys"].get<std::vector<std::string>>();
}

// Compares whole ids, so holding ROLE_FINANCE_BANK_CREATE does not count as holding
// ROLE_FINANCE_BANK.
bool holds(const std::vector<std::string>& keys, const std::string& id) {
    return std::find(keys.begin(), keys.end(), id) != keys.end();
}

TEST_F(Administration, BuiltInRolesHoldEveryIdAndOnlyThePages) {
    auto administrator = role_named("Yönetici");
    auto read_only = role_named("Salt Okunur");
    EXPECT_EQ(administrator["builtin"], "administrator");
    EXPECT_EQ(read_only["builtin"], "read_only");
    // JSON arrays compare element by element, so the order of the ids has to agree as well as
    // their number.
    EXPECT_EQ(administrator["authorization_keys"], get("/v1/roles/all-keys-list"));
    auto pages = read_only["authorization_keys"].get<std::vector<std::string>>();
    EXPECT_TRUE(holds(pages, "ROLE_FINANCE_BANK"));
    // The read-only role has the id of the bank page but not the id of an action on it.
    EXPECT_FALSE(holds(pages, "ROLE_FINANCE_BANK_CREATE"));
    EXPECT_FALSE(holds(pages, "ROLE_APPLICATIONS_DELETE"));
    // Their ids stay as they are; a name may change.
    post("/v1/roles/update", {{"id", read_only["id"]}, {"authorization_keys", {"ROLE_DASHBOARD"}}}, 400);
    // Comparing with the ids read at the start also shows that the refused update above changed
    // nothing.
    auto renamed = post("/v1/roles/update", {{"id", read_only["id"]}, {"authorization_name", "İzleyici"}});
    EXPECT_EQ(renamed["authorization_keys"], read_only["authorization_keys"]);
}

TEST_F(Administration, ARoleChangeReachesTheSessionAndTheRouteChecks) {
    // This one token is used for the whole test. The rights change while it stays the same, so
    // they have to be looked up per request and not taken from the sign-in.
    auto accountant = sign_in(k_accountant, password_of(k_accountant));
    auto session = [&] { return as(accountant, [&] { return get(scoped("/v1/company/list")); }); };
    auto before = keys_of(session());
    EXPECT_FALSE(holds(before, "ROLE_PERIODS"));
    // The body lacks the dates, yet 403 is expected and not 400: the right is checked before the
    // content.
    as(accountant, [&] { return post(scoped("/v1/periods/create"), {{"name", "x"}}, 403); });

    auto role = role_named("Muhasebe");
    // The update carries the complete list of ids, so the new one is added to those the role
    // already has.
    auto keys = role["authorization_keys"];
    keys.push_back("ROLE_PERIODS");
    post("/v1/roles/update", {{"id", role["id"]}, {"authorization_keys", keys}});

    auto after = keys_of(session());
    EXPECT_TRUE(holds(after, "ROLE_PERIODS"));
    // Adding an id must not cost the role the ones it had.
    EXPECT_TRUE(holds(after, "ROLE_FINANCE_BANK"));
    as(accountant, [&] {
        return post(scoped("/v1/periods/create"),
                    {{"name", "2026-2027"}, {"start_date", "2026-09-01"}, {"end_date", "2027-06-30"}});
    });

    // Moving the user to the read-only role takes the finance actions away at once.
    auto user = user_with(k_accountant);
    user["role_id"] = role_named("Salt Okunur")["id"];
    post(scoped("/v1/users/update"), user);
    EXPECT_FALSE(holds(keys_of(session()), "ROLE_FINANCE_BANK_CREATE"));
    as(accountant, [&] { return post(scoped("/v1/banks/create"), {{"name", "Banka"}}, 403); });
}

TEST_F(Administration, ADeactivatedUsersTokensStopAtOnce) {
    auto password = password_of(k_accountant);
    auto accountant = sign_in(k_accountant, password);
    auto user = user_with(k_accountant);
    auto deactivated = post(scoped("/v1/users/deactivate"), {{"id", user["id"]}});
    EXPECT_FALSE(deactivated["is_active"].get<bool>());
    // The token was issued before the deactivation and is refused at once, without waiting for it
    // to expire.
    as(accountant, [&] { return get(scoped("/v1/company/list"), 401); });
    // The password is right, so the answer is 403 for a closed account and not the 401 of a failed
    // sign-in.
    sign_in(k_accountant, password, 403);
    // The seed has no inactive user, so the one just deactivated is the only hit.
    EXPECT_EQ(get(scoped("/v1/users/list?is_active=0"))["totalResults"], 1);

    post(scoped("/v1/users/activate"), {{"id", user["id"]}});
    // Signs in afresh; the token from before the deactivation is not tried again.
    auto again = sign_in(k_accountant, password);
    as(again, [&] { return get(scoped("/v1/company/list")); });
}

TEST_F(Administration, ANewUserSetsTheirPasswordThroughTheMailedLink) {
    auto finance = role_named("Muhasebe");
    // The address is given in mixed case and stored in lower case. The second create uses the
    // lower-case form and is refused as a duplicate.
    auto created = post(scoped("/v1/users/create"), {{"name", "Elif"},
                                                     {"surname", "Şahin"},
                                                     {"email", "Elif.Sahin@Ornek.com.tr"},
                                                     {"phone", "5321112233"},
                                                     {"role_id", finance["id"]},
                                                     {"branches", {company}},
                                                     {"is_two_factor", false}});
    EXPECT_EQ(created["email"], "elif.sahin@ornek.com.tr");
    EXPECT_EQ(created["authorization"]["authorization_name"], "Muhasebe");
    post(scoped("/v1/users/create"),
         {{"name", "Başka"},
          {"surname", "Kişi"},
          {"email", "elif.sahin@ornek.com.tr"},
          {"role_id", finance["id"]},
          {"branches", {company}}},
         400);

    auto mail = last_mail_to("elif.sahin@ornek.com.tr");
    // The @ of the address has to be percent-encoded as %40 inside the link.
    auto at = mail.find("/auth/forgot-password?email=elif.sahin%40ornek.com.tr&code=");
    ASSERT_NE(at, std::string::npos) << mail;
    // Searching from `at` finds the code of this very link. Adding 5 skips "code=", and the six
    // characters after it are the code.
    auto code = mail.substr(mail.find("code=", at) + 5, 6);
    // The password is tried before the reset to show that it is the reset that makes it work.
    sign_in("elif.sahin@ornek.com.tr", "Yeni.Sifre42", 401);
    // Whoever opens the link is not signed in, so the reset is sent without a token.
    auto saved = std::exchange(token, std::string{});
    post("/v1/auth/reset-password",
         {{"email", "elif.sahin@ornek.com.tr"}, {"token", code}, {"password", "Yeni.Sifre42"}});
    token = saved;
    auto elif = sign_in("elif.sahin@ornek.com.tr", "Yeni.Sifre42");
    auto session = as(elif, [&] { return get(scoped("/v1/company/list")); });
    // The new user gets exactly the ids of the role chosen at creation.
    EXPECT_EQ(session["authorization_keys"], finance["authorization_keys"]);
    // A finance role does not manage users.
    as(elif, [&] { return get(scoped("/v1/users/list"), 403); });
}

TEST_F(Administration, TheUsersListSearchesAndFilters) {
    auto finance = role_named("Muhasebe")["id"];
    struct Case {
        std::string query;
        std::vector<std::string> emails;
    };
    // The cases cover letter case, a search across a space (%20), filters combined with a search,
    // and an empty result. finance.dump() puts the role id into the query.
    const Case cases[] = {
        {"search=derya", {k_accountant}},
        {"search=DERYA%20KO", {k_accountant}},
        {"search=demo.kelvora&role_id=" + finance.dump(), {k_accountant}},
        {"is_active=1&role_id=" + finance.dump(), {k_accountant}},
        {"is_active=0", {}},
        {"search=100%25", {}},  // % matches itself only
    };
    for (const auto& c : cases) {
        auto page = get(scoped("/v1/users/list?" + c.query));
        std::vector<std::string> emails;
        for (const auto& user : page["results"]) emails.push_back(user["email"].get<std::string>());
        // Whole lists are compared, so a surplus user fails the case just as a missing one does.
        EXPECT_EQ(emails, c.emails) << c.query;
    }
    // totalResults counts all matches and not the page: four users at two per page leave two on
    // page 2.
    auto all = get(scoped("/v1/users/list?limit=2&page=2"));
    EXPECT_EQ(all["totalResults"], 4);
    EXPECT_EQ(all["results"].size(), 2u);
}

TEST_F(Administration, RefusedChanges) {
    // The first seeded account is the one the fixture is signed in as, so changes to it count as
    // changes to one's own account.
    auto me = user_with(accounts.accounts[0].email);
    auto administrator = role_named("Yönetici");
    auto finance = role_named("Muhasebe");
    // Has no users, so it can be deleted at the end, in contrast to the Muhasebe role.
    auto unused = post("/v1/roles/create", {{"authorization_name", "Kayıt Görevlisi"},
                                            {"authorization_keys", {"ROLE_APPLICATIONS"}}});
    auto demoted = me;
    demoted["role_id"] = finance["id"];
    // The list positions are assumptions about the seed: the first period is inactive and has
    // records, the second is active. The ASSERTs stop the test if that no longer holds.
    auto other = periods()[0];
    ASSERT_FALSE(other["is_active"].get<bool>());
    // A period without records, which may be deleted at the end.
    auto empty_period =
        post(scoped("/v1/periods/create"),
             {{"name", "2030-2031"}, {"start_date", "2030-09-01"}, {"end_date", "2031-06-30"}});
    auto active = periods()[1];
    ASSERT_TRUE(active["is_active"].get<bool>());
    struct Case {
        std::string path;
        nlohmann::json body;
        std::string message;
    };
    // The lower-case "muhasebe" collides with "Muhasebe", so role names are compared without case.
    // 2031 is no leap year, so 2031-02-29 is refused as a date before the order of the dates
    // matters; 2031-06-30 exists but lies before the start.
    const Case cases[] = {
        {"/v1/roles/delete", {{"id", administrator["id"]}}, "Hazır roller silinemez."},
        {"/v1/roles/delete", {{"id", role_named("Salt Okunur")["id"]}}, "Hazır roller silinemez."},
        {"/v1/roles/delete", {{"id", finance["id"]}}, "Bu role sahip 1 kullanıcı var."},
        {"/v1/roles/create", {{"authorization_name", "muhasebe"}}, "Bu isimde bir rol zaten var."},
        {"/v1/roles/create",
         {{"authorization_name", "X"}, {"authorization_keys", {"ROLE_NONE"}}},
         "Tanımsız yetki"},
        {scoped("/v1/users/deactivate"), {{"id", me["id"]}}, "Kendi hesabınızı pasif yapamazsınız."},
        {scoped("/v1/users/update"), demoted, "Kendi rolünüzü değiştiremezsiniz."},
        {scoped("/v1/periods/delete"), {{"id", other["id"]}}, "kayıt bulunduğu için dönem silinemez."},
        {scoped("/v1/periods/delete"), {{"id", active["id"]}}, "Etkin dönem silinemez."},
        {scoped("/v1/periods/create"),
         {{"name", "2031"}, {"start_date", "2031-09-01"}, {"end_date", "2031-02-29"}},
         "Bitiş tarihi geçerli bir tarih"},
        {scoped("/v1/periods/create"),
         {{"name", "2031"}, {"start_date", "2031-09-01"}, {"end_date", "2031-06-30"}},
         "Bitiş tarihi başlangıç tarihinden sonra olmalıdır."},
    };
    for (const auto& c : cases) {
        auto answer = post(c.path, c.body, 400);
        // The message is looked for anywhere in the answer, so a case may give just a part of the
        // text.
        EXPECT_NE(answer.dump().find(c.message), std::string::npos) << c.path << " " << answer.dump();
    }
    // What was refused is still there; what is free to go goes.
    EXPECT_EQ(role_named("Muhasebe")["user_count"], 1);
    EXPECT_TRUE(user_with(accounts.accounts[0].email)["is_active"].get<bool>());
    // Two seeded periods and empty_period; the refused creates have added nothing.
    EXPECT_EQ(periods().size(), 3u);
    post("/v1/roles/delete", {{"id", unused["id"]}});
    post(scoped("/v1/periods/delete"), {{"id", empty_period["id"]}});
    EXPECT_EQ(periods().size(), 2u);
}

TEST_F(Administration, ParallelSwitchesLeaveExactlyOneActivePeriod) {
    std::vector<std::int64_t> ids;
    for (const auto& period : periods()) ids.push_back(period["id"].get<std::int64_t>());
    // Adds four school years, the first being "2026-2027" from 2026-09-01 to 2027-06-30. With the
    // two seeded periods that makes six ids and six threads.
    for (int year = 2026; year < 2030; ++year) {
        auto period = post(scoped("/v1/periods/create"),
                           {{"name", std::to_string(year) + "-" + std::to_string(year + 1)},
                            {"start_date", std::to_string(year) + "-09-01"},
                            {"end_date", std::to_string(year + 1) + "-06-30"}});
        ids.push_back(period["id"].get<std::int64_t>());
    }
    auto target = scoped("/v1/periods/activate");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (std::size_t t = 0; t < ids.size(); ++t) {
        // t is captured by value because the loop changes it while the threads are running. The
        // rest is shared by reference: the threads only read ids, target and token, and the
        // failure counter is atomic.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                http::Request request;
                request.method = "POST";
                http::split_target(target, request.path, request.query);
                // Each thread starts at its own period and moves on by one per round, wrapping at
                // the end: with six ids, thread 4 takes 4, 5, 0, 1 and so on. Different periods
                // are thus activated at the same time.
                request.body =
                    nlohmann::json{{"id", ids[(t + static_cast<std::size_t>(round)) % ids.size()]}}.dump();
                request.headers["content-type"] = "application/json";
                request.headers["host"] = "127.0.0.1:18443";
                request.headers["authorization"] = "Bearer " + token;
                if (router->route(request, *context).status != 200) ++failures;
            }
        });
    }
    // The counter and the periods are read only after all threads have ended, so no switch is
    // still under way.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    auto active = 0;
    for (const auto& period : periods()) active += period["is_active"].get<bool>() ? 1 : 0;
    // Catches both outcomes of a bad interleaving: two active periods, or none.
    EXPECT_EQ(active, 1);
}

}  // namespace
}  // namespace kelvora::api
