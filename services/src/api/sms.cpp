/*
 * Serves the bulk SMS pages, from an institution's provider settings and credit to sending and
 * reports, and holds the send function shared with other features. Settings are one sealed JSON
 * text per company: save_info writes it, load_settings opens it, and info masks its passwords
 * before they leave. A bulk send filters the registrations, builds one outgoing message per
 * recipient and passes them to sms_sending::send, which makes a provider package or, when no
 * settings exist, fills the outbox. Handlers that write to the database commit last, so a refusal
 * on the way stops before the commit.
 */
#include "api/fields.h"
#include "api/registry.h"
#include "api/sms_sending.h"
#include "app/app_context.h"
#include "db/record_store.h"
#include "http/api_error.h"
#include "secrets/secret_box.h"
#include "sms/provider.h"

#include <set>
#include <unordered_map>

namespace kelvora::api {

namespace {

using Json = nlohmann::json;

// Secret values never travel back to the panel; the dialog shows this mask,
// and saving the mask unchanged keeps the stored value.
constexpr std::string_view k_masked = "********";
constexpr std::size_t k_message_limit = 1000;
constexpr const char* k_not_configured = "SMS entegrasyonu yapılmamış. Önce SMS ayarlarını yapılandırın.";

// Secrets are recognised by name alone, in any letter case, so "ApiPassword" counts. A new
// integration type must have "password" in the name of a secret field for info to mask it and
// save_info to accept the mask.
bool is_secret_key(const std::string& key) {
    return ascii_lower(key).find("password") != std::string::npos;
}

Json type_json(const sms::IntegrationType& type) {
    return {{"id", type.id},
            {"name", type.name},
            {"description", type.description},
            {"required_fields", type.required_fields}};
}

// After load_settings the configuration is an object, possibly an empty one, so callers can use
// value() on it without a type check.
struct Settings {
    std::int64_t id = 0;
    std::int64_t type_id = 0;
    Json configuration = Json::object();
};

// An empty result means only that the company has no integration. Settings that exist but cannot
// be opened raise an internal error instead, because send would otherwise take the company for one
// without a provider and put its messages in the outbox.
std::optional<Settings> load_settings(db::Session& session, app::AppContext& app, std::int64_t company_id) {
    auto row = session.prepare("SELECT id, type_id, configuration FROM sms_settings WHERE company_id = ?");
    row.bind_all(company_id);
    if (!row.step()) return std::nullopt;
    Settings settings{row.int64(0), row.int64(1), Json::object()};
    auto plain = app.secret_box().open(row.text(2));
    if (!plain) throw http::ApiError(http::ApiErrorCode::Internal, "SMS entegrasyon ayarları okunamadı.");
    // Text that does not parse to an object becomes an empty object, since value() throws on any
    // other kind of JSON.
    settings.configuration = Json::parse(*plain, nullptr, false);
    if (!settings.configuration.is_object()) settings.configuration = Json::object();
    return settings;
}

// Gives no entry or one. A blank originator yields an empty list, for which send falls back to its
// default title.
std::vector<std::string> originators(const Settings& settings) {
    auto value = settings.configuration.value("originator", std::string{});
    value = trim(value);
    if (value.empty()) return {};
    return {value};
}

http::Response types(http::Call&) {
    auto list = Json::array();
    for (const auto& type : sms::integration_types()) list.push_back(type_json(type));
    return http::Response::json(200, list);
}

http::Response info(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto settings = load_settings(session, call.app, company_id);
    if (!settings) return http::Response::json(200, Json::object());
    // The mask goes onto a copy made for the answer. An empty password is masked too, so the panel
    // cannot tell it from a filled one.
    auto configuration = settings->configuration;
    for (auto& [key, value] : configuration.items())
        if (is_secret_key(key)) value = k_masked;
    const auto* type = sms::find_type(settings->type_id);
    return http::Response::json(200, {{"id", settings->id},
                                      {"company_id", company_id},
                                      {"sms_entegration_type_id", settings->type_id},
                                      {"sms_entegration_type", type ? type_json(*type) : Json::object()},
                                      {"configuration", configuration}});
}

// Replaces the configuration as a whole: only the fields the chosen type requires are stored, and
// other keys in the request are dropped. Each company has one row, so a second save overwrites the
// first.
http::Response save_info(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto type_id = body.contains("sms_entegration_type_id")
                       ? http::json_integer(body["sms_entegration_type_id"])
                       : std::nullopt;
    if (!type_id) bad_request("SMS entegrasyon türü seçimi zorunludur");
    const auto* type = sms::find_type(*type_id);
    if (!type) bad_request("Seçilen SMS entegrasyon türü bulunamadı.");
    // Named so that the reference below can bind either to the request's object or to this one
    // without a copy that would go out of scope.
    const Json empty = Json::object();
    const auto& given =
        body.contains("configuration") && body["configuration"].is_object() ? body["configuration"] : empty;
    auto tx = call.app.db().transaction();
    auto stored = load_settings(tx, call.app, company_id);
    Json configuration = Json::object();
    for (const auto& key : type->required_fields) {
        auto value = trim(text_field(given, key).value_or(""));
        // A masked secret is swapped for the stored one only while the type stays the same. If the
        // type changes, the mask stays in place and the next check refuses it, so the password of
        // one provider is not carried over to another.
        if (value == k_masked && is_secret_key(key) && stored && stored->type_id == *type_id)
            value = stored->configuration.value(key, std::string{});
        // The mask is refused for every field, secret or not, so it can never be stored as if it
        // were a real value.
        if (value.empty() || value == k_masked) bad_request(key + " alanı zorunludur");
        configuration[key] = value;
    }
    auto sealed = call.app.secret_box().seal(configuration.dump());
    auto now = db::now_iso();
    // On conflict the row keeps its id and created_at; only the type, the configuration and
    // updated_at change.
    tx.prepare(
          "INSERT INTO sms_settings (company_id, type_id, configuration, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, ?) ON CONFLICT(company_id) DO UPDATE SET type_id = excluded.type_id, "
          "configuration = excluded.configuration, updated_at = excluded.updated_at")
        .bind_all(company_id, *type_id, sealed, now, now)
        .run();
    // Opening credit is loaded with the first save only. OR IGNORE leaves an existing row alone,
    // so saving the settings again does not refill or reset the credit.
    auto opened = tx.prepare("INSERT OR IGNORE INTO sms_credit (company_id, loaded) VALUES (?, ?)");
    opened.bind_all(company_id, sms::k_opening_credit).run();
    // The id is read back by company because an upsert that updates inserts no row, and the credit
    // insert has run since, so the last inserted id could not be relied on here.
    auto id = tx.prepare("SELECT id FROM sms_settings WHERE company_id = ?");
    id.bind_all(company_id);
    id.step();
    auto settings_id = id.int64(0);
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"id", settings_id}});
}

http::Response delete_info(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto id = body.contains("id") ? http::json_integer(body["id"]) : std::nullopt;
    if (!id) bad_request("Silinecek SMS entegrasyon ayarı belirtilmedi.");
    auto tx = call.app.db().transaction();
    // Matching the company as well as the id means that another company's settings are not touched
    // and get the same not-found answer as a missing id.
    tx.prepare("DELETE FROM sms_settings WHERE id = ? AND company_id = ?").bind_all(*id, company_id).run();
    if (tx.changes() == 0)
        throw http::ApiError(http::ApiErrorCode::NotFound, "SMS entegrasyon ayarı bulunamadı.");
    tx.commit();
    return http::Response::json(200, {{"success", true}});
}

http::Response originator_list(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto settings = load_settings(session, call.app, company_id);
    return http::Response::json(200, settings ? Json(originators(*settings)) : Json::array());
}

http::Response credit(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    return http::Response::json(
        200, {{"credit", sms::credit_balance(session, company_id, sms::provider_now_ms())}});
}

// A missing or null list is empty; zero, negative or non-integer entries refuse the request. Order
// and duplicates are kept here, and send_sms drops the duplicates when it picks the records.
std::vector<std::int64_t> id_list(const Json& body, const char* key) {
    std::vector<std::int64_t> ids;
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return ids;
    if (!it->is_array()) bad_request("Alıcı listesi geçersiz.");
    for (const auto& value : *it) {
        auto id = http::json_integer(value);
        if (!id || *id <= 0) bad_request("Alıcı listesi geçersiz.");
        ids.push_back(*id);
    }
    return ids;
}

http::Response send_sms(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto message = trim(text_field(body, "message").value_or(""));
    if (message.empty()) bad_request("Mesaj zorunludur");
    // Length is counted in characters after trimming, not in bytes, so "ş" counts once although it
    // takes two bytes in UTF-8. Both 10 and 1000 characters are accepted.
    if (utf8_length(message) < 10) bad_request("Mesaj en az 10 karakter olmalıdır");
    if (utf8_length(message) > k_message_limit)
        bad_request("Mesaj en fazla " + std::to_string(k_message_limit) + " karakter olabilir");
    auto recipients = text_field(body, "recipients").value_or("");
    if (recipients != "all" && recipients != "selected") bad_request("Alıcı seçimi geçersiz.");
    auto recipient_type = text_field(body, "recipient_type").value_or("");
    if (recipient_type != "students" && recipient_type != "parents" && recipient_type != "both")
        bad_request("Alıcı türü geçersiz.");
    // "both" sets the two flags, and "students" or "parents" sets just its own. The check above
    // guarantees that at least one is true.
    bool students = recipient_type != "parents";
    bool parents = recipient_type != "students";
    // Both lists are checked even when "all" is chosen and they go unused, so a malformed list
    // refuses the request either way.
    auto student_ids = id_list(body, "student_ids");
    auto parent_ids = id_list(body, "parent_ids");

    auto tx = call.app.db().transaction();
    // The bulk page sends only through a configured integration: its answer is the package and the credit
    // used.
    auto settings = load_settings(tx, call.app, company_id);
    // This check has to come before the call to send, which would accept a company without
    // settings and write the messages to the outbox.
    if (!settings) bad_request(k_not_configured);
    std::vector<Json> definite;
    // Only registrations in the state "certain" can receive bulk messages. A selected student in
    // another state is therefore missing from by_id below and refused as not found.
    for (auto& record : db::records::all(tx, "registrations", company_id)) {
        if (record.value("state", std::string{}) == "certain") definite.push_back(std::move(record));
    }
    auto now = sms::provider_now_ms();
    std::vector<sms::Outgoing> outgoing;
    if (recipients == "all") {
        outgoing = sms::personalise(message, definite, students, parents, now);
    } else {
        // Holds pointers into definite, so that vector must not grow or be reordered while the map
        // is in use. A record without an id lands under 0, which id_list never lets through.
        std::unordered_map<std::int64_t, const Json*> by_id;
        for (const auto& record : definite) by_id[record.value("id", std::int64_t{0})] = &record;
        auto pick = [&](const std::vector<std::int64_t>& ids) {
            std::vector<Json> chosen;
            // Repeats are dropped within one list: [5, 9, 5] picks 5 and 9. Each call starts a new
            // set, so the same id in both lists yields a student pick and a parent pick.
            std::set<std::int64_t> seen;
            for (auto id : ids) {
                auto found = by_id.find(id);
                // Another institution's student is as unknown as a missing one.
                if (found == by_id.end()) bad_request("Seçilen öğrencilerden biri bulunamadı.");
                if (seen.insert(id).second) chosen.push_back(*found->second);
            }
            return chosen;
        };
        // The lists may name different registrations, so each gets its own call with one flag set.
        // Parent ids are registration ids too, looked up in the same map.
        if (students) outgoing = sms::personalise(message, pick(student_ids), true, false, now);
        if (parents) {
            auto to_parents = sms::personalise(message, pick(parent_ids), false, true, now);
            outgoing.insert(outgoing.end(), std::make_move_iterator(to_parents.begin()),
                            std::make_move_iterator(to_parents.end()));
        }
    }
    // Reached when, for example, "selected" comes with empty lists, or when no registration is
    // certain.
    if (outgoing.empty()) bad_request("Gönderilecek alıcı bulunamadı.");
    auto result = sms_sending::send(tx, call.app, company_id, message, outgoing);
    tx.commit();
    return http::Response::json(200, {{"success", true},
                                      {"package_id", std::to_string(result.package_id)},
                                      {"total", result.total},
                                      {"sent", result.accepted},
                                      {"failed", result.skipped},
                                      {"credit_used", result.parts}});
}

// "yyyy-MM-dd HH:mm:ss", checked field by field.
bool wall_clock_text(const std::string& text) {
    // Checked first, because the positions below assume exactly 19 characters.
    if (text.size() != 19) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // '0' stands for "some digit here". Position 4 must be '-', position 10 a space and
        // position 13 ':', while position 0 takes anything from 0 to 9.
        char expected = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (expected == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != expected) return false;
    }
    return true;
}

http::Response report_list(http::Call& call) {
    auto company_id = call.company_id();
    auto start = trim(call.query.get("start_date").value_or(""));
    auto end = trim(call.query.get("end_date").value_or(""));
    if (start.empty() || end.empty()) bad_request("Lütfen başlangıç ve bitiş tarihlerini seçin");
    if (!wall_clock_text(start) || !wall_clock_text(end)) bad_request("Tarih biçimi geçersiz.");
    // Comparing text gives time order only because both values have the same fixed width with the
    // year first, so this must follow the format check. Equal times are allowed.
    if (start > end) bad_request("Başlangıç tarihi bitiş tarihinden sonra olamaz");
    auto session = call.app.db().reader();
    return http::Response::json(
        200, {{"reports", sms::reports(session, company_id, start, end, sms::provider_now_ms())}});
}

// Local test plumbing: move the provider's clock, load credit.
http::Response local_clock(http::Call& call) {
    auto minutes = call.body().contains("advance_minutes")
                       ? http::json_integer(call.body()["advance_minutes"])
                       : std::nullopt;
    if (!minutes || *minutes < 0) bad_request("advance_minutes gerekli.");
    // Minutes become milliseconds: 90 gives 90 * 60 * 1000 = 5,400,000. Zero moves nothing and
    // simply reads the clock.
    sms::advance_provider_clock(*minutes * 60 * 1000);
    return http::Response::json(200, {{"now", sms::turkish_wall_clock(sms::provider_now_ms())}});
}

http::Response local_credit(http::Call& call) {
    const auto& body = call.body();
    auto company = body.contains("company_id") ? http::json_integer(body["company_id"]) : std::nullopt;
    auto credit = body.contains("credit") ? http::json_integer(body["credit"]) : std::nullopt;
    if (!company || !credit || *credit < 0) bad_request("company_id ve credit gerekli.");
    auto tx = call.app.db().transaction();
    // The loaded amount is what makes the balance come out as asked.
    auto balance = sms::credit_balance(tx, *company, sms::provider_now_ms());
    auto loaded = tx.prepare("SELECT loaded FROM sms_credit WHERE company_id = ?");
    loaded.bind_all(*company);
    // A company without a credit row counts as having 0 loaded.
    std::int64_t current = loaded.step() ? loaded.int64(0) : 0;
    // Shifts the loaded amount by the gap between the wanted and the current balance. With 100
    // loaded and a balance of 70, asking for 50 sets 100 + (50 - 70) = 80; the 30 already used
    // then leave 50.
    sms::set_loaded_credit(tx, *company, current + (*credit - balance));
    tx.commit();
    return http::Response::json(200, {{"credit", *credit}});
}

}  // namespace

namespace sms_sending {

// Works in the caller's session and does not commit, so the messages are kept only if the caller
// commits. Settings are loaded again here because other features call this without having checked
// them.
sms::SendResult send(db::Session& session, app::AppContext& app, std::int64_t company_id,
                     const std::string& message, const std::vector<sms::Outgoing>& outgoing) {
    auto settings = load_settings(session, app, company_id);
    if (!settings) {
        // No provider to hand them to: they wait in the outbox as written, and no credit is charged.
        sms::SendResult kept;
        kept.total = static_cast<std::int64_t>(outgoing.size());
        // Every message is written, even one without a usable mobile number; the number check only
        // decides whether it counts as accepted or skipped.
        for (const auto& item : outgoing) {
            app::send_to_outbox(session, "sms", item.phone_text, item.text);
            (sms::mobile_number(item.phone_text) ? kept.accepted : kept.skipped) += 1;
        }
        return kept;
    }
    auto titles = originators(*settings);
    return sms::send_package(session, company_id, titles.empty() ? "Varsayılan" : titles.front(), message,
                             outgoing);
}

}  // namespace sms_sending

void register_sms(http::Router& router) {
    // Every call serves the bulk SMS pages, which the bulk-transactions right opens.
    const auto sms = http::needs("ROLE_BULK_TRANSACTION_REGISTRATION");
    router.get("/sms-entegration/types", sms, types);
    router.get("/sms-entegration/company/info", sms, info);
    router.post("/sms-entegration/company/info", sms, save_info);
    router.post("/sms-entegration/company/delete", sms, delete_info);
    router.get("/sms-entegration/company/originator", sms, originator_list);
    router.get("/sms-entegration/company/credit", sms, credit);
    router.post("/sms-entegration/company/send-sms", sms, send_sms);
    router.get("/sms-entegration/company/reports", sms, report_list);
    // These two routes carry no permission and rely on loopback access alone, and local_credit
    // takes the company from the body instead of from the call.
    router.add_unprefixed(http::Route{"POST", "/_local/sms/clock", http::Access::LoopbackOnly, local_clock,
                                      http::k_default_body_limit});
    router.add_unprefixed(http::Route{"POST", "/_local/sms/credit", http::Access::LoopbackOnly, local_credit,
                                      http::k_default_body_limit});
}

}  // namespace kelvora::api
