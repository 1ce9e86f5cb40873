/*
 * Serves the bulk import of student registrations and payments: a sample workbook to download, an
 * upload of rows already parsed into JSON, and a history of past uploads. A Kind holds the texts
 * and target collection of one import, and the handler factories download, upload and history work
 * from it. For each upload a RegistrationRows or PaymentRows object turns a raw row into either a
 * message or a record ready to store. Accepted rows, their payment settlement and one history
 * entry share a single transaction, while a bad row is only reported and does not stop the rest.
 */
#include "api/list_params.h"
#include "api/money.h"
#include "api/payments.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "app/turkish_time.h"
#include "db/record_store.h"
#include "http/api_error.h"
#include "xlsx/workbook.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelvora::api {

namespace {

// Each upload adds one summary record here, whichever kind it is; the record's "kind" field tells
// them apart.
constexpr std::string_view k_history = "bulk_transactions";
constexpr std::string_view k_registrations = "registrations";
constexpr std::string_view k_payments = "payments";
// Counts valid and invalid rows together.
constexpr std::size_t k_max_rows = 2000;
// 2,000 rows travel twice (the valid or invalid list and `all` with its findings).
constexpr std::size_t k_upload_limit = 24 * 1024 * 1024;
constexpr const char* k_xlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

using Json = nlohmann::json;

// Lets the checks treat 7 and "7" alike. A missing key, null, an object or an array all come out
// as empty text, so callers test only for emptiness.
std::string text_of(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Must come before the signed test, because nlohmann::json's is_number_integer is also true
    // for unsigned values, and one above the int64 range would then be read wrongly.
    if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_number()) return it->dump();
    if (it->is_boolean()) return it->get<bool>() ? "true" : "false";
    return {};
}

std::string trimmed(std::string text) {
    // The unsigned char parameter matters: bytes of Turkish letters can be negative as plain char,
    // which std::isspace does not accept.
    auto not_space = [](unsigned char c) { return !std::isspace(c); };
    while (!text.empty() && !not_space(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && !not_space(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

std::string digits(const std::string& text) {
    std::string out;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so the length limits treat
// Turkish letters fairly: "Ayşe" is five bytes but counts as 4.
std::size_t utf8_length(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool real_date(int y, int m, int d) {
    // The month is checked before it indexes days, so the lookup stays within the array.
    if (y < 1900 || y > 2999 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year through the 400 rule and accepts 29 February; 1900 is not and refuses
    // it.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// "2005-10-10" or "10.10.2005", with an optional time after a blank; answers "yyyy-MM-dd".
std::optional<std::string> iso_date(const std::string& input) {
    auto text = trimmed(input);
    if (auto blank = text.find(' '); blank != std::string::npos) text = text.substr(0, blank);
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The %c catches trailing characters: a clean match converts three values, and anything after
    // the date makes it four. The length test then demands leading zeros, so "2005-1-2" is
    // refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 && text.size() == 10) {
    } else if (std::sscanf(text.c_str(), "%2d.%2d.%4d%c", &d, &m, &y, &tail) == 3 && text.size() == 10) {
    } else {
        return std::nullopt;
    }
    if (!real_date(y, m, d)) return std::nullopt;
    char out[32];
    // Both input forms leave in the same shape: "10.10.2005" fails the first pattern, gives d=10,
    // m=10, y=2005 in the second and becomes "2005-10-10".
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
    return std::string(out);
}

// "25000", "25000.50", "25.000,50" (a spreadsheet's Turkish text, where a
// comma is the decimal mark and points group thousands): whole kuruş, at
// most two decimals.
money::Amount amount(const std::string& input) {
    std::string text;
    for (char c : trimmed(input))
        if (c != ' ') text.push_back(c);
    // Only a comma switches to the Turkish reading: "25.000,50" loses its point, the comma becomes
    // a point, and "25000.50" goes to parse_text. Text without a comma keeps its points.
    if (text.find(',') != std::string::npos) {
        std::string plain;
        for (char c : text)
            if (c != '.') plain.push_back(c == ',' ? '.' : c);
        text = plain;
    }
    return money::parse_text(text);
}

// Brings a number to its ten-digit form: "+90 546 555 55 55" has 12 digits and loses the 90, "0546
// 555 55 55" has 11 and loses the 0. Other lengths are returned as they are, and the callers
// refuse what is not ten digits.
std::string phone_of(const std::string& text) {
    auto d = digits(text);
    if (d.size() == 12 && d.starts_with("90"))
        d = d.substr(2);
    else if (d.size() == 11 && d.starts_with("0"))
        d = d.substr(1);
    return d;
}

// A rough shape test: something before the @, a point somewhere after it and no blanks.
bool looks_like_email(const std::string& text) {
    auto at = text.find('@');
    return at != std::string::npos && at > 0 && text.find('.', at) != std::string::npos &&
           text.find(' ') == std::string::npos;
}

// Accepts an id as a number or as text, but only plain digits, so "-7" and "1.5" give nothing. The
// 15-digit limit keeps std::stoll from overflowing, as an int64 holds any 18-digit number.
std::optional<std::int64_t> id_in(const Json& row, const char* key) {
    auto text = trimmed(text_of(row, key));
    if (text.empty() || digits(text) != text || text.size() > 15) return std::nullopt;
    return std::stoll(text);
}

// The id and name pair that records embed beside a reference; a missing field becomes null.
Json brief(const Json& record, const char* name_key = "name") {
    return {{"id", record.value("id", Json())}, {"name", record.value(name_key, Json())}};
}

std::string today_text() {
    return app::day_text(app::local_today());
}

// Result of checking one row. When error is set the record is empty and must not be stored.
struct RowOutcome {
    std::optional<std::string> error;
    Json record;
};

// Checks registration rows against stored data and against the earlier rows of the same upload.
// One instance must serve the whole upload, because the identities it has accepted are kept in it.
class RegistrationRows {
public:
    RegistrationRows(db::Session& session, std::int64_t company_id)
        : m_session(session), m_company_id(company_id) {
        // Loaded once, so the duplicate check needs no query per row. Deleted registrations are
        // left out, which lets their identity number be registered again.
        for (const auto& existing : db::records::all(session, k_registrations, company_id))
            if (existing.value("state", "") != "deleted") m_identities.insert(text_of(existing, "identity"));
    }

    // Stops at the first fault, so a row reports one message. Nothing is stored here; the caller
    // inserts the returned record.
    RowOutcome check(const Json& row) {
        Json record{{"state", "certain"}, {"source", "bulk"}};
        auto fail = [](std::string message) { return RowOutcome{std::move(message), {}}; };

        // The number is compared as text of eleven digits, the form m_identities holds.
        auto identity = trimmed(text_of(row, "identity"));
        if (identity.size() != 11 || digits(identity) != identity)
            return fail("T.C. kimlik numarası 11 haneli olmalıdır.");
        if (m_identities.contains(identity))
            return fail("Bu T.C. kimlik numarasıyla kayıtlı bir öğrenci var.");
        auto name = trimmed(text_of(row, "name_lastname"));
        if (utf8_length(name) < 3 || utf8_length(name) > 50)
            return fail("Adı soyadı 3 ile 50 karakter arasında olmalıdır.");
        auto birth = iso_date(text_of(row, "date_of_birth"));
        if (!birth) return fail("Doğum tarihi geçersiz.");
        auto email = trimmed(text_of(row, "email"));
        if (!looks_like_email(email)) return fail("Geçersiz email adresi girdiniz");
        auto phone = phone_of(text_of(row, "phone"));
        if (phone.size() != 10) return fail("Telefon numarası 10 haneli olmalıdır.");
        auto cls = find("classes", id_in(row, "class"));
        if (!cls) return fail("Lütfen sınıfını seçin");
        auto branch = find("class_branches", id_in(row, "class_branch"));
        // The branch must belong to the chosen class: with class 8, a branch whose classes_id is 9
        // is refused even though it exists.
        if (!branch || branch->value("classes_id", Json()) != cls->value("id", Json()))
            return fail("Lütfen şube seçin");
        auto period = find("periods", id_in(row, "active_period"));
        if (!period) return fail("Lütfen dönem seçin");
        auto method = find("payment_methods", id_in(row, "payment_method"));
        if (!method) return fail("Lütfen ödeme yöntemi seçin");
        auto option = find("payment_installments", id_in(row, "payment_installment"));
        if (!option) return fail("Lütfen taksit seçin");
        auto fee = amount(text_of(row, "registration_fee"));
        // Only a parse fault is refused here, whereas PaymentRows also refuses an amount of zero.
        if (!fee.ok()) return fail(money::message(fee.fault, "Kayıt ücreti", "Kayıt ücreti geçersiz."));
        auto parent_identity = trimmed(text_of(row, "parent_identity"));
        if (parent_identity.size() != 11 || digits(parent_identity) != parent_identity)
            return fail("Veli T.C. kimlik numarası 11 haneli olmalıdır.");
        auto parent_name = trimmed(text_of(row, "parent_name_lastname"));
        if (utf8_length(parent_name) < 3 || utf8_length(parent_name) > 50)
            return fail("Veli adı soyadı 3 ile 50 karakter arasında olmalıdır.");
        auto address = trimmed(text_of(row, "address"));
        if (utf8_length(address) < 3) return fail("Lütfen adres bilgisi belirtin.");
        auto parent_phone = phone_of(text_of(row, "parent_phone"));
        if (parent_phone.size() != 10) return fail("Veli telefon numarası 10 haneli olmalıdır.");
        auto parent_email = trimmed(text_of(row, "parent_email"));
        if (!looks_like_email(parent_email)) return fail("Geçersiz veli email adresi girdiniz");

        // Added only after the last check has passed, so a rejected row does not block a later,
        // corrected row with the same number. A second good row with it is refused by the contains
        // test above.
        m_identities.insert(identity);
        record["identity"] = identity;
        record["name_lastname"] = name;
        record["date_of_birth"] = *birth;
        record["email"] = email;
        record["phone"] = phone;
        // References are stored as an id along with a short copy under a second key, here class
        // and classes. The ids come from the records found, not from the row's text.
        record["class"] = (*cls)["id"];
        record["classes"] = brief(*cls);
        record["class_branch"] = (*branch)["id"];
        record["classes_branch"] = brief(*branch);
        record["active_period"] = (*period)["id"];
        record["period"] = brief(*period);
        record["payment_method"] = brief(*method);
        record["payment_installment"] = (*option)["id"];
        // Falls back to one instalment if the option has no count.
        record["registration_installment"] = {
            {"id", (*option)["id"]},
            {"number_of_installments", option->value("number_of_installments", Json(1))}};
        record["registration_fee"] = money::lira(fee.kurus);
        record["parent_identity"] = parent_identity;
        record["parent_name_lastname"] = parent_name;
        record["address"] = address;
        record["parent_phone"] = parent_phone;
        record["parent_email"] = parent_email;
        record["notification_permission"] = row.value("notification_permission", Json(false)).is_boolean()
                                                ? row["notification_permission"]
                                                : Json(false);
        record["notes"] = trimmed(text_of(row, "notes"));
        // The day of the upload, not a value from the row.
        record["registration_date"] = today_text();
        return {std::nullopt, std::move(record)};
    }

private:
    // Searches within this company only, so an id from another company counts as not found, as
    // does a missing or malformed one.
    std::optional<Json> find(std::string_view collection, std::optional<std::int64_t> id) {
        if (!id) return std::nullopt;
        return db::records::find(m_session, collection, m_company_id, *id);
    }

    // Held by reference, so the object must not outlive the transaction it was created with.
    db::Session& m_session;
    std::int64_t m_company_id;
    std::set<std::string> m_identities;
};

// Checks payment rows against registrations, payment methods, banks and cashes. Unlike
// RegistrationRows it remembers nothing between rows, so two identical payments in one upload both
// pass.
class PaymentRows {
public:
    PaymentRows(db::Session& session, std::int64_t company_id)
        : m_session(session),
          m_company_id(company_id),
          m_banks(db::records::all(session, "banks", company_id)),
          m_cashes(db::records::all(session, "cashes", company_id)) {}

    RowOutcome check(const Json& row) {
        auto fail = [](std::string message) { return RowOutcome{std::move(message), {}}; };
        auto registration_id = id_in(row, "registration_id");
        auto registration =
            registration_id ? db::records::find(m_session, k_registrations, m_company_id, *registration_id)
                            : std::nullopt;
        // Only a registration in state "certain" can take a payment; that is the state
        // RegistrationRows gives to imported students.
        if (!registration || registration->value("state", "") != "certain")
            return fail("Öğrenci bulunamadı.");
        auto method_id = id_in(row, "payment_method_id");
        auto method = method_id ? db::records::find(m_session, "payment_methods", m_company_id, *method_id)
                                : std::nullopt;
        if (!method) return fail("Lütfen ödeme yöntemi seçin");
        auto bank = by_unique_id(m_banks, trimmed(text_of(row, "bank_id")));
        auto cash = by_unique_id(m_cashes, trimmed(text_of(row, "cash_id")));
        // A blank bank or cash means none was given and is stored as null. One that is filled in
        // but matches nothing is an error, so a mistyped id is not silently dropped.
        if (!trimmed(text_of(row, "bank_id")).empty() && !bank) return fail("Banka bulunamadı.");
        if (!trimmed(text_of(row, "cash_id")).empty() && !cash) return fail("Kasa bulunamadı.");
        auto date = iso_date(text_of(row, "transaction_date"));
        if (!date) return fail("İşlem tarihi geçersiz.");
        auto price = amount(text_of(row, "price"));
        // Zero parses without a fault, so there is none to pass on; it is reported as Malformed to
        // get the general message for the amount.
        if (!price.ok() || price.kurus == 0)
            return fail(money::message(price.ok() ? money::AmountFault::Malformed : price.fault,
                                       "Ödeme tutarı", "Ödeme tutarı geçersiz."));
        // The student's name is copied from the stored registration, not from the row, so it
        // always matches the registration id.
        Json record{{"registration_id", *registration_id},
                    {"name_lastname", registration->value("name_lastname", Json())},
                    {"payment_method_id", *method_id},
                    {"payment_method", brief(*method)},
                    {"bank_id", bank ? (*bank)["unique_id"] : Json()},
                    {"cash_id", cash ? (*cash)["unique_id"] : Json()},
                    {"transaction_date", *date},
                    {"price", money::lira(price.kurus)},
                    {"payment_note", trimmed(text_of(row, "payment_note"))},
                    {"source", "bulk"}};
        return {std::nullopt, std::move(record)};
    }

private:
    // Returns a copy of the first match. The early exit for blank text keeps it from matching an
    // item that has no unique_id, since text_of gives empty text for that as well.
    static std::optional<Json> by_unique_id(const Json& list, const std::string& unique_id) {
        if (unique_id.empty()) return std::nullopt;
        for (const auto& item : list)
            if (text_of(item, "unique_id") == unique_id) return item;
        return std::nullopt;
    }

    db::Session& m_session;
    std::int64_t m_company_id;
    // Banks and cashes are read once per upload and searched in memory for each row.
    Json m_banks;
    Json m_cashes;
};

// Describes one import for the handler factories below.
struct Kind {
    // Used in the download and list paths, and stored in each history entry as the value history()
    // filters by. Changing it would hide earlier entries from the list.
    std::string_view name;        // "registration" or "payments"
    std::string_view body_key;    // where the import result travels
    std::string_view type;        // shown in the history
    std::string_view collection;  // where accepted rows go
    std::string_view sheet;
    std::string_view file_name;
    // Header and example are parallel: the entry at each position of one belongs to the same
    // column of the other, so add or move columns in both.
    std::vector<std::string> header;
    std::vector<std::string> example;
};

const Kind& registration_kind() {
    // Static because the handlers capture the Kind by reference and go on using it for as long as
    // the routes exist.
    static const Kind kind{
        "registration",
        "registrations",
        "Öğrenci Kaydı",
        k_registrations,
        "Öğrenciler",
        "toplu_ogrenci_islemleri.xlsx",
        {"TC Kimlik No", "Adı Soyadı", "Doğum Tarihi", "Email Adresi", "Telefon Numarası", "Sınıfı", "Şube",
         "Veli TC Kimlik No", "Veli Adı Soyadı", "Adres", "Veli Telefon Numarası", "Veli Email", "Dönem",
         "Kayıt Ücreti", "Ödeme Yöntemi", "Taksit Sayısı", "Bildirim İzinleri", "Not"},
        {"33333333333", "Ali Veli", "10.10.2005", "ali@example.com", "5465555555", "8", "A", "33333333333",
         "Ayşe Veli", "XXX Mah.", "5465555555", "ayse@example.com", "2023-2024 Dönemi", "25000", "Havale",
         "3", "true", "...."}};
    return kind;
}

const Kind& payment_kind() {
    static const Kind kind{
        "payments",
        "payments",
        "Ödeme",
        k_payments,
        "Ödemeler",
        "toplu_odeme_islemleri.xlsx",
        {"Adı Soyadı", "Ödeme Yöntemi", "Banka", "Kasa", "İşlem Tarihi", "Ödeme Tutarı", "Ödeme Notu"},
        {"Örnek Adı Soyadı", "Havale", "Banka Seçimi", "Kasa Seçimi", "10.10.2005", "25000",
         "Ödeme notunu girin"}};
    return kind;
}

http::Handler download(const Kind& kind) {
    // Captures a reference, so kind must outlive the router; registration_kind and payment_kind
    // return statics that do.
    return [&kind](http::Call& call) {
        (void)call.company_id();
        http::Response response;
        response.content_type = k_xlsx;
        xlsx::Sheet sheet;
        sheet.name = std::string(kind.sheet);
        sheet.header = kind.header;
        // The sheet carries one sample row under its header.
        sheet.rows.emplace_back(kind.example.begin(), kind.example.end());
        response.body = xlsx::workbook(sheet);
        response.set_header("content-disposition",
                            "attachment; filename=\"" + std::string(kind.file_name) + "\"");
        return response;
    };
}

// A missing key or a value that is not an array counts as an empty list. The empty list is static
// because callers keep the returned reference.
const Json& list_at(const Json& result, const char* key) {
    static const Json empty = Json::array();
    auto it = result.find(key);
    return it != result.end() && it->is_array() ? *it : empty;
}

template <typename Rows>
http::Handler upload(const Kind& kind) {
    // Answers 200 even when rows fail; the outcome of each row is in results. An exception leaves
    // before the commit, so then no row, no settlement and no history entry is saved.
    return [&kind](http::Call& call) {
        auto company_id = call.company_id();
        const auto& body = call.body();
        auto it = body.find(std::string(kind.body_key));
        if (it == body.end() || !it->is_object())
            throw http::ApiError(http::ApiErrorCode::BadRequest, "İçe aktarılacak veri bulunamadı.");
        const auto& valid = list_at(*it, "validData");
        const auto& invalid = list_at(*it, "invalidData");
        // Tested before the transaction opens, so an oversized import is refused without reading
        // or writing any records.
        if (valid.size() + invalid.size() > k_max_rows)
            throw http::ApiError(http::ApiErrorCode::BadRequest,
                                 "Çok fazla kayıt var. 2000'a kadar izin veriliyor");

        auto tx = call.app.db().transaction();
        // Built on the transaction itself, so its lookups run in the same transaction as the
        // inserts that follow.
        Rows rows(tx, company_id);
        auto results = Json::array();
        std::int64_t succeeded = 0;
        // Runs on through both lists: with three valid and two invalid rows, the valid ones are
        // numbered 0 to 2 and the invalid ones 3 and 4.
        std::size_t index = 0;
        for (const auto& row : valid) {
            RowOutcome outcome = row.is_object() ? rows.check(row) : RowOutcome{"Satır okunamadı.", {}};
            if (outcome.error) {
                results.push_back({{"row", index}, {"success", false}, {"message", *outcome.error}});
            } else {
                // Inserted before settling because settle_new works on the stored record.
                auto created =
                    db::records::insert(tx, kind.collection, company_id, std::move(outcome.record));
                // An imported payment moves money like one taken on the payments page.
                if (kind.collection == k_payments) payments::settle_new(tx, company_id, created);
                results.push_back({{"row", index}, {"success", true}, {"id", created.value("id", Json())}});
                ++succeeded;
            }
            ++index;
        }
        // Rows the client already marked as invalid are not checked again; each gets a fixed
        // message and counts as failed.
        for (std::size_t i = 0; i < invalid.size(); ++i, ++index)
            results.push_back(
                {{"row", index}, {"success", false}, {"message", "Satırda hatalı alanlar var."}});

        auto total = static_cast<std::int64_t>(valid.size() + invalid.size());
        // Five rows of which two were stored give successful 2, failed 3 and total 5.
        Json history{{"kind", kind.name},
                     {"type", kind.type},
                     {"successful_transaction", succeeded},
                     {"failed_transaction", total - succeeded},
                     {"total_transaction", total},
                     {"transaction_status", true},
                     {"created_at", db::now_iso()}};
        auto stored = db::records::insert(tx, k_history, company_id, history);
        tx.commit();
        // Added after the insert, so the row results go back to the client but are not kept in the
        // history.
        stored["results"] = std::move(results);
        return http::Response::json(200, stored);
    };
}

http::Handler history(const Kind& kind) {
    return [&kind](http::Call& call) {
        auto company_id = call.company_id();
        auto query = list_query(call);
        // Drops any search text from the request; the kind filter added next keeps the two
        // imports' histories apart in the shared collection.
        query.search.reset();
        query.filters.emplace_back("kind", std::string(kind.name));
        auto session = call.app.db().reader();
        http::Response response;
        response.body = db::records::list_text(session, k_history, company_id, query).envelope();
        return response;
    };
}

}  // namespace

// Download and list are registered in the loop for both kinds, and need only the area right. The
// uploads are written out because each pairs a Kind with its own row checker, and they also need
// Action::Create and the larger body limit.
void register_bulk_transactions(http::Router& router) {
    using http::Action;
    using http::needs;
    constexpr std::string_view area = "ROLE_BULK_TRANSACTION_REGISTRATION";
    for (const Kind* kind : {&registration_kind(), &payment_kind()}) {
        auto base = "/bulk-transactions/" + std::string(kind->name);
        router.post(base + "/download", needs(area), download(*kind));
        router.on_work_pool("POST", base + "/download");  // builds a workbook
        router.get(base + "/list", needs(area), history(*kind));
    }
    // The checker type and the Kind must match. A wrong pair would still compile, but would put
    // records of one sort into the other's collection.
    router.post("/bulk-transactions/registration/upload", needs(area, Action::Create),
                upload<RegistrationRows>(registration_kind()), k_upload_limit);
    router.post("/bulk-transactions/payments/upload", needs(area, Action::Create),
                upload<PaymentRows>(payment_kind()), k_upload_limit);
    // Up to thousands of rows checked and written in one transaction.
    router.on_work_pool("POST", "/bulk-transactions/registration/upload");
    router.on_work_pool("POST", "/bulk-transactions/payments/upload");
}

}  // namespace kelvora::api
