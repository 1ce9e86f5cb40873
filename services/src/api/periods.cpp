/*
 * Creates, edits, activates and deletes the periods of an institution that registrations refer to.
 * Each handler checks and writes inside one transaction and commits as its last step before
 * answering. Creating and editing share read_fields for validation; the handlers that take an id
 * look the period up under the caller's company first, so an unknown id ends there. The active
 * flag is set on the first period, moved by activate, and guarded by remove, which refuses the
 * period that holds it.
 */
#include "api/admin_common.h"
#include "api/registrations_common.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "db/record_store.h"

namespace kelvora::api {

namespace {

using admin::require_id;
using admin::require_text;
using http::Action;
using http::Permission;

constexpr std::string_view k_periods = "periods";
const Permission k_create{{"ROLE_PERIODS"}, Action::Create};
const Permission k_edit{{"ROLE_PERIODS"}, Action::Edit};
const Permission k_delete{{"ROLE_PERIODS"}, Action::Delete};

bool leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A calendar day written YYYY-MM-DD.
std::string require_day(const nlohmann::json& body, std::string_view key, std::string_view label) {
    // A missing field and one of only blanks both count as empty and get the "zorunludur" message;
    // any other malformed value goes through fail.
    auto text = trim(text_field(body, key).value_or(""));
    if (text.empty()) bad_request(std::string{label} + " zorunludur.");
    auto fail = [&] { bad_request(std::string{label} + " geçerli bir tarih olmalıdır (YYYY-AA-GG)."); };
    // The length test comes first, so the fixed positions read here and in the loop below exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') fail();
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') fail();
    // The loop has shown these positions to be digits, so std::stoi cannot throw.
    int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2)),
        day = std::stoi(text.substr(8, 2));
    static constexpr int k_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month range is tested before k_days is indexed with month - 1. 2024-02-29 passes because
    // the limit is 28 + 1; 2023-02-29 fails against 28.
    if (year < 2000 || month < 1 || month > 12 || day < 1 ||
        day > k_days[month - 1] + (month == 2 && leap(year) ? 1 : 0))
        fail();
    return text;
}

struct PeriodFields {
    std::string name, start_date, end_date;
};

// The except id is left out of the name check, so an edit may keep its own name; create passes 0
// to compare with all periods.
PeriodFields read_fields(db::Session& session, std::int64_t company, const nlohmann::json& body,
                         std::int64_t except) {
    PeriodFields f{require_text(body, "name", "Dönem adı"),
                   require_day(body, "start_date", "Başlangıç tarihi"),
                   require_day(body, "end_date", "Bitiş tarihi")};
    // Comparing the texts orders the days correctly because require_day admits only zero-padded
    // YYYY-MM-DD. Equal days are refused too, so a period cannot start and end on one day.
    if (f.end_date <= f.start_date) bad_request("Bitiş tarihi başlangıç tarihinden sonra olmalıdır.");
    for (const auto& period : db::records::all(session, k_periods, company))
        if (period.value("id", std::int64_t{0}) != except && period.value("name", std::string{}) == f.name)
            bad_request("Bu isimde bir dönem zaten var.");
    return f;
}

nlohmann::json require_period(db::Session& session, std::int64_t company, std::int64_t id) {
    auto period = db::records::find(session, k_periods, company, id);
    if (!period) admin::not_found("Dönem bulunamadı.");
    return *period;
}

http::Response create(http::Call& call) {
    auto company = call.company_id();
    auto tx = call.app.db().transaction();
    auto f = read_fields(tx, company, call.body(), 0);
    // The institution's first period is the active one.
    bool first = db::records::all(tx, k_periods, company).empty();
    auto period = db::records::insert(
        tx, k_periods, company,
        {{"name", f.name}, {"start_date", f.start_date}, {"end_date", f.end_date}, {"is_active", first}});
    tx.commit();
    return http::Response::json(200, period);
}

http::Response update(http::Call& call) {
    const auto& body = call.body();
    auto id = require_id(body, "id", "Dönem seçin.");
    auto company = call.company_id();
    auto tx = call.app.db().transaction();
    require_period(tx, company, id);
    auto f = read_fields(tx, company, body, id);
    // is_active is not among the fields sent, so activate remains the way to switch periods.
    auto period =
        db::records::update(tx, k_periods, company, id,
                            {{"name", f.name}, {"start_date", f.start_date}, {"end_date", f.end_date}});
    tx.commit();
    return http::Response::json(200, *period);
}

// Makes one period the active one and every other of the institution inactive, in one transaction, so
// that parallel switches end with exactly one active period.
http::Response activate(http::Call& call) {
    auto id = require_id(call.body(), "id", "Dönem seçin.");
    auto company = call.company_id();
    auto tx = call.app.db().transaction();
    require_period(tx, company, id);
    for (const auto& period : db::records::all(tx, k_periods, company)) {
        auto other = period.value("id", std::int64_t{0});
        bool active = other == id;
        // Only rows whose flag changes are written; a period without the field counts as inactive.
        // With 1 active and 3 requested, 1 and 3 are updated and 2 is left alone.
        if (period.value("is_active", false) != active)
            db::records::update(tx, k_periods, company, other, {{"is_active", active}});
    }
    // Read again, since the row loaded before the loop may carry the old flag.
    auto answer = require_period(tx, company, id);
    tx.commit();
    return http::Response::json(200, answer);
}

http::Response remove(http::Call& call) {
    auto id = require_id(call.body(), "id", "Dönem seçin.");
    auto company = call.company_id();
    auto tx = call.app.db().transaction();
    auto period = require_period(tx, company, id);
    if (period.value("is_active", false))
        bad_request("Etkin dönem silinemez. Önce başka bir dönemi etkin yapın.");
    // The two plain marks take parameters 1 and 2, and ?3 is bound once but used twice, so three
    // values suffice. No state is filtered, so deleted registrations, which stay stored, also keep
    // their period from being removed.
    auto used = tx.prepare(
        "SELECT COUNT(*) FROM records WHERE collection = ? AND company_id = ? AND "
        "(json_extract(data, '$.active_period') = ?3 OR json_extract(data, '$.period_id') = ?3)");
    used.bind_all(k_registrations, company, id);
    used.step();
    if (auto count = used.int64(0); count > 0)
        bad_request("Bu dönemde " + std::to_string(count) + " kayıt bulunduğu için dönem silinemez.");
    db::records::remove(tx, k_periods, company, id);
    tx.commit();
    return http::Response::json(200, nlohmann::json::object());
}

}  // namespace

void register_periods(http::Router& router) {
    router.post("/periods/create", k_create, create);
    router.post("/periods/update", k_edit, update);
    router.post("/periods/activate", k_edit, activate);
    router.post("/periods/delete", k_delete, remove);
}

}  // namespace kelvora::api
