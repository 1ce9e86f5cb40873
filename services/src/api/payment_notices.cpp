// Notices to the parents of overdue students: a push to the parent's mobile application when the parent uses
// it, else an SMS through the institution's SMS integration. Each notice is recorded for the student's notice
// history, and a student's parent gets at most one a day. The figures and addresses come from the stored
// plan and registration, never from the row the panel sends back.
#include "api/fields.h"
#include "api/finance_common.h"
#include "api/list_params.h"
#include "api/payments.h"
#include "api/registrations_common.h"
#include "api/sms_sending.h"
#include "app/turkish_time.h"
#include "db/record_store.h"

namespace kelvora::api::payments {

namespace {

using nlohmann::json;

// The check for an earlier notice, the insert and the list all use this name. If one of them used
// another collection, the once-a-day rule would look where nothing is recorded.
constexpr std::string_view k_notices = "payment_debt_notices";

// "1.234,50": the amount as the parent reads it.
std::string lira_text(std::int64_t kurus) {
    // Works on whole kurus, so no rounding enters: 123450 gives "1234" and 50, then "1.234,50". It
    // expects a positive amount, which create_notice ensures by refusing anything else.
    auto whole = std::to_string(kurus / 100);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A dot goes before a digit when the digits left, that one included, are a multiple of
        // three. In "1234" that happens at index 1, where three remain; index 0 is skipped so
        // "123" gets no leading dot.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back('.');
        grouped.push_back(whole[i]);
    }
    auto cents = kurus % 100;
    // Cents below ten need the zero, or 5 kurus would read "0,5" instead of "0,05".
    return grouped + "," + (cents < 10 ? "0" : "") + std::to_string(cents);
}

// Turns "2024-03-05" into "05.03.2024". A text shorter than ten characters comes back unchanged,
// because substr throws when its start lies past the end.
std::string display_day(const std::string& day) {
    if (day.size() < 10) return day;
    return day.substr(8, 2) + "." + day.substr(5, 2) + "." + day.substr(0, 4);
}

// The amount adds up the overdue instalments, while the date and the days late belong to the first
// of them, as overdue_of fills them in.
std::string notice_text(const json& registration, const Overdue& overdue) {
    return "Sayın Veli, öğrenciniz " + registration.value("name_lastname", std::string{}) + " adına " +
           display_day(overdue.first_due) + " tarihli taksitten başlayarak " + lira_text(overdue.amount) +
           " TL tutarında, " + std::to_string(overdue.days_late) +
           " gün gecikmiş ödeme bulunmaktadır. Ödemenizi en kısa sürede yapmanızı rica ederiz.";
}

// A missing, null or non-string token becomes an empty text, which create_notice takes as the sign
// to send an SMS instead.
std::string parent_token(const json& registration) {
    auto token = registration.value("parent_notification_token", json());
    return token.is_string() ? trim(token.get<std::string>()) : std::string{};
}

// The day must be the same text the notice was stored with, and the registration id is bound as a
// number because create_notice stores it as one; SQLite does not treat the number 5 and the text
// '5' from json_extract as equal.
bool notified_today(db::Session& session, std::int64_t company_id, std::int64_t registration_id,
                    const std::string& day) {
    auto row = session.prepare(
        "SELECT 1 FROM records WHERE collection = ? AND company_id = ? AND "
        "json_extract(data, '$.registration_id') = ? AND json_extract(data, '$.day') = ? LIMIT 1");
    row.bind_all(std::string{k_notices}, company_id, registration_id, day);
    return row.step();
}

http::Response create_notice(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    if (!body.is_object()) bad_request("Öğrenci seçin.");
    auto registration_id = finance::id_of(body.value("registration_id", json()), "Öğrenci seçin.");
    auto tx = call.app.db().transaction();
    auto registration = db::records::find(tx, k_registrations, company_id, registration_id);
    // A registration in another state gets the same answer as an unknown one.
    if (!registration || registration->value("state", "") != "certain")
        throw http::ApiError(http::ApiErrorCode::NotFound, "Öğrenci bulunamadı.");
    auto overdue = overdue_of(tx, company_id, registration_id);
    if (overdue.amount <= 0) bad_request("Bu öğrencinin gecikmiş ödemesi bulunmuyor.");
    auto day = app::day_text(app::local_today());
    // The check and the record share the one writing transaction, so two sends at once cannot both pass.
    if (notified_today(tx, company_id, registration_id, day))
        bad_request("Bu öğrencinin velisine bugün zaten gecikmiş ödeme bildirimi gönderildi.");
    auto text = notice_text(*registration, overdue);
    std::string type;
    // The push is preferred when a token exists. Its outbox entry is written through the same
    // transaction as the notice record, so the two are committed together.
    if (auto token = parent_token(*registration); !token.empty()) {
        app::send_to_outbox(tx, "push", token, text);
        type = "Mobil";
    } else {
        auto phone = trim(registration->value("parent_phone", std::string{}));
        if (phone.empty()) bad_request("Velinin telefon numarası kayıtlı değil.");
        auto sent = sms_sending::send(tx, call.app, company_id, text, {sms::Outgoing{phone, text}});
        // Refusing here comes before the insert, so a number that was not accepted leaves no
        // notice behind and does not use up the day's one notice.
        if (sent.accepted == 0)
            bad_request("Velinin telefon numarası geçerli bir cep telefonu numarası değil.");
        type = "SMS";
    }
    // The row keeps the figures as they stood when the notice was sent, since later payments
    // change what overdue_of returns. The day stored here is what notified_today looks for.
    db::records::insert(tx, k_notices, company_id,
                        {{"registration_id", registration_id},
                         {"notice_type", type},
                         {"day_difference", overdue.days_late},
                         {"balance", money::lira(overdue.amount)},
                         {"day", day}});
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"message", "Bildirim başarıyla gönderildi."}});
}

http::Response notice_list(http::Call& call) {
    auto company_id = call.company_id();
    auto registration = call.query.get("registration_id").value_or("");
    auto registration_id = http::parse_integer(trim(registration));
    if (!registration_id || *registration_id <= 0) bad_request("Öğrenci seçin.");
    auto query = list_query(call);
    // Set after list_query, so the descending order holds whatever the call's own list parameters
    // say.
    query.order = db::SortOrder::Descending;
    query.filters.emplace_back("registration_id", std::to_string(*registration_id));
    auto session = call.app.db().reader();
    return http::Response::json(200, db::records::list(session, k_notices, company_id, query).envelope());
}

}  // namespace

void register_notices(http::Router& router) {
    const auto overdue = http::needs("ROLE_FINANCE_PAYMENT_OVERDUE_PAYMENTS");
    router.post("/payments/debt/notice/create", overdue, create_notice);
    router.get("/payments/debt/notice/list", overdue, notice_list);
}

}  // namespace kelvora::api::payments
