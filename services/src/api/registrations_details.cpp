#include "api/payments.h"
#include "api/registrations_common.h"
#include "api/student_records.h"
#include "app/app_context.h"

#include <sodium.h>

namespace kelvora::api {

namespace {

nlohmann::json field_or(const nlohmann::json& body, std::string_view key, nlohmann::json fallback = nullptr) {
    if (!body.is_object()) return fallback;
    auto it = body.find(key);
    return it == body.end() ? fallback : *it;
}

std::optional<std::int64_t> body_id(const nlohmann::json& body, std::string_view key = "id") {
    auto id = http::json_integer(field_or(body, key));
    if (!id || *id <= 0) return std::nullopt;
    return id;
}

http::Response ok() {
    return http::Response::json(200, {{"success", true}});
}

// --- notes ---

constexpr std::string_view k_notes = "registration_notes";

std::string note_text(const nlohmann::json& body) {
    auto note = trim(text_field(body, "note").value_or(""));
    if (note.empty()) bad_request("Not yazın.");
    if (note.size() > 20000) bad_request("Not en fazla 20000 karakter olabilir.");
    return note;
}

nlohmann::json note_fields(const nlohmann::json& body) {
    return {{"note", note_text(body)}};
}

// --- participation days ---

constexpr std::string_view k_participation = "participation_days";

http::Response participation_list(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    auto session = call.app.db().reader();
    return http::Response::json(
        200, records_where(session, k_participation, company_id, "student_id", std::to_string(student_id)));
}

http::Response participation_save(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    auto days = field_or(call.body(), "days");
    if (!days.is_array()) bad_request("Katılım günlerini seçin.");
    std::vector<int> chosen;
    for (const auto& day : days) {
        auto value = http::json_integer(day);
        if (!value || *value < 1 || *value > 7) bad_request("Katılım günü 1 ile 7 arasında olmalıdır.");
        if (std::find(chosen.begin(), chosen.end(), *value) == chosen.end())
            chosen.push_back(static_cast<int>(*value));
    }
    std::sort(chosen.begin(), chosen.end());
    auto tx = call.app.db().transaction();
    (void)live_registration(tx, company_id, student_id);
    auto existing = records_where(tx, k_participation, company_id, "student_id", std::to_string(student_id));
    if (existing.empty())
        db::records::insert(tx, k_participation, company_id, {{"student_id", student_id}, {"days", chosen}});
    else
        db::records::update(tx, k_participation, company_id, existing[0]["id"].get<std::int64_t>(),
                            {{"days", chosen}});
    tx.commit();
    return ok();
}

// --- lesson packages ---

constexpr std::string_view k_packages = "lesson_packages";

nlohmann::json package_fields(const nlohmann::json& body) {
    auto name = trim(text_field(body, "name").value_or(""));
    if (name.empty()) bad_request("Paket adı gereklidir.");
    if (utf8_length(name) < 2) bad_request("Paket adı en az 2 karakter olmalıdır.");
    auto lessons = http::json_integer(field_or(body, "lesson_count"));
    if (!lessons) bad_request("Ders hakkı gereklidir.");
    if (*lessons < 1) bad_request("Ders hakkı en az 1 olmalıdır.");
    auto price = money::require(field_or(body, "price"), "Paket ücreti", "Paket ücreti gereklidir.");
    auto start = plan::parse_date(text_field(body, "start_date").value_or(""));
    if (!start) bad_request("Başlangıç tarihi gereklidir.");
    auto end = plan::parse_date(text_field(body, "end_date").value_or(""));
    if (!end) bad_request("Bitiş tarihi gereklidir.");
    if (*end < *start) bad_request("Bitiş tarihi başlangıç tarihinden sonra olmalıdır.");
    // Per-lesson price in whole kuruş, halves up.
    std::int64_t per_lesson = (price * 2 + *lessons) / (*lessons * 2);
    return {{"name", name},
            {"description", trim(text_field(body, "description").value_or(""))},
            {"lesson_count", *lessons},
            {"price", money::lira(price)},
            {"price_per_lesson", plan::lira(per_lesson)},
            {"start_date", plan::format_date(*start)},
            {"end_date", plan::format_date(*end)},
            {"is_active", field_or(body, "is_active", true).is_boolean() ? field_or(body, "is_active", true)
                                                                         : nlohmann::json(true)}};
}

// --- payments, invoices, debt ---

http::Response student_payments(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    auto session = call.app.db().reader();
    return http::Response::json(
        200, records_where(session, k_payments, company_id, "registration_id", std::to_string(student_id)));
}

http::Response debt_inquiry(http::Call& call) {
    auto company_id = call.company_id("payment_id");
    auto id = body_id(call.body(), "registration_id");
    if (!id) bad_request("Öğrenci seçin.");
    auto session = call.app.db().reader();
    auto record = db::records::find(session, k_registrations, company_id, *id);
    if (!record) return http::Response::json(200, {{"results", nullptr}});
    return http::Response::json(200, {{"results", debt_summary(session, company_id, *record)}});
}

http::Response installment_list(http::Call& call) {
    auto company_id = call.company_id();
    auto id = call.query.integer("registration_id");
    if (!id) bad_request("Öğrenci seçin.");
    auto session = call.app.db().reader();
    return http::Response::json(200, instalment_rows(session, company_id, *id));
}

// --- contract text and stamp ---

http::Response agreement_get(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto rows = db::records::all(session, "registration_agreements", company_id);
    return http::Response::json(200, rows.empty()
                                         ? nlohmann::json(nullptr)
                                         : nlohmann::json{{"agreement", rows[0].value("agreement", "")}});
}

http::Response agreement_save(http::Call& call) {
    auto company_id = call.company_id("registration_agreement_id");
    auto text = text_field(call.body(), "agreement");
    if (!text) bad_request("Sözleşme metni eksik.");
    auto tx = call.app.db().transaction();
    auto rows = db::records::all(tx, "registration_agreements", company_id);
    if (rows.empty())
        db::records::insert(tx, "registration_agreements", company_id, {{"agreement", *text}});
    else
        db::records::update(tx, "registration_agreements", company_id, rows[0]["id"].get<std::int64_t>(),
                            {{"agreement", *text}});
    tx.commit();
    return ok();
}

std::optional<std::string> image_type(std::string_view data) {
    if (data.size() > 8 && data.substr(0, 8) == std::string_view{"\x89PNG\r\n\x1a\n", 8}) return "image/png";
    if (data.size() > 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
        static_cast<unsigned char>(data[1]) == 0xD8)
        return "image/jpeg";
    return std::nullopt;
}

std::string base64(std::string_view data) {
    std::string out(sodium_base64_encoded_len(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(data.data()),
                      data.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

http::Response stamp_get(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto rows = db::records::all(session, "company_stamps", company_id);
    return http::Response::json(200, rows.empty() ? nlohmann::json(nullptr) : rows[0]["stamp"]);
}

http::Response stamp_upload(http::Call& call) {
    auto company_id = call.company_id();
    auto form = call.multipart();
    auto files = form.files("stamp");
    if (files.size() != 1) bad_request("Lütfen yüklenecek kaşeyi belirtin.");
    auto type = image_type(files[0]->data);
    if (!type) bad_request("Kaşe PNG ya da JPEG biçiminde bir görsel olmalıdır.");
    // Kept inline so that printouts show it without another request.
    auto stamp = "data:" + *type + ";base64," + base64(files[0]->data);
    auto tx = call.app.db().transaction();
    auto rows = db::records::all(tx, "company_stamps", company_id);
    if (rows.empty())
        db::records::insert(tx, "company_stamps", company_id, {{"stamp", stamp}});
    else
        db::records::update(tx, "company_stamps", company_id, rows[0]["id"].get<std::int64_t>(),
                            {{"stamp", stamp}});
    tx.prepare("UPDATE companies SET data = json_set(data, '$.stamp', ?) WHERE id = ?")
        .bind_all(stamp, company_id)
        .run();
    tx.commit();
    return http::Response::json(200, stamp);
}

http::Response stamp_delete(http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    for (const auto& row : db::records::all(tx, "company_stamps", company_id))
        db::records::remove(tx, "company_stamps", company_id, row["id"].get<std::int64_t>());
    tx.prepare("UPDATE companies SET data = json_remove(data, '$.stamp') WHERE id = ?")
        .bind_all(company_id)
        .run();
    tx.commit();
    return ok();
}

// --- branches of the caller's group ---

// The branch a call names under branch_id, which the caller must belong to.
std::int64_t reachable_branch(const http::Call& call, db::Session& session,
                              std::optional<std::int64_t> branch_id) {
    if (!branch_id) bad_request("Kurum Şubesi zorunludur.");
    auto row = session.prepare("SELECT 1 FROM user_branches WHERE user_id = ? AND company_id = ?");
    row.bind_all(call.identity().user_id, *branch_id);
    if (!row.step()) throw http::ApiError(http::ApiErrorCode::ForeignInstitution);
    return *branch_id;
}

http::Handler branch_lookup(std::string collection) {
    return [collection](http::Call& call) {
        auto session = call.app.db().reader();
        auto branch = reachable_branch(call, session, call.query.integer("branch_id"));
        if (auto named = call.query.integer("company_id"); named && *named != branch)
            bad_request("Kurum numarası geçersiz.");
        return http::Response::json(200, db::records::all(session, collection, branch));
    };
}

http::Response change_branch(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    const auto& body = call.body();
    auto tx = call.app.db().transaction();
    auto target = reachable_branch(call, tx, body_id(body, "branch_id"));
    auto record = live_registration(tx, company_id, student_id);
    auto cls = body_id(body, "class") ? db::records::find(tx, "classes", target, *body_id(body, "class"))
                                      : std::nullopt;
    if (!cls) bad_request("Sınıf zorunludur.");
    auto branch = body_id(body, "branch")
                      ? db::records::find(tx, "class_branches", target, *body_id(body, "branch"))
                      : std::nullopt;
    if (!branch || http::json_integer((*branch)["classes_id"]) != (*cls)["id"].get<std::int64_t>())
        bad_request("Şube zorunludur.");
    auto period = body_id(body, "period") ? db::records::find(tx, "periods", target, *body_id(body, "period"))
                                          : std::nullopt;
    if (!period) bad_request("Dönem zorunludur.");
    nlohmann::json changes{{"class", (*cls)["id"]},
                           {"classes", {{"id", (*cls)["id"]}, {"name", (*cls)["name"]}}},
                           {"class_branch", (*branch)["id"]},
                           {"classes_branch", {{"id", (*branch)["id"]}, {"name", (*branch)["name"]}}},
                           {"active_period", (*period)["id"]},
                           {"period",
                            {{"id", (*period)["id"]},
                             {"name", (*period)["name"]},
                             {"is_active", period->value("is_active", false)}}}};
    tx.prepare(
          "UPDATE records SET data = json_patch(data, ?), company_id = ?, updated_at = ? "
          "WHERE collection = ? AND company_id = ? AND id = ?")
        .bind_all(changes.dump(), target, db::now_iso(), std::string{k_registrations}, company_id, student_id)
        .run();
    // The plan, payments, notes and the rest of the student's records go along.
    for (std::string_view collection : {k_installments, k_payments})
        tx.prepare(
              "UPDATE records SET company_id = ? WHERE collection = ? AND company_id = ? AND "
              "json_extract(data, '$.registration_id') = ?")
            .bind_all(target, std::string{collection}, company_id, student_id)
            .run();
    tx.prepare(
          "UPDATE records SET company_id = ? WHERE collection = ? AND company_id = ? AND json_extract(data, "
          "'$.registration_application_id') = ?")
        .bind_all(target, std::string{k_notes}, company_id, student_id)
        .run();
    for (std::string_view collection : {k_participation, k_packages})
        tx.prepare(
              "UPDATE records SET company_id = ? WHERE collection = ? AND company_id = ? AND "
              "json_extract(data, '$.student_id') = ?")
            .bind_all(target, std::string{collection}, company_id, student_id)
            .run();
    (void)record;
    tx.commit();
    return ok();
}

}  // namespace

void replace_plan(db::Session& session, std::int64_t company_id, const nlohmann::json& registration) {
    auto id = registration["id"].get<std::int64_t>();
    for (const auto& row :
         records_where(session, k_installments, company_id, "registration_id", std::to_string(id)))
        db::records::remove(session, k_installments, company_id, row["id"].get<std::int64_t>());
    auto count = http::json_integer(registration.value("registration_installment", nlohmann::json::object())
                                        .value("number_of_installments", nlohmann::json(1)));
    auto registered = plan::parse_date(registration.value("registration_date", "")).value_or(today());
    std::string error;
    auto terms = plan::terms_of(registration, static_cast<int>(count.value_or(1)), registered, error);
    if (!terms) bad_request(error);
    for (const auto& row : plan::make_plan(*terms)) {
        db::records::insert(session, k_installments, company_id,
                            {{"registration_id", id},
                             {"installmentNo", row.number},
                             {"amount_kurus", row.amount_kurus},
                             {"installmentAmount", plan::lira(row.amount_kurus)},
                             {"lastPaymentDate", plan::format_date(row.due)}});
    }
    // The payments so far are spread over the new plan.
    payments::reallocate(session, company_id, id);
}

namespace {

std::int64_t paid_kurus(db::Session& session, std::int64_t company_id, std::int64_t registration_id) {
    std::int64_t paid = 0;
    for (const auto& payment :
         records_where(session, k_payments, company_id, "registration_id", std::to_string(registration_id)))
        paid += plan::kurus_of(payment.value("price", nlohmann::json(0))).value_or(0);
    return paid;
}

}  // namespace

nlohmann::json instalment_rows(db::Session& session, std::int64_t company_id, std::int64_t registration_id) {
    auto rows = records_where(session, k_installments, company_id, "registration_id",
                              std::to_string(registration_id));
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a["installmentNo"] < b["installmentNo"]; });
    auto covered = payments::coverage(session, company_id, registration_id);
    auto now = today();
    auto out = nlohmann::json::array();
    for (const auto& row : rows) {
        auto amount = row.value("amount_kurus", std::int64_t{0});
        std::int64_t paid_on_row = 0;
        for (const auto& [number, kurus] : covered.paid_by_instalment)
            if (number == row.value("installmentNo", std::int64_t{0})) paid_on_row = kurus;
        auto due = plan::parse_date(row.value("lastPaymentDate", ""));
        bool paid = paid_on_row >= amount;
        auto late = due ? plan::days_between(*due, now) : 0;
        out.push_back({{"installmentNo", row["installmentNo"]},
                       {"installmentAmount", plan::lira(amount)},
                       {"lastPaymentDate", row.value("lastPaymentDate", "")},
                       {"paidAmount", plan::lira(paid_on_row)},
                       {"remainingAmount", plan::lira(amount - paid_on_row)},
                       {"isPay", paid},
                       {"delay", !paid && late > 0},
                       {"delayDays", !paid && late > 0 ? late : 0}});
    }
    return out;
}

nlohmann::json debt_summary(db::Session& session, std::int64_t company_id,
                            const nlohmann::json& registration) {
    auto id = registration["id"].get<std::int64_t>();
    auto fee = plan::kurus_of(registration.value("registration_fee", nlohmann::json(0))).value_or(0);
    auto paid = paid_kurus(session, company_id, id);
    auto rows = instalment_rows(session, company_id, id);
    int paid_count = 0;
    for (const auto& row : rows) paid_count += row["isPay"].get<bool>() ? 1 : 0;
    auto count = static_cast<int>(rows.size());
    return {{"registration_fee", plan::lira(fee)},
            {"total_amount_paid", plan::lira(paid)},
            {"remaining_debt", plan::lira(std::max<std::int64_t>(fee - paid, 0))},
            // Paid beyond the plan: kept visible rather than hidden in a zero remainder.
            {"credit", plan::lira(payments::coverage(session, company_id, id).credit)},
            {"installment_amount", rows.empty() ? nlohmann::json(0) : rows[0]["installmentAmount"]},
            {"payment_installment", count},
            {"number_of_installments_paid", paid_count},
            {"remaining_installments", count - paid_count},
            {"monthly_date", registration.value("monthly_date", nlohmann::json(nullptr))},
            {"all_payments",
             records_where(session, k_payments, company_id, "registration_id", std::to_string(id))}};
}

void register_registration_details(http::Router& router) {
    using http::Action;
    using http::needs;
    using http::needs_any;
    // A student's plan and debt are read on the registration detail and on the finance pages.
    const auto debt_readers =
        needs_any({k_registrations_area, "ROLE_FINANCE_PAYMENT", "ROLE_FINANCE_PAYMENT_INQUIRE_ABOUT_DEBT"});
    register_student_records(router, "/registration/notes",
                             {.collection = std::string{k_notes},
                              .owner_field = "registration_application_id",
                              .owner_param = "student_id",
                              .not_found = "Not bulunamadı.",
                              .fields = note_fields,
                              .paged = false,
                              .area = std::string{k_registrations_area}});
    router.get("/registration/participation-days/list", needs(k_registrations_area), participation_list);
    router.post("/registration/participation-days/create", needs(k_registrations_area, Action::Edit),
                participation_save);
    // The packages tab offers editing to those who may add packages.
    register_student_records(router, "/registration/packages",
                             {.collection = std::string{k_packages},
                              .owner_field = "student_id",
                              .owner_param = "student_id",
                              .not_found = "Paket bulunamadı.",
                              .fields = package_fields,
                              .paged = true,
                              .area = std::string{k_registrations_area},
                              .update_permission = needs_any(
                                  {"ROLE_APPLICATIONS_CREATE", "ROLE_APPLICATIONS_EDIT"}, Action::Edit)});
    router.get("/registration/payments/list", needs_any({k_registrations_area, "ROLE_FINANCE_PAYMENT"}),
               student_payments);
    router.post("/payments/debt/inquiry", debt_readers, debt_inquiry);
    router.get("/payments/installment/list", debt_readers, installment_list);
    router.get("/registration/agreement/list",
               needs_any({k_registrations_area, "ROLE_APPLICATIONS_AGREEMENT"}), agreement_get);
    router.post("/registration/agreement/create-update", needs("ROLE_APPLICATIONS_AGREEMENT", Action::Edit),
                agreement_save);
    router.get("/company/stamp/list", needs_any({k_registrations_area, "ROLE_APPLICATIONS_AGREEMENT"}),
               stamp_get);
    router.post("/company/stamp/create-update", needs("ROLE_APPLICATIONS_AGREEMENT", Action::Create),
                stamp_upload, 4 * 1024 * 1024);
    router.post("/company/stamp/delete", needs("ROLE_APPLICATIONS_AGREEMENT", Action::Create), stamp_delete);
    router.get("/branches/class/list", needs(k_registrations_area), branch_lookup("classes"));
    router.get("/branches/branch/list", needs(k_registrations_area), branch_lookup("class_branches"));
    router.get("/branches/period/list", needs(k_registrations_area), branch_lookup("periods"));
    router.post("/branches/change/update", needs(k_registrations_area, Action::Create), change_branch);
}

}  // namespace kelvora::api
