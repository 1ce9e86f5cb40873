/*
 * Takes a student's registration from pre-registration through definite registration to renewal or
 * deletion, and lists and exports the results. The writing handlers validate the body into a JSON
 * record, store it and commit in one transaction; definite registrations also get their instalment
 * plan replaced there when they are new or their terms change. Deleting only changes the state, so
 * live_registration is what keeps deleted rows out of later edits. The lists and the spreadsheet
 * build their query in the same function, so both understand the same filters. The helpers after
 * the unnamed namespace have external linkage.
 */
#include "api/list_params.h"
#include "api/registrations_common.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "app/turkish_time.h"

#include "xlsx/workbook.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kelvora::api {

namespace {

// List filters whose value is compared whole, and the record field each reads.
struct ExactFilter {
    const char* parameter;
    const char* field;
};
constexpr ExactFilter k_exact_filters[] = {
    {"identity", "identity"},
    {"phone", "phone"},
    {"classes", "class"},
    {"classes_branch", "class_branch"},
    {"registration_date", "registration_date"},
    {"active_period", "active_period"},
};

// The list query of one state from the list parameters, read by `get`
// (the address of a list call, the body of an export).
template <typename Get>
db::ListQuery registration_query(const std::string& state, Get get) {
    // The getter hides where the parameters come from and returns an optional text. A page or
    // limit that is not an integer is ignored and the ListQuery default stays; only the exact text
    // "asc" changes the order.
    db::ListQuery query;
    if (auto page = get("page"); page && http::parse_integer(*page)) query.page = *http::parse_integer(*page);
    if (auto limit = get("limit"); limit && http::parse_integer(*limit))
        query.limit = *http::parse_integer(*limit);
    if (auto sort = get("sortBy"); sort && *sort == "asc") query.order = db::SortOrder::Ascending;
    query.filters.emplace_back("state", state);
    query.search_fields = {"name_lastname", "identity", "parent_name_lastname"};
    if (auto search = get("search"); search && !search->empty()) query.search = *search;
    // Runs after the general search on purpose: when both are sent, the name replaces the search
    // text and narrows the search to the student's name. A blank name leaves the general search in
    // force.
    if (auto name = get("name"); name && !trim(*name).empty()) {
        query.search = trim(*name);
        query.search_fields = {"name_lastname"};
    }
    for (const auto& filter : k_exact_filters) {
        // Blank values add no filter, so an empty input on the page does not ask for records with
        // an empty field.
        if (auto value = get(filter.parameter); value && !trim(*value).empty())
            query.filters.emplace_back(filter.field, trim(*value));
    }
    return query;
}

// Registrations of one state; the institution travels as "id" here.
http::Handler registration_list(std::string state) {
    return [state](http::Call& call) {
        auto company_id = call.company_id("id");
        auto query = registration_query(state, [&](std::string_view key) { return call.query.get(key); });
        auto session = call.app.db().reader();
        http::Response response;
        response.body = db::records::list_text(session, k_registrations, company_id, query).envelope();
        return response;
    };
}

std::string text_or_empty(const nlohmann::json& body, std::string_view key) {
    return trim(text_field(body, key).value_or(""));
}

// Collects digits from the left and drops everything else, including digits beyond at_most,
// without an error. With a limit of 10, "(532) 123 45 67" becomes "5321234567"; text without
// digits gives an empty result, which the caller has to judge.
std::string digits_of(const nlohmann::json& body, std::string_view key, std::size_t at_most) {
    std::string out;
    for (char c : text_field(body, key).value_or("")) {
        if (c >= '0' && c <= '9' && out.size() < at_most) out.push_back(c);
    }
    return out;
}

// An id given as number, numeric text or an object with "id".
std::optional<std::int64_t> id_of(const nlohmann::json& body, std::string_view key) {
    // The key must be known to exist before the const body is indexed with it. Zero and negative
    // ids come back empty, so callers treat them like a missing id.
    if (!body.is_object() || !body.contains(key)) return std::nullopt;
    const auto& value = body[std::string{key}];
    auto id = value.is_object() && value.contains("id") ? http::json_integer(value["id"])
                                                        : http::json_integer(value);
    if (!id || *id <= 0) return std::nullopt;
    return id;
}

void check_length(const std::string& text, std::size_t min, std::size_t max, const char* too_short,
                  const char* too_long) {
    // Both limits are inclusive, and they are compared with utf8_length rather than with the byte
    // size. With 3 and 50, lengths 3 and 50 pass while 2 and 51 are refused.
    auto length = utf8_length(text);
    if (length < min) bad_request(too_short);
    if (length > max) bad_request(too_long);
}

// The length is tested before the digits, so "1234" gets the minimum message and eleven characters
// with a letter among them get the last one. size() counts bytes, which equals characters for any
// value that passes, since digits take one byte each.
void check_identity(const std::string& identity) {
    if (identity.empty()) bad_request("T.C Kimlik numarası zorunludur.");
    if (identity.size() < 11) bad_request("Minimum 11 karakter girin");
    if (identity.size() > 11) bad_request("Maksimum 11 karakter girin");
    if (!all_digits(identity)) bad_request("T.C. kimlik numarası yalnızca rakamlardan oluşmalıdır.");
}

// Shared by all three ways of writing a registration. The required fields are checked before the
// first of them is stored in the record. The birth date is optional: a blank one leaves the
// record's date as it was, so an edit cannot clear it, and a given one is stored in the form
// format_date writes.
void check_student_fields(const nlohmann::json& body, nlohmann::json& record) {
    auto identity = text_or_empty(body, "identity");
    check_identity(identity);
    auto name = text_or_empty(body, "name_lastname");
    if (name.empty()) bad_request("Lütfen adı soyadı belirtin.");
    check_length(name, 3, 50, "Minimum 3 karakter girin", "Maksimum 50 karakter girin");
    auto email = text_or_empty(body, "email");
    if (email.empty()) bad_request("Email adresi zorunludur");
    if (!looks_like_email(email)) bad_request("Geçersiz email adresi girdiniz");
    check_length(email, 3, 50, "Minimum 3 karakter", "Maksimum 50 karakter");
    auto phone = digits_of(body, "phone", 10);
    if (phone.empty()) bad_request("Lütfen geçerli bir telefon numarası girin.");
    record["identity"] = identity;
    record["name_lastname"] = name;
    record["email"] = email;
    record["phone"] = phone;
    auto birth = text_or_empty(body, "date_of_birth");
    if (!birth.empty()) {
        auto date = plan::parse_date(birth);
        if (!date) bad_request("Doğum tarihi geçersiz.");
        record["date_of_birth"] = plan::format_date(*date);
    }
}

// The lookup row of the institution with that id, or 400 with message.
nlohmann::json lookup_row(db::Session& session, std::string_view collection, std::int64_t company_id,
                          std::optional<std::int64_t> id, const char* message) {
    // A missing id and an id with no row in this institution get the same message, so callers can
    // use the returned row without further checks.
    if (!id) bad_request(message);
    auto row = db::records::find(session, collection, company_id, *id);
    if (!row) bad_request(message);
    return *row;
}

// A small copy of a lookup row that is embedded in the registration. The export reads class and
// period names from these copies without another lookup; is_active is copied only when the row has
// it.
nlohmann::json brief(const nlohmann::json& row) {
    nlohmann::json out{{"id", row["id"]}, {"name", row.value("name", "")}};
    if (row.contains("is_active")) out["is_active"] = row["is_active"];
    return out;
}

http::Response create_pre_registration(http::Call& call) {
    auto company_id = call.company_id("registration_application_id");
    const auto& body = call.body();
    nlohmann::json record{{"state", "pre"}};
    check_student_fields(body, record);
    auto tx = call.app.db().transaction();
    auto cls = lookup_row(tx, "classes", company_id, id_of(body, "class"), "Lütfen sınıfını seçin");
    record["class"] = cls["id"];
    record["classes"] = brief(cls);
    // A pre-registration has no branch yet; 0 can never be a chosen branch, because id_of accepts
    // only positive ids.
    record["class_branch"] = 0;
    record["registration_date"] = plan::format_date(today());
    auto created = db::records::insert(tx, k_registrations, company_id, record);
    // The message is queued through the same transaction as the insert, so it belongs to the same
    // commit as the registration it announces.
    app::send_to_outbox(tx, "sms", record["phone"].get<std::string>(),
                        record["name_lastname"].get<std::string>() + " için ön kayıt başvurunuz alınmıştır.");
    tx.commit();
    return http::Response::json(200, created);
}

// Fills the class, period and payment terms of a definite registration from
// the body, checked against the institution's lookups.
void apply_certain_terms(db::Session& session, std::int64_t company_id, const nlohmann::json& body,
                         nlohmann::json& record) {
    auto period =
        lookup_row(session, "periods", company_id, id_of(body, "active_period"), "Lütfen dönem seçin");
    auto cls = lookup_row(session, "classes", company_id, id_of(body, "class"), "Lütfen sınıfını seçin");
    auto branch =
        lookup_row(session, "class_branches", company_id, id_of(body, "class_branch"), "Lütfen şube seçin");
    // The branch has to belong to the chosen class. Class 4 with a branch whose classes_id is 7 is
    // answered as if no branch had been selected.
    if (http::json_integer(branch["classes_id"]) != cls["id"].get<std::int64_t>())
        bad_request("Lütfen şube seçin");
    auto method = lookup_row(session, "payment_methods", company_id, id_of(body, "payment_method"),
                             "Lütfen ödeme yöntemi seçin");
    auto option = lookup_row(session, "payment_installments", company_id, id_of(body, "payment_installment"),
                             "Lütfen taksit seçin");
    auto address = text_or_empty(body, "address");
    if (address.empty()) bad_request("Lütfen adres bilgisi belirtin.");
    if (utf8_length(address) < 3) bad_request("Minimum 3 karakter girin");
    auto fee =
        money::require_field(body, "registration_fee", "Kayıt ücreti", "Lütfen kayıt ücretini belirtin.");
    auto scholl = text_or_empty(body, "scholl");
    if (!scholl.empty())
        check_length(scholl, 3, 50, "Minimum 3 karakter girin", "Maksimum 50 karakter girin");
    auto parent_identity = text_or_empty(body, "parent_identity");
    if (!parent_identity.empty())
        check_length(parent_identity, 11, 11, "Minimum 11 karakter girin", "Maksimum 11 karakter girin");
    auto parent_name = text_or_empty(body, "parent_name_lastname");
    if (!parent_name.empty())
        check_length(parent_name, 3, 50, "Minimum 3 karakter girin", "Maksimum 50 karakter girin");
    auto parent_email = text_or_empty(body, "parent_email");
    if (!parent_email.empty()) {
        if (!looks_like_email(parent_email)) bad_request("Geçersiz veli email adresi girdiniz");
        check_length(parent_email, 3, 50, "Minimum 3 karakter", "Maksimum 50 karakter");
    }
    std::string error;
    // An option without a usable count is treated as a single instalment.
    auto instalments = http::json_integer(option["number_of_installments"]).value_or(1);
    // This is the last check before the record is touched. The assignments below dereference
    // monthly_date, installment_maturity_range and a non-blank first_installment_date without
    // testing them again, so they depend on terms_of having refused bodies where these cannot be
    // read.
    if (!plan::terms_of(body, static_cast<int>(instalments), today(), error)) bad_request(error);

    record["active_period"] = period["id"];
    record["period"] = brief(period);
    record["class"] = cls["id"];
    record["classes"] = brief(cls);
    record["class_branch"] = branch["id"];
    record["classes_branch"] = brief(branch);
    record["payment_method"] = brief(method);
    record["payment_installment"] = option["id"];
    record["registration_installment"] = {{"id", option["id"]}, {"number_of_installments", instalments}};
    record["registration_fee"] = money::lira(fee);
    record["monthly_date"] = *http::json_integer(body["monthly_date"]);
    record["installment_maturity_range"] = *http::json_integer(body["installment_maturity_range"]);
    auto first = text_or_empty(body, "first_installment_date");
    record["first_installment_date"] =
        first.empty() ? nlohmann::json(nullptr) : nlohmann::json(plan::format_date(*plan::parse_date(first)));
    record["address"] = address;
    record["scholl"] = scholl;
    record["parent_identity"] = parent_identity;
    record["parent_name_lastname"] = parent_name;
    record["parent_email"] = parent_email;
    record["parent_phone"] = digits_of(body, "parent_phone", 10);
    record["notes"] = text_or_empty(body, "notes");
    // A created_at that parses as a date sets the registration date. Otherwise an existing date is
    // kept, so converting a pre-registration preserves the day it was made, and a record without
    // one gets today.
    auto created = text_or_empty(body, "created_at");
    if (auto date = plan::parse_date(created))
        record["registration_date"] = plan::format_date(*date);
    else if (!record.contains("registration_date"))
        record["registration_date"] = plan::format_date(today());
}

// Compares the five fields that decide the instalment plan; the payment method is not one of them,
// so changing it leaves the plan alone. A missing field equals a stored null, which is how a
// record without a first instalment date matches one saved with none. Numbers compare by value, so
// 1500 and 1500.0 are the same fee.
bool plan_terms_differ(const nlohmann::json& before, const nlohmann::json& after) {
    for (const char* key : {"registration_fee", "payment_installment", "monthly_date",
                            "installment_maturity_range", "first_installment_date"}) {
        if (before.value(key, nlohmann::json()) != after.value(key, nlohmann::json())) return true;
    }
    return false;
}

bool has_payments(db::Session& session, std::int64_t company_id, std::int64_t registration_id) {
    return !records_where(session, k_payments, company_id, "registration_id", std::to_string(registration_id))
                .empty();
}

// Converts a pre-registration, or edits a definite one.
http::Response certain_create(http::Call& call) {
    auto company_id = call.company_id("registration_application_id");
    const auto& body = call.body();
    auto id = id_of(body, "id");
    if (!id) bad_request("Kayıt numarası eksik.");
    auto tx = call.app.db().transaction();
    auto current = live_registration(tx, company_id, *id);
    bool converting = current.value("state", "") == "pre";
    // The needed right depends on the stored state, so it can be checked only after the row is
    // loaded; the route itself lets either right through.
    call.require(http::needs(k_registrations_area, converting ? http::Action::Create : http::Action::Edit));
    // Starting from the stored row keeps fields that the form does not send, such as renewed_from
    // and unique_id.
    nlohmann::json record = current;
    check_student_fields(body, record);
    apply_certain_terms(tx, company_id, body, record);
    record["state"] = "certain";
    // A rule, not a stale revision: 400, not 409.
    if (!converting && plan_terms_differ(current, record) && has_payments(tx, company_id, *id))
        bad_request("Ödemesi alınmış kaydın ödeme planı değiştirilemez.");
    auto updated = db::records::update(tx, k_registrations, company_id, *id, record);
    // Uses the row as stored. An edit that changes only the address, for example, skips this and
    // keeps the existing plan.
    if (converting || plan_terms_differ(current, record)) replace_plan(tx, company_id, *updated);
    tx.commit();
    return http::Response::json(200, *updated);
}

// A new definite registration, or the renewal of one for a new period.
http::Response certain_new_create(http::Call& call) {
    auto company_id = call.company_id("registration_application_id");
    const auto& body = call.body();
    auto tx = call.app.db().transaction();
    nlohmann::json record{{"state", "certain"}};
    bool renewing = body.is_object() && body.value("is_renew", false);
    if (renewing) {
        auto old_id = id_of(body, "id");
        if (!old_id) bad_request("Yenilenecek kayıt bulunamadı.");
        auto old = live_registration(tx, company_id, *old_id);
        auto period = id_of(body, "active_period");
        // A missing period passes this test and is refused later by apply_certain_terms, which
        // requires one.
        if (period && http::json_integer(old.value("active_period", nlohmann::json())) == period)
            bad_request("Kayıt yenilemek için yeni bir dönem seçin.");
        // One renewal per period: a second would give the student two definite
        // registrations, two fees and two plans there. Checked inside the
        // writing transaction, so two renewals at once cannot both pass.
        for (const auto& renewal :
             records_where(tx, k_registrations, company_id, "renewed_from", std::to_string(*old_id))) {
            // Deleted renewals do not count, so a registration can be renewed again after its
            // renewal was deleted. If registration 12 was renewed into period 4, a second request
            // for period 4 finds that row and stops, while period 5 is still open.
            if (renewal.value("state", "") != "deleted" &&
                http::json_integer(renewal.value("active_period", nlohmann::json())) == period)
                bad_request("Bu kayıt seçilen döneme zaten yenilendi.");
        }
        // Besides the link to the old registration, only these two values are carried over; the
        // student's details and terms come from the body and are checked like those of a new
        // registration.
        record["renewed_from"] = *old_id;
        record["unique_id"] = old.value("unique_id", nlohmann::json());
        record["account_info"] = old.value("account_info", nlohmann::json());
    }
    check_student_fields(body, record);
    apply_certain_terms(tx, company_id, body, record);
    record["notification_permission"] = true;
    auto created = db::records::insert(tx, k_registrations, company_id, record);
    replace_plan(tx, company_id, created);
    tx.commit();
    // The answer is an array holding the one record, unlike the plain object that certain_create
    // returns.
    return http::Response::json(200, nlohmann::json::array({created}));
}

http::Response delete_registration(http::Call& call) {
    auto company_id = call.company_id("registration_application_id");
    auto id = id_of(call.body(), "id");
    if (!id) bad_request("Kayıt numarası eksik.");
    auto tx = call.app.db().transaction();
    (void)live_registration(tx, company_id, *id);
    // The row stays stored under the state "deleted", which moves it to the deleted list. A second
    // delete fails in live_registration above and so cannot overwrite deleted_at.
    db::records::update(tx, k_registrations, company_id, *id,
                        {{"state", "deleted"}, {"deleted_at", db::now_iso()}});
    tx.commit();
    return http::Response::json(200, {{"success", true}});
}

http::Response registration_detail(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    auto session = call.app.db().reader();
    // Looks the row up directly instead of through live_registration, so a deleted registration
    // can still be shown. An unknown id answers 200 with null rather than 404.
    auto record = db::records::find(session, k_registrations, company_id, student_id);
    return http::Response::json(200, record ? *record : nlohmann::json(nullptr));
}

http::Response notification_permission(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    const auto& body = call.body();
    // Only a JSON boolean is accepted; the text "true" or the number 1 is refused, so the stored
    // field keeps one type.
    if (!body.contains("notification_permission") || !body["notification_permission"].is_boolean())
        bad_request("Bildirim izni açık ya da kapalı olarak belirtilmelidir.");
    auto tx = call.app.db().transaction();
    (void)live_registration(tx, company_id, student_id);
    db::records::update(tx, k_registrations, company_id, student_id,
                        {{"notification_permission", body["notification_permission"]}});
    tx.commit();
    return http::Response::json(200, {{"success", true}});
}

// Turkish letters to their plain Latin form, other non-letters dropped, for
// the local part of a proposed address.
std::string address_word(std::string_view word) {
    static const std::pair<std::string_view, char> letters[] = {
        {"ç", 'c'}, {"Ç", 'c'}, {"ğ", 'g'}, {"Ğ", 'g'}, {"ı", 'i'}, {"İ", 'i'}, {"ö", 'o'}, {"Ö", 'o'},
        {"ş", 's'}, {"Ş", 's'}, {"ü", 'u'}, {"Ü", 'u'}, {"â", 'a'}, {"î", 'i'}, {"û", 'u'}};
    std::string out;
    // The step varies, so the loop header has none: a letter from the table takes its full UTF-8
    // length, anything else one byte. Bytes of other multi-byte letters fall outside the ASCII
    // ranges below and disappear one by one. "Şükrü" gives "sukru" and "Çağ-2" gives "cag2".
    for (std::size_t i = 0; i < word.size();) {
        bool matched = false;
        for (const auto& [from, to] : letters) {
            if (word.substr(i, from.size()) == from) {
                out.push_back(to);
                i += from.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        char c = word[i++];
        if (c >= 'A' && c <= 'Z')
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out.push_back(c);
    }
    return out;
}

// Joins the converted words with dots and returns the first free address, or an empty text if the
// name has no usable character or every candidate is taken. "Ayşe Nur Öz" gives the local part
// "ayse.nur.oz". Nothing is stored or reserved, so the same proposal can be returned again until a
// registration uses it.
http::Response generate_email(http::Call& call) {
    auto company_id = call.company_id("registration_application_id");
    auto name = text_or_empty(call.body(), "name_lastname");
    std::string local;
    std::size_t start = 0;
    while (start < name.size()) {
        auto space = name.find(' ', start);
        auto word = address_word(std::string_view{name}.substr(
            start, space == std::string::npos ? std::string::npos : space - start));
        // Repeated spaces, or words made only of dropped characters, yield empty words; skipping
        // them avoids doubled dots.
        if (!word.empty()) local += (local.empty() ? "" : ".") + word;
        if (space == std::string::npos) break;
        start = space + 1;
    }
    if (local.empty()) return http::Response::json(200, "");
    const std::string domain = "@ogrenci.kelvora.com.tr";
    auto session = call.app.db().reader();
    for (int n = 1; n < 1000; ++n) {
        // The first try has no number, the next ones end in 2, 3 and so on up to 999. An address
        // counts as taken if it is any student's or any parent's in this institution.
        auto candidate = local + (n == 1 ? "" : std::to_string(n)) + domain;
        if (records_where(session, k_registrations, company_id, "email", candidate).empty() &&
            records_where(session, k_registrations, company_id, "parent_email", candidate).empty())
            return http::Response::json(200, candidate);
    }
    return http::Response::json(200, "");
}

// Long Turkish date ("05 Mart 2010") of a date or date-time text.
std::string long_date(const nlohmann::json& value) {
    static const char* months[] = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                   "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    // Anything but a text that parses as a date gives an empty cell. The month picks its name by
    // month - 1, so it has to lie between 1 and 12.
    auto date = value.is_string() ? plan::parse_date(value.get<std::string>()) : std::nullopt;
    if (!date) return "";
    char day[4];
    // The remainder keeps the day within the buffer, which holds two digits and the terminator
    // with one byte to spare.
    std::snprintf(day, sizeof day, "%02d", date->day % 100);
    return std::string{day} + " " + months[date->month - 1] + " " + std::to_string(date->year);
}

// Reads a field, or with inner a field of the object stored under key, as in "classes" and "name".
// Numbers are written as text; a missing, null or otherwise typed value becomes empty.
std::string text_at(const nlohmann::json& record, const char* key, const char* inner = nullptr) {
    auto value = record.value(key, nlohmann::json());
    if (inner) value = value.is_object() ? value.value(inner, nlohmann::json()) : nlohmann::json();
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return "";
}

// The list of one tab as a spreadsheet, with the tab's columns.
http::Response export_registrations(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    // A body without tabState, or with one that is not an object, exports the definite list. The
    // key is checked against the three known states before it is used as the state filter.
    auto tab = body.value("tabState", nlohmann::json::object());
    std::string key = tab.is_object() ? tab.value("key", "certain") : "certain";
    if (key != "pre" && key != "certain" && key != "deleted") bad_request("Geçersiz liste.");
    auto query = registration_query(key, [&](std::string_view name) -> std::optional<std::string> {
        auto text = text_field(body, name);
        return text;
    });
    // The spreadsheet holds every matching row, not only the page on screen.
    auto session = call.app.db().reader();
    auto rows = db::records::list_every(session, k_registrations, company_id, query);

    xlsx::Sheet sheet;
    sheet.name = key == "pre" ? "Ön Kayıt" : key == "deleted" ? "Silinen Kayıtlar" : "Kesin Kayıt";
    sheet.header = {"Öğrenci No", "T.C. Kimlik Numarası", "Adı Soyadı", "Email", "Doğum Tarihi", "Telefon"};
    // The extra columns here and the cells appended for each row below must keep the same order.
    // Six shared columns come first; the definite and deleted lists add three for nine, the
    // pre-registration list adds two for eight.
    if (key == "certain")
        sheet.header.insert(sheet.header.end(), {"Sınıfı", "Dönem", "Kayıt Tarihi"});
    else if (key == "deleted")
        sheet.header.insert(sheet.header.end(), {"Veli Telefon", "Sınıfı", "Kayıt Tarihi"});
    else
        sheet.header.insert(sheet.header.end(), {"Sınıfı", "Kayıt Tarihi"});
    sheet.widths = {12, 22, 28, 32, 18, 16, 16, 28, 18};
    for (const auto& record : rows) {
        // The number goes in as a double and the other cells as text, so identity and phone keep
        // any leading zeros.
        std::vector<xlsx::Cell> row{record.value("id", nlohmann::json(0)).get<double>(),
                                    text_at(record, "identity"),
                                    text_at(record, "name_lastname"),
                                    text_at(record, "email"),
                                    long_date(record.value("date_of_birth", nlohmann::json())),
                                    text_at(record, "phone")};
        if (key == "certain") {
            row.insert(row.end(), {text_at(record, "classes", "name"), text_at(record, "period", "name"),
                                   long_date(record["created_at"])});
        } else if (key == "deleted") {
            // A blank parent phone is shown as a dash.
            auto parent = text_at(record, "parent_phone");
            row.insert(row.end(), {parent.empty() ? "-" : parent, text_at(record, "classes", "name"),
                                   long_date(record["created_at"])});
        } else {
            row.insert(row.end(), {text_at(record, "classes", "name"), long_date(record["created_at"])});
        }
        sheet.rows.push_back(std::move(row));
    }
    // The day comes first in the file name: 5 March 2024 at 14:30:07 gives 05032024_143007.
    auto stamp = app::turkish_time_text(std::chrono::system_clock::now(), "%d%m%Y_%H%M%S");
    http::Response response;
    response.content_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    response.body = xlsx::workbook(sheet);
    response.set_header("content-disposition",
                        std::string{"attachment; filename=\"kayit-basvurulari_"} + stamp + ".xlsx\"");
    return response;
}

}  // namespace

// The kind of request decides the one place where the id is read: the query for GET, a form field
// for multipart, otherwise the JSON body. There is no fallback between them, so a GET with the id
// only in its body is refused. Zero and negative ids are refused as well.
std::int64_t student_id_of(const http::Call& call, std::string_view key) {
    std::optional<std::int64_t> id;
    if (call.request.method == "GET")
        id = call.query.integer(key);
    else if (call.request.header("content-type").starts_with("multipart/")) {
        auto text = call.multipart().field(key);
        id = text ? http::parse_integer(*text) : std::nullopt;
    } else if (call.body().is_object() && call.body().contains(key))
        id = http::json_integer(call.body()[std::string{key}]);
    if (!id || *id <= 0) bad_request("Öğrenci numarası eksik ya da geçersiz.");
    return *id;
}

// Missing and deleted registrations get the same 404. Handlers that change or renew a registration
// call this inside their transaction, before writing.
nlohmann::json live_registration(db::Session& session, std::int64_t company_id, std::int64_t student_id) {
    auto record = db::records::find(session, k_registrations, company_id, student_id);
    if (!record || record->value("state", "") == "deleted")
        throw http::ApiError(http::ApiErrorCode::NotFound, "Kayıt bulunamadı.");
    return *record;
}

// Returns all matches rather than one page, in ascending order. The value is passed as text, so
// callers convert ids with std::to_string first.
nlohmann::json records_where(db::Session& session, std::string_view collection, std::int64_t company_id,
                             std::string_view field, std::string_view value) {
    db::ListQuery query;
    query.order = db::SortOrder::Ascending;
    query.filters.emplace_back(std::string{field}, std::string{value});
    return db::records::list_every(session, collection, company_id, query);
}

// Converts the application's local calendar day to the plan's date type; month and day have to
// pass through unsigned because chrono offers no direct conversion to int.
plan::Date today() {
    auto ymd = app::local_today();
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

void register_registration(http::Router& router) {
    using http::Action;
    using http::needs;
    using http::needs_any;
    router.get("/registration/pre/list", needs(k_registrations_area), registration_list("pre"));
    // Students are picked from the definite list on the bulk and payment pages too.
    router.get(
        "/registration/certain/list",
        needs_any({k_registrations_area, "ROLE_BULK_TRANSACTION_REGISTRATION", "ROLE_FINANCE_PAYMENT"}),
        registration_list("certain"));
    router.get("/registration/deleted/list", needs(k_registrations_area), registration_list("deleted"));
    router.post("/registration/pre/create", needs(k_registrations_area, Action::Create),
                create_pre_registration);
    // Converting needs Create, editing Edit: the handler checks which.
    router.post("/registration/certain/create",
                needs_any({"ROLE_APPLICATIONS_CREATE", "ROLE_APPLICATIONS_EDIT"}, Action::Edit),
                certain_create);
    router.post("/registration/certain/new/create", needs(k_registrations_area, Action::Create),
                certain_new_create);
    router.post("/registration/delete", needs(k_registrations_area, Action::Delete), delete_registration);
    router.get("/registration/detail", needs(k_registrations_area), registration_detail);
    router.post("/registration/notification-permission/update", needs(k_registrations_area, Action::Edit),
                notification_permission);
    router.post("/registration/user/generate-email",
                needs_any({"ROLE_APPLICATIONS_CREATE", "ROLE_APPLICATIONS_EDIT"}, Action::Edit),
                generate_email);
    register_registration_details(router);
    register_registration_files(router);
    router.post("/registration/export", needs(k_registrations_area), export_registrations);
    router.on_work_pool("POST", "/registration/export");  // builds a workbook of every matching row
}

}  // namespace kelvora::api
