/*
 * Serves the web routes around card-reading devices, for panel users on one side and the devices
 * on the other. A panel user picks a person in card_identification, which stores that person on
 * the device row for a limited time. The next card that device posts to device_card_read within
 * that time is defined to the person, while other reads look the card up and record a reading. The
 * history and the Excel report then show those readings. Panel handlers limit their queries by the
 * caller's company id, whereas device handlers take the company from the row matching the device
 * key. Writes run in a transaction that must be committed before the answer is returned.
 */
#include "devices/devices.h"
#include "api/fields.h"
#include "api/list_params.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "app/turkish_time.h"
#include "auth/passwords.h"
#include "db/record_store.h"
#include "devices/card_serial.h"
#include "http/api_error.h"
#include "xlsx/workbook.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kelvora::api {

namespace {

using Json = nlohmann::json;
// The registered media type for .xlsx workbooks, sent with the detailed report.
constexpr const char* k_xlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr std::int64_t k_max_limit = 100;

// The part of a devices row that the handlers pass around. find_device and calling_device fill it
// by position, so the field order here and the column order in both SELECTs must change together.
struct Device {
    std::int64_t id = 0;
    std::int64_t company_id = 0;
    std::string unique_key;
    std::string purpose_of_usage;
    std::optional<std::string> mdns_name;
};

// The company id is part of the lookup, so a device of another company gives nullopt exactly as an
// unknown id does.
std::optional<Device> find_device(db::Session& s, std::int64_t company_id, std::int64_t id) {
    auto row = s.prepare(
        "SELECT id, company_id, unique_key, purpose_of_usage, mdns_name FROM devices WHERE id = ? AND "
        "company_id = ?");
    row.bind_all(id, company_id);
    if (!row.step()) return std::nullopt;
    return Device{row.int64(0), row.int64(1), row.text(2), row.text(3), row.optional_text(4)};
}

// Pages count from 1, and a missing, zero or negative page becomes 1, so the offset (page - 1) *
// limit never goes below zero.
std::int64_t page_of(const http::Call& call) {
    return std::max<std::int64_t>(1, call.query.integer("page").value_or(1));
}
// Defaults to 10 and clamps instead of refusing: 500 becomes 100 and 0 becomes 1. The lower bound
// also keeps total_pages from dividing by zero.
std::int64_t limit_of(const http::Call& call) {
    return std::clamp<std::int64_t>(call.query.integer("limit").value_or(10), 1, k_max_limit);
}
// Rounds up with integer arithmetic: 21 rows at 10 a page give 30 / 10 = 3 pages, 20 rows give 29
// / 10 = 2, and no rows give 9 / 10 = 0.
std::int64_t total_pages(std::int64_t total, std::int64_t limit) {
    return (total + limit - 1) / limit;
}

// A person filter: absent or empty means everybody; anything else must be an id.
std::optional<std::int64_t> person_filter(const http::Call& call, std::string_view key) {
    auto text = trim(call.query.get(key).value_or(""));
    // "undefined" and "null" are what JavaScript writes when an unset value is put into a URL, so
    // they count as no filter.
    if (text.empty() || text == "undefined" || text == "null") return std::nullopt;
    auto id = http::parse_integer(text);
    // A malformed id is refused and not dropped, because dropping it would silently widen the list
    // to everybody.
    if (!id || *id <= 0) bad_request("Kişi bilgisi geçersiz.");
    return id;
}

http::Response device_list(http::Call& call) {
    auto company_id = call.company_id();
    auto page = page_of(call), limit = limit_of(call);
    auto session = call.app.db().reader();
    auto count = session.prepare("SELECT COUNT(*) FROM devices WHERE company_id = ?");
    count.bind_all(company_id);
    // COUNT(*) without grouping yields exactly one row, even for an empty table, so the result of
    // step needs no check.
    count.step();
    auto total = count.int64(0);
    // The fixed order by id keeps rows from shifting between pages. A page past the end gives an
    // empty list with the true total.
    auto rows = session.prepare(
        "SELECT id, name, purpose_of_usage, unique_key, created_at, local_ip, mdns_name FROM devices "
        "WHERE company_id = ? ORDER BY id LIMIT ? OFFSET ?");
    rows.bind_all(company_id, limit, (page - 1) * limit);
    db::Page result;
    result.page = page;
    result.limit = limit;
    result.total = total;
    while (rows.step()) {
        // The device id appears both as product_id and inside product. Unset network columns are
        // sent as JSON null, not as empty text.
        result.results.push_back({{"product_id", rows.int64(0)},
                                  {"product",
                                   {{"id", rows.int64(0)},
                                    {"name", rows.text(1)},
                                    {"purpose_of_usage", rows.text(2)},
                                    {"unique_key", rows.text(3)},
                                    {"created_at", rows.text(4)}}},
                                  {"local_ip", rows.optional_text(5) ? Json(rows.text(5)) : Json(nullptr)},
                                  {"mdns_name", rows.optional_text(6) ? Json(rows.text(6)) : Json(nullptr)}});
    }
    return http::Response::json(200, result.envelope());
}

// Builds the person part shared by readings and cards: one of "employee" and "registration" is
// filled and the other is null, so clients can tell the kind by which one is set. Callers add
// their own fields to the returned object. The three column numbers refer to the caller's SELECT
// and must follow it.
Json person_json(const std::string& type, db::Statement& row, int name_col, int first_col, int last_col) {
    // An employee row without a separate first name shows the full name in its place, and a
    // missing surname becomes empty text.
    if (type == "employee")
        return {{"employee",
                 {{"name", row.optional_text(first_col).value_or(row.text(name_col))},
                  {"surname", row.optional_text(last_col).value_or("")},
                  {"name_lastname", row.text(name_col)}}},
                {"registration", nullptr}};
    return {{"employee", nullptr}, {"registration", {{"name_lastname", row.text(name_col)}}}};
}

// The device must be the caller's, and its chip id must match when given.
Device device_in_scope(http::Call& call, db::Session& session, std::int64_t company_id,
                       std::optional<std::int64_t> id, std::string_view chip) {
    if (!id || *id <= 0) bad_request("Tanımlanamayan cihaz bilgisi.");
    auto device = find_device(session, company_id, *id);
    // A wrong chip id gets the same answer as an unknown device or one of another company, so the
    // reply does not tell them apart. An empty chip skips the comparison.
    if (!device || (!chip.empty() && device->unique_key != chip))
        throw http::ApiError(http::ApiErrorCode::NotFound, "Cihaz bulunamadı.");
    (void)call;
    return *device;
}

// Returns one page of a device's readings for one record type. The queries filter by device id and
// not by company, so the caller must first establish that the device belongs to the company, as
// history does through device_in_scope.
Json history_tab(db::Session& session, std::int64_t device_id, const char* type,
                 std::optional<std::int64_t> person, std::int64_t page, std::int64_t limit, bool ascending) {
    // The two plain placeholders take numbers 1 and 2, so ?3 is the third bound value and can be
    // used twice. Without a person it is NULL and the condition holds for each row. This filter
    // must match the one in the row query, or count and totalPages would not fit the records.
    auto count = session.prepare(
        "SELECT COUNT(*) FROM device_readings WHERE device_id = ? AND record_type = ? AND (?3 IS NULL OR "
        "person_id = ?3)");
    count.bind_all(device_id, type, person);
    count.step();
    auto total = count.int64(0);
    // Only the fixed words ASC or DESC are joined into the SQL text; request values go in as bound
    // parameters.
    auto rows = session.prepare(
        std::string{"SELECT id, record_type, name_lastname, person_name, person_surname, serial, "
                    "purpose_of_usage, created_at FROM device_readings "
                    "WHERE device_id = ?1 AND record_type = ?2 AND (?3 IS NULL OR person_id = ?3) "
                    "ORDER BY id "} +
        (ascending ? "ASC" : "DESC") + " LIMIT ?4 OFFSET ?5");
    rows.bind_all(device_id, type, person, limit, (page - 1) * limit);
    auto records = Json::array();
    while (rows.step()) {
        // Columns 2, 3 and 4 are the full name, first name and surname in the SELECT above.
        auto record = person_json(rows.text(1), rows, 2, 3, 4);
        record["id"] = rows.int64(0);
        record["record_type"] = rows.text(1);
        record["card_info"] = {{"unique_key", rows.text(5)}, {"purpose_of_usage", rows.text(6)}};
        record["created_at"] = rows.text(7);
        records.push_back(std::move(record));
    }
    return {{"records", records}, {"count", total}, {"totalPages", total_pages(total, limit)}};
}

http::Response history(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    // This must come before the tabs are read, since it is the step that ties the device to the
    // caller's company.
    auto device = device_in_scope(call, session, company_id, call.query.integer("id"),
                                  trim(call.query.get("chip_id").value_or("")));
    auto page = page_of(call), limit = limit_of(call);
    // Only the exact text "asc" gives oldest first; anything else, including no value, gives
    // newest first by id.
    bool ascending = call.query.get("sortBy").value_or("") == "asc";
    // Both tabs share the page, limit and order, but each has its own person filter and its own
    // totals. A page that exists for students may therefore be empty for employees.
    return http::Response::json(
        200, {{"results",
               {{"students", history_tab(session, device.id, "registration",
                                         person_filter(call, "registration_id"), page, limit, ascending)},
                {"employees",
                 history_tab(session, device.id, "employee", person_filter(call, "registration_employee_id"),
                             page, limit, ascending)}}}});
}

// "yyyy-MM-dd", optionally followed by a time, as the Turkish day's bounds in epoch milliseconds.
std::optional<std::int64_t> day_start_ms(const std::string& text) {
    int y = 0, m = 0, d = 0;
    // Text after the tenth character is ignored, so a date with a time gives the start of the same
    // day.
    if (text.size() < 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    // struct tm counts years from 1900 and months from 0, hence the two subtractions below.
    std::tm parts{};
    parts.tm_year = y - 1900;
    parts.tm_mon = m - 1;
    parts.tm_mday = d;
    auto hours = std::chrono::duration_cast<std::chrono::hours>(app::k_turkey_utc_offset).count();
    // timegm reads the fields as UTC whatever the server's time zone, and subtracting the Turkish
    // offset then gives local midnight. With an offset of three hours, 2024-03-05 is 1709596800 s
    // as UTC, less 10800 s, so the result is 1709586000000 ms, or 21:00 UTC on the day before.
    return (static_cast<std::int64_t>(timegm(&parts)) - hours * 3600) * 1000;
}

std::string turkish_date_time(std::int64_t epoch_ms) {
    return app::turkish_time_text(std::chrono::system_clock::time_point{std::chrono::milliseconds{epoch_ms}},
                                  "%d.%m.%Y %H:%M:%S");
}

// Exports a device's readings between two dates as a workbook, without paging. The device is found
// by chip id here, which is therefore required, unlike in history.
http::Response detailed_report(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto chip = trim(text_field(body, "chip_id").value_or(""));
    if (chip.empty()) bad_request("Tanımlanamayan cihaz bilgisi.");
    auto start = day_start_ms(trim(text_field(body, "start_date").value_or("")));
    auto end = day_start_ms(trim(text_field(body, "end_date").value_or("")));
    if (!start || !end) bad_request("Lütfen başlangıç ve bitiş tarihlerini seçin");
    // Equal dates pass and cover that single day.
    if (*start > *end) bad_request("Başlangıç tarihi bitiş tarihinden sonra olamaz");
    // A missing, non-integer or non-positive id counts as not given, so it leaves the report
    // unfiltered by that key. The query-string filter in person_filter refuses such ids instead.
    auto id_in = [&](const char* key) -> std::optional<std::int64_t> {
        if (!body.contains(key)) return std::nullopt;
        auto id = http::json_integer(body[key]);
        return id && *id > 0 ? id : std::nullopt;
    };
    // Student and employee ids come from different collections and may be the same number, so a
    // person id selects the right readings only together with its type.
    std::optional<std::string> type;
    auto person = id_in("registration_id");
    if (person) type = "registration";
    // When both ids are sent the employee wins, because this assignment replaces the person and
    // the type together.
    if (auto employee = id_in("registration_employee_id")) person = employee, type = "employee";
    // The generic person_id is consulted only when neither specific key gave an id. A person_type
    // other than "employee" is taken as a student.
    if (!person) {
        if (auto any = id_in("person_id"))
            person = any,
            type = text_field(body, "person_type").value_or("") == "employee" ? "employee" : "registration";
    }
    auto session = call.app.db().reader();
    auto found =
        session.prepare("SELECT id, purpose_of_usage FROM devices WHERE unique_key = ? AND company_id = ?");
    found.bind_all(chip, company_id);
    if (!found.step()) throw http::ApiError(http::ApiErrorCode::NotFound, "Cihaz bulunamadı.");
    auto device_id = found.int64(0);
    // The report's device column shows purpose_of_usage, not the name column that device_list
    // returns.
    auto device_name = found.text(1);
    // The time range includes its start and excludes its end. Readings of the same millisecond
    // fall back to id order, which keeps the output stable.
    auto rows = session.prepare(
        "SELECT name_lastname, record_type, serial, purpose_of_usage, created_ms FROM device_readings "
        "WHERE device_id = ?1 AND created_ms >= ?2 AND created_ms < ?3 AND (?4 IS NULL OR (person_id = ?4 "
        "AND "
        "record_type = ?5)) ORDER BY created_ms, id");
    // The end date means midnight at its start, so a day of 86400000 ms is added to include the
    // whole of it. Without a person, ?4 is NULL and the type is not looked at.
    rows.bind_all(device_id, *start, std::int64_t{*end + 24 * 3600 * 1000}, person, type);
    xlsx::Sheet sheet;
    sheet.name = "Kart Okutma Raporu";
    // The header, the widths and the cells of each row are matched by position: six of each, in
    // the same order.
    sheet.header = {"Adı Soyadı", "Kişi Türü", "Kart Seri Numarası",
                    "Kart Tipi",  "Cihaz",     "Kart Okutma Tarihi"};
    sheet.widths = {28, 12, 20, 18, 22, 20};
    while (rows.step()) {
        sheet.rows.push_back({rows.text(0), std::string{rows.text(1) == "employee" ? "Personel" : "Öğrenci"},
                              rows.text(2), rows.text(3), device_name, turkish_date_time(rows.int64(4))});
    }
    http::Response response;
    response.content_type = k_xlsx;
    response.body = xlsx::workbook(sheet);
    return response;
}

// Gives nullopt when the body is not an object, lacks the key or holds no integer there. It does
// not check the sign, so callers that need a positive id must do so themselves.
std::optional<std::int64_t> body_id(const Json& body, const char* key) {
    if (!body.is_object() || !body.contains(key)) return std::nullopt;
    return http::json_integer(body[key]);
}

// A definite student or a staff member of the institution, by id; their full name.
std::optional<std::string> person_name(db::Session& s, std::int64_t company_id, const std::string& type,
                                       std::int64_t id, std::string* first = nullptr,
                                       std::string* last = nullptr) {
    // Any type other than "employee" is looked up among the registrations, within the given
    // company.
    auto record = db::records::find(s, type == "employee" ? "employees" : "registrations", company_id, id);
    if (!record) return std::nullopt;
    // A student counts only in the state "certain"; employees have no such condition. The outputs
    // first and last are left untouched when nullopt is returned.
    if (type != "employee" && record->value("state", std::string{}) != "certain") return std::nullopt;
    if (first) *first = record->value("name", std::string{});
    if (last) *last = record->value("surname", std::string{});
    auto name = record->value("name_lastname", std::string{});
    if (name.empty())
        name = record->value("name", std::string{}) + " " + record->value("surname", std::string{});
    // Trimming removes the space left by the join above when the name or the surname is missing.
    return trim(name);
}

// Tells the panel the device's network name and, when a person is given, opens the time window in
// which the next card read by that device is defined to them.
http::Response card_identification(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto product = body_id(body, "product_id");
    if (!product || *product < 1) bad_request("Tanımlanamayan cihaz bilgisi.");
    auto registration = body_id(body, "registration_id");
    auto employee = body_id(body, "employee_id");
    auto tx = call.app.db().transaction();
    auto device = find_device(tx, company_id, *product);
    if (!device) throw http::ApiError(http::ApiErrorCode::NotFound, "Cihaz bulunamadı.");
    // Without a person the request only asks for the address, and a window that is already open
    // stays as it is.
    if (registration || employee) {
        // The employee takes precedence when both ids are sent, as in the report.
        std::string type = employee ? "employee" : "registration";
        auto id = employee ? *employee : *registration;
        auto name = person_name(tx, company_id, type, id);
        if (!name) bad_request(employee ? "Personel seçin." : "Öğrenci seçin.");
        // A device row holds one waiting person, so a new request replaces the earlier one and
        // starts the time again. The name is stored too, as a fallback if the person can no longer
        // be found when the card is read.
        tx.prepare(
              "UPDATE devices SET pending_type = ?, pending_person_id = ?, pending_name = ?, "
              "pending_until_ms = ? "
              "WHERE id = ?")
            .bind_all(type, id, *name, devices::now_ms() + devices::k_definition_window_ms, device->id)
            .run();
    }
    // The commit comes before the network name is checked, so the waiting person is kept even when
    // the answer below is the error about the missing name.
    tx.commit();
    if (!device->mdns_name || device->mdns_name->empty())
        bad_request("Cihazın ağ adı bilinmiyor; cihazın internete bağlı olduğundan emin olun.");
    return http::Response::json(200, {{"mdns_name", *device->mdns_name}, {"product_id", device->id}});
}

// The counterpart of history_tab for defined cards. It filters by company and not by device,
// because a card is valid on each device of its company.
Json card_tab(db::Session& session, std::int64_t company_id, const char* type,
              std::optional<std::int64_t> person, std::int64_t page, std::int64_t limit, bool ascending) {
    // As in history_tab, this condition and the one in the row query have to stay the same for the
    // totals to fit.
    auto count = session.prepare(
        "SELECT COUNT(*) FROM device_cards WHERE company_id = ? AND user_type = ? AND (?3 IS NULL OR "
        "person_id = ?3)");
    count.bind_all(company_id, type, person);
    count.step();
    auto total = count.int64(0);
    auto rows = session.prepare(
        std::string{"SELECT id, user_type, name_lastname, person_name, person_surname, serial, "
                    "purpose_of_usage, created_at, person_id FROM device_cards "
                    "WHERE company_id = ?1 AND user_type = ?2 AND (?3 IS NULL OR person_id = ?3) "
                    "ORDER BY id "} +
        (ascending ? "ASC" : "DESC") + " LIMIT ?4 OFFSET ?5");
    rows.bind_all(company_id, type, person, limit, (page - 1) * limit);
    auto cards = Json::array();
    while (rows.step()) {
        auto card = person_json(rows.text(1), rows, 2, 3, 4);
        card["id"] = rows.int64(0);
        card["user_type"] = rows.text(1);
        card["person_id"] = rows.int64(8);
        card["card_info"] = {{"unique_key", rows.text(5)}, {"purpose_of_usage", rows.text(6)}};
        card["created_at"] = rows.text(7);
        cards.push_back(std::move(card));
    }
    return {{"cards", cards}, {"totalResults", total}, {"totalPages", total_pages(total, limit)}};
}

http::Response card_list(http::Call& call) {
    auto company_id = call.company_id();
    auto page = page_of(call), limit = limit_of(call);
    bool ascending = call.query.get("sortBy").value_or("") == "asc";
    auto session = call.app.db().reader();
    return http::Response::json(
        200, {{"results",
               {{"students", card_tab(session, company_id, "registration",
                                      person_filter(call, "registration_id"), page, limit, ascending)},
                {"employees",
                 card_tab(session, company_id, "employee", person_filter(call, "registration_employee_id"),
                          page, limit, ascending)}}}});
}

http::Response card_delete(http::Call& call) {
    auto company_id = call.company_id();
    auto id = body_id(call.body(), "id");
    if (!id) bad_request("Silinecek kart belirtilmedi.");
    auto tx = call.app.db().transaction();
    tx.prepare("DELETE FROM device_cards WHERE id = ? AND company_id = ?").bind_all(*id, company_id).run();
    // No changed row means that the card does not exist or belongs to another company; both give
    // the same answer. After a deletion, reads of that serial are refused until the card is
    // defined again.
    if (tx.changes() == 0) throw http::ApiError(http::ApiErrorCode::NotFound, "Tanımlı kart bulunamadı.");
    tx.commit();
    return http::Response::json(200, {{"success", true}});
}

http::Response students_for_cards(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    // The join keeps only students in the state "certain", the same rule person_name applies, so
    // the list offers the people card_identification accepts. It relies on one "state" row per
    // record, since a second match would list the student twice. ORDER BY 2 sorts by the name
    // column.
    auto rows = session.prepare(
        "SELECT r.id, json_extract(r.data, '$.name_lastname') FROM records r JOIN record_fields f "
        "ON f.record_id = r.id AND f.collection = 'registrations' AND f.company_id = ?1 AND f.name = 'state' "
        "AND f.value = 'certain' WHERE r.collection = 'registrations' AND r.company_id = ?1 ORDER BY 2");
    rows.bind_all(company_id);
    auto list = Json::array();
    while (rows.step()) list.push_back({{"id", rows.int64(0)}, {"name_lastname", rows.text(1)}});
    return http::Response::json(200, list);
}

// Calls of the devices themselves: the device key travels in "X-Device-Key".
Device calling_device(http::Call& call, db::Session& s) {
    auto key = std::string{call.request.header("x-device-key")};
    if (key.empty()) throw http::ApiError(http::ApiErrorCode::Unauthorized, "Cihaz anahtarı gerekli.");
    auto row = s.prepare(
        "SELECT id, company_id, unique_key, purpose_of_usage, mdns_name FROM devices "
        "WHERE device_key_hash = ?");
    // The table holds the SHA-256 of the key, so the received key is hashed and the hashes are
    // compared. The row found supplies the company id for the rest of the request, as these calls
    // have no panel user.
    row.bind_all(auth::sha256_hex(key));
    if (!row.step()) throw http::ApiError(http::ApiErrorCode::Unauthorized, "Cihaz anahtarı geçersiz.");
    return Device{row.int64(0), row.int64(1), row.text(2), row.text(3), row.optional_text(4)};
}

// A device on the network tells where it can be reached.
http::Response device_announce(http::Call& call) {
    auto tx = call.app.db().transaction();
    auto device = calling_device(call, tx);
    const auto& body = call.body();
    auto mdns = trim(text_field(body, "mdns_name").value_or(""));
    auto ip = trim(text_field(body, "local_ip").value_or(""));
    // The panel builds plain-http addresses from this name, and the desktop
    // host lets those reach multicast-DNS names only: "<name>.local", with an
    // optional port. Anything else would be an address of the device's choosing.
    auto valid_name = [](const std::string& text) {
        // Splits at the last colon: "reader.local:8080" gives the host "reader.local" and the port
        // "8080".
        auto colon = text.rfind(':');
        auto host = colon == std::string::npos ? text : text.substr(0, colon);
        if (colon != std::string::npos) {
            auto port = text.substr(colon + 1);
            // The order matters: the emptiness, length and digit checks run first, so std::stoi
            // gets at most five digits and can neither throw nor overflow. The accepted range is 1
            // to 65535.
            if (port.empty() || port.size() > 5 || !all_digits(port) || std::stoi(port) == 0 ||
                std::stoi(port) > 65535)
                return false;
        }
        // The suffix ".local" has six characters, so a host must be longer than that to have a
        // name before it. 253 is the usual limit for a DNS name. The comparison is case-sensitive,
        // so ".LOCAL" is refused.
        if (host.size() <= 6 || host.size() > 253 || host.compare(host.size() - 6, 6, ".local") != 0)
            return false;
        // Allowing only letters, digits, hyphens and dots keeps out characters such as "/", "@"
        // and "?", which would change the meaning of an address built from the name.
        return std::all_of(host.begin(), host.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '.';
        });
    };
    auto valid_ip = [](const std::string& text) {
        // 45 characters is the longest text form of an IPv6 address, with an IPv4 part at its end.
        return text.size() <= 45 && std::all_of(text.begin(), text.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                          c == '.' || c == ':';
               });
    };
    // The name is required, as empty text fails the length check, while the IP address may be left
    // out.
    if (!valid_name(mdns) || (!ip.empty() && !valid_ip(ip))) bad_request("Cihaz ağ bilgisi geçersiz.");
    // Each announcement replaces both values, so leaving out the IP address clears the one stored
    // before.
    tx.prepare("UPDATE devices SET mdns_name = ?, local_ip = ? WHERE id = ?")
        .bind_all(mdns, ip.empty() ? std::optional<std::string>{} : std::optional<std::string>{ip}, device.id)
        .run();
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"product_id", device.id}});
}

// A card held to a device: defined to the waiting person in definition mode,
// otherwise a reading of whoever the card is defined to.
http::Response device_card_read(http::Call& call) {
    // One transaction covers the window check, the card or reading and the clearing of the window,
    // so a failure in between leaves none of them half done.
    auto tx = call.app.db().transaction();
    auto device = calling_device(call, tx);
    auto serial = devices::normalise_card_serial(text_field(call.body(), "card").value_or(""));
    if (!serial) bad_request("Kart seri numarası okunamadı.");
    // Taken once, so the window check and the stored time of the card or reading agree.
    auto now = devices::now_ms();
    // The comparison is not true for NULL, so a device without a window gives no row. An expired
    // window is likewise passed over, though its values stay in the row.
    auto pending = tx.prepare(
        "SELECT pending_type, pending_person_id, pending_name FROM devices WHERE id = ? AND pending_until_ms "
        ">= ?");
    pending.bind_all(device.id, now);
    if (pending.step()) {
        auto type = pending.text(0);
        auto person = pending.int64(1);
        std::string first, last;
        // The person is looked up again so that the card gets the current name. If they are gone
        // or no longer "certain", the name saved when the window was opened is used.
        auto name = person_name(tx, device.company_id, type, person, &first, &last).value_or(pending.text(2));
        std::optional<std::string> first_opt, last_opt;
        // Separate first and last names are kept for employees only, matching what person_json
        // shows for each kind.
        if (type == "employee") first_opt = first, last_opt = last;
        // One card, one holder: defining a card again moves it to the new person.
        tx.prepare(
              "INSERT INTO device_cards (company_id, serial, user_type, person_id, name_lastname, "
              "person_name, "
              "person_surname, purpose_of_usage, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
              "ON CONFLICT(company_id, serial) DO UPDATE SET user_type = excluded.user_type, person_id = "
              "excluded.person_id, name_lastname = excluded.name_lastname, person_name = "
              "excluded.person_name, "
              "person_surname = excluded.person_surname, purpose_of_usage = excluded.purpose_of_usage, "
              "created_at = excluded.created_at")
            .bind_all(device.company_id, *serial, type, person, name, first_opt, last_opt,
                      std::string{type == "employee" ? "Personel kartı" : "Öğrenci kartı"},
                      devices::iso_from_ms(now))
            .run();
        // Clearing the window makes it good for a single card; the next card held to the device is
        // handled as a reading.
        tx.prepare(
              "UPDATE devices SET pending_type = NULL, pending_person_id = NULL, pending_name = NULL, "
              "pending_until_ms = NULL WHERE id = ?")
            .bind_all(device.id)
            .run();
        tx.commit();
        return http::Response::json(200, {{"mode", "defined"}, {"serial", *serial}, {"name_lastname", name}});
    }
    // The serial is looked up within the device's company, the same pair on which the insert above
    // detects a conflict. A card defined in another company is unknown here.
    auto card = tx.prepare("SELECT id, name_lastname FROM device_cards WHERE company_id = ? AND serial = ?");
    card.bind_all(device.company_id, *serial);
    if (!card.step()) throw http::ApiError(http::ApiErrorCode::NotFound, "Kart tanımlı değil.");
    auto card_id = card.int64(0);
    auto name = card.text(1);
    auto reading = devices::record_reading(tx, device.company_id, device.id, card_id, now);
    tx.commit();
    return http::Response::json(
        200, {{"mode", "reading"}, {"serial", *serial}, {"name_lastname", name}, {"reading_id", reading}});
}

// Local test plumbing: issues a fresh key to a device (by chip id), as the
// institution's installer does when setting one up.
http::Response local_provision(http::Call& call) {
    auto chip = trim(text_field(call.body(), "chip_id").value_or(""));
    // The plain key is handed over in the answer and only its hash is stored. Issuing a new key
    // replaces the old hash, so the device's previous key stops working.
    auto key = auth::random_token();
    auto tx = call.app.db().transaction();
    tx.prepare("UPDATE devices SET device_key_hash = ? WHERE unique_key = ?")
        .bind_all(auth::sha256_hex(key), chip)
        .run();
    // Throwing here skips the commit. Past this check a row with this chip id exists in the
    // transaction, so the query below can be read without testing step.
    if (tx.changes() == 0) throw http::ApiError(http::ApiErrorCode::NotFound, "Cihaz bulunamadı.");
    auto row = tx.prepare("SELECT id, company_id FROM devices WHERE unique_key = ?");
    row.bind_all(chip);
    row.step();
    Json answer = {{"device_key", key}, {"product_id", row.int64(0)}, {"company_id", row.int64(1)}};
    tx.commit();
    return http::Response::json(200, answer);
}

}  // namespace

// Binds each handler to its path and to the role it needs. The handlers do not check roles
// themselves, so the rule given here is what decides which panel users reach them.
void register_devices(http::Router& router) {
    using http::Access;
    const auto devices = http::needs("ROLE_DEVICES");
    const auto detail = http::needs("ROLE_DEVICES_EDIT");
    const auto cards = http::needs("ROLE_DEVICES_DEFINED_CARDS");
    // Either role is enough for the student list, which helps both in defining cards and in
    // filtering them.
    const auto people = http::needs_any({"ROLE_DEVICES_EDIT", "ROLE_DEVICES_DEFINED_CARDS"});
    router.get("/products/devices/list", devices, device_list);
    router.get("/products/devices/detail/list", detail, history);
    router.post("/products/devices/detailed-report", detail, detailed_report);
    router.post("/products/card-identification", detail, card_identification);
    router.get("/products/card/list", cards, card_list);
    router.post("/products/card/delete", cards, card_delete);
    router.get("/esp8266/company/registration/list", people, students_for_cards);
    // The device routes are public to the router because devices have no panel session;
    // calling_device checks their key at the start of each handler.
    router.post("/esp8266/device/announce", Access::Public, device_announce);
    router.post("/esp8266/device/card-read", Access::Public, device_card_read);
    // This handler checks neither a role nor a key, so the loopback rule is what limits who can
    // call it.
    router.add_unprefixed(http::Route{"POST", "/_local/devices/provision", Access::LoopbackOnly,
                                      local_provision, http::k_default_body_limit});
}

}  // namespace kelvora::api
