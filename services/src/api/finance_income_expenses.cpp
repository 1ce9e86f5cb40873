// The institution's own income and expense types, and entries against exactly one register or bank account.
// Times without a zone are Turkish time (UTC+3); entries keep their instant in UTC.
#include "api/filtered_list.h"
#include "api/finance_common.h"
#include "api/list_params.h"
#include "api/money.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "ledger/turkish_time.h"

namespace kelvora::api {

namespace {

using ledger::Kind;
using nlohmann::json;

// Checks and stores the institution's income and expense types and the entries that use them,
// keeping the journal in step with each entry. A request body goes through type_fields or
// entry_fields, which refuse bad input and return just the fields to store. For an entry,
// entry_postings then derives the journal line from the stored record, and the handler posts,
// reposts or reverses it before committing, so record and journal change in one transaction. An
// entry holds its type's id but not its direction, so the type handlers guard types that entries
// already use.
std::optional<json> find_type(db::Session& session, std::int64_t company_id, const json& type_id) {
    auto id = http::json_integer(type_id);
    if (!id) return std::nullopt;
    return db::records::find(session, finance::k_income_expense_types, company_id, *id);
}

// Exactly "Gider" is money going out; anything else, a missing type field included, counts as
// money coming in. type_fields lets just "Gelir" and "Gider" be stored.
int direction_of(const json& type) {
    return type.value("type", "") == "Gider" ? ledger::k_out : ledger::k_in;
}

// Builds the single posting of an entry from its stored record, reading the direction from the
// type as it is now. If the type cannot be found the direction is 0, which is why delete_type
// refuses a type in use.
std::vector<ledger::Posting> entry_postings(db::Session& session, const json& record) {
    auto company_id = record.value("company_id", std::int64_t{0});
    auto type = find_type(session, company_id, record.value("type_id", json()));
    // Relies on the shape entry_fields writes: both account fields present, one a string and the
    // other null. With cash_id null and bank_id "B-1" the key is "B-1".
    auto key = record["cash_id"].is_string() ? record["cash_id"].get<std::string>()
                                             : record.value("bank_id", json("")).get<std::string>();
    return {ledger::Posting{key, type ? direction_of(*type) : 0,
                            record.value("price_kurus", ledger::Kurus{0}), record.value("tr_day", ""),
                            record.value("transaction_date", "")}};
}

bool type_in_use(db::Session& session, std::int64_t company_id, std::int64_t type_id) {
    db::ListQuery query;
    // One row is enough, because only the total is read and the rows are ignored.
    query.limit = 1;
    query.filters.emplace_back("type_id", std::to_string(type_id));
    return db::records::list(session, finance::k_income_expenses, company_id, query).total > 0;
}

// Both values are trimmed before they are checked, so " Gelir " is stored as "Gelir" and a name of
// spaces counts as missing. Like the other checks here, these rely on bad_request not returning.
json type_fields(const json& body) {
    auto type = trim(text_field(body, "type").value_or(""));
    if (type != "Gelir" && type != "Gider") bad_request("Lütfen tip belirtin");
    auto name = trim(text_field(body, "type_name").value_or(""));
    if (name.empty()) bad_request("Lütfen tip adını belirtin");
    if (utf8_length(name) > 200) bad_request("Tip adı en fazla 200 karakter olabilir.");
    return {{"type", type}, {"type_name", name}};
}

http::Response list_types(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    return http::Response::json(200, db::records::all(session, finance::k_income_expense_types, company_id));
}

http::Response create_type(http::Call& call) {
    auto company_id = call.company_id();
    // Checked before the transaction opens, so a refused body never starts a write.
    auto fields = type_fields(call.body());
    auto tx = call.app.db().transaction();
    auto record = db::records::insert(tx, finance::k_income_expense_types, company_id, fields);
    tx.commit();
    return http::Response::json(
        200, {{"success", true}, {"message", "Gelir/Gider tipi başarıyla eklendi."}, {"id", record["id"]}});
}

http::Response update_type(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto id = finance::id_of(body.value("id", json()), "Gelir/Gider tipi bulunamadı.");
    auto fields = type_fields(body);
    auto tx = call.app.db().transaction();
    // The lookup, the in-use check and the update share one transaction, so no entry can start
    // using the type between the check and the write. Renaming a used type stays allowed, since
    // entries refer to it by id.
    auto stored = db::records::find(tx, finance::k_income_expense_types, company_id, id);
    if (!stored) throw http::ApiError(http::ApiErrorCode::NotFound, "Gelir/Gider tipi bulunamadı.");
    // Turning a used income type into an expense would flip the sign of every past entry.
    if (stored->value("type", "") != fields["type"] && type_in_use(tx, company_id, id))
        bad_request("Kayıtlarda kullanılan bir gelir/gider tipinin türü değiştirilemez.");
    db::records::update(tx, finance::k_income_expense_types, company_id, id, fields);
    tx.commit();
    return http::Response::json(200,
                                {{"success", true}, {"message", "Gelir/Gider tipi başarıyla güncellendi."}});
}

http::Response delete_type(http::Call& call) {
    auto company_id = call.company_id();
    auto id = finance::id_of(call.body().value("id", json()), "Gelir/Gider tipi bulunamadı.");
    auto tx = call.app.db().transaction();
    if (!db::records::find(tx, finance::k_income_expense_types, company_id, id))
        throw http::ApiError(http::ApiErrorCode::NotFound, "Gelir/Gider tipi bulunamadı.");
    // Entries take their direction and their type_infos from this record, so it has to stay while
    // an entry still names it.
    if (type_in_use(tx, company_id, id)) bad_request("Kayıtlarda kullanılan bir gelir/gider tipi silinemez.");
    db::records::remove(tx, finance::k_income_expense_types, company_id, id);
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"message", "Gelir/Gider tipi başarıyla silindi."}});
}

// The stored fields of an entry from a create or update body; the journal posting follows from them.
json entry_fields(db::Session& session, std::int64_t company_id, const json& body) {
    // The lookup is limited to the company, so an id belonging to another institution gets the
    // same answer as no type at all.
    auto type = find_type(session, company_id, body.value("type_id", json()));
    if (!type) bad_request("Lütfen gelir/gider tipini seçin");
    auto cash_bank = text_field(body, "cash_bank").value_or("");
    if (cash_bank != "cash" && cash_bank != "bank") bad_request("Lütfen kasa/banka tipini seçin");
    bool bank = cash_bank == "bank";
    // Only the field that matches cash_bank is read; a value sent in the other one is ignored.
    auto key = trim(text_field(body, bank ? "bank_id" : "cash_id").value_or(""));
    if (key.empty()) bad_request(bank ? "Lütfen banka seçin." : "Lütfen kasa seçin.");
    // The key itself must be of the chosen kind. A bank key such as "B-1" sent as cash_id with
    // cash_bank "cash" is refused here, before the account is looked up.
    if ((ledger::account_type_of(key) == ledger::AccountType::Bank) != bank)
        bad_request(bank ? "Lütfen banka seçin." : "Lütfen kasa seçin.");
    // Called for its refusal when the account does not exist; the returned record is not needed.
    finance::account_or_refuse(session, company_id, key);
    auto date_text = trim(text_field(body, "transaction_date").value_or(""));
    if (date_text.empty()) bad_request("Lütfen işlem tarihini belirtin.");
    // Ten characters is the length of a full YYYY-MM-DD day, so a shorter text such as "2024-3-1"
    // is refused without being parsed.
    auto instant = date_text.size() >= 10 ? ledger::instant_from_input(date_text) : std::nullopt;
    if (!instant) bad_request("Lütfen geçerli bir işlem tarihi belirtin.");
    auto amount = finance::amount_of(body, "price", "Lütfen ödeme tutarını belirtin.");
    auto description = trim(text_field(body, "description").value_or(""));
    if (description.empty()) bad_request("Lütfen gelir/gider başlığı belirtin.");
    if (utf8_length(description) < 3) bad_request("Gelir/gider başlığı en az 3 karakter belirtin.");
    if (utf8_length(description) > 2000) bad_request("Gelir/gider başlığı en fazla 2000 karakter olabilir.");
    // The unused account field is written as null rather than left out, so an update that moves an
    // entry from a register to a bank account leaves no old key behind, and entry_postings can
    // tell the two apart.
    return {{"type_id", (*type)["id"]},
            {"description", description},
            {"price_kurus", amount},
            {"transaction_date", *instant},
            {"tr_day", *ledger::turkish_day_of(*instant)},
            {"cash_id", bank ? json(nullptr) : json(key)},
            {"bank_id", bank ? json(key) : json(nullptr)}};
}

// Works on its own copy of the record and swaps the stored kuruş for a lira price. When the type
// cannot be found, type_infos is left out instead of failing the list.
json entry_view(db::Session& session, std::int64_t company_id, json record) {
    record["price"] = money::lira(record.value("price_kurus", ledger::Kurus{0}));
    record.erase("price_kurus");
    if (auto type = find_type(session, company_id, record.value("type_id", json())))
        record["type_infos"] = {
            {"id", (*type)["id"]}, {"type", (*type)["type"]}, {"type_name", (*type)["type_name"]}};
    return record;
}

http::Response list_entries(http::Call& call) {
    auto company_id = call.company_id();
    FilteredList list(finance::k_income_expenses, company_id);
    // A blank type_id means no filter, while a non-numeric one is refused.
    if (auto type_id = call.query.get("type_id"); type_id && !trim(*type_id).empty()) {
        auto id = http::parse_integer(trim(*type_id));
        if (!id) bad_request("Gelir/Gider tipi geçersiz.");
        list.where("json_extract(r.data, '$.type_id') = ?", {*id});
    }
    // Turkish calendar days, both ends included.
    struct DayBound {
        const char* key;
        SqlCondition condition;
    };
    // The days are compared as text, which matches calendar order because YYYY-MM-DD is
    // zero-padded. Each bound is optional, and a time after the first ten characters is cut off.
    for (const auto& [key, condition] : {DayBound{"start_date", "json_extract(r.data, '$.tr_day') >= ?"},
                                         DayBound{"end_date", "json_extract(r.data, '$.tr_day') <= ?"}}) {
        auto value = call.query.get(key);
        if (!value || trim(*value).empty()) continue;
        auto day = trim(*value).substr(0, 10);
        if (!ledger::parse_day(day)) bad_request("Tarih geçersiz.");
        list.where(condition, {day});
    }
    auto session = call.app.db().reader();
    auto found = list.page(session, call);
    // The page yields ids, and each record is then loaded through the same session; an id without
    // a record is skipped.
    for (auto id : found.ids) {
        if (auto record = db::records::find(session, finance::k_income_expenses, company_id, id))
            found.page.results.push_back(entry_view(session, company_id, *record));
    }
    return http::Response::json(200, found.page.envelope());
}

http::Response create_entry(http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    // Validation runs inside the transaction, so the type and account it finds are still there
    // when the entry is written.
    auto fields = entry_fields(tx, company_id, call.body());
    auto record = db::records::insert(tx, finance::k_income_expenses, company_id, fields);
    auto id = record["id"].get<std::int64_t>();
    // Comes after the insert because the posting is filed under the new record's id. If it throws,
    // the commit is not reached and the entry is not kept either.
    ledger::post(tx, company_id, Kind::IncomeExpense, id, entry_postings(tx, record));
    tx.commit();
    return http::Response::json(
        200, {{"success", true}, {"message", "Gelir/Gider başarıyla eklendi."}, {"id", id}});
}

http::Response update_entry(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto id = finance::id_of(body.value("id", json()), "Gelir/Gider bulunamadı.");
    auto tx = call.app.db().transaction();
    // Checked before the body, so an unknown id answers "not found" even when the other fields are
    // invalid too.
    if (!db::records::find(tx, finance::k_income_expenses, company_id, id))
        throw http::ApiError(http::ApiErrorCode::NotFound, "Gelir/Gider bulunamadı.");
    auto fields = entry_fields(tx, company_id, body);
    auto updated = db::records::update(tx, finance::k_income_expenses, company_id, id, fields);
    // The posting is rebuilt from the updated record, so a change of type, account, amount or date
    // reaches the journal. The record was found in this same transaction, so updated is
    // dereferenced without a check.
    ledger::repost(tx, company_id, Kind::IncomeExpense, id, entry_postings(tx, *updated));
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"message", "Gelir/Gider başarıyla güncellendi."}});
}

http::Response delete_entry(http::Call& call) {
    auto company_id = call.company_id();
    auto id = finance::id_of(call.body().value("id", json()), "Gelir/Gider bulunamadı.");
    auto tx = call.app.db().transaction();
    // The result of remove doubles as the existence check, so no separate lookup is needed.
    if (!db::records::remove(tx, finance::k_income_expenses, company_id, id))
        throw http::ApiError(http::ApiErrorCode::NotFound, "Gelir/Gider bulunamadı.");
    // Needs just the kind and the id, so it can run after the record is gone.
    ledger::reverse(tx, company_id, Kind::IncomeExpense, id);
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"message", "Gelir/Gider başarıyla silindi."}});
}

}  // namespace

namespace finance {

// Hands out the same entry_postings that create and update use, so the consistency check derives
// an entry's posting by the same rule. Changing that function also changes what existing entries
// are expected to have in the journal.
ledger::Source income_expense_source() {
    return {Kind::IncomeExpense, std::string{k_income_expenses}, entry_postings};
}

}  // namespace finance

// Types and entries have separate permissions, so a user may record entries without being able to
// change the types.
void register_finance_income_expenses(http::Router& router) {
    using http::Action;
    using http::needs;
    constexpr const char* types = "ROLE_FINANCE_INCOME_EXPENSES_TYPE";
    constexpr const char* entries = "ROLE_FINANCE_INCOME_EXPENSES";
    // The entries page picks from the types too.
    router.get("/incomeExpenses/type/list", http::needs_any({types, entries}), list_types);
    router.post("/incomeExpenses/type/create", needs(types, Action::Create), create_type);
    router.post("/incomeExpenses/type/update", needs(types, Action::Edit), update_type);
    router.post("/incomeExpenses/type/delete", needs(types, Action::Delete), delete_type);
    router.get("/incomeExpenses/list", needs(entries), list_entries);
    router.post("/incomeExpenses/create", needs(entries, Action::Create), create_entry);
    router.post("/incomeExpenses/update", needs(entries, Action::Edit), update_entry);
    router.post("/incomeExpenses/delete", needs(entries, Action::Delete), delete_entry);
}

}  // namespace kelvora::api
