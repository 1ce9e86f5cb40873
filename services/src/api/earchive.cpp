// Electronic-archive invoices, relayed to the tax portal: the institution's portal credentials (kept
// sealed; the panel only ever holds a handle in place of the password), the code lists and buyer
// candidates, issued and received invoices, drafts (recomputed from their lines in whole kuruş, at most
// one per payment), signing with the SMS code, deleting drafts and cancelling signed invoices, the
// documents (link, XML, ZIP, HTML), the portal profile and sign-out.
#include "api/earchive.h"

#include "api/fields.h"
#include "api/finance_common.h"
#include "api/money.h"
#include "api/registrations_common.h"
#include "api/registry.h"
#include "app/turkish_time.h"
#include "auth/identity_number.h"
#include "auth/tax_number.h"
#include "db/record_store.h"
#include "earchive/amounts.h"
#include "earchive/relay.h"
#include "http/api_error.h"

#include <sodium.h>

#include <chrono>
#include <iostream>
#include <map>
#include <regex>

namespace kelvora::api {

using nlohmann::json;

namespace {

constexpr std::string_view k_area = "ROLE_FINANCE_PAYMENT_GIB";
constexpr const char* k_missing_credentials =
    "GİB erişim bilgileri alınamadı. Hesap ayarlarından GİB bilgilerinizi kontrol edin.";
constexpr const char* k_fill = "Lütfen bu alanı doldurun.";
// The three states are the portal's own wording. invoice_list and approval_of compare against
// them, set_local_status stores them and the portal receives them back, so they have to match its
// text byte for byte, Turkish letters included. Changing one also strands the status values
// already kept in gib_invoices.
constexpr std::string_view k_signed = "Onaylandı";
constexpr std::string_view k_draft = "Onaylanmadı";
constexpr std::string_view k_cancelled = "İptal Edildi";

// --- reading the panel's calls ---------------------------------------------------------------------

// A text value of the query (GET) or the body (POST), trimmed; numbers are read as their text.
std::string param(const http::Call& call, std::string_view key) {
    // A GET reads the query alone and the other methods read the body alone, so a POST handler
    // that got a non-empty value from here also knows that its body is an object. approve and
    // delete_or_cancel lean on that when they call body().value afterwards.
    if (call.request.method == "GET") return trim(call.query.get(key).value_or(""));
    const auto& body = call.body();
    if (!body.is_object()) return {};
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return {};
    if (it->is_string()) return trim(it->get<std::string>());
    // The panel may send approvalStatus as 0 or as "0"; dump makes both the text "0", which is
    // what the comparisons expect. Booleans, arrays and objects fall through to the empty text,
    // the same as a missing key.
    if (it->is_number()) return it->dump();
    return {};
}

// The object counterpart of param, for portal answers, panel rows and database records alike.
// Anything that is not an object, and any missing, null or structured value, comes back as empty
// text, so callers test for empty() and need no type checks of their own.
std::string text_of(const json& object, std::string_view key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return trim(it->get<std::string>());
    if (it->is_number()) return it->dump();
    return {};
}

// Drops everything but ASCII digits, so numbers typed with spaces or punctuation compare and
// validate alike: "123 456 78 90" becomes "1234567890". Letters vanish without an error, which is
// why the length is checked afterwards where it matters.
std::string digits_of(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// The stored credentials the call may use. The panel echoes the handle it was given as `password`;
// anything else there (an old handle, a real password) is refused, and a real password is never used.
earchive::Credentials credentials_for(http::Call& call, db::Session& session, std::int64_t company_id) {
    auto credentials = earchive::load_credentials(session, call.app, company_id);
    // Credentials that are stored but not verified count as missing here, so no handler that goes
    // through this function reaches the portal with them.
    if (!credentials || !credentials->verified) bad_request(k_missing_credentials);
    // An absent handle is accepted; only a handle that differs from the current one is refused.
    // This catches a panel page that was loaded before the credentials were replaced.
    auto echoed = param(call, "password");
    if (!echoed.empty() && echoed != credentials->handle)
        bad_request("GİB erişim bilgileriniz değişti. Lütfen sayfayı yenileyin.");
    return *credentials;
}

// For handlers that have no session of their own. The reader lasts only for this lookup, so it is
// released before the caller starts waiting on the portal. create_draft uses the other overload to
// read inside its own transaction.
earchive::Credentials credentials_for(http::Call& call, std::int64_t company_id) {
    auto session = call.app.db().reader();
    return credentials_for(call, session, company_id);
}

// Sends one portal command within with_portal, which supplies the client and the session token. A
// failure leaves as an exception, so code after a call to run, such as the local status updates,
// is reached only when the command went through.
json run(http::Call& call, std::int64_t company_id, const earchive::Credentials& credentials,
         std::string_view command, std::string_view page, const json& parameters) {
    return earchive::with_portal(call.app, company_id, credentials,
                                 [&](const earchive::PortalClient& client, const std::string& token) {
                                     return client.dispatch(token, command, page, parameters);
                                 });
}

// Success answer in the shape the panel expects. extra has to be an object, since the two keys are
// written straight into it; a "success" or "message" already in it is overwritten.
http::Response ok(std::string message, json extra = json::object()) {
    extra["success"] = true;
    extra["message"] = std::move(message);
    return http::Response::json(200, extra);
}

// Accepts any UUID version in either letter case, but the whole text has to match. Identifiers
// from the panel pass through here before they are put into a portal command or a download name.
bool is_uuid(std::string_view text) {
    static const std::regex pattern(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    return std::regex_match(text.begin(), text.end(), pattern);
}

// Builds a random version 4 UUID. The identifier is made here and not by the portal, so make_draft
// knows it before the call and can withdraw the draft even when no answer arrives.
std::string new_uuid() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // Byte 6 carries the version in its high half and byte 8 the variant in its top two bits. For
    // example 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF; the remaining 122 bits
    // stay random.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    // 16 bytes give 32 hex digits, and sodium_bin2hex also writes a terminating NUL, hence 33. The
    // substr calls below then cut the digits into the usual 8-4-4-4-12 groups.
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    std::string text(hex);
    return text.substr(0, 8) + "-" + text.substr(8, 4) + "-" + text.substr(12, 4) + "-" + text.substr(16, 4) +
           "-" + text.substr(20);
}

// dd/MM/yyyy, as the lists are asked for.
bool is_list_day(std::string_view text) {
    // Both parts need two digits: "05/12/2024" passes, while "5/12/2024" and "05/13/2024" do not.
    static const std::regex pattern("^(0[1-9]|[12][0-9]|3[01])/(0[1-9]|1[0-2])/[0-9]{4}$");
    return std::regex_match(text.begin(), text.end(), pattern);
}

// --- invoice rows ----------------------------------------------------------------------------------

json issued_row(const json& row) {
    // Renames one portal row to the panel's keys. The panel sends these same rows back for signing
    // and deleting, and portal_row reverses the mapping, so a key renamed here has to be renamed
    // there too.
    return {{"uuid", text_of(row, "ettn")},
            {"documentNumber", text_of(row, "belgeNumarasi")},
            {"taxOrIdentityNumber", text_of(row, "aliciVknTckn")},
            {"titleOrFullName", text_of(row, "aliciUnvanAdSoyad")},
            {"documentDate", text_of(row, "belgeTarihi")},
            {"documentType", text_of(row, "belgeTuru")},
            {"approvalStatus", text_of(row, "onayDurumu")}};
}

json received_row(const json& row) {
    // Same panel keys as issued_row, except that the other party is now the seller: the number and
    // name come from the satici fields, and the name goes out under buyerTitleOrFullName.
    return {{"uuid", text_of(row, "ettn")},
            {"documentNumber", text_of(row, "belgeNumarasi")},
            {"taxOrIdentityNumber", text_of(row, "saticiVknTckn")},
            {"buyerTitleOrFullName", text_of(row, "saticiUnvanAdSoyad")},
            {"documentDate", text_of(row, "belgeTarihi")},
            {"documentType", text_of(row, "belgeTuru")},
            {"approvalStatus", text_of(row, "onayDurumu")}};
}

// A panel row back in the portal's words; the credentials merged into it are left behind.
json portal_row(const json& row) {
    auto uuid = text_of(row, "uuid");
    // text_of gives empty text for a non-object, so a null or malformed row fails this test as
    // well and is refused before anything is sent.
    if (!is_uuid(uuid)) bad_request("Fatura bilgisi okunamadı.");
    return {{"belgeNumarasi", text_of(row, "documentNumber")},
            {"aliciVknTckn", text_of(row, "taxOrIdentityNumber")},
            {"aliciUnvanAdSoyad", text_of(row, "titleOrFullName")},
            {"belgeTarihi", text_of(row, "documentDate")},
            {"belgeTuru", text_of(row, "documentType").empty() ? "FATURA" : text_of(row, "documentType")},
            {"onayDurumu", text_of(row, "approvalStatus")},
            {"ettn", uuid}};
}

// Keeps the local copies' numbers and states in step with what the portal listed; the writer is taken only
// when one of them changed, so a long list costs one read.
void remember_listed(app::AppContext& app, std::int64_t company_id, const json& rows) {
    if (rows.empty()) return;
    auto uuids = json::array();
    for (const auto& row : rows) uuids.push_back(text_of(row, "uuid"));
    // uuid to (document number, status) as the portal has them now. Should the portal list a uuid
    // twice, the later row wins.
    std::map<std::string, std::pair<std::string, std::string>> listed;
    for (const auto& row : rows)
        listed[text_of(row, "uuid")] = {text_of(row, "documentNumber"), text_of(row, "approvalStatus")};
    std::vector<std::string> stale;
    {
        // The braces end the reader before the write transaction below begins; only the changed
        // uuids are carried out of the block.
        auto session = app.db().reader();
        // All uuids travel as one bound JSON array that json_each unfolds, so the statement text
        // stays the same whatever the length of the list. Invoices the portal lists but that have
        // no local copy match nothing and are not added.
        auto local = session.prepare(
            "SELECT uuid, document_number, status FROM gib_invoices WHERE company_id = ? AND uuid IN "
            "(SELECT value FROM json_each(?))");
        local.bind_all(company_id, uuids.dump());
        while (local.step()) {
            // The query returns only uuids taken from this map, so operator[] finds an existing
            // entry here and does not insert an empty one.
            const auto& seen = listed[local.text(0)];
            if (seen.first != local.text(1) || seen.second != local.text(2)) stale.push_back(local.text(0));
        }
    }
    if (stale.empty()) return;
    // One transaction covers all changed rows, so either every copy is brought up to date or none
    // is.
    auto tx = app.db().transaction();
    for (const auto& uuid : stale)
        tx.prepare(
              "UPDATE gib_invoices SET document_number = ?, status = ? WHERE company_id = ? AND uuid = ?")
            .bind_all(listed[uuid].first, listed[uuid].second, company_id, uuid)
            .run();
    tx.commit();
}

// Records a state the portal has just accepted, for all given uuids in one transaction. A uuid
// without a local copy updates no row and is not an error: invoices can be listed, signed or
// cancelled here without having been drafted here.
void set_local_status(app::AppContext& app, std::int64_t company_id, const std::vector<std::string>& uuids,
                      std::string_view status) {
    auto tx = app.db().transaction();
    for (const auto& uuid : uuids)
        tx.prepare("UPDATE gib_invoices SET status = ? WHERE company_id = ? AND uuid = ?")
            .bind_all(status, company_id, uuid)
            .run();
    tx.commit();
}

// --- drafts ----------------------------------------------------------------------------------------

struct Draft {
    std::string date;  // yyyy-MM-dd
    std::string time;  // HH:mm:ss
    // Decides which half of the buyer fields counts: the title for a company, first and last name
    // for a person. It also selects the number check and the buyer_type stored locally. It stays
    // false unless draft_of sees a ten-digit number.
    bool is_company = false;
    std::string buyer_title, first_name, last_name, tax_office, tax_or_identity_number;
    std::string address, email, city, district, phone, note;
    // Defaults for drafts built from a payment, which do not set these three. draft_of overwrites
    // them with the panel's values and refuses blanks, so there the defaults do not survive.
    std::string invoice_type = "SATIS", country = "Türkiye", currency = "TRY";
    // The only source of the amounts: totals_of adds them up from these lines, and no total sent
    // by the panel is read.
    std::vector<earchive::InvoiceLine> lines;
};

// The single name kept in the local copy's buyer column; the portal gets the parts separately.
// trim removes the stray space when one of the two names is empty.
std::string buyer_name(const Draft& draft) {
    if (draft.is_company) return draft.buyer_title;
    return trim(draft.first_name + " " + draft.last_name);
}

// Length and digits are tested before the checksum functions run, so those see only well-formed
// numbers. The person branch lets 11111111111 through without a checksum: draft_for_payment puts
// it in when the registration has no identity number.
void check_buyer_number(const Draft& draft) {
    const auto& number = draft.tax_or_identity_number;
    if (draft.is_company) {
        if (number.size() != 10 || !all_digits(number) || !auth::is_valid_tax_number(number))
            bad_request("Vergi numarası geçersiz. Lütfen 10 haneli vergi numarasını kontrol edin.");
    } else if (number != "11111111111" &&
               (number.size() != 11 || !all_digits(number) || !auth::is_valid_identity_number(number))) {
        bad_request("T.C. kimlik numarası geçersiz. Lütfen 11 haneli kimlik numarasını kontrol edin.");
    }
}

// Validates one product line and lets priced_line compute its amounts, so a total or tax the panel
// sends along has no effect. Any fault refuses the whole draft, because bad_request leaves by
// exception.
earchive::InvoiceLine line_of(const json& item) {
    if (!item.is_object()) bad_request("Lütfen zorunlu olan tüm alanları doldurun.");
    auto name = text_of(item, "name");
    if (name.empty()) bad_request("Ürün / hizmet adı: " + std::string(k_fill));
    // Counted in characters, not bytes: letters such as "ş" or "ğ" take two bytes in UTF-8, and
    // size() would cut the allowance of a Turkish name short.
    if (utf8_length(name) > 200) bad_request("Ürün / hizmet adı en fazla 200 karakter olabilir.");
    std::int64_t quantity = 0;
    auto quantity_value = item.value("quantity", json());
    // A missing, null or blank quantity is taken as 0. Anything else has to read as a whole number
    // of at least 0, so "abc" or -1 is refused and not turned into 0.
    if (!quantity_value.is_null() &&
        !(quantity_value.is_string() && trim(quantity_value.get<std::string>()).empty())) {
        auto parsed = http::json_integer(quantity_value);
        if (!parsed || *parsed < 0) bad_request("Miktar tam sayı olmalıdır.");
        quantity = *parsed;
    }
    auto unit_type = text_of(item, "unitType");
    if (unit_type.empty()) bad_request("Birim tipi: " + std::string(k_fill));
    // The price becomes whole kuruş at once, rounded half up, so later sums are integer sums
    // without floating-point drift.
    auto price = earchive::kurus_half_up(item.value("unitPrice", json()));
    if (!price) bad_request("Birim fiyatı: " + std::string(k_fill));
    auto rate = http::json_integer(item.value("vatRate", json()));
    // Only 0, 1, 10 and 20 percent are accepted. This also makes the narrowing to int below
    // harmless.
    if (!rate || (*rate != 0 && *rate != 1 && *rate != 10 && *rate != 20))
        bad_request("Vergi oranını seçiniz.");
    return earchive::priced_line(name, quantity, unit_type, *price, static_cast<int>(*rate));
}

Draft draft_of(const json& body) {
    if (!body.is_object()) bad_request("Fatura bilgileri eksik.");
    Draft draft;
    // Keeps the day of a longer timestamp: "2024-05-03T09:30:00" becomes "2024-05-03". portal_day
    // later cuts this text by position, so it relies on the yyyy-MM-dd form checked here.
    draft.date = text_of(body, "date").substr(0, 10);
    if (!plan::parse_date(draft.date)) bad_request("Fatura düzenleme tarihi: " + std::string(k_fill));
    draft.time = text_of(body, "time");
    static const std::regex time_pattern("^([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$");
    if (!std::regex_match(draft.time, time_pattern))
        bad_request("Fatura düzenleme saati: " + std::string(k_fill));
    // The pattern allows HH:mm or HH:mm:ss, so five characters mean the seconds are missing:
    // "09:30" becomes "09:30:00".
    if (draft.time.size() == 5) draft.time += ":00";
    draft.buyer_title = text_of(body, "buyerTitle");
    draft.first_name = text_of(body, "buyerFirstName");
    draft.last_name = text_of(body, "buyerLastName");
    draft.tax_office = text_of(body, "taxOffice");
    draft.tax_or_identity_number = digits_of(text_of(body, "taxOrIdentityNumber"));
    // The number alone decides the kind of buyer: exactly ten digits is a company, anything else a
    // person. A company number with a digit missing is therefore treated as a person, and the name
    // checks or the identity number check refuse it.
    draft.is_company = draft.tax_or_identity_number.size() == 10;
    if (draft.is_company) {
        if (draft.buyer_title.empty()) bad_request("Ünvanı: " + std::string(k_fill));
        if (draft.tax_office.empty()) bad_request("Vergi Dairesi: " + std::string(k_fill));
    } else {
        if (draft.first_name.empty()) bad_request("Adı: " + std::string(k_fill));
        if (draft.last_name.empty()) bad_request("Soyadı: " + std::string(k_fill));
    }
    // Runs after is_company is set, since that flag picks which checksum applies.
    check_buyer_number(draft);
    draft.address = text_of(body, "fullAddress");
    draft.email = text_of(body, "email");
    if (!draft.email.empty() && !looks_like_email(draft.email))
        bad_request("Lütfen geçerli bir e-posta adresi girin.");
    draft.city = text_of(body, "city");
    draft.district = text_of(body, "district");
    draft.phone = digits_of(text_of(body, "phoneNumber"));
    // The panel's empty phone field can arrive as a lone 0, as a number or as text; that means no
    // phone.
    if (draft.phone == "0") draft.phone.clear();
    draft.note = text_of(body, "note");
    if (utf8_length(draft.note) > 500) bad_request("Fatura notu en fazla 500 karakter olabilir.");
    draft.invoice_type = text_of(body, "invoiceType");
    draft.country = text_of(body, "country");
    draft.currency = text_of(body, "currency");
    if (draft.invoice_type.empty()) bad_request("Fatura Tipi: " + std::string(k_fill));
    if (draft.country.empty()) bad_request("Ülke: " + std::string(k_fill));
    if (draft.currency.empty()) bad_request("Para Birimi: " + std::string(k_fill));
    auto products = body.value("products", json());
    if (!products.is_array() || products.empty()) bad_request("Lütfen zorunlu olan tüm alanları doldurun.");
    // Bounds both the work done below and the size of the command sent to the portal.
    if (products.size() > 200) bad_request("Bir faturada en fazla 200 satır olabilir.");
    for (const auto& item : products) draft.lines.push_back(line_of(item));
    return draft;
}

// dd/MM/yyyy of yyyy-MM-dd.
std::string portal_day(const std::string& iso) {
    // "2024-05-03" becomes "03/05/2024". The positions are fixed, so the input has to be a full
    // ten-character day; a text shorter than eight characters would make substr throw.
    return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

// Translates a checked draft into the portal's field names. It validates nothing, so the draft has
// to come from draft_of or be built with the same care. Line amounts and totals both derive from
// draft.lines and therefore agree with each other.
json portal_draft(const Draft& draft, const std::string& uuid) {
    using earchive::decimal_text;
    auto totals = earchive::totals_of(draft.lines);
    // Each line carries its total before tax in both fiyat and malHizmetTutari, because no
    // discount is ever applied: the iskonto fields are sent as zero or empty.
    auto table = json::array();
    for (const auto& line : draft.lines)
        table.push_back({{"malHizmet", line.name},
                         {"miktar", line.quantity},
                         {"birim", line.unit_type},
                         {"birimFiyat", decimal_text(line.unit_price)},
                         {"fiyat", decimal_text(line.total)},
                         {"iskontoOrani", 0},
                         {"iskontoTutari", "0"},
                         {"iskontoNedeni", ""},
                         {"malHizmetTutari", decimal_text(line.total)},
                         {"kdvOrani", line.vat_rate},
                         {"vergiOrani", 0},
                         {"kdvTutari", decimal_text(line.tax)},
                         {"vergininKdvTutari", "0"}});
    return {{"faturaUuid", uuid},
            {"belgeNumarasi", ""},
            {"faturaTarihi", portal_day(draft.date)},
            {"saat", draft.time},
            {"paraBirimi", draft.currency},
            {"dovzTLkur", "0"},
            {"faturaTipi", draft.invoice_type},
            {"hangiTip", "5000/30000"},
            {"vknTckn", draft.tax_or_identity_number},
            {"aliciUnvan", draft.is_company ? draft.buyer_title : ""},
            {"aliciAdi", draft.is_company ? "" : draft.first_name},
            {"aliciSoyadi", draft.is_company ? "" : draft.last_name},
            {"vergiDairesi", draft.tax_office},
            {"ulke", draft.country},
            {"bulvarcaddesokak", draft.address},
            {"mahalleSemtIlce", draft.district},
            {"sehir", draft.city},
            {"tel", draft.phone},
            {"eposta", draft.email},
            {"not", draft.note},
            {"malHizmetTable", table},
            {"tip", "İskonto"},
            {"matrah", decimal_text(totals.net)},
            {"malhizmetToplamTutari", decimal_text(totals.net)},
            {"toplamIskonto", "0"},
            {"hesaplanankdv", decimal_text(totals.tax)},
            {"vergilerToplami", decimal_text(totals.tax)},
            {"vergilerDahilToplamTutar", decimal_text(totals.gross)},
            {"odenecekTutar", decimal_text(totals.gross)}};
}

// Reads an integer field of a record; a missing key and a value that is not an integer both give
// 0, so callers cannot tell those apart from a stored 0.
std::int64_t int_of(const json& record, const char* key) {
    auto it = record.find(key);
    return it == record.end() ? 0 : http::json_integer(*it).value_or(0);
}

// What create_draft needs once the draft exists: the uuid to withdraw it if the commit fails, and
// the totals for the answer.
struct Drafted {
    std::string uuid;
    earchive::InvoiceTotals totals;
};

// Makes the draft on the portal and keeps its local copy, both inside tx: the caller commits.
Drafted make_draft(db::Session& tx, app::AppContext& app, std::int64_t company_id,
                   const earchive::Credentials& credentials, const Draft& draft, const json* payment) {
    // Order matters from here on. The local row goes in first, the portal call follows, and the
    // payment is marked last. A payment that already has a draft thus fails on the insert, before
    // anything reaches the portal.
    auto uuid = new_uuid();
    auto totals = earchive::totals_of(draft.lines);
    // Both stay empty for a draft made without a payment. registration_id is what lets
    // student_invoices find the invoice later.
    std::optional<std::int64_t> payment_id;
    std::optional<std::int64_t> registration_id;
    if (payment) {
        payment_id = int_of(*payment, "id");
        registration_id = int_of(*payment, "registration_id");
    }
    try {
        tx.prepare(
              "INSERT INTO gib_invoices (company_id, uuid, payment_id, registration_id, buyer, buyer_type, "
              "tax_or_identity_number, total_kurus, issue_date, status, created_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind_all(company_id, uuid, payment_id, registration_id, buyer_name(draft),
                      draft.is_company ? "company" : "person", draft.tax_or_identity_number, totals.gross,
                      draft.date, k_draft, db::now_iso())
            .run();
    } catch (const db::DatabaseError& error) {
        // A constraint violation is reported as the payment already having a draft. It guards
        // against two requests that both passed the check in payment_to_invoice; other database
        // errors go on unchanged.
        if (error.kind() == db::DbErrorKind::Constraint)
            throw http::ApiError(http::ApiErrorCode::Conflict,
                                 "Bu ödeme için daha önce e-Arşiv fatura taslağı oluşturulmuş.");
        throw;
    }
    auto parameters = portal_draft(draft, uuid);
    try {
        // The portal is called while tx is still open, so a refusal leaves nothing behind locally:
        // the exception passes to the caller, which then does not commit, and the inserted row is
        // dropped with the transaction.
        earchive::with_portal(app, company_id, credentials,
                              [&](const earchive::PortalClient& client, const std::string& token) {
                                  return client.dispatch(token, "EARSIV_PORTAL_FATURA_OLUSTUR",
                                                         "RG_BASITFATURA", parameters);
                              });
    } catch (const http::ApiError&) {
        // A call that timed out may still have reached the portal; take such a draft back.
        earchive_invoices::withdraw_draft(app, company_id, uuid);
        throw;
    }
    // The payment holds the uuid, not the portal's document number. A filled invoice_number is
    // what payment_to_invoice takes as "already invoiced", and delete_or_cancel compares it with
    // the uuid before emptying it.
    if (payment_id)
        db::records::update(tx, finance::k_payments, company_id, *payment_id, {{"invoice_number", uuid}});
    return {uuid, totals};
}

// The payment a draft is made for: the institution's, with neither an invoice nor an uploaded file.
json payment_to_invoice(db::Session& tx, std::int64_t company_id, std::int64_t payment_id) {
    // Looked up within the company, so an id belonging to another institution ends as "not found".
    // The read uses the caller's transaction, the same one in which make_draft later marks the
    // payment.
    auto payment = db::records::find(tx, finance::k_payments, company_id, payment_id);
    if (!payment) throw http::ApiError(http::ApiErrorCode::NotFound, "Ödeme bulunamadı.");
    if (!text_of(*payment, "invoice_number").empty())
        throw http::ApiError(http::ApiErrorCode::Conflict,
                             "Bu ödeme için daha önce e-Arşiv fatura taslağı oluşturulmuş.");
    if (!text_of(*payment, "invoice_url").empty())
        bad_request("Bu ödemeye yüklenmiş bir fatura dosyası var; e-Arşiv fatura oluşturulamaz.");
    return *payment;
}

// --- handlers --------------------------------------------------------------------------------------

http::Response credentials_answer(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto credentials = earchive::load_credentials(session, call.app, company_id);
    // Missing or unverified credentials give an empty object with status 200 and no error, so the
    // panel can ask before anything has been set up.
    if (!credentials || !credentials->verified) return http::Response::json(200, json::object());
    return http::Response::json(200,
                                {{"username", credentials->username}, {"password", credentials->handle}});
}

// Reports the state of the setup without the password or its handle. configured and verified are
// separate, since credentials can be stored without being usable: credentials_for demands both.
http::Response settings(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto credentials = earchive::load_credentials(session, call.app, company_id);
    return http::Response::json(200, {{"configured", credentials.has_value()},
                                      {"username", credentials ? credentials->username : ""},
                                      {"verified", credentials && credentials->verified}});
}

http::Response save_settings(http::Call& call) {
    auto company_id = call.company_id();
    auto username = param(call, "username");
    // Read directly and not through param, because param trims: a password may begin or end with a
    // space. Only a string counts; a number is treated as missing.
    auto password = call.body().is_object() && call.body().value("password", json()).is_string()
                        ? call.body()["password"].get<std::string>()
                        : std::string{};
    if (username.empty()) bad_request("GİB kullanıcı kodunu belirtin.");
    if (password.empty()) bad_request("GİB şifresini belirtin.");
    if (username.size() > 64 || password.size() > 128)
        bad_request("GİB kullanıcı kodu veya şifresi çok uzun.");
    // Verified by signing in before anything is kept.
    auto client = earchive::portal_client(call.app);
    std::string token;
    try {
        token = client.sign_in(username, password);
    } catch (const earchive::PortalError& error) {
        earchive::refuse(error);
    }
    auto tx = call.app.db().transaction();
    earchive::store_credentials(tx, call.app, company_id, username, password);
    tx.commit();
    // The session opened for the check is kept for the company's next portal call. This comes
    // after the commit, so no token is held for credentials that failed to save.
    call.app.portal_sessions().keep(company_id, token);
    return ok("GİB erişim bilgileri doğrulandı ve kaydedildi.", {{"username", username}, {"verified", true}});
}

http::Response delete_settings(http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    earchive::forget_credentials(tx, company_id);
    tx.commit();
    // The kept session belongs to the deleted credentials, so it goes with them.
    call.app.portal_sessions().forget(company_id);
    return ok("GİB erişim bilgileri silindi.");
}

http::Response code_lists(http::Call& call) {
    (void)call.company_id();
    // Builds the uniform type and name pairs. type is the value that comes back in the draft and
    // goes to the portal, name is what the user reads; the countries use the same text for both.
    auto rows = [](std::initializer_list<std::pair<const char*, const char*>> items) {
        auto out = json::array();
        for (const auto& [type, name] : items) out.push_back({{"type", type}, {"name", name}});
        return out;
    };
    return http::Response::json(
        200,
        {{"countries", rows({{"Türkiye", "Türkiye"},
                             {"Almanya", "Almanya"},
                             {"Azerbaycan", "Azerbaycan"},
                             {"Kuzey Kıbrıs Türk Cumhuriyeti", "Kuzey Kıbrıs Türk Cumhuriyeti"},
                             {"Birleşik Krallık", "Birleşik Krallık"},
                             {"Amerika Birleşik Devletleri", "Amerika Birleşik Devletleri"}})},
         {"currencies",
          rows(
              {{"TRY", "Türk Lirası"}, {"USD", "ABD Doları"}, {"EUR", "Euro"}, {"GBP", "İngiliz Sterlini"}})},
         {"invoiceTypes",
          rows(
              {{"SATIS", "Satış"}, {"IADE", "İade"}, {"ISTISNA", "İstisna"}, {"OZELMATRAH", "Özel Matrah"}})},
         {"unitTypes", rows({{"C62", "Adet"},
                             {"HUR", "Saat"},
                             {"DAY", "Gün"},
                             {"MON", "Ay"},
                             {"ANN", "Yıl"},
                             {"KGM", "Kilogram"},
                             {"LTR", "Litre"},
                             {"PA", "Paket"}})}});
}

// Merges two sources into one list of possible buyers: registrations, offered as persons, and
// current accounts, offered as persons or companies. is_current_account tells them apart, which is
// needed because ids from the two tables can coincide.
http::Response buyer_candidates(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto results = json::array();
    db::ListQuery query;
    for (const auto& registration : db::records::list_every(session, k_registrations, company_id, query)) {
        // Only registrations in the state "certain" are offered.
        if (registration.value("state", "") != "certain") continue;
        json row{
            {"id", registration.value("id", json())}, {"is_company", false}, {"is_current_account", false}};
        for (const char* key :
             {"name_lastname", "identity", "address", "email", "parent_email", "phone", "parent_phone"})
            row[key] = registration.value(key, json(""));
        results.push_back(std::move(row));
    }
    for (const auto& account : db::records::list_every(session, "current_accounts", company_id, query)) {
        auto tax_number = text_of(account, "tax_number");
        // A current account counts as a company when it has a tax number. That decides the keys as
        // well: companies carry company_name, tax_office and tax_number, persons carry
        // name_lastname and identity, the same keys a registration uses.
        bool company = !tax_number.empty();
        json row{{"id", account.value("id", json())},
                 {"is_company", company},
                 {"is_current_account", true},
                 {"address", account.value("address", json(""))},
                 {"email", account.value("email", json(""))},
                 {"phone", account.value("phone", json(""))}};
        if (company) {
            row["company_name"] = account.value("name", json(""));
            row["tax_office"] = account.value("tax_office", json(""));
            row["tax_number"] = tax_number;
        } else {
            row["name_lastname"] = account.value("name", json(""));
            row["identity"] = account.value("identity", json(""));
        }
        results.push_back(std::move(row));
    }
    return http::Response::json(200, {{"results", results}});
}

// Serves both lists; issued selects the portal command, the row mapping and whether the local
// copies are refreshed. The dates go to the portal, while the approval status is filtered here
// after the answer arrives.
http::Response invoice_list(http::Call& call, bool issued) {
    auto company_id = call.company_id();
    auto start = param(call, "startDate");
    auto end = param(call, "endDate");
    if (!is_list_day(start) || !is_list_day(end)) bad_request("Tarihler gg/aa/yyyy biçiminde olmalıdır.");
    auto status = param(call, "approvalStatus");
    auto credentials = credentials_for(call, company_id);
    auto rows = issued ? run(call, company_id, credentials, "EARSIV_PORTAL_TASLAKLARI_GETIR", "RG_TASLAKLAR",
                             {{"baslangic", start},
                              {"bitis", end},
                              {"hangiTip", "5000/30000"},
                              {"table", json::array()}})
                       : run(call, company_id, credentials, "EARSIV_PORTAL_ADIMA_KESILEN_BELGELERI_GETIR",
                             "RG_ALICI_TASLAKLAR", {{"baslangic", start}, {"bitis", end}});
    auto out = json::array();
    // An answer that is not an array yields an empty list, not an error.
    if (rows.is_array())
        for (const auto& row : rows) {
            auto mapped = issued ? issued_row(row) : received_row(row);
            auto approval = mapped["approvalStatus"].get<std::string>();
            // "1" means everything that has been signed at some time, so cancelled invoices stay
            // in; "0" keeps drafts only; any other value, or none, keeps every row.
            if (status == "1" && approval != k_signed && approval != k_cancelled) continue;
            if (status == "0" && approval != k_draft) continue;
            out.push_back(std::move(mapped));
        }
    // Runs on the rows left after the status filter, so a filtered request refreshes only the
    // copies it shows. Received invoices are not stored locally and are left out.
    if (issued) remember_listed(call.app, company_id, out);
    return http::Response::json(200, out);
}

// One profile field under the panel's name and under the portal's. profile reads the table one way
// and save_profile the other, so a row added here is both shown and saved.
struct ProfileField {
    const char* ours;
    const char* portal;
};
constexpr ProfileField k_profile_fields[] = {
    {"title", "unvan"},
    {"firstName", "ad"},
    {"lastName", "soyad"},
    {"taxOrIdentityNumber", "vknTckn"},
    {"email", "ePostaAdresi"},
    {"faxNumber", "faksNo"},
    {"phoneNumber", "telNo"},
    {"website", "webSitesiAdresi"},
    {"recordNumber", "sicilNo"},
    {"mersisNumber", "mersisNo"},
    {"taxOffice", "vergiDairesi"},
    {"country", "ulke"},
    {"city", "il"},
    {"district", "ilce"},
    {"town", "mahalleSemtIlce"},
    {"street", "cadde"},
    {"doorNumber", "kapiNo"},
    {"buildingName", "binaAdi"},
    {"buildingNumber", "apartmanNo"},
    {"businessCenter", "isMerkezi"},
    {"postNumber", "postaKodu"},
};

http::Response profile(http::Call& call) {
    auto company_id = call.company_id();
    auto credentials = credentials_for(call, company_id);
    auto data = run(call, company_id, credentials, "EARSIV_PORTAL_KULLANICI_BILGILERI_GETIR", "RG_KULLANICI",
                    json::object());
    json out = json::object();
    // A field the portal leaves out becomes empty text, so the panel receives every key of the
    // table each time.
    for (const auto& field : k_profile_fields) out[field.ours] = text_of(data, field.portal);
    return http::Response::json(200, out);
}

http::Response save_profile(http::Call& call) {
    auto company_id = call.company_id();
    auto credentials = credentials_for(call, company_id);
    const auto& body = call.body();
    json parameters = json::object();
    for (const auto& field : k_profile_fields) {
        // A key missing from the body is sent to the portal as empty text, so the panel has to
        // submit the whole profile and not just the fields that changed.
        auto value = text_of(body, field.ours);
        if (utf8_length(value) > 200) bad_request("Kurum bilgileri en fazla 200 karakter olabilir.");
        parameters[field.portal] = value;
    }
    auto number = text_of(body, "taxOrIdentityNumber");
    // Ten digits are checked as a tax number, eleven as an identity number; every other length
    // fails. An empty number is let through by the test below.
    bool valid_number = (number.size() == 10 && all_digits(number) && auth::is_valid_tax_number(number)) ||
                        (number.size() == 11 && all_digits(number) && auth::is_valid_identity_number(number));
    if (!number.empty() && !valid_number) bad_request("Vergi No/T.C geçersiz. Lütfen kontrol edin.");
    auto email = text_of(body, "email");
    if (!email.empty() && !looks_like_email(email)) bad_request("Lütfen geçerli bir e-posta adresi girin.");
    run(call, company_id, credentials, "EARSIV_PORTAL_KULLANICI_BILGILERI_KAYDET", "RG_KULLANICI",
        parameters);
    return ok("E-Arşiv kurum bilgileri başarıyla güncellendi.");
}

http::Response create_draft(http::Call& call) {
    auto company_id = call.company_id();
    // The body is fully checked before the transaction opens, so faulty input costs no writer. It
    // also guarantees that the body is an object for the value call on the next line.
    auto draft = draft_of(call.body());
    auto payment_id = http::json_integer(call.body().value("payment_row_id", json()));
    auto tx = call.app.db().transaction();
    // Read through tx, so the credentials, the payment check and the new row all belong to one
    // transaction.
    auto credentials = credentials_for(call, tx, company_id);
    std::optional<json> payment;
    // A missing, non-numeric, zero or negative payment_row_id means a free-standing draft, which
    // is allowed; only a positive id is looked up and can fail as unknown or already invoiced.
    if (payment_id && *payment_id > 0) payment = payment_to_invoice(tx, company_id, *payment_id);
    auto drafted = make_draft(tx, call.app, company_id, credentials, draft, payment ? &*payment : nullptr);
    try {
        // By now the draft exists on the portal. If the commit fails, the local row and the mark
        // on the payment are lost, so the portal's draft is withdrawn as well; otherwise it would
        // remain there with nothing pointing to it.
        tx.commit();
    } catch (...) {
        earchive_invoices::withdraw_draft(call.app, company_id, drafted.uuid);
        throw;
    }
    // The amounts come from the computed totals and are converted from kuruş to lira for the
    // panel, so they can differ from what the panel had worked out itself.
    return ok("Taslak faturanız başarıyla oluşturuldu. Faturanızı imzalamanız gerekmektedir.",
              {{"uuid", drafted.uuid},
               {"paymentPrice", money::lira(drafted.totals.gross)},
               {"productsTotalPrice", money::lira(drafted.totals.net)},
               {"calculatedVAT", money::lira(drafted.totals.tax)}});
}

// First step of signing: asks the portal which phone it has on file, has the code sent there, and
// returns the operation id that approve must be given together with the code. Both commands run in
// one with_portal call and so share a token.
http::Response send_sms(http::Call& call) {
    auto company_id = call.company_id();
    auto credentials = credentials_for(call, company_id);
    auto answer = earchive::with_portal(
        call.app, company_id, credentials,
        [&](const earchive::PortalClient& client, const std::string& token) {
            auto phone = client.dispatch(token, "EARSIV_PORTAL_TELEFONNO_SORGULA", "RG_BASITTASLAKLAR",
                                         json::object());
            return client.dispatch(token, "EARSIV_PORTAL_SMSSIFRE_GONDER", "RG_SMSONAY",
                                   {{"CEPTEL", text_of(phone, "telefon")}, {"KCEPTEL", false}, {"TIP", ""}});
        });
    // Without an operation id the code could not be confirmed later, so an answer lacking it is
    // reported as a failure even though the command itself went through.
    auto oid = text_of(answer, "oid");
    if (oid.empty())
        throw http::ApiError(http::ApiErrorCode::Unavailable, "GİB e-Arşiv portalının yanıtı okunamadı.");
    return ok("İmzalama için sms gönderildi.", {{"operationId", oid}});
}

// Second step of signing: confirms the SMS code for the operation opened by send_sms and signs all
// chosen invoices in one command. The local status changes only after the portal has accepted.
http::Response approve(http::Call& call) {
    auto company_id = call.company_id();
    auto code = param(call, "sms_code");
    if (code.empty()) bad_request("Lütfen sms kodunu belirtin.");
    auto operation = param(call, "operationId");
    if (operation.empty()) bad_request("İmzalama işlemi bulunamadı. Lütfen yeniden sms isteyin.");
    // The two param checks above have already refused a body that is not an object, on which value
    // would throw.
    auto list = call.body().value("invoicesToBeSigned", json());
    if (!list.is_array() || list.empty()) bad_request("Lütfen en az bir fatura seçin.");
    if (list.size() > 500) bad_request("Tek seferde en fazla 500 fatura imzalanabilir.");
    auto rows = json::array();
    std::vector<std::string> uuids;
    for (const auto& item : list) {
        // Every row is converted before the portal is called, so a single unreadable row refuses
        // the whole batch and no invoice is signed.
        rows.push_back(portal_row(item));
        uuids.push_back(rows.back()["ettn"].get<std::string>());
    }
    auto credentials = credentials_for(call, company_id);
    run(call, company_id, credentials, "EARSIV_PORTAL_SMSSIFRE_DOGRULA", "RG_SMSONAY",
        {{"SIFRE", code}, {"OID", operation}, {"OPR", 1}, {"DATA", rows}});
    set_local_status(call.app, company_id, uuids, k_signed);
    return ok("Fatura başarıyla imzalandı.");
}

http::Response delete_or_cancel(http::Call& call) {
    auto company_id = call.company_id();
    auto reason = param(call, "reason_for_deletion");
    if (reason.empty()) bad_request("Lütfen fatura silme nedenini belirtin.");
    if (utf8_length(reason) > 500) bad_request("Fatura silme nedeni en fazla 500 karakter olabilir.");
    auto row = portal_row(call.body().value("billing_information", json()));
    auto uuid = row["ettn"].get<std::string>();
    auto credentials = credentials_for(call, company_id);
    // A signed invoice cannot simply be removed, so it goes through a cancellation request; any
    // other state is handled as a draft and deleted. The cancelled invoice keeps its local row,
    // and its payment keeps the invoice_number.
    if (row["onayDurumu"] == k_signed) {
        run(call, company_id, credentials, "EARSIV_PORTAL_IPTAL_TALEBI_OLUSTUR", "RG_IPTALITIRAZTASLAK",
            {{"ettn", uuid},
             {"onayDurumu", k_signed},
             {"belgeTuru", row["belgeTuru"]},
             {"talepAciklama", reason}});
        set_local_status(call.app, company_id, {uuid}, k_cancelled);
        return ok("Fatura başarıyla iptal edildi.");
    }
    run(call, company_id, credentials, "EARSIV_PORTAL_FATURA_SIL", "RG_TASLAKLAR",
        {{"silinecekler", json::array({row})}, {"aciklama", reason}});
    // The draft is gone: its payment can be invoiced again.
    auto tx = call.app.db().transaction();
    auto linked = tx.prepare("SELECT payment_id FROM gib_invoices WHERE company_id = ? AND uuid = ?");
    linked.bind_all(company_id, uuid);
    std::optional<std::int64_t> payment_id;
    // The link to the payment has to be read before the DELETE below removes the row that holds
    // it. It stays empty when the draft has no local copy or was made without a payment.
    if (linked.step() && !linked.is_null(0)) payment_id = linked.int64(0);
    tx.prepare("DELETE FROM gib_invoices WHERE company_id = ? AND uuid = ?").bind_all(company_id, uuid).run();
    if (payment_id) {
        auto payment = db::records::find(tx, finance::k_payments, company_id, *payment_id);
        // The payment is released only if it still points to this very draft; a number that
        // belongs to a different invoice is left alone.
        if (payment && text_of(*payment, "invoice_number") == uuid)
            db::records::update(tx, finance::k_payments, company_id, *payment_id, {{"invoice_number", ""}});
    }
    tx.commit();
    return ok("Taslak fatura başarıyla silindi.");
}

// The portal's words for the approval status a document request names: "1", 0 or "auto" (what the
// local copy knows, else signed).
std::string approval_of(http::Call& call, std::int64_t company_id, const std::string& uuid) {
    auto status = param(call, "approvalStatus");
    if (status == "1") return std::string(k_signed);
    if (status == "0") return std::string(k_draft);
    auto session = call.app.db().reader();
    auto row = session.prepare("SELECT status FROM gib_invoices WHERE company_id = ? AND uuid = ?");
    row.bind_all(company_id, uuid);
    // Only a known draft changes the outcome. An invoice without a local copy and one recorded as
    // cancelled are both requested as signed.
    if (row.step() && row.text(0) == k_draft) return std::string(k_draft);
    return std::string(k_signed);
}

// Shared entry check of the document handlers. The value has to be a uuid despite the key's name;
// a document number is refused.
std::string document_uuid(http::Call& call) {
    auto uuid = param(call, "invoiceOrUuid");
    if (!is_uuid(uuid)) bad_request("Fatura numarası geçersiz.");
    return uuid;
}

http::Response document_xml(http::Call& call) {
    auto company_id = call.company_id();
    auto uuid = document_uuid(call);
    auto credentials = credentials_for(call, company_id);
    auto xml = run(call, company_id, credentials, "EARSIV_PORTAL_FATURA_XML_GETIR", "RG_TASLAKLAR",
                   {{"ettn", uuid}, {"onayDurumu", approval_of(call, company_id, uuid)}});
    // The portal is expected to hand over the XML as one JSON string; anything else is reported as
    // unavailable, so no broken file is delivered.
    if (!xml.is_string()) throw http::ApiError(http::ApiErrorCode::Unavailable, "Fatura içeriği alınamadı.");
    http::Response response;
    response.content_type = "application/xml; charset=utf-8";
    response.body = xml.get<std::string>();
    return response;
}

http::Response document_html(http::Call& call) {
    auto company_id = call.company_id();
    auto uuid = document_uuid(call);
    auto credentials = credentials_for(call, company_id);
    auto html = run(call, company_id, credentials, "EARSIV_PORTAL_FATURA_GOSTER", "RG_TASLAKLAR",
                    {{"ettn", uuid}, {"onayDurumu", approval_of(call, company_id, uuid)}});
    http::Response response;
    response.content_type = "text/html; charset=utf-8";
    // An answer that is not text gives an empty page.
    response.body = html.is_string() ? html.get<std::string>() : "";
    return response;
}

http::Response zip_response(earchive::Download download, const std::string& uuid) {
    http::Response response;
    response.content_type = "application/zip";
    auto name = download.file_name;
    // The portal's file name goes into a quoted header value, so quotes, line breaks or non-ASCII
    // letters could break the header. Unless the name consists only of letters, digits, "-", "_"
    // and "." and is shorter than 120 bytes, "<uuid>.zip" is used in its place.
    bool safe = !name.empty() && name.size() < 120 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
    response.set_header("Content-Disposition",
                        "attachment; filename=\"" + (safe ? name : uuid + ".zip") + "\"");
    // name was copied out above, so the body can be moved without copying the archive.
    response.body = std::move(download.body);
    return response;
}

earchive::Download fetch_zip(app::AppContext& app, std::int64_t company_id,
                             const earchive::Credentials& credentials, const std::string& uuid,
                             const std::string& approval) {
    earchive::Download download;
    // with_portal passes on JSON, which does not suit a binary file. The download therefore leaves
    // through the captured variable, and the empty json only satisfies the callback's return type.
    earchive::with_portal(app, company_id, credentials,
                          [&](const earchive::PortalClient& client, const std::string& token) {
                              download = client.download(token, uuid, approval);
                              return json();
                          });
    return download;
}

http::Response document_zip(http::Call& call) {
    auto company_id = call.company_id();
    auto uuid = document_uuid(call);
    auto credentials = credentials_for(call, company_id);
    // The approval status is settled before fetch_zip starts, so the short local lookup is over by
    // the time the portal is called.
    return zip_response(
        fetch_zip(call.app, company_id, credentials, uuid, approval_of(call, company_id, uuid)), uuid);
}

// The link a browser opens without the panel's token: a ticket that works once, within five minutes.
http::Response document_link(http::Call& call) {
    auto company_id = call.company_id();
    auto uuid = document_uuid(call);
    (void)credentials_for(call, company_id);
    // The ticket carries company, uuid and approval status, since the later request has no
    // signed-in user to take them from. The credentials were checked just above, so a missing
    // setup shows up in the panel and not in the opened browser tab. steady_clock keeps the five
    // minutes unaffected by changes to the system clock.
    auto ticket =
        call.app.portal_sessions().issue_ticket({company_id, uuid, approval_of(call, company_id, uuid),
                                                 std::chrono::steady_clock::now() + std::chrono::minutes(5)});
    auto host = std::string(call.request.header("host"));
    // Without a Host header the link points to this machine's own API port.
    if (host.empty()) host = "127.0.0.1:" + std::to_string(call.app.options.api_port);
    http::Response response;
    response.content_type = "text/plain; charset=utf-8";
    response.body = "https://" + host + "/v1/payments/gib/document/" + ticket;
    return response;
}

http::Response document_by_ticket(http::Call& call) {
    auto ticket = call.path_param("ticket").value_or("");
    // redeem uses the ticket up before the download begins, so an attempt that fails afterwards
    // needs a new link. An unknown, expired or used ticket gets the same answer.
    auto found = call.app.portal_sessions().redeem(ticket);
    if (!found)
        throw http::ApiError(http::ApiErrorCode::NotFound,
                             "Bu indirme bağlantısının süresi dolmuş ya da daha önce kullanılmış.");
    auto session = call.app.db().reader();
    // The company comes from the ticket and not from the call, because this route is public. The
    // credentials are loaded afresh, as they may have been deleted since the link was issued.
    auto credentials = earchive::load_credentials(session, call.app, found->company_id);
    if (!credentials || !credentials->verified) bad_request(k_missing_credentials);
    auto response = zip_response(
        fetch_zip(call.app, found->company_id, *credentials, found->uuid, found->approval), found->uuid);
    // The real path contains the ticket; the route's pattern is given for the log in its place.
    response.log_path = "/v1/payments/gib/document/:ticket";
    return response;
}

http::Response portal_logout(http::Call& call) {
    auto company_id = call.company_id();
    // The token is fetched before forget removes it, because sign_out still needs it. Forgetting
    // first means that a slow or failing portal cannot keep the session in use here.
    auto token = call.app.portal_sessions().token(company_id);
    call.app.portal_sessions().forget(company_id);
    if (token) {
        try {
            earchive::portal_client(call.app).sign_out(*token);
        } catch (const earchive::PortalError&) {
            // The session is forgotten here either way; the portal ends it on its own in time.
        }
    }
    return ok("GİB oturumu kapatıldı.");
}

// Gathers one student's invoices from three places, in this order: imported records, e-archive
// invoices linked through registration_id, and files uploaded to payments. source marks the last
// two as "earchive" and "upload".
http::Response student_invoices(http::Call& call) {
    auto company_id = call.company_id();
    auto student_id = student_id_of(call);
    auto session = call.app.db().reader();
    // Invoices recorded for the student by other means (imports) come first, as they are.
    auto invoices =
        records_where(session, "student_invoices", company_id, "student_id", std::to_string(student_id));
    auto rows = session.prepare(
        "SELECT uuid, document_number, issue_date, buyer, buyer_type, tax_or_identity_number, total_kurus, "
        "payment_id, status FROM gib_invoices WHERE company_id = ? AND registration_id = ? ORDER BY "
        "created_at");
    rows.bind_all(company_id, student_id);
    while (rows.step()) {
        json entry{{"uuid", rows.text(0)},           {"source", "earchive"},
                   {"documentNumber", rows.text(1)}, {"documentType", "E-Arşiv Fatura"},
                   {"date", rows.text(2)},           {"buyer", rows.text(3)},
                   {"buyer_type", "student"},        {"taxOrIdentityNumber", rows.text(5)},
                   {"shared_with_siblings", false},  {"total", money::lira(rows.int64(6))},
                   {"approvalStatus", rows.text(8)}, {"not_found", false}};
        // Drafts made without a payment have no payment_id. If the payment has since been removed,
        // the id is still reported but the price is left out.
        if (!rows.is_null(7)) {
            entry["payment_id"] = rows.int64(7);
            if (auto payment = db::records::find(session, finance::k_payments, company_id, rows.int64(7)))
                entry["payment_price"] = payment->value("price", json());
        }
        invoices.push_back(std::move(entry));
    }
    for (const auto& payment : records_where(session, finance::k_payments, company_id, "registration_id",
                                             std::to_string(student_id))) {
        auto url = text_of(payment, "invoice_url");
        // Only payments with an uploaded file are listed here; e-archive invoices have already
        // been added from gib_invoices.
        if (url.empty()) continue;
        invoices.push_back({{"source", "upload"},
                            {"invoice_url", url},
                            {"payment_id", payment.value("id", json())},
                            {"payment_price", payment.value("price", json())},
                            {"date", payment.value("transaction_date", json(""))}});
    }
    return http::Response::json(200, {{"invoices", invoices}, {"warnings", json::array()}});
}

// First name: every word of the full name but the last; last name: the last word.
std::pair<std::string, std::string> split_name(const std::string& full) {
    auto name = trim(full);
    auto at = name.find_last_of(' ');
    // A single word has no last name; draft_for_payment then uses that word for both.
    if (at == std::string::npos) return {name, ""};
    return {trim(name.substr(0, at)), trim(name.substr(at + 1))};
}

}  // namespace

namespace earchive_invoices {

// Drafts the invoice for a payment that is being saved in the caller's transaction. Any failure
// leaves as an exception, so the payment is not kept without its invoice. The caller commits; if
// that commit fails, the returned uuid is what withdraw_draft needs to remove the portal's draft.
std::string draft_for_payment(db::Session& tx, app::AppContext& app, std::int64_t company_id,
                              const json& payment, const json& registration) {
    auto credentials = earchive::load_credentials(tx, app, company_id);
    if (!credentials || !credentials->verified)
        bad_request(
            "GİB erişim bilgileri alınamadığı için e-Arşiv taslak fatura oluşturulamadı; ödeme kaydedilmedi. "
            "Hesap ayarlarından GİB bilgilerinizi kontrol edin.");
    Draft draft;
    // One instant feeds both date and time, so they cannot fall on different sides of midnight.
    // The Turkish day and time are used, whatever zone the server runs in.
    auto now = std::chrono::system_clock::now();
    draft.date = app::day_text(app::turkish_day(now));
    draft.time = app::turkish_time_text(now, "%H:%M:%S");
    auto [first, last] = split_name(text_of(registration, "name_lastname"));
    draft.first_name = first;
    draft.last_name = last.empty() ? first : last;
    draft.tax_or_identity_number = digits_of(text_of(registration, "identity"));
    // Stands in for a registration without an identity number. A number that is present but wrong
    // is not replaced: check_buyer_number refuses it, and with it the payment.
    if (draft.tax_or_identity_number.empty()) draft.tax_or_identity_number = "11111111111";
    check_buyer_number(draft);
    draft.address = text_of(registration, "address");
    // The parent's address is preferred over the student's own, and the phone below follows the
    // same rule.
    draft.email = text_of(registration, "parent_email").empty() ? text_of(registration, "email")
                                                                : text_of(registration, "parent_email");
    // An unusable e-mail address is dropped and does not raise an error as in draft_of: nobody is
    // filling in an invoice form here, and an optional field should not block the payment.
    if (!looks_like_email(draft.email)) draft.email.clear();
    draft.phone =
        digits_of(text_of(registration, "parent_phone").empty() ? text_of(registration, "phone")
                                                                : text_of(registration, "parent_phone"));
    draft.note = text_of(payment, "payment_note");
    // price_kurus is already whole kuruş and is taken as it is. Only without it is price
    // converted, and a price that cannot be read counts as 0.
    auto gross = payment.contains("price_kurus")
                     ? int_of(payment, "price_kurus")
                     : earchive::kurus_half_up(payment.value("price", json(0))).value_or(0);
    // Education services carry 10 % VAT; the line is priced so that the invoice totals the payment.
    draft.lines.push_back(earchive::line_for_gross("Eğitim Hizmeti", gross, 10));
    return make_draft(tx, app, company_id, *credentials, draft, &payment).uuid;
}

// Best-effort removal of a draft whose local side did not come about. It is called while another
// error is being handled, so it lets no std::exception out; otherwise the original error would be
// replaced. It opens its own reader, as the caller's transaction is about to be dropped or has
// already failed.
void withdraw_draft(app::AppContext& app, std::int64_t company_id, const std::string& uuid) {
    try {
        auto session = app.db().reader();
        auto credentials = earchive::load_credentials(session, app, company_id);
        // verified is not asked for here: an attempt that fails does no harm.
        if (!credentials) return;
        earchive::with_portal(app, company_id, *credentials,
                              [&](const earchive::PortalClient& client, const std::string& token) {
                                  return client.dispatch(token, "EARSIV_PORTAL_FATURA_SIL", "RG_TASLAKLAR",
                                                         {{"silinecekler", json::array({{{"ettn", uuid}}})},
                                                          {"aciklama", "Kayıt tamamlanamadı"}});
                              });
    } catch (const std::exception&) {
        // Nothing was drafted, or the portal is out of reach: there is nothing more to do here.
    }
}

}  // namespace earchive_invoices

void register_earchive(http::Router& router) {
    using http::Action;
    using http::needs;
    // Plain access to the e-archive area, used by the routes that only show or fetch documents.
    // Some of them are POST because the panel sends its parameters in the body, which is where
    // param looks for them.
    auto view = needs(k_area);
    router.get("/payments/gib/auth", view, credentials_answer);
    router.get("/payments/gib/settings",
               http::needs_any({"ROLE_ACCOUNT_SETTINGS", "ROLE_FINANCE_PAYMENT", "ROLE_FINANCE_PAYMENT_GIB"}),
               settings);
    router.post("/payments/gib/settings/update",
                http::needs_any({"ROLE_ACCOUNT_SETTINGS", "ROLE_FINANCE_PAYMENT_GIB_EDIT"}, Action::Edit),
                save_settings);
    router.post("/payments/gib/settings/delete",
                http::needs_any({"ROLE_ACCOUNT_SETTINGS", "ROLE_FINANCE_PAYMENT_GIB_EDIT"}, Action::Delete),
                delete_settings);
    router.get("/payments/gib/types", http::needs_any({"ROLE_FINANCE_PAYMENT_GIB", "ROLE_FINANCE_PAYMENT"}),
               code_lists);
    router.get("/payments/gib/records", http::needs_any({"ROLE_FINANCE_PAYMENT_GIB", "ROLE_FINANCE_PAYMENT"}),
               buyer_candidates);
    router.get("/payments/gib/company/invoices", view,
               [](http::Call& call) { return invoice_list(call, true); });
    router.get("/payments/gib/company/listing-invoices", view,
               [](http::Call& call) { return invoice_list(call, false); });
    router.get("/payments/gib/student/invoices", view, student_invoices);
    // Reading the profile takes the Edit right, like saving it: it is the form behind the update
    // and not part of the general view.
    router.get("/payments/gib/company/info", needs(k_area, Action::Edit), profile);
    router.post("/payments/gib/company/info/update", needs(k_area, Action::Edit), save_profile);
    router.post("/payments/gib/draft-invoice", needs(k_area, Action::Create), create_draft);
    router.post("/payments/gib/draft-invoice-send-sms", needs(k_area, Action::Edit), send_sms);
    router.post("/payments/gib/draft-invoice-approve", needs(k_area, Action::Edit), approve);
    router.post("/payments/gib/draft-invoice-delete", needs(k_area, Action::Delete), delete_or_cancel);
    router.post("/payments/gib/company/invoice-download-url", view, document_link);
    router.post("/payments/gib/company/invoice-xml", view, document_xml);
    router.post("/payments/gib/company/invoice-zip", view, document_zip);
    router.post("/payments/gib/company/invoice-html", view, document_html);
    router.post("/payments/gib/company/logout", view, portal_logout);
    // Public because the browser opens the link without the panel's token; the one-time ticket in
    // the path takes its place.
    router.get("/payments/gib/document/:ticket", http::Access::Public, document_by_ticket);
    // Every one of these waits on the portal: none may hold an I/O thread meanwhile.
    for (const char* path : {"/payments/gib/company/invoices", "/payments/gib/company/listing-invoices",
                             "/payments/gib/company/info", "/payments/gib/document/:ticket"})
        router.on_work_pool("GET", path);
    for (const char* path : {"/payments/gib/settings/update", "/payments/gib/company/info/update",
                             "/payments/gib/draft-invoice", "/payments/gib/draft-invoice-send-sms",
                             "/payments/gib/draft-invoice-approve", "/payments/gib/draft-invoice-delete",
                             "/payments/gib/company/invoice-xml", "/payments/gib/company/invoice-zip",
                             "/payments/gib/company/invoice-html", "/payments/gib/company/logout"})
        router.on_work_pool("POST", path);
}

}  // namespace kelvora::api
