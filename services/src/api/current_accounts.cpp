// Current accounts: running accounts with suppliers, staff, students and anyone else, and their movements.
//
// A payment to the account ("Gelir", Ödeme Yap) takes money out of a register or bank account, a collection
// from it ("Gider", Tahsilat Yap) brings money in; both post into the journal in the same transaction as the
// movement. A bare credit or debit (payee-debit) only changes what the account owes or is owed and never
// touches a register. The account's figures (gelir, gider, bakiye) are sums over its movements; nothing is
// stored as a balance.
#include "api/filtered_list.h"
#include "api/finance_common.h"
#include "api/money.h"
#include "api/registrations_common.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "ledger/turkish_time.h"

#include <algorithm>
#include <map>

namespace kelvora::api {

namespace {

using ledger::Kind;
using nlohmann::json;

constexpr std::string_view k_accounts = "current_accounts";
constexpr std::string_view k_activities = "current_account_activities";
constexpr std::string_view k_employees = "employees";
constexpr const char* k_area = "ROLE_CURRENT_ACCOUNTS";

// An absent key and a value that is not an integer both read as 0.
std::int64_t int_of(const json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end()) return 0;
    return http::json_integer(*it).value_or(0);
}

// Missing text and blank text both come back empty, so callers need a single empty test.
std::string text_of(const json& body, const char* key) {
    return trim(text_field(body, key).value_or(""));
}

// Being noreturn lets account_of_movement end with this call instead of a return value.
[[noreturn]] void not_found(std::string message) {
    throw http::ApiError(http::ApiErrorCode::NotFound, std::move(message));
}

[[noreturn]] void conflict(std::string message) {
    throw http::ApiError(http::ApiErrorCode::Conflict, std::move(message));
}

// The account's code: the stored one (trimmed), or for a free account stored without one, "C-<id>".
std::string code_of(const json& account) {
    // The type is tested first because value with a text default throws when the stored code is
    // null or a number. Such an account falls back to its id: id 12 gives C-12.
    auto code = trim(account.value("unique_id", json("")).is_string() ? account.value("unique_id", "") : "");
    return code.empty() ? "C-" + std::to_string(int_of(account, "id")) : code;
}

// Goes by the code's first letter alone: linked_fields gives out codes beginning with S or P,
// while free accounts get C-.
bool is_linked(const json& account) {
    auto code = code_of(account);
    return code.starts_with('S') || code.starts_with('P');
}

// Digits only; a number is taken as its decimal text, so a leading zero typed as text survives.
std::string digits_of(const json& body, const char* key) {
    // "123 456 78 90" becomes "1234567890", so the length checks count digits and not separators.
    std::string out;
    for (char c : text_field(body, key).value_or(""))
        if (c >= '0' && c <= '9') out.push_back(c);
    return out;
}

// "Ayşe Nur Yılmaz" is Ayşe Nur / Yılmaz: the last word is the surname.
std::pair<std::string, std::string> split_name(std::string_view full) {
    auto text = trim(full);
    auto space = text.find_last_of(' ');
    // A single word becomes the name, with an empty surname.
    if (space == std::string::npos) return {text, ""};
    return {trim(text.substr(0, space)), trim(text.substr(space + 1))};
}

// --- account fields ---

void check_contact(const json& fields) {
    // Expects fields from typed_fields, where the phone is already reduced to digits; size
    // therefore counts digits. Ten is the minimum and there is no upper limit.
    auto phone = fields.value("phone", "");
    if (phone.empty()) bad_request("Telefon numarasını belirtmeniz gerekmektedir.");
    if (phone.size() < 10) bad_request("Lütfen geçerli bir telefon numarası belirtin.");
    auto email = fields.value("email", "");
    if (email.empty()) bad_request("Lütfen geçerli bir e-posta adresi belirtin");
    if (!looks_like_email(email)) bad_request("Lütfen geçerli bir e-posta adresi belirtin.");
    auto address = fields.value("address", "");
    if (address.empty()) bad_request("Lütfen bir cari hesap adresi belirtin");
    // Not measured with size, since one letter such as ş takes two bytes in UTF-8 and would pass
    // as two characters.
    if (utf8_length(address) < 2) bad_request("Adresi en az 2 karakter belirtin.");
}

// Checks just the fields of the given kind: title, tax office and tax number for a company; name,
// surname and identity number for a person. The other kind's fields are not looked at.
void check_identity(const json& fields, bool company) {
    auto at_least_two = [&](const char* key, const char* missing, const char* short_text) {
        auto value = fields.value(key, "");
        if (value.empty()) bad_request(missing);
        if (utf8_length(value) < 2) bad_request(short_text);
    };
    if (company) {
        at_least_two("company_name", "Lütfen cari hesap adını belirtin.",
                     "Cari hesap adını en az 2 karakter belirtin.");
        at_least_two("tax_office", "Lütfen cari hesap vergi dairesini belirtin.",
                     "Cari hesap vergi dairesini en az 2 karakter belirtin.");
        auto tax = fields.value("tax_number", "");
        if (tax.empty()) bad_request("Lütfen cari hesap vergi numarasını belirtin.");
        // The byte count equals the digit count here because digits_of has removed everything
        // else.
        if (tax.size() != 10) bad_request("Cari hesap vergi numarasını 10 karakter belirtin.");
        return;
    }
    at_least_two("name", "Lütfen cari hesap adını belirtin.", "Cari hesap adını en az 2 karakter belirtin.");
    at_least_two("surname", "Lütfen cari hesap soyadını belirtin.",
                 "Cari hesap soyadını en az 2 karakter belirtin.");
    auto identity = fields.value("identity", "");
    if (identity.empty()) bad_request("Lütfen cari hesap TC kimlik numarasını belirtin.");
    if (identity.size() != 11) bad_request("Cari hesap TC kimlik numarasını 11 karakter belirtin.");
}

// Picks out the ten editable fields and drops every other key of the input, so a body cannot set
// unique_id or is_company this way. A field missing from the input still appears, as empty text;
// update_account has to tell that apart from a field sent empty.
json typed_fields(const json& body) {
    return {{"name", text_of(body, "name")},
            {"surname", text_of(body, "surname")},
            {"company_name", text_of(body, "company_name")},
            {"tax_office", text_of(body, "tax_office")},
            {"tax_number", digits_of(body, "tax_number")},
            {"identity", digits_of(body, "identity")},
            {"phone", digits_of(body, "phone")},
            {"email", text_of(body, "email")},
            {"address", text_of(body, "address")},
            {"description", text_of(body, "description")}};
}

// A boolean is_company decides when present. Otherwise the text field isCompany does, and anything
// but "Corporate" means a person.
bool body_is_company(const json& body) {
    auto it = body.find("is_company");
    if (it != body.end() && it->is_boolean()) return it->get<bool>();
    return text_of(body, "isCompany") == "Corporate";
}

std::optional<json> find_by_code(db::Session& session, std::string_view collection, std::int64_t company_id,
                                 std::string_view code) {
    // Several records may share a code once some are marked deleted. Those are skipped, so a
    // deleted record neither matches nor blocks its code from being used again.
    auto rows = records_where(session, collection, company_id, "unique_id", code);
    for (const auto& row : rows)
        if (row.value("state", "") != "deleted") return row;
    return std::nullopt;
}

// The identity data of a linked student or staff member, taken from its own record: the account cannot
// carry anything else.
json linked_fields(db::Session& session, std::int64_t company_id, const std::string& linked,
                   std::string& code) {
    // Students are looked up before staff, so a code present in both collections resolves to the
    // student. The account code goes back through the code parameter: student 1042 gives S-1042,
    // while staff 7 and P-7 both give P-7.
    json fields;
    std::string origin;
    if (auto student = find_by_code(session, k_registrations, company_id, linked)) {
        code = "S-" + linked;
        auto full = student->value("name_lastname", json("")).get<std::string>();
        auto [name, surname] = split_name(full);
        // The whole record is copied here and cut down by typed_fields at the end, which also
        // brings the phone and numbers to digits.
        fields = *student;
        fields["name"] = name;
        fields["surname"] = surname;
        origin = " ID numaralı öğrenci kaydından otomatik oluşturulmuştur.";
    } else if (auto staff = find_by_code(session, k_employees, company_id, linked)) {
        code = linked.starts_with('P') ? linked : "P-" + linked;
        fields = *staff;
        // Staff records may hold the surname separately; the full name is split only when that
        // field is blank.
        if (trim(fields.value("surname", json("")).get<std::string>()).empty()) {
            auto [name, surname] = split_name(fields.value("name_lastname", json("")).get<std::string>());
            fields["name"] = name;
            fields["surname"] = surname;
        }
        origin = " ID numaralı personel kaydından otomatik oluşturulmuştur.";
    } else {
        bad_request("Seçilen öğrenci veya personel kaydı bulunamadı.");
    }
    auto out = typed_fields(fields);
    // Replaces whatever description the source record had with a note of where the account came
    // from.
    out["description"] = linked + origin;
    return out;
}

// Prepares the complete record of a new account. A person with a unique_id in the body is linked
// to that student or staff record and the typed identity is ignored; anyone else is typed in and
// checked. For a company a given unique_id has no effect.
json account_fields_for_create(db::Session& session, std::int64_t company_id, const json& body) {
    bool company = body_is_company(body);
    auto linked = text_of(body, "unique_id");
    json fields;
    std::string code;
    if (!company && !linked.empty()) {
        fields = linked_fields(session, company_id, linked, code);
        // Looks for the prefixed code linked_fields produced, not the one in the body, as that is
        // how accounts are stored. It runs in the caller's transaction, together with the insert.
        if (find_by_code(session, k_accounts, company_id, code))
            conflict("Bu kayıt için daha önce bir cari hesap oluşturulmuş.");
    } else {
        fields = typed_fields(body);
        check_identity(fields, company);
        // A linked account's contact data is its record's own, checked where that record is kept.
        check_contact(fields);
    }
    // Blanks the fields of the other kind, so a company keeps no personal identity and a person no
    // tax data, even when the body sent both.
    if (company) {
        fields["name"] = "";
        fields["surname"] = "";
        fields["identity"] = "";
    } else {
        fields["company_name"] = "";
        fields["tax_office"] = "";
        fields["tax_number"] = "";
    }
    // The kind is stored twice, as a flag and as text. The list filter and update_account read the
    // flag, so the two must be written together.
    fields["is_company"] = company;
    fields["isCompany"] = company ? "Corporate" : "Personal";
    // Still empty for a free account, whose code depends on an id that does not exist before the
    // insert; create_account fills it in.
    fields["unique_id"] = code;
    return fields;
}

// --- movements ---

// The movements' totals per account: gelir (what was paid to or credited to the account), gider.
struct Totals {
    ledger::Kurus gelir = 0;
    ledger::Kurus gider = 0;
};

// Sums the movements in the database, one row per account, for the whole company or for a single
// account when only is given. Bare credits and debits count like the rest, as the query does not
// look at is_payee. An account without movements has no entry in the map.
std::map<std::int64_t, Totals> totals_by_account(db::Session& session, std::int64_t company_id,
                                                 std::optional<std::int64_t> only = std::nullopt) {
    std::string sql =
        "SELECT json_extract(data, '$.current_account_id'), "
        "SUM(CASE WHEN json_extract(data, '$.type') = 'Gelir' THEN json_extract(data, '$.price_kurus') ELSE "
        "0 "
        "END), "
        "SUM(CASE WHEN json_extract(data, '$.type') = 'Gider' THEN json_extract(data, '$.price_kurus') ELSE "
        "0 "
        "END) FROM records WHERE collection = ? AND company_id = ?";
    if (only) sql += " AND json_extract(data, '$.current_account_id') = ?";
    // Groups by the first selected column, the account id. The grouping also means that no
    // matching movements give no row at all, where a plain SUM would give one row of nulls;
    // has_activities depends on this.
    sql += " GROUP BY 1";
    auto statement = session.prepare(sql);
    statement.bind(1, std::string{k_activities}).bind(2, company_id);
    // The third placeholder exists only when the extra condition was added above, so both tests
    // must stay in step.
    if (only) statement.bind(3, *only);
    std::map<std::int64_t, Totals> out;
    while (statement.step()) out[statement.int64(0)] = {statement.int64(1), statement.int64(2)};
    return out;
}

// Tests for an entry rather than for a zero balance: a payment of 100 and a collection of 100
// cancel out, yet the account has movements.
bool has_activities(db::Session& session, std::int64_t company_id, std::int64_t account_id) {
    return !totals_by_account(session, company_id, account_id).empty();
}

// Turns a stored account into the answer for clients. The code is recomputed so that accounts
// stored without one still show theirs. The balance is positive when more was paid or credited to
// the account than collected or debited: 15000 less 20000 kuruş is a debt of 5000. A stored
// balance field is dropped in favour of this sum.
json account_view(json account, const Totals& totals) {
    account["unique_id"] = code_of(account);
    account["bakiye"] = money::lira(totals.gelir - totals.gider);
    account.erase("balance");
    return account;
}

// Derives the register posting of a movement, at most one, purely from its stored record.
// Creating, updating and current_account_source share it, so they arrive at the same posting. The
// session is not used, but the parameter belongs to the signature handed to ledger::Source.
std::vector<ledger::Posting> activity_postings(db::Session&, const json& activity) {
    // Bare credits and debits stop here, which is what keeps them out of the registers.
    if (activity.value("is_payee", false)) return {};
    auto key = activity.value("cash_id", json("")).get<std::string>();
    if (key.empty()) key = activity.value("bank_id", json("")).get<std::string>();
    auto amount = activity.value("price_kurus", ledger::Kurus{0});
    // The amount must be positive because the direction, not a sign, says which way the money
    // moves.
    if (key.empty() || amount <= 0) return {};
    auto day = activity.value("transaction_date", std::string{}).substr(0, 10);
    // Posts at the start of the movement's day, and falls back to the creation time when that
    // cannot be read as an instant.
    auto at = ledger::instant_from_input(day + "T00:00").value_or(activity.value("created_at", ""));
    // A payment to the account takes the money out of the register; a collection brings it in.
    int direction = activity.value("type", "") == "Gelir" ? ledger::k_out : ledger::k_in;
    return {ledger::Posting{key, direction, amount, day, at}};
}

// Unlike text_of, accepts nothing but a JSON string: null, a number or an absent key reads as
// empty, meaning that side was not chosen.
std::string key_text(const json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? trim(it->get<std::string>()) : std::string{};
}

// The stored fields of a movement from a create or update body.
json activity_fields(db::Session& session, std::int64_t company_id, const json& body, std::string type) {
    // Serves creation and update alike. The type is a parameter of its own because creation takes
    // it from the body while update passes the stored one.
    if (type != "Gelir" && type != "Gider") bad_request("Hareket türü Gelir veya Gider olmalıdır.");
    auto amount = finance::amount_of(body, "price", "İşlem tutarını belirtmeniz gerekmektedir.");
    // Cuts off a time part: 2024-05-01T10:30 is kept as 2024-05-01.
    auto date = text_of(body, "transaction_date").substr(0, 10);
    if (date.empty()) bad_request("İşlem tarihini belirtmeniz gerekmektedir.");
    if (!ledger::parse_day(date)) bad_request("İşlem tarihini belirtmeniz gerekmektedir.");
    // Compares text, which orders days correctly only while both sides are written year, month,
    // day with leading zeros. Today itself is accepted.
    if (date > plan::format_date(today())) bad_request("Bugünkü tarihten sonra bir tarih seçilemez.");
    auto method_id = http::json_integer(body.value("method_id", json()));
    if (!method_id || *method_id <= 0) bad_request("Ödeme yöntemi belirtin.");
    // Looked up within the company, so another institution's payment method is refused like an
    // unknown one.
    auto method = db::records::find(session, "payment_methods", company_id, *method_id);
    if (!method) bad_request("Bu ödeme yöntemi kurumunuzda tanımlı değil.");
    auto bank = key_text(body, "bank_id");
    auto cash = key_text(body, "cash_id");
    // From here to the final empty test the rule is one register or one bank account, never both
    // and never neither. A method flagged as cash or bank demands its own side; a method with
    // neither flag may use either. Bare movements must name one as well, although
    // activity_postings then posts nothing for them.
    if (!bank.empty() && !cash.empty())
        bad_request("Hareket ya bir kasaya ya bir bankaya işlenir; ikisi birden seçilemez.");
    if (method->value("is_cash", false) && cash.empty()) bad_request("Lütfen kasa seçiniz.");
    if (method->value("is_bank", false) && bank.empty()) bad_request("Lütfen banka seçiniz.");
    if (bank.empty() && cash.empty()) bad_request("Lütfen kasa seçiniz.");
    if (!bank.empty()) {
        // The key itself must be of the type its field claims, so a cash register's key sent as
        // bank_id is refused before the account is looked up.
        if (ledger::account_type_of(bank) != ledger::AccountType::Bank) bad_request("Lütfen banka seçiniz.");
        finance::account_or_refuse(session, company_id, bank);
    } else {
        if (ledger::account_type_of(cash) != ledger::AccountType::Cash) bad_request("Lütfen kasa seçiniz.");
        finance::account_or_refuse(session, company_id, cash);
    }
    // The due date is optional and, unlike the movement's date, may lie in the future.
    auto expiration = text_of(body, "expiration_date").substr(0, 10);
    if (!expiration.empty() && !ledger::parse_day(expiration)) bad_request("Vade tarihi geçersiz.");
    auto description = text_of(body, "description");
    if (utf8_length(description) > 2000) bad_request("Açıklama en fazla 2000 karakter olabilir.");
    // price_kurus is what the sums and postings read, and price is the same amount for display, so
    // both come from one value. The method's name is copied, which lets list_activities search it
    // and leaves past movements unchanged if the method is renamed.
    return {{"type", type},
            {"method_id", *method_id},
            {"method_name", method->value("name", "")},
            {"bank_id", bank},
            {"cash_id", cash},
            {"price_kurus", amount},
            {"price", money::lira(amount)},
            {"transaction_date", date},
            {"expiration_date", expiration},
            {"description", description}};
}

// The account a movement body names by its code (`account_id`).
json account_of_movement(db::Session& session, std::int64_t company_id, const json& body) {
    auto code = text_of(body, "account_id");
    if (code.empty()) bad_request("Cari hesap seçin.");
    // Free accounts are first tried by the id inside their code, because one stored without a
    // unique_id cannot be found by code. The result must carry exactly that code: if account 12 is
    // linked as S-5, C-12 does not reach it. When this finds nothing, the search by stored code
    // below still runs.
    if (code.starts_with("C-")) {
        if (auto id = http::parse_integer(code.substr(2)))
            if (auto account = db::records::find(session, k_accounts, company_id, *id);
                account && code_of(*account) == code)
                return *account;
    }
    if (auto account = find_by_code(session, k_accounts, company_id, code)) return *account;
    not_found("Cari hesap bulunamadı.");
}

// Removes the two internal fields before a movement is sent out; clients get the amount as price.
json activity_view(json activity) {
    activity.erase("price_kurus");
    activity.erase("is_payee");
    return activity;
}

// --- handlers ---

http::Response list_accounts(http::Call& call) {
    auto company_id = call.company_id();
    FilteredList list(k_accounts, company_id);
    auto type = trim(call.query.get("accountType").value_or(""));
    // 1 lists persons and 2 companies. Accounts lacking the flag count as persons through
    // COALESCE, and an empty type lists both.
    if (type == "1" || type == "2") {
        list.where("COALESCE(json_extract(r.data, '$.is_company'), 0) = ?",
                   {std::int64_t{type == "2" ? 1 : 0}});
    } else if (!type.empty()) {
        bad_request("Hesap türü geçersiz.");
    }
    if (auto search = call.query.get("search"); search && !trim(*search).empty()) {
        // The text anywhere in the name, surname, both together, title, contacts, numbers or code.
        auto pattern = db::like_pattern(trim(*search));
        // Nine placeholders take the same pattern, so the count passed below must change with the
        // conditions. The last one joins name and surname so that a search for a full name
        // matches; COALESCE is needed there because joining with NULL gives NULL in SQL.
        list.where(
            "json_extract(r.data, '$.name') LIKE ? ESCAPE '\\' OR "
            "json_extract(r.data, '$.surname') LIKE ? ESCAPE '\\' OR "
            "json_extract(r.data, '$.company_name') LIKE ? ESCAPE '\\' OR "
            "json_extract(r.data, '$.email') LIKE ? ESCAPE '\\' OR "
            "json_extract(r.data, '$.phone') LIKE ? ESCAPE '\\' OR "
            "json_extract(r.data, '$.identity') LIKE ? ESCAPE '\\' OR "
            "json_extract(r.data, '$.tax_number') LIKE ? ESCAPE '\\' OR "
            "json_extract(r.data, '$.unique_id') LIKE ? ESCAPE '\\' OR "
            "(COALESCE(json_extract(r.data, '$.name'), '') || ' ' || "
            "COALESCE(json_extract(r.data, '$.surname'), '')) LIKE ? ESCAPE '\\'",
            std::vector<db::Value>(9, pattern));
    }
    auto session = call.app.db().reader();
    auto found = list.page(session, call);
    // One grouped query covers the company, instead of a query for each account on the page.
    // Looking up an account without movements in the map below yields zero totals.
    auto totals = totals_by_account(session, company_id);
    for (auto id : found.ids)
        if (auto account = db::records::find(session, k_accounts, company_id, id))
            found.page.results.push_back(account_view(*account, totals[id]));
    return http::Response::json(200, found.page.envelope());
}

http::Response account_detail(http::Call& call) {
    auto company_id = call.company_id();
    auto id = http::json_integer(call.body().value("current_account_id", json()));
    auto session = call.app.db().reader();
    // An unreadable id and an unknown account take the same path and answer 200 with null results,
    // not an error.
    auto account = id ? db::records::find(session, k_accounts, company_id, *id) : std::nullopt;
    if (!account) return http::Response::json(200, {{"results", nullptr}});
    auto totals = totals_by_account(session, company_id, *id);
    return http::Response::json(200, {{"results", account_view(*account, totals[*id])}});
}

http::Response create_account(http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    auto fields = account_fields_for_create(tx, company_id, call.body());
    // The insert comes first because the code is built from the new id. Both writes and the
    // duplicate check share one transaction, so an account is not committed without its code.
    auto record = db::records::insert(tx, k_accounts, company_id, fields);
    // A free account gets its own code, by which its movements name it.
    if (fields["unique_id"] == "")
        db::records::update(tx, k_accounts, company_id, record["id"].get<std::int64_t>(),
                            {{"unique_id", "C-" + std::to_string(record["id"].get<std::int64_t>())}});
    tx.commit();
    return http::Response::json(
        200, {{"success", true}, {"message", "Cari hesap başarıyla oluşturuldu."}, {"id", record["id"]}});
}

http::Response update_account(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto id = finance::id_of(body.value("id", json()), "Cari hesap bulunamadı.");
    auto tx = call.app.db().transaction();
    auto stored = db::records::find(tx, k_accounts, company_id, id);
    if (!stored) not_found("Cari hesap bulunamadı.");
    // Identity data of a linked account belongs to the student or staff record, so changing it
    // here would let the two drift apart.
    if (is_linked(*stored))
        conflict("Öğrenci veya personel kaydına bağlı cari hesap bilgileri buradan değiştirilemez.");
    // The kind of an account stays what it was created as.
    bool company = stored->value("is_company", false);
    auto fields = typed_fields(body);
    // Allows a partial body: typed_fields turned missing keys into empty text, and these are put
    // back from the stored account. A key that was sent empty stays empty and is judged by the
    // checks below, which therefore see the account as it will be after the update.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (!body.contains(it.key())) it.value() = stored->value(it.key(), json(""));
    check_identity(fields, company);
    check_contact(fields);
    db::records::update(tx, k_accounts, company_id, id, fields);
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"message", "Cari hesap başarıyla güncellendi."}});
}

http::Response delete_account(http::Call& call) {
    auto company_id = call.company_id();
    auto id = finance::id_of(call.body().value("id", json()), "Cari hesap bulunamadı.");
    auto tx = call.app.db().transaction();
    // Done in the same transaction as the removal, as is the test for movements, so the decision
    // and the deletion see the same data.
    if (!db::records::find(tx, k_accounts, company_id, id)) not_found("Cari hesap bulunamadı.");
    // Removing the movements would rewrite the registers' history.
    if (has_activities(tx, company_id, id))
        conflict("Hareketi bulunan bir cari hesap silinemez; önce hareketlerini silin.");
    db::records::remove(tx, k_accounts, company_id, id);
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"message", "Cari hesap kaydı başarıyla silindi."}});
}

http::Response list_activities(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    // The list's settings arrive nested under params; an absent object means defaults, but any
    // other type is refused.
    auto params = body.value("params", json::object());
    if (!params.is_object()) bad_request("Liste bilgileri okunamadı.");
    // Naming the company is optional. If it is named it must be the caller's own; the queries
    // below use the caller's company in any case.
    if (params.contains("company_id") && !params["company_id"].is_null()) {
        auto named = http::json_integer(params["company_id"]);
        if (!named) bad_request("Kurum numarası geçersiz.");
        if (*named != company_id) throw http::ApiError(http::ApiErrorCode::ForeignInstitution);
    }
    auto account_id = http::json_integer(params.value("account_id", json()));
    if (!account_id) bad_request("Cari hesap seçin.");
    // Out-of-range values are pulled in rather than refused: page -3 becomes 1, limit 0 becomes 1,
    // and a missing limit is 5.
    auto page = std::max<std::int64_t>(http::json_integer(params.value("page", json(1))).value_or(1), 1);
    auto limit =
        std::clamp<std::int64_t>(http::json_integer(params.value("limit", json(5))).value_or(5), 1, 100000);
    // Anything other than asc sorts descending.
    bool ascending = text_of(params, "sortBy") == "asc";
    auto search = text_of(params, "search");
    auto session = call.app.db().reader();
    db::ListQuery query;
    query.page = page;
    query.limit = limit;
    query.order = ascending ? db::SortOrder::Ascending : db::SortOrder::Descending;
    // The account is not looked up first, so an id without movements in this company gives an
    // empty list and zero totals.
    query.filters.emplace_back("current_account_id", std::to_string(*account_id));
    if (!search.empty()) {
        query.search = search;
        query.search_fields = {"description", "method_name", "type"};
    }
    auto found = db::records::list(session, k_activities, company_id, query);
    auto activities = json::array();
    for (auto& row : found.results) activities.push_back(activity_view(row));
    // Covers the account's movements as a whole, regardless of page and search text, so the totals
    // can exceed the sum of the rows shown.
    auto totals = totals_by_account(session, company_id, *account_id)[*account_id];
    // The rows are cleared before the envelope is built, since results is then replaced by an
    // object holding the rows and totals; the envelope supplies the remaining fields.
    found.results = json::array();
    auto answer = found.envelope();
    answer["results"] = {{"activities", activities},
                         {"gelir", money::lira(totals.gelir)},
                         {"gider", money::lira(totals.gider)}};
    return http::Response::json(200, answer);
}

// Makes the handler for both creation routes; payee marks a bare credit or debit. The flag is
// captured by value because the handler outlives this call.
http::Handler create_activity(bool payee) {
    return [payee](http::Call& call) {
        auto company_id = call.company_id();
        const auto& body = call.body();
        auto tx = call.app.db().transaction();
        auto account = account_of_movement(tx, company_id, body);
        auto fields = activity_fields(tx, company_id, body, text_of(body, "type"));
        // Stores the account twice: by code as clients name it, and by id, which the totals and
        // the movement list filter on.
        fields["account_id"] = code_of(account);
        fields["current_account_id"] = account["id"];
        // Stored with the movement, so a later update still knows that it must not touch a
        // register.
        fields["is_payee"] = payee;
        auto record = db::records::insert(tx, k_activities, company_id, fields);
        auto id = record["id"].get<std::int64_t>();
        // Follows the insert because the posting is tied to the movement's id. It shares the
        // transaction, so a movement and its posting are committed together. For a bare movement
        // the list of postings is empty.
        ledger::post(tx, company_id, Kind::CurrentAccount, id, activity_postings(tx, record));
        tx.commit();
        bool gelir = fields["type"] == "Gelir";
        std::string message = payee ? (gelir ? "Cari alacaklandırma başarıyla tamamlandı."
                                             : "Cari borçlandırma başarıyla tamamlandı.")
                                    : std::string{"Cari hesap için "} +
                                          (gelir ? "ödeme yapma" : "tahsilat yapma") +
                                          " işlemi başarıyla oluşturuldu.";
        return http::Response::json(200, {{"success", true}, {"message", message}, {"id", id}});
    };
}

http::Response update_activity(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto id = finance::id_of(body.value("id", json()), "Cari hesap hareketi bulunamadı.");
    auto tx = call.app.db().transaction();
    auto stored = db::records::find(tx, k_activities, company_id, id);
    if (!stored) not_found("Cari hesap hareketi bulunamadı.");
    // A movement stays on its account and keeps its kind (payment or collection, bare or not).
    auto fields = activity_fields(tx, company_id, body, stored->value("type", ""));
    // The new fields contain neither the account nor is_payee, so a body that sends them changes
    // nothing. The postings are derived from the updated record and not from these fields, since
    // the record is where is_payee is found; without it a bare movement would start to move money.
    auto updated = db::records::update(tx, k_activities, company_id, id, fields);
    ledger::repost(tx, company_id, Kind::CurrentAccount, id, activity_postings(tx, *updated));
    tx.commit();
    std::string message = std::string{"Cari hesap için "} +
                          (fields["type"] == "Gelir" ? "ödeme yapma" : "tahsilat yapma") +
                          " işlemi başarıyla güncellendi.";
    return http::Response::json(200, {{"success", true}, {"message", message}});
}

http::Response delete_activity(http::Call& call) {
    auto company_id = call.company_id();
    auto id = finance::id_of(call.body().value("id", json()), "Cari hesap hareketi bulunamadı.");
    auto tx = call.app.db().transaction();
    // The removal itself reports whether the movement existed, so an unknown id is refused before
    // the ledger is touched. The reversal then runs in the same transaction, leaving no posting
    // without its movement.
    if (!db::records::remove(tx, k_activities, company_id, id)) not_found("Cari hesap hareketi bulunamadı.");
    ledger::reverse(tx, company_id, Kind::CurrentAccount, id);
    tx.commit();
    return http::Response::json(
        200, {{"success", true}, {"message", "Cari hesap hareket kaydı başarıyla silindi."}});
}

}  // namespace

namespace finance {

// Gives the ledger the collection and the function that together yield this kind's postings from
// stored records. The kind must match the one used by post, repost and reverse above.
ledger::Source current_account_source() {
    return {Kind::CurrentAccount, std::string{k_activities}, activity_postings};
}

}  // namespace finance

// Every route requires the same area; those that read name no action, while changes also name
// create, edit or delete. The detail and movement lists are POST routes although they only read,
// because their handlers take parameters from the body.
void register_current_accounts(http::Router& router) {
    using http::Action;
    using http::needs;
    router.get("/current-accounts/list", needs(k_area), list_accounts);
    router.post("/current-accounts/detail/list", needs(k_area), account_detail);
    router.post("/current-accounts/create", needs(k_area, Action::Create), create_account);
    router.post("/current-accounts/update", needs(k_area, Action::Edit), update_account);
    router.post("/current-accounts/delete", needs(k_area, Action::Delete), delete_account);
    router.post("/current-accounts/activities/detail/list", needs(k_area), list_activities);
    // Movements are the detail page's own actions: creating one needs the right to change the account.
    router.post("/current-accounts/activities/create", needs(k_area, Action::Create), create_activity(false));
    // Shares its handler with the route above and differs only in the flag, so the checks on a
    // movement are the same for both.
    router.post("/current-accounts/activities/payee-debit", needs(k_area, Action::Create),
                create_activity(true));
    router.post("/current-accounts/activities/update", needs(k_area, Action::Edit), update_activity);
    router.post("/current-accounts/activities/delete", needs(k_area, Action::Delete), delete_activity);
}

}  // namespace kelvora::api
