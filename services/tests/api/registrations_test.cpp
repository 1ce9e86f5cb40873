/*
 * Checks the registration endpoints end to end by handing built requests to the router in process
 * and asserting on status, JSON and, in places, database rows or files on disk. The fixture seeds
 * a fresh temporary database before each test, signs in, and picks a class, class branch, period,
 * payment method and three-part instalment option that later request bodies are built from. Login
 * has to come first, because the token and institution id it returns feed the requests that
 * follow. Tests usually create a record through one endpoint, then confirm through another that it
 * moved, stayed or was refused. A few write to or read from the store directly to set up or see a
 * state.
 */
#include "api/registry.h"

#include "app/app_context.h"
#include "db/record_store.h"
#include "http/router.h"
#include "seed/seed.h"
#include "test_database.h"
#include "xlsx_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

namespace kelvora::api {
namespace {

// Registrations from pre-registration to a definite one with its plan,
// the student's records around it, and the institution scoping of each,
// answered without sockets over the seeded demo data.
class RegistrationsTest : public ::testing::Test {
protected:
    // The order matters: the seed fills the database before the context is built on it, and login
    // precedes the lookups, which need the token and m_company. A failed ASSERT here ends SetUp,
    // and the test body is then skipped.
    void SetUp() override {
        m_temp = std::make_unique<testing::TempDatabase>();
        m_accounts = seed::seed_demo_data(*m_temp->database, 30);
        app::Options options;
        options.data_dir = m_temp->dir();
        m_context = std::make_unique<app::AppContext>(options, m_temp->database);
        m_router = std::make_unique<http::Router>(main_api_router());
        // m_token is still empty at this point, so send() leaves out the authorization header for
        // this one request.
        auto answer = send("POST", "/v1/auth/login",
                           nlohmann::json{{"email", m_accounts.accounts[0].email},
                                          {"password", m_accounts.accounts[0].password}}
                               .dump());
        ASSERT_EQ(answer.status, 200) << answer.body;
        auto body = nlohmann::json::parse(answer.body);
        m_token = body["tokens"]["access"]["token"].get<std::string>();
        m_company = body["user"]["company_id"].get<std::int64_t>();
        // The list includes the home branch itself, hence the filter. With more than one other
        // branch, the last one listed is kept.
        auto branches = get("/v1/branches/change/list?company_id=" + std::to_string(m_company));
        for (const auto& branch : branches) {
            if (branch["id"] != m_company) m_other = branch["id"].get<std::int64_t>();
        }
        ASSERT_NE(m_other, 0) << "the first account should reach a second branch";
        m_class = get(scoped("/v1/classes/list"))[0];
        // The branch has to belong to m_class, because a conversion naming a branch of another
        // class is refused with "Lütfen şube seçin".
        for (const auto& branch : get(scoped("/v1/classesBranch/list"))) {
            if (branch["classes_id"] == m_class["id"]) {
                m_class_branch = branch;
                break;
            }
        }
        // There is no break, so the last active period wins. If none were active, m_period would
        // stay null and conversion_of() would throw when reading its id.
        for (const auto& period : get(scoped("/v1/periods/list"))) {
            if (period["is_active"] == true) m_period = period;
        }
        m_method = get(scoped("/v1/paymentmethod/list"))[0];
        // Three instalments is what the plan tests count on when they expect 3 rows and a fee
        // split in three.
        for (const auto& option : get(scoped("/v1/paymentinstallment/list"))) {
            if (option["number_of_installments"] == 3) m_three = option;
        }
    }

    // Takes the method and body by value and moves them into the request. The content type is set
    // only when there is a body, so a GET carries none; upload() passes its own multipart type.
    http::Response send(std::string method, const std::string& target, std::string body = {},
                        std::string content_type = "application/json") {
        http::Request request;
        request.method = std::move(method);
        // A target that cannot be split is recorded as a failure, but the request is still routed,
        // so a second failure may follow from the same cause.
        EXPECT_TRUE(http::split_target(target, request.path, request.query));
        request.body = std::move(body);
        if (!request.body.empty()) request.headers["content-type"] = content_type;
        request.headers["host"] = "127.0.0.1:18443";
        if (!m_token.empty()) request.headers["authorization"] = "Bearer " + m_token;
        return m_router->route(request, *m_context);
    }

    // Suits only calls expected to answer 200 with JSON: an empty or malformed body makes parse
    // throw. Tests expecting another status on a GET use send() directly.
    nlohmann::json get(const std::string& target) {
        auto response = send("GET", target);
        EXPECT_EQ(response.status, 200) << target << " " << response.body;
        return nlohmann::json::parse(response.body);
    }

    // An empty response body becomes a null JSON value, so callers that care only about the status
    // can post and ignore the result.
    nlohmann::json post(const std::string& target, const nlohmann::json& body, int status = 200) {
        auto response = send("POST", target, body.dump());
        EXPECT_EQ(response.status, status) << target << " " << response.body;
        return response.body.empty() ? nlohmann::json() : nlohmann::json::parse(response.body);
    }

    // Builds the multipart body by hand: each part opens with "--" plus the boundary, and the last
    // line adds a trailing "--" to close it. The boundary text must not occur in the file data, or
    // a part would be cut short there. The raw response is returned because callers compare
    // several statuses.
    http::Response upload(const std::string& directory,
                          const std::vector<std::pair<std::string, std::string>>& documents,
                          std::int64_t student) {
        const std::string boundary = "kelvora-test-boundary";
        std::string body;
        auto field = [&](const std::string& name, const std::string& value) {
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                    value + "\r\n";
        };
        field("company_id", std::to_string(m_company));
        field("student_id", std::to_string(student));
        field("directory", directory);
        for (const auto& [name, data] : documents) {
            // The file name goes into the header unescaped, which lets tests send names such as
            // "../../escape.txt" exactly as written. A double quote in the name would end the
            // attribute early.
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"documents\"; filename=\"" +
                    name + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n";
        }
        body += "--" + boundary + "--\r\n";
        return send("POST", "/v1/file-manager/files-create", body,
                    "multipart/form-data; boundary=" + boundary);
    }

    // The registration lists take the institution as "id", while the other endpoints used here
    // take "company_id", hence the key parameter. For example,
    // "/v1/registration/pre/list?limit=100" with key "id" gains "&id=" and the institution, while
    // a path without a query gains "?" instead.
    std::string scoped(const std::string& path, const char* key = "company_id") const {
        return path + (path.find('?') == std::string::npos ? "?" : "&") + key + "=" +
               std::to_string(m_company);
    }

    // A body that passes all the field rules, so a test can spoil a single field and know which
    // rule answered. The default identity has exactly the 11 characters required, and class_branch
    // 0 means no branch has been chosen yet.
    nlohmann::json pre_registration(const std::string& identity = "12345678901") {
        return {{"registration_application_id", m_company},
                {"identity", identity},
                {"name_lastname", "Deniz Arslan"},
                {"date_of_birth", "2012-04-05"},
                {"email", "deniz.arslan@ornek.com.tr"},
                {"phone", "5321234567"},
                {"class", std::to_string(m_class["id"].get<std::int64_t>())},
                {"classes", std::to_string(m_class["id"].get<std::int64_t>())},
                {"class_branch", 0}};
    }

    // The body the definite-registration sheet sends when converting `seed`.
    nlohmann::json conversion_of(nlohmann::json seed, const std::string& fee) {
        // Seed is a copy, so the caller's record is untouched. Any id it carries is kept, and that
        // id tells certain/create which registration to convert.
        seed["registration_application_id"] = m_company;
        seed["active_period"] = std::to_string(m_period["id"].get<std::int64_t>());
        seed["class"] = std::to_string(m_class["id"].get<std::int64_t>());
        seed["class_branch"] = std::to_string(m_class_branch["id"].get<std::int64_t>());
        seed["payment_method"] = std::to_string(m_method["id"].get<std::int64_t>());
        seed["payment_installment"] = std::to_string(m_three["id"].get<std::int64_t>());
        seed["registration_fee"] = fee;
        // Day 29 with a first date of 2027-01-29 makes the second instalment fall in a February of
        // 28 days, which exercises the shortening of due dates.
        seed["monthly_date"] = "29";
        seed["installment_maturity_range"] = "1";
        seed["first_installment_date"] = "2027-01-29";
        seed["address"] = "Atatürk Cad. No: 5, Çankaya";
        // False marks a first conversion; a test that edits an already definite registration sets
        // this to true afterwards.
        seed["isUpdate"] = false;
        return seed;
    }

    // Declared first and therefore destroyed last, after the context that was given its database
    // and data directory.
    std::unique_ptr<testing::TempDatabase> m_temp;
    seed::SeedResult m_accounts;
    std::unique_ptr<app::AppContext> m_context;
    std::unique_ptr<http::Router> m_router;
    std::string m_token;
    // Zero stands for not found yet, which is what SetUp asserts against for m_other.
    std::int64_t m_company = 0, m_other = 0;
    nlohmann::json m_class, m_class_branch, m_period, m_method, m_three;
};

// Collects ids from the returned page only. A record beyond the limit would look absent, so
// callers ask for limit=100 and often filter by identity as well.
std::vector<std::int64_t> ids_of(const nlohmann::json& page) {
    std::vector<std::int64_t> ids;
    for (const auto& row : page["results"]) ids.push_back(row["id"].get<std::int64_t>());
    return ids;
}

bool contains(const std::vector<std::int64_t>& ids, std::int64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Follows one registration through its states: pre, definite with a plan, then deleted. The id
// stays the same throughout, so each step is proved by the lists in which that id appears or no
// longer appears.
TEST_F(RegistrationsTest, PreRegistrationBecomesDefiniteWithAPlanThatAddsUpToTheFee) {
    auto pre = post("/v1/registration/pre/create", pre_registration());
    auto id = pre["id"].get<std::int64_t>();
    EXPECT_EQ(pre["state"], "pre");
    EXPECT_TRUE(contains(ids_of(get(scoped("/v1/registration/pre/list?limit=100", "id"))), id));

    // The fee does not divide evenly: 10000.01 is 1000001 kuruş, which gives 333333 three times
    // with 2 left over. The last instalment takes the remainder, so the plan is 3333.33, 3333.33
    // and 3333.35.
    post("/v1/registration/certain/create", conversion_of(pre, "10000.01"));
    EXPECT_FALSE(contains(ids_of(get(scoped("/v1/registration/pre/list?limit=100", "id"))), id));
    EXPECT_TRUE(contains(
        ids_of(get(scoped("/v1/registration/certain/list?limit=100&identity=12345678901", "id"))), id));

    auto rows = get(scoped("/v1/payments/installment/list?registration_id=" + std::to_string(id)));
    // Fatal on purpose, since rows[0] and rows[2] are indexed below.
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> due;
    double total = 0;
    for (const auto& row : rows) {
        due.push_back(row["lastPaymentDate"]);
        total += row["installmentAmount"].get<double>();
        EXPECT_EQ(row["isPay"], false);
    }
    // February is cut to the 28th, but March returns to the 29th. Each date therefore has to come
    // from the chosen day, not from the previous, already shortened date.
    EXPECT_EQ(due, (std::vector<std::string>{"2027-01-29", "2027-02-28", "2027-03-29"}));
    EXPECT_DOUBLE_EQ(rows[0]["installmentAmount"].get<double>(), 3333.33);
    EXPECT_DOUBLE_EQ(rows[2]["installmentAmount"].get<double>(), 3333.35);
    // Adding doubles can leave a tiny binary error, so the sum is compared with a tolerance far
    // below one kuruş.
    EXPECT_NEAR(total, 10000.01, 1e-9);

    // This endpoint takes the institution under the name payment_id. With nothing paid yet, the
    // remaining instalments equal the full plan of 3.
    auto debt =
        post("/v1/payments/debt/inquiry", {{"registration_id", id}, {"payment_id", m_company}})["results"];
    EXPECT_DOUBLE_EQ(debt["registration_fee"].get<double>(), 10000.01);
    EXPECT_EQ(debt["total_amount_paid"], 0);
    EXPECT_EQ(debt["payment_installment"], 3);
    EXPECT_EQ(debt["remaining_installments"], 3);
    EXPECT_EQ(debt["monthly_date"], 29);

    auto detail = get(scoped("/v1/registration/detail?student_id=" + std::to_string(id)));
    EXPECT_EQ(detail["classes_branch"]["id"], m_class_branch["id"]);
    EXPECT_EQ(detail["registration_installment"]["number_of_installments"], 3);
    EXPECT_EQ(detail["payment_method"]["name"], m_method["name"]);

    // Deletion moves the record to the deleted list and does not erase it. Repeating the call
    // answers 404, because the record no longer counts as one that can be deleted.
    post("/v1/registration/delete", {{"id", id}, {"registration_application_id", m_company}});
    EXPECT_FALSE(contains(
        ids_of(get(scoped("/v1/registration/certain/list?limit=100&identity=12345678901", "id"))), id));
    EXPECT_TRUE(contains(
        ids_of(get(scoped("/v1/registration/deleted/list?limit=100&identity=12345678901", "id"))), id));
    post("/v1/registration/delete", {{"id", id}, {"registration_application_id", m_company}}, 404);
}

// Covers creating a definite registration without a pre-registration, renewing it into another
// period, and editing its plan after a payment. The steps build on each other: the renewal needs
// the first record, and the final counts need both.
TEST_F(RegistrationsTest, NewRegistrationAndRenewalAnswerTheCreatedRecord) {
    auto body = conversion_of(pre_registration("22345678901"), "4500");
    body.erase("id");
    auto created = post("/v1/registration/certain/new/create", body);
    // This endpoint answers an array holding the new record, unlike certain/create, so the shape
    // is checked before taking element 0.
    ASSERT_TRUE(created.is_array());
    auto first = created[0];
    EXPECT_EQ(first["identity"], "22345678901");
    EXPECT_EQ(first["state"], "certain");

    // A renewal for the same period is refused; for another it is a new record.
    auto renewal = first;
    // The body starts from the created record and so carries its id, which names the registration
    // being renewed and comes back as renewed_from. The selections are overwritten with string
    // ids, the form in which conversion_of() sends them.
    renewal["is_renew"] = true;
    renewal["isUpdate"] = true;
    renewal["registration_application_id"] = m_company;
    renewal["active_period"] = std::to_string(m_period["id"].get<std::int64_t>());
    renewal["class"] = std::to_string(m_class["id"].get<std::int64_t>());
    renewal["class_branch"] = std::to_string(m_class_branch["id"].get<std::int64_t>());
    renewal["payment_method"] = std::to_string(m_method["id"].get<std::int64_t>());
    renewal["payment_installment"] = std::to_string(m_three["id"].get<std::int64_t>());
    post("/v1/registration/certain/new/create", renewal, 400);
    // Picks a period that is not the active one, the last such in the list. If the seed had none,
    // active_period would stay as it was and the next call would be refused with 400.
    for (const auto& period : get(scoped("/v1/periods/list"))) {
        if (period["is_active"] != true)
            renewal["active_period"] = std::to_string(period["id"].get<std::int64_t>());
    }
    auto renewed = post("/v1/registration/certain/new/create", renewal)[0];
    EXPECT_NE(renewed["id"], first["id"]);
    EXPECT_EQ(renewed["renewed_from"], first["id"]);
    // A second renewal into the same period is a rule refusal (400), and adds nothing.
    auto again = post("/v1/registration/certain/new/create", renewal, 400);
    EXPECT_EQ(again["message"], "Bu kayıt seçilen döneme zaten yenilendi.");
    // Two are expected: the original and its one renewal. Both refused attempts, for the same
    // period and for the repeated one, must have left nothing behind.
    EXPECT_EQ(
        get(scoped("/v1/registration/certain/list?limit=100&identity=22345678901", "id"))["totalResults"], 2);

    // Once paid into, the plan's terms stay: also a rule refusal, not a revision conflict.
    {
        // The payment is written straight to the store, and committed before the next request so
        // that the handler can see it. A part payment of 100 against a fee of 4500 is enough to
        // lock the plan.
        auto tx = m_temp->database->transaction();
        db::records::insert(tx, "payments", m_company, {{"registration_id", first["id"]}, {"price", 100}});
        tx.commit();
    }
    // Changes the fee from 4500 to 9999 on the paid record, which would mean rebuilding its
    // instalments.
    auto edit = conversion_of(first, "9999");
    edit["isUpdate"] = true;
    EXPECT_EQ(post("/v1/registration/certain/create", edit, 400)["message"],
              "Ödemesi alınmış kaydın ödeme planı değiştirilemez.");
    // Both plans still have three rows, so the refused edit neither removed nor doubled
    // instalments, and the renewal has a plan of its own. The ids are JSON numbers, so dump()
    // yields bare digits fit for a query.
    EXPECT_EQ(get(scoped("/v1/payments/installment/list?registration_id=" + first["id"].dump())).size(), 3u);
    EXPECT_EQ(get(scoped("/v1/payments/installment/list?registration_id=" + renewed["id"].dump())).size(),
              3u);
}

// Pins the exact message for each broken field, since the text itself is part of what the forms
// show. The first part covers pre-registration, the rest the rules that apply only on conversion.
TEST_F(RegistrationsTest, FieldRulesAnswerTheFormsMessages) {
    struct Case {
        const char* field;
        nlohmann::json value;
        const char* message;
    };
    const Case cases[] = {
        {"identity", "", "T.C Kimlik numarası zorunludur."},
        {"identity", "1234567890", "Minimum 11 karakter girin"},
        {"identity", "123456789012", "Maksimum 11 karakter girin"},
        {"name_lastname", "", "Lütfen adı soyadı belirtin."},
        {"name_lastname", "Al", "Minimum 3 karakter girin"},
        {"email", "", "Email adresi zorunludur"},
        {"email", "deniz@", "Geçersiz email adresi girdiniz"},
        {"phone", "", "Lütfen geçerli bir telefon numarası girin."},
        {"class", "", "Lütfen sınıfını seçin"},
        {"class", "999999", "Lütfen sınıfını seçin"},
    };
    // Each round starts from a fresh valid body and replaces one field, so no earlier case can
    // influence the answer. Identities of 10 and 12 characters bracket the accepted length of 11,
    // and an unknown class id gets the same message as an empty one.
    for (const auto& c : cases) {
        auto body = pre_registration();
        body[c.field] = c.value;
        auto answer = post("/v1/registration/pre/create", body, 400);
        EXPECT_EQ(answer["message"], c.message) << c.field << " " << c.value.dump();
    }
    auto pre = post("/v1/registration/pre/create", pre_registration());
    auto bad_day = conversion_of(pre, "100");
    // Day 30 is refused while 29, used by conversion_of(), is accepted elsewhere, which puts the
    // limit between them.
    bad_day["monthly_date"] = "30";
    EXPECT_EQ(post("/v1/registration/certain/create", bad_day, 400)["message"], "Geçersiz gün");
    // The fee may arrive as a number or as text, so both forms are tried. The number is the harder
    // one: a binary double cannot hold 100.005 exactly, yet the third decimal must still be
    // noticed and not rounded away.
    for (const nlohmann::json& fee : {nlohmann::json(100.005), nlohmann::json("100.005")}) {
        auto body = conversion_of(pre, "100");
        body["registration_fee"] = fee;
        EXPECT_EQ(post("/v1/registration/certain/create", body, 400)["message"],
                  "Kayıt ücreti en fazla iki ondalık basamak içerebilir (kuruş).");
    }
    // The branch chosen here exists and belongs to the same institution, but to a different class.
    // Existence alone is therefore not enough; the class and branch must match.
    auto foreign_branch = conversion_of(pre, "100");
    for (const auto& branch : get(scoped("/v1/classesBranch/list"))) {
        if (branch["classes_id"] != m_class["id"])
            foreign_branch["class_branch"] = std::to_string(branch["id"].get<std::int64_t>());
    }
    EXPECT_EQ(post("/v1/registration/certain/create", foreign_branch, 400)["message"], "Lütfen şube seçin");
}

// Takes the first listed registration as a sample and filters by its own values, so each query is
// known to have at least one match.
TEST_F(RegistrationsTest, ListFiltersNarrowToMatchingRecords) {
    auto page = get(scoped("/v1/registration/certain/list?limit=1", "id"));
    auto sample = page["results"][0];
    struct Case {
        std::string query;
        // Tells whether a returned row satisfies the query. The lambdas hold sample by reference,
        // so it has to outlive the cases, as it does within this test.
        std::function<bool(const nlohmann::json&)> holds;
    };
    // The name case puts an encoded space before the first three characters and still has to find
    // records, so stray leading blanks in the search box do not hide matches.
    const std::vector<Case> cases = {
        {"classes=" + sample["class"].dump(), [&](const auto& r) { return r["class"] == sample["class"]; }},
        {"classes_branch=" + sample["class_branch"].dump(),
         [&](const auto& r) { return r["class_branch"] == sample["class_branch"]; }},
        {"active_period=" + sample["active_period"].dump(),
         [&](const auto& r) { return r["active_period"] == sample["active_period"]; }},
        {"identity=" + sample["identity"].get<std::string>(),
         [&](const auto& r) { return r["id"] == sample["id"]; }},
        {"phone=" + sample["phone"].get<std::string>(),
         [&](const auto& r) { return r["phone"] == sample["phone"]; }},
        {"name=%20" + sample["name_lastname"].get<std::string>().substr(0, 3),
         [&](const auto& r) {
             // The template keyword is required because r has a deduced type inside the generic
             // lambda; without it the "<" after get would be read as a comparison.
             return r["name_lastname"].template get<std::string>().find(
                        sample["name_lastname"].template get<std::string>().substr(0, 3)) !=
                    std::string::npos;
         }},
    };
    // The unfiltered total serves as the upper bound for each filtered one.
    auto all =
        get(scoped("/v1/registration/certain/list?limit=1000", "id"))["totalResults"].get<std::int64_t>();
    for (const auto& c : cases) {
        auto filtered = get(scoped("/v1/registration/certain/list?limit=1000&" + c.query, "id"));
        // Without this lower bound, a filter that returned nothing would pass, because the row
        // loop below would have no rows to check.
        EXPECT_GE(filtered["totalResults"].get<std::int64_t>(), 1) << c.query;
        EXPECT_LE(filtered["totalResults"].get<std::int64_t>(), all) << c.query;
        for (const auto& row : filtered["results"]) EXPECT_TRUE(c.holds(row)) << c.query << " " << row.dump();
    }
}

// Uses two students so that a record made for one can be requested under the other.
TEST_F(RegistrationsTest, NotesPackagesAndParticipationDaysBelongToTheirStudent) {
    auto student = get(scoped("/v1/registration/certain/list?limit=2", "id"))["results"];
    auto id = student[0]["id"].get<std::int64_t>();
    auto other = student[1]["id"].get<std::int64_t>();
    auto note =
        post("/v1/registration/notes/create",
             {{"note", "Veli ile görüşüldü.\nİkinci satır"}, {"student_id", id}, {"company_id", m_company}});
    // The create answer supplies the note's id; the student and institution are set again because
    // the update looks the note up through them.
    auto edited = note;
    edited["note"] = "Güncel not";
    edited["student_id"] = id;
    edited["company_id"] = m_company;
    post("/v1/registration/notes/update", edited);
    auto notes = get(scoped("/v1/registration/notes/list?student_id=" + std::to_string(id)));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["note"], "Güncel not");
    // The same note named under another student is not found.
    edited["student_id"] = other;
    post("/v1/registration/notes/delete", edited, 404);
    edited["student_id"] = id;
    post("/v1/registration/notes/delete", edited);
    EXPECT_TRUE(get(scoped("/v1/registration/notes/list?student_id=" + std::to_string(id))).empty());

    // The days 3, 1, 3 come back as 1, 3: duplicates are dropped and the rest sorted. Day 0 is out
    // of range and refused below.
    post("/v1/registration/participation-days/create",
         {{"days", {3, 1, 3}}, {"student_id", id}, {"company_id", m_company}});
    EXPECT_EQ(
        get(scoped("/v1/registration/participation-days/list?student_id=" + std::to_string(id)))[0]["days"],
        nlohmann::json({1, 3}));
    post("/v1/registration/participation-days/create",
         {{"days", {0}}, {"student_id", id}, {"company_id", m_company}}, 400);

    nlohmann::json package{{"name", "Yaz Paketi"},       {"lesson_count", 3},        {"price", "1000"},
                           {"start_date", "2026-07-01"}, {"end_date", "2026-08-01"}, {"student_id", id},
                           {"company_id", m_company}};
    auto created = post("/v1/registration/packages/create", package);
    // The price per lesson is derived on the server: 1000 over 3 lessons is rounded to 333.33.
    EXPECT_DOUBLE_EQ(created["price_per_lesson"].get<double>(), 333.33);
    package["end_date"] = "2026-06-30";
    // The end date of 30 June lies one day before the start of 1 July. The count of 1 that follows
    // shows the refused package was not stored.
    EXPECT_EQ(post("/v1/registration/packages/create", package, 400)["message"],
              "Bitiş tarihi başlangıç tarihinden sonra olmalıdır.");
    EXPECT_EQ(get(scoped("/v1/registration/packages/list?student_id=" + std::to_string(id)))["totalResults"],
              1);
}

// Notes and lesson packages share one set of handlers; each must keep its
// records with the student they were created for.
TEST_F(RegistrationsTest, StudentRecordsAreReachedOnlyThroughTheirStudent) {
    // Runs the same sequence over both endpoints: create for an unknown student, create properly,
    // then try to reach, change and move the record through the wrong student before deleting it
    // through the right one.
    auto students = get(scoped("/v1/registration/certain/list?limit=2", "id"))["results"];
    auto id = students[0]["id"].get<std::int64_t>();
    auto other = students[1]["id"].get<std::int64_t>();
    struct Case {
        std::string base;
        nlohmann::json fields;
        std::string not_found;
        // The field in which the answer reports the owning student: notes use
        // registration_application_id, packages use student_id.
        std::string owner_field;
    };
    const std::vector<Case> cases{
        {"/v1/registration/notes",
         {{"note", "Servis saati değişti."}},
         "Not bulunamadı.",
         "registration_application_id"},
        {"/v1/registration/packages",
         {{"name", "Hafta Sonu"},
          {"lesson_count", 4},
          {"price", "800"},
          {"start_date", "2026-09-01"},
          {"end_date", "2026-10-01"}},
         "Paket bulunamadı.",
         "student_id"},
    };
    for (const auto& c : cases) {
        // Adds the endpoint to any failure message, since the assertions below are shared by both
        // cases.
        SCOPED_TRACE(c.base);
        auto body = c.fields;
        body["student_id"] = 999999;
        body["company_id"] = m_company;
        // An unknown student is reported with the general message, while the later lookups of a
        // record use the message of their own kind.
        EXPECT_EQ(post(c.base + "/create", body, 404)["message"], "Kayıt bulunamadı.");
        body["student_id"] = id;
        auto created = post(c.base + "/create", body);
        EXPECT_EQ(created[c.owner_field], id);

        // Pairs the real record id with the wrong student. It must answer exactly like a missing
        // record, giving no hint that the id exists.
        auto named = body;
        named["id"] = created["id"];
        named["student_id"] = other;
        EXPECT_EQ(post(c.base + "/update", named, 404)["message"], c.not_found);
        EXPECT_EQ(post(c.base + "/delete", named, 404)["message"], c.not_found);
        named["student_id"] = id;
        // An id that is not a number counts as not found, so it answers 404 and not a validation
        // error or a crash.
        named["id"] = "yok";
        EXPECT_EQ(post(c.base + "/update", named, 404)["message"], c.not_found);

        // An update cannot hand the record to another student.
        named["id"] = created["id"];
        // Notes are looked up by student_id but store the owner in another field, so a body can
        // try to overwrite it. For packages the two are the same field, and changing it would only
        // make the lookup fail.
        if (c.owner_field != "student_id") named[c.owner_field] = other;
        EXPECT_EQ(post(c.base + "/update", named)[c.owner_field], id);
        auto listed = get(scoped(c.base + "/list?student_id=" + std::to_string(other)));
        // Notes list as a plain array and packages as a page with results, so the count is taken
        // from whichever shape arrives.
        EXPECT_EQ(listed.is_array() ? listed.size() : listed["results"].size(), 0u);
        post(c.base + "/delete", named);
        listed = get(scoped(c.base + "/list?student_id=" + std::to_string(id)));
        EXPECT_EQ(listed.is_array() ? listed.size() : listed["results"].size(), 0u);
    }
}

// Works through create, upload, list, download and delete for one student, with attempts to leave
// the student's folder in between. The final count depends on what the earlier steps left behind.
TEST_F(RegistrationsTest, FileManagerKeepsFilesInsideTheStudentsFolder) {
    auto id =
        get(scoped("/v1/registration/certain/list?limit=1", "id"))["results"][0]["id"].get<std::int64_t>();
    auto base = nlohmann::json{{"student_id", id}, {"company_id", m_company}};
    auto folder = base;
    folder["folder_name"] = "Belgeler";
    folder["directory"] = "";
    post("/v1/file-manager/create", folder);
    // Creating the same folder twice is a conflict, answered with 409 and not silently accepted.
    post("/v1/file-manager/create", folder, 409);
    ASSERT_EQ(upload("Belgeler", {{"karne.pdf", "%PDF-1.4 test"}, {"kimlik ön.png", "png"}}, id).status, 200);

    auto listed =
        get(scoped("/v1/file-manager/list?student_id=" + std::to_string(id) + "&directory=Belgeler&search="));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["name"], "karne.pdf");
    // The size is in bytes: "%PDF-1.4 test" has 13 characters, all of them single-byte.
    EXPECT_EQ(listed[0]["size"], 13);
    auto url = listed[0]["url"].get<std::string>();
    // The router expects a path, so anything before "/v1/" in the listed address is cut off. The
    // download goes through send() because its body is not JSON.
    auto download = send("GET", url.substr(url.find("/v1/")));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, "%PDF-1.4 test");
    // The upper-case search still finds karne.pdf, so matching ignores case.
    EXPECT_EQ(get(scoped("/v1/file-manager/list?student_id=" + std::to_string(id) +
                         "&directory=Belgeler&search=KARNE"))
                  .size(),
              1u);

    // Names that climb out, absolute folders and bare dots are refused, and nothing lands outside.
    for (const char* directory : {"../", "../../x", "/tmp", "Belgeler/.."})
        EXPECT_EQ(upload(directory, {{"a.txt", "x"}}, id).status, 400) << directory;
    EXPECT_EQ(upload("", {{"..", "x"}}, id).status, 400);
    auto escaped = upload("", {{"../../escape.txt", "x"}}, id);
    EXPECT_EQ(escaped.status, 200) << "a slash in a file name is cleaned, not followed";
    // The name climbs two levels, so the places checked are the data directory and the
    // student-files folder under it.
    EXPECT_FALSE(std::filesystem::exists(m_temp->dir() / "escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_temp->dir() / "student-files" / "escape.txt"));
    auto climbing = base;
    climbing["folder_name"] = "..";
    climbing["directory"] = "Belgeler";
    post("/v1/file-manager/files-delete", climbing, 400);
    // An empty name in an empty directory would address the student's own root folder, which must
    // not be deletable.
    climbing["folder_name"] = "";
    climbing["directory"] = "";
    post("/v1/file-manager/files-delete", climbing, 400);
    EXPECT_EQ(send("GET", scoped("/v1/file-manager/download?student_id=" + std::to_string(id) +
                                 "&path=../../test.db"))
                  .status,
              400);

    auto removing = base;
    removing["folder_name"] = "Belgeler";
    removing["directory"] = "";
    // The folder still holds two files, so deletion takes the contents along. The one entry left
    // at the root is the upload whose name was cleaned earlier.
    post("/v1/file-manager/files-delete", removing);
    EXPECT_EQ(get(scoped("/v1/file-manager/list?student_id=" + std::to_string(id) + "&directory=")).size(),
              1u);
}

TEST_F(RegistrationsTest, AnotherInstitutionsStudentsAreNeverReached) {
    // A student of the caller's second branch, reachable only after switching to it.
    auto foreign_student = [&] {
        // The lambda runs at once and closes its read session before the requests begin. The id is
        // taken from the store because the caller's own institution cannot list it.
        auto session = m_temp->database->reader();
        auto row = session.prepare(
            "SELECT id FROM records WHERE collection = 'registrations' AND company_id = ? LIMIT 1");
        row.bind_all(m_other);
        EXPECT_TRUE(row.step());
        return row.int64(0);
    }();
    auto s = std::to_string(foreign_student);
    auto mine = std::to_string(m_company);
    // Naming the other institution is refused outright.
    EXPECT_EQ(send("GET", "/v1/registration/certain/list?id=" + std::to_string(m_other)).status, 403);
    EXPECT_EQ(
        send("GET", "/v1/registration/detail?company_id=" + std::to_string(m_other) + "&student_id=" + s)
            .status,
        403);
    // Naming one's own institution with the other's student finds nothing.
    EXPECT_TRUE(get("/v1/registration/detail?company_id=" + mine + "&student_id=" + s).is_null());
    EXPECT_EQ(
        send("GET", "/v1/file-manager/list?company_id=" + mine + "&student_id=" + s + "&directory=").status,
        404);
    post("/v1/registration/notes/create",
         {{"note", "x"}, {"student_id", foreign_student}, {"company_id", m_company}}, 404);
    post("/v1/registration/delete", {{"id", foreign_student}, {"registration_application_id", m_company}},
         404);
    EXPECT_TRUE(post("/v1/payments/debt/inquiry",
                     {{"registration_id", foreign_student}, {"payment_id", m_company}})["results"]
                    .is_null());
    // The body is otherwise valid, so the 404 can come only from the id, which belongs to the
    // other institution.
    auto conversion = conversion_of(pre_registration(), "100");
    conversion["id"] = foreign_student;
    post("/v1/registration/certain/create", conversion, 404);
}

// Moves a definite registration to the caller's second branch and checks both ends: it is gone
// from the old institution and its instalments are found under the new one.
TEST_F(RegistrationsTest, BranchChangeMovesTheStudentWithThePlan) {
    auto pre = post("/v1/registration/pre/create", pre_registration("32345678901"));
    post("/v1/registration/certain/create", conversion_of(pre, "900"));
    auto target = std::to_string(m_other);
    // The choices are read from the target branch, and company_id names it too. The caller belongs
    // to that branch, so these lookups are allowed.
    auto classes = get("/v1/branches/class/list?branch_id=" + target + "&company_id=" + target);
    nlohmann::json branch;
    // Keeps a branch of the chosen class, so that class and branch match in the request below.
    for (const auto& row : get("/v1/branches/branch/list?branch_id=" + target + "&company_id=" + target)) {
        if (row["classes_id"] == classes[0]["id"]) branch = row;
    }
    auto period = get("/v1/branches/period/list?branch_id=" + target + "&company_id=" + target)[0];
    nlohmann::json change{{"student_id", pre["id"]}, {"branch_id", m_other},   {"class", classes[0]["id"]},
                          {"branch", branch["id"]},  {"period", period["id"]}, {"company_id", m_company}};
    auto without_branch = change;
    // Branch 0 means none was selected. This is tried before the real move, while the student is
    // still in the old branch.
    without_branch["branch"] = 0;
    EXPECT_EQ(post("/v1/branches/change/update", without_branch, 400)["message"], "Şube zorunludur.");
    post("/v1/branches/change/update", change);
    EXPECT_TRUE(get(scoped("/v1/registration/detail?student_id=" + pre["id"].dump())).is_null());
    // Instalments are counted in the store by both owner column and registration id, so rows left
    // behind under the old institution would not be counted. The two values bind in the order of
    // the placeholders.
    auto session = m_temp->database->reader();
    auto rows = session.prepare(
        "SELECT count(*) FROM records WHERE collection = 'installments' AND company_id = ? "
        "AND json_extract(data, '$.registration_id') = ?");
    rows.bind_all(m_other, pre["id"].get<std::int64_t>());
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.int64(0), 3);
    // A branch the caller does not belong to is refused.
    EXPECT_EQ(send("GET", "/v1/branches/class/list?branch_id=999999&company_id=999999").status, 403);
}

TEST_F(RegistrationsTest, ExportIsASpreadsheetOfTheTabWithItsColumns) {
    auto response = send(
        "POST", "/v1/registration/export",
        nlohmann::json{
            {"page", 1},
            {"limit", 10},
            {"company_id", m_company},
            {"tabState",
             {{"name", "Kesin Kayıt"}, {"key", "certain"}, {"requestUrl", "/registration/certain/list"}}},
            {"name", ""}}
            .dump());
    ASSERT_EQ(response.status, 200);
    // An xlsx workbook is a ZIP archive, and those begin with the letters PK.
    EXPECT_EQ(response.body.substr(0, 2), "PK");
    auto disposition = std::find_if(response.headers.begin(), response.headers.end(),
                                    [](const auto& header) { return header.first == "content-disposition"; });
    ASSERT_NE(disposition, response.headers.end());
    EXPECT_NE(disposition->second.find("kayit-basvurulari_"), std::string::npos);
    auto read = testing::read_workbook(response.body);
    ASSERT_EQ(read["sheets"].size(), 1u);
    // The sheet title is the tab's name as sent in the request.
    EXPECT_EQ(read["sheets"][0]["title"], "Kesin Kayıt");
    const auto& header = read["sheets"][0]["values"][0];
    // Row 0 holds the column titles, and positions count from zero, so these are the eighth and
    // ninth columns.
    EXPECT_EQ(header[7], "Dönem");
    EXPECT_EQ(header[8], "Kayıt Tarihi");
}

// Inserts 5001 rows of each kind, one past five thousand, so a cap at that size in a list, a sum
// or the export would show up as a wrong count.
TEST_F(RegistrationsTest, ExportAndAStudentsPaymentsAndInvoicesHoldEveryRowPastFiveThousand) {
    auto student =
        get(scoped("/v1/registration/certain/list?limit=1", "id"))["results"][0]["id"].get<std::int64_t>();
    {
        // All the rows go into one transaction, which spares a commit per row and makes them
        // visible together.
        auto tx = m_temp->database->transaction();
        for (int i = 0; i < 5001; ++i) {
            db::records::insert(tx, "payments", m_company, {{"registration_id", student}, {"price", 1}});
            db::records::insert(tx, "student_invoices", m_company, {{"student_id", student}, {"number", i}});
            db::records::insert(tx, "registrations", m_company,
                                {{"state", "pre"},
                                 {"identity", std::to_string(30000000000LL + i)},
                                 {"name_lastname", "Toplu Öğrenci " + std::to_string(i)}});
        }
        tx.commit();
    }
    auto id = std::to_string(student);
    EXPECT_EQ(get(scoped("/v1/registration/payments/list?student_id=" + id)).size(), 5001u);
    EXPECT_EQ(get(scoped("/v1/payments/gib/student/invoices?student_id=" + id))["invoices"].size(), 5001u);
    auto debt = post("/v1/payments/debt/inquiry", {{"registration_id", student}, {"payment_id", m_company}});
    // Each payment is 1, so the total equals the number of rows and a truncated sum would be
    // noticed.
    EXPECT_EQ(debt["results"]["total_amount_paid"], 5001);

    // One row is enough here, since totalResults counts all matches whatever the limit. It must
    // exceed 5001 because the seeded pre-registrations come on top.
    auto listed = get(scoped("/v1/registration/pre/list?limit=1", "id"))["totalResults"].get<std::size_t>();
    ASSERT_GT(listed, 5001u);
    // No page or limit is sent, so the export has to cover the whole tab.
    auto response =
        send("POST", "/v1/registration/export",
             nlohmann::json{{"company_id", m_company},
                            {"tabState", {{"key", "pre"}, {"requestUrl", "/registration/pre/list"}}}}
                 .dump());
    ASSERT_EQ(response.status, 200) << response.body;
    auto read = testing::read_workbook(response.body);
    ASSERT_EQ(read["sheets"].size(), 1u);
    EXPECT_EQ(read["sheets"][0]["values"].size(), listed + 1);  // the header and every row
}

}  // namespace
}  // namespace kelvora::api
