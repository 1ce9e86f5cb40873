/*
 * Exercises bulk SMS through the API calls of a signed-in user, looking straight into the database
 * where an answer cannot show what was stored. The sending tests first save provider settings,
 * then write phone numbers onto existing students, set the credit where the amount matters, and
 * send. What happened is read from the send's answer, the outbox, the package reports and the
 * credit, which have to agree. Requests carry the fixture's company; those naming the other one
 * expect 403.
 */
#include "api/signed_in.h"
#include "db/record_store.h"
#include "secrets/secret_box.h"
#include "sms/provider.h"

#include <fstream>
#include <iterator>

namespace kelvora::api {
namespace {

using Json = nlohmann::json;

// Bulk SMS through the provider stand-in: sealed settings, credit, sending,
// delivery reports over the provider's clock, and institution scoping.
class SmsTest : public testing::SignedIn {
protected:
    // Tests that send call this first. The type id is the string "1" here and the number 1 in the
    // settings test, so the endpoint meets both forms.
    void configure(const std::string& password = "Parola-Gizli-93") {
        post(
            "/v1/sms-entegration/company/info",
            {{"sms_entegration_type_id", "1"},
             {"configuration", {{"username", "okul"}, {"password", password}, {"originator", "KELVORA OKL"}}},
             {"company_id", company}});
    }

    // Definite students of the branch, with the phones given (student, parent).
    std::vector<Json> students_with_phones(const std::vector<std::pair<std::string, std::string>>& phones) {
        // The list is cut to the number of phones, so the branch needs at least that many
        // students: a missing row has no id, and the conversion below would throw.
        auto list = get("/v1/registration/certain/list?limit=" + std::to_string(phones.size()) +
                        "&id=" + std::to_string(company))["results"];
        std::vector<Json> out;
        auto tx = context->db().transaction();
        for (std::size_t i = 0; i < phones.size(); ++i) {
            auto id = list[i]["id"].get<std::int64_t>();
            out.push_back(
                *db::records::update(tx, "registrations", company, id,
                                     {{"phone", phones[i].first}, {"parent_phone", phones[i].second}}));
        }
        // All phones go in under one transaction, committed before the caller sends so that the
        // API's own reads find them.
        tx.commit();
        return out;
    }

    // Parents are addressed through their child's id, so the same ids fill student_ids, parent_ids
    // or, for "both", the two lists: two students then make four recipients. The default text
    // holds the two placeholders that the personalising test expects to see replaced.
    Json send_sms(const std::vector<std::int64_t>& ids, const std::string& type = "students",
                  int status = 200,
                  const std::string& message = "Sayın {AD_SOYAD}, {SINIF} toplantısı yarın.") {
        return post("/v1/sms-entegration/company/send-sms",
                    {{"message", message},
                     {"recipients", "selected"},
                     {"recipient_type", type},
                     {"student_ids", type == "parents" ? Json::array() : Json(ids)},
                     {"parent_ids", type == "students" ? Json::array() : Json(ids)},
                     {"company_id", company}},
                    status);
    }

    std::int64_t credit() {
        return get(scoped("/v1/sms-entegration/company/credit"))["credit"].get<std::int64_t>();
    }

    void set_credit(std::int64_t value) {
        post("/_local/sms/credit", {{"company_id", company}, {"credit", value}});
    }

    Json outbox() { return get("/_local/outbox"); }

    // The range is this wide so that a package is still found after a test has moved the
    // provider's clock.
    Json reports() {
        return get(
            scoped("/v1/sms-entegration/company/"
                   "reports?start_date=2000-01-01%2000:00:00&end_date=2999-01-01%2000:00:00"))["reports"];
    }

    static std::string file_text(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(SmsTest, SettingsAreSealedAtRestAndSecretsNeverTravelBack) {
    EXPECT_EQ(get(scoped("/v1/sms-entegration/company/info")), Json::object()) << "unconfigured";
    auto types = get("/v1/sms-entegration/types");
    ASSERT_GE(types.size(), 2u);
    for (const auto& type : types) EXPECT_FALSE(type["required_fields"].empty());

    // The type and the fields are both missing here, and the message names the type, so that check
    // has to come first.
    auto refused = post("/v1/sms-entegration/company/info",
                        {{"configuration", Json::object()}, {"company_id", company}}, 400);
    EXPECT_EQ(refused["message"], "SMS entegrasyon türü seçimi zorunludur");
    refused = post("/v1/sms-entegration/company/info",
                   {{"sms_entegration_type_id", 1},
                    {"configuration", {{"username", "okul"}, {"password", " "}}},
                    {"company_id", company}},
                   400);
    EXPECT_EQ(refused["message"], "password alanı zorunludur");

    configure();
    auto info = get(scoped("/v1/sms-entegration/company/info"));
    EXPECT_EQ(info["sms_entegration_type"]["name"], "Anadolu İleti");
    EXPECT_EQ(info["configuration"]["username"], "okul");
    EXPECT_EQ(info["configuration"]["password"], "********");
    EXPECT_EQ(get(scoped("/v1/sms-entegration/company/originator")), Json::array({"KELVORA OKL"}));

    // Saving the mask unchanged keeps the stored password.
    post("/v1/sms-entegration/company/info",
         {{"id", info["id"]},
          {"sms_entegration_type_id", 1},
          {"configuration", {{"username", "okul2"}, {"password", "********"}, {"originator", "KELVORA OKL"}}},
          {"company_id", company}});
    {
        // The API answers with the mask, so whether the password was kept shows only in the sealed
        // column. The configuration is sealed as one JSON text, username included, and the new
        // username proves that the second save took effect.
        auto session = context->db().reader();
        auto row = session.prepare("SELECT configuration FROM sms_settings WHERE company_id = ?");
        row.bind_all(company);
        ASSERT_TRUE(row.step());
        auto plain = Json::parse(context->secret_box().open(row.text(0)).value());
        EXPECT_EQ(plain["password"], "Parola-Gizli-93");
        EXPECT_EQ(plain["username"], "okul2");
    }
    // Neither the database nor its write-ahead log holds the password in the clear.
    for (const auto& entry : std::filesystem::directory_iterator(temp->dir())) {
        // Searching backwards from position 0 tests for a prefix: the database and the files named
        // after it are read, others in the directory are skipped.
        if (entry.path().filename().string().rfind("test.db", 0) != 0) continue;
        EXPECT_EQ(file_text(entry.path()).find("Parola-Gizli-93"), std::string::npos) << entry.path();
    }
    // Another branch sees none of it and cannot change it.
    post("/v1/sms-entegration/company/info",
         {{"sms_entegration_type_id", 1}, {"configuration", Json::object()}, {"company_id", other}}, 403);
    post("/v1/sms-entegration/company/delete", {{"id", info["id"]}, {"company_id", other}}, 403);

    post("/v1/sms-entegration/company/delete", {{"id", info["id"]}, {"company_id", company}});
    EXPECT_EQ(get(scoped("/v1/sms-entegration/company/info")), Json::object());
}

// Two students sent to as "both" give four recipients. The parent number starting with 216 is
// refused, so three messages go out and three credits are taken, one for each.
TEST_F(SmsTest, SendsPersonalisedMessagesToStudentsAndParentsUnderOnePackage) {
    configure();
    auto students = students_with_phones({{"0532 111 2233", "5554443321"}, {"5321112234", "2165550000"}});
    auto before = credit();
    auto answer =
        send_sms({students[0]["id"].get<std::int64_t>(), students[1]["id"].get<std::int64_t>()}, "both");
    EXPECT_EQ(answer["total"], 4);
    EXPECT_EQ(answer["failed"], 1) << "a landline is no mobile number";
    EXPECT_EQ(credit(), before - 3);

    auto sent = outbox();
    ASSERT_EQ(sent.size(), 3u);
    // Keyed by number, so the order of the outbox does not matter. The keys are ten digits without
    // the leading zero: "0532 111 2233" has to arrive as "5321112233".
    std::map<std::string, std::string> by_phone;
    for (const auto& row : sent) {
        EXPECT_EQ(row["channel"], "sms");
        EXPECT_EQ(row["package_id"], answer["package_id"]);
        by_phone[row["to"]] = row["text"];
    }
    auto expected = [&](const Json& s) {
        return "Sayın " + s["name_lastname"].get<std::string>() + ", " +
               s["classes"]["name"].get<std::string>() + " toplantısı yarın.";
    };
    EXPECT_EQ(by_phone["5321112233"], expected(students[0]));
    EXPECT_EQ(by_phone["5554443321"], expected(students[0])) << "the parent reads about the student";
    EXPECT_EQ(by_phone["5321112234"], expected(students[1]));

    // A long Turkish message is charged per part for each recipient.
    set_credit(100);
    // 150 letters and the six characters of "Şubat " make 156, and Ş takes two septets. The one
    // recipient is charged for two parts, so 100 falls to 98.
    std::string long_message(150, 'a');
    long_message = "Şubat " + long_message;  // 157 septets with the shift table: two parts
    send_sms({students[0]["id"].get<std::int64_t>()}, "students", 200, long_message);
    EXPECT_EQ(credit(), 98);
}

// Three one-part messages meet a credit of 2. The send is refused as a whole and not cut down to
// the two that could be paid, so outbox, reports and credit stay as they were.
TEST_F(SmsTest, RefusesWhatTheCreditCannotCoverAndSendsNothing) {
    configure();
    auto students = students_with_phones({{"5321112231", ""}, {"5321112232", ""}, {"5321112233", ""}});
    std::vector<std::int64_t> ids;
    for (const auto& s : students) ids.push_back(s["id"].get<std::int64_t>());
    set_credit(2);
    auto refused = send_sms(ids, "students", 400);
    EXPECT_NE(refused["message"].get<std::string>().find("yetersiz"), std::string::npos);
    EXPECT_TRUE(outbox().empty());
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(credit(), 2);

    struct Case {
        const char* what;
        Json body;
        // Null where just the status is compared.
        const char* message;
    };
    // The credit is still 2, and the first row depends on that: "Kısa mesaj" has exactly 10
    // characters, though 11 bytes in UTF-8, so it passes the length check and is refused for the
    // credit. "Dokuz har" has 9 and fails on length. Two spaces count as no message at all, so the
    // wording differs from that for a short one.
    const Case cases[] = {
        {"a short message",
         {{"message", "Kısa mesaj"}, {"recipients", "all"}, {"recipient_type", "students"}},
         nullptr},
        {"nine characters",
         {{"message", "Dokuz har"}, {"recipients", "all"}, {"recipient_type", "students"}},
         "Mesaj en az 10 karakter olmalıdır"},
        {"no message",
         {{"message", "  "}, {"recipients", "all"}, {"recipient_type", "students"}},
         "Mesaj zorunludur"},
        {"an unknown recipient type",
         {{"message", "Yeterince uzun bir mesaj"}, {"recipients", "all"}, {"recipient_type", "teachers"}},
         "Alıcı türü geçersiz."},
        {"another branch's student",
         {{"message", "Yeterince uzun bir mesaj"},
          {"recipients", "selected"},
          {"recipient_type", "students"},
          {"student_ids", Json::array({999999})}},
         "Seçilen öğrencilerden biri bulunamadı."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto body = c.body;
        body["company_id"] = company;
        auto answer = post("/v1/sms-entegration/company/send-sms", body, 400);
        if (c.message) {
            EXPECT_EQ(answer["message"], c.message);
        }
    }
    EXPECT_TRUE(outbox().empty()) << "the credit refused every send that got that far";
}

TEST_F(SmsTest, DeliveryReportsMoveOverTimeAndRefundFailedParts) {
    configure();
    // Numbers ending in 1 are delivered within two minutes, 0 fail, 9 never answer.
    auto students = students_with_phones(
        {{"5321112231", ""}, {"5321112230", ""}, {"5321112239", ""}, {"2125551234", ""}});
    std::vector<std::int64_t> ids;
    for (const auto& s : students) ids.push_back(s["id"].get<std::int64_t>());
    set_credit(10);
    auto answer = send_sms(ids);
    // The fourth number, starting with 212, is refused at once and costs nothing, so 10 falls by
    // three to 7.
    EXPECT_EQ(credit(), 7);

    struct Expect {
        std::int64_t advance_minutes;
        int delivered, failed, timed_out, pending;
        double refunded;
        const char* status;
        std::int64_t credit;
    };
    // The counts in a row add up to the 4 recipients: 0+1+0+3, 1+2+0+1, 1+2+1+0. The first failure
    // is the refused number. After three minutes the number ending in 0 joins it and its credit
    // comes back, 7 to 8. The silent number later becomes a timeout, which ends the waiting but
    // refunds nothing.
    const Expect steps[] = {
        {0, 0, 1, 0, 3, 0, "Bekliyor", 7},
        {3, 1, 2, 0, 1, 1, "Bekliyor", 8},
        {24 * 60, 1, 2, 1, 0, 1, "Gönderildi", 8},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.advance_minutes);
        post("/_local/sms/clock", {{"advance_minutes", step.advance_minutes}});
        auto rows = reports();
        ASSERT_EQ(rows.size(), 1u);
        const auto& row = rows[0];
        EXPECT_EQ(row["paketid"], answer["package_id"]);
        EXPECT_EQ(row["baslik"], "KELVORA OKL");
        EXPECT_EQ(row["adet"], 4);
        EXPECT_EQ(row["basarili"], step.delivered);
        EXPECT_EQ(row["basarisiz"], step.failed);
        EXPECT_EQ(row["zamanasimi"], step.timed_out);
        EXPECT_EQ(row["bekleyen"], step.pending);
        // The charge stays at the 3 first taken; a refund is reported separately in "iade" and
        // does not lower it.
        EXPECT_EQ(row["kredi"], 3.0);
        EXPECT_EQ(row["iade"], step.refunded);
        EXPECT_EQ(row["durum"], step.status);
        EXPECT_EQ(credit(), step.credit);
    }
    // The provider's date text: "dd.MM.yyyy HH:mm".
    auto date = reports()[0]["tarih"].get<std::string>();
    // Two digits each for day, month, hour and minute, four for the year and four separators make
    // 16.
    EXPECT_EQ(date.size(), 16u);
    EXPECT_EQ(date[2], '.');
    EXPECT_EQ(date[13], ':');

    // Ranges: a range before the send finds nothing, bad ranges are refused.
    EXPECT_TRUE(
        get(scoped("/v1/sms-entegration/company/"
                   "reports?start_date=2000-01-01%2000:00:00&end_date=2000-01-02%2000:00:00"))["reports"]
            .empty());
    get(scoped("/v1/sms-entegration/company/"
               "reports?start_date=2001-01-01%2000:00:00&end_date=2000-01-02%2000:00:00"),
        400);
    get(scoped("/v1/sms-entegration/company/reports?start_date=&end_date=2000-01-02%2000:00:00"), 400);
    // Another branch's reports are not reachable.
    get(scoped("/v1/sms-entegration/company/"
               "reports?start_date=2000-01-01%2000:00:00&end_date=2999-01-01%2000:00:00",
               other),
        403);
}

}  // namespace
}  // namespace kelvora::api
