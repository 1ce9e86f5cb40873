// Transfers between two of the institution's registers and bank accounts. A transfer is one record and two
// movements (out of the source, into the target) written together; one made from a payment locks that
// payment in the same transaction, so a repeated call can never move the payment's money twice.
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

// Derives both movements of a transfer from its stored record. They share one amount, day and
// time, so they cancel out: 15000 kurus leave the source and the same 15000 enter the target.
// Creating, updating and the ledger source at the end of this code all come through here, so the
// three cannot drift apart.
std::vector<ledger::Posting> transfer_postings(const json& record) {
    ledger::Kurus amount = record.value("price_kurus", ledger::Kurus{0});
    auto at = record.value("created_at", "");
    auto day = finance::created_day(record);
    return {ledger::Posting{record.value("source", ""), ledger::k_out, amount, day, at},
            ledger::Posting{record.value("target", ""), ledger::k_in, amount, day, at}};
}

// The account key of one side, checked against the side's kind ("banka" or "kasa") when one is given.
std::string side_key(db::Session& session, std::int64_t company_id, const json& body, const char* kind_key,
                     const char* id_key, const char* missing) {
    auto key = trim(text_field(body, id_key).value_or(""));
    if (key.empty()) bad_request(missing);
    auto kind = text_field(body, kind_key).value_or("");
    auto type = ledger::account_type_of(key);
    // The kind is optional. With "kasa" the key must be a cash account and with "banka" a bank
    // account; an empty or other kind skips the comparison, and the key alone decides. A mismatch
    // gets the same message as an empty key.
    if ((kind == "banka" && type != ledger::AccountType::Bank) ||
        (kind == "kasa" && type != ledger::AccountType::Cash))
        bad_request(missing);
    // The returned value is dropped: the call is made for its refusal. It reads through the
    // caller's session, which for create and update is the transaction that later writes the
    // movements.
    finance::account_or_refuse(session, company_id, key);
    return key;
}

// The transfer as the lists show it: lira, and the names of both sides.
json transfer_view(db::Session& session, std::int64_t company_id, json record) {
    // The kurus field is swapped for the lira one, so a listed row carries a single amount.
    record["price"] = money::lira(record.value("price_kurus", ledger::Kurus{0}));
    record.erase("price_kurus");
    for (const char* side : {"source", "target"}) {
        std::string prefix = side;
        auto key = record.value(side, "");
        auto account = ledger::find_account(session, company_id, key);
        // Bank or cash is read from the key, not from the account found, so the field name stays
        // right even when the account is gone. A bank source fills source_bank_infos with
        // account_name; a cash target fills target_cash_infos with name. An account that isn't
        // found gives null instead of failing the list.
        bool bank = ledger::account_type_of(key) == ledger::AccountType::Bank;
        json info = account ? (bank ? json{{"account_name", account->value("account_name", "")}}
                                    : json{{"name", account->value("name", "")}})
                            : json(nullptr);
        // The same object goes out under a plural and a singular name; a change to one must be
        // made to the other.
        record[prefix + (bank ? "_bank_infos" : "_cash_infos")] = info;
        record[prefix + (bank ? "_bank_info" : "_cash_info")] = info;
    }
    return record;
}

// Expects the trimmed keys that side_key returns. Equal sides would post an out and an in movement
// on the same account.
void check_distinct(const std::string& source, const std::string& target) {
    if (source == target) bad_request("Kaynak ve hedef hesap aynı olamaz.");
}

// A missing description becomes an empty text. The limit counts characters rather than bytes, so a
// Turkish letter of two bytes counts once.
std::string description_of(const json& body) {
    auto text = text_field(body, "description").value_or("");
    if (utf8_length(text) > 2000) bad_request("Açıklama en fazla 2000 karakter olabilir.");
    return text;
}

http::Response list_transfers(http::Call& call) {
    auto company_id = call.company_id();
    auto query = list_query(call);
    auto session = call.app.db().reader();
    auto page = db::records::list(session, finance::k_transfers, company_id, query);
    // Rows are rewritten in place before the envelope is built. Each costs two account lookups, so
    // the work grows with the page size.
    for (auto& row : page.results) row = transfer_view(session, company_id, row);
    return http::Response::json(200, page.envelope());
}

// Locks the payment for this transfer; a payment already transferred is refused.
void lock_payment(db::Session& session, std::int64_t company_id, std::int64_t payment_id,
                  std::int64_t transfer_id) {
    auto payment = db::records::find(session, finance::k_payments, company_id, payment_id);
    if (!payment) bad_request("Ödeme bulunamadı.");
    if (payment->value("is_transfered", false))
        throw http::ApiError(http::ApiErrorCode::Conflict,
                             "Daha önce virman işlemi gerçekleştirilen ödemede tekrar virman yapılamaz!");
    // The transfer's id is kept beside the flag because delete_transfer compares it before it
    // unlocks the payment.
    db::records::update(session, finance::k_payments, company_id, payment_id,
                        {{"is_transfered", true}, {"transfer_id", transfer_id}});
}

http::Response create_transfer(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto amount = finance::amount_of(body, "price", "Lütfen tutarı giriniz.");
    auto description = description_of(body);
    std::optional<std::int64_t> payment_id;
    // An explicit null counts as no payment; anything else must pass as an id, before the
    // transaction is opened.
    if (body.contains("payment_id") && !body["payment_id"].is_null())
        payment_id = finance::id_of(body["payment_id"], "Ödeme bulunamadı.");
    auto tx = call.app.db().transaction();
    auto source = side_key(tx, company_id, body, "source", "source_id", "Kaynak seçin.");
    auto target = side_key(tx, company_id, body, "target", "target_id", "Hedef seçin.");
    check_distinct(source, target);
    json fields{
        {"source", source}, {"target", target}, {"price_kurus", amount}, {"description", description}};
    // The field is set just for transfers made from a payment: update_transfer and delete_transfer
    // recognise those by its presence.
    if (payment_id) fields["payment_id"] = *payment_id;
    auto record = db::records::insert(tx, finance::k_transfers, company_id, fields);
    // The insert has to come first, since both the payment lock and the ledger entry refer to the
    // new id.
    auto id = record["id"].get<std::int64_t>();
    // A refusal here leaves the function before the commit, so the transfer inserted above is not
    // committed either.
    if (payment_id) lock_payment(tx, company_id, *payment_id, id);
    // Built from the inserted record, not from fields, because the movements also need its
    // creation time.
    ledger::post(tx, company_id, Kind::Transfer, id, transfer_postings(record));
    tx.commit();
    return http::Response::json(
        200, {{"success", true}, {"message", "Virman başarıyla oluşturuldu."}, {"id", id}});
}

http::Response update_transfer(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto id = finance::id_of(body.value("id", json()), "Virman bulunamadı.");
    auto amount = finance::amount_of(body, "price", "Lütfen tutarı giriniz.");
    auto description = description_of(body);
    auto tx = call.app.db().transaction();
    auto stored = db::records::find(tx, finance::k_transfers, company_id, id);
    if (!stored) throw http::ApiError(http::ApiErrorCode::NotFound, "Virman bulunamadı.");
    auto source = side_key(tx, company_id, body, "source", "source_id", "Kaynak seçin.");
    auto target = side_key(tx, company_id, body, "target", "target_id", "Hedef seçin.");
    check_distinct(source, target);
    // The payment fixes where the money came from and how much it was. With 50000 kurus stored,
    // sending 40000 or another source is refused, while the target and the description may still
    // change.
    if (stored->contains("payment_id") &&
        (source != stored->value("source", "") || amount != stored->value("price_kurus", ledger::Kurus{0})))
        bad_request("Bir ödemeden yapılan virmanın kaynağı ve tutarı değiştirilemez.");
    auto updated = db::records::update(
        tx, finance::k_transfers, company_id, id,
        {{"source", source}, {"target", target}, {"price_kurus", amount}, {"description", description}});
    // The movements are derived again from the updated record and posted under the same kind and
    // id. Dereferencing it relies on the record having been found earlier in this transaction.
    ledger::repost(tx, company_id, Kind::Transfer, id, transfer_postings(*updated));
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"message", "Virman başarıyla güncellendi."}});
}

http::Response delete_transfer(http::Call& call) {
    auto company_id = call.company_id();
    auto id = finance::id_of(call.body().value("id", json()), "Virman bulunamadı.");
    auto tx = call.app.db().transaction();
    auto stored = db::records::find(tx, finance::k_transfers, company_id, id);
    if (!stored) throw http::ApiError(http::ApiErrorCode::NotFound, "Virman bulunamadı.");
    // A transfer made from a payment gives the payment back its account: unlock it.
    if (stored->contains("payment_id")) {
        auto payment_id = stored->value("payment_id", std::int64_t{0});
        // The payment is unlocked only while it still names this transfer. One that is gone, or
        // that is locked by a different transfer, is left as it is.
        if (auto payment = db::records::find(tx, finance::k_payments, company_id, payment_id);
            payment && payment->value("transfer_id", std::int64_t{0}) == id) {
            db::records::update(tx, finance::k_payments, company_id, payment_id,
                                {{"is_transfered", false}, {"transfer_id", nullptr}});
        }
    }
    // Movements, record and payment flag change before one commit, so a deleted transfer doesn't
    // leave its money moved.
    ledger::reverse(tx, company_id, Kind::Transfer, id);
    db::records::remove(tx, finance::k_transfers, company_id, id);
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"message", "Virman başarıyla silindi."}});
}

// Marks a payment transferred. A transfer created with the payment's id has locked it already, so the
// call that follows it succeeds without a second change.
http::Response lock_after_transfer(http::Call& call) {
    auto company_id = call.company_id();
    auto id = finance::id_of(call.body().value("id", json()), "Ödeme bulunamadı.");
    auto tx = call.app.db().transaction();
    auto payment = db::records::find(tx, finance::k_payments, company_id, id);
    if (!payment) bad_request("Ödeme bulunamadı.");
    // Skipping the update for a locked payment also leaves its transfer_id untouched, so the link
    // to its transfer survives this call.
    if (!payment->value("is_transfered", false))
        db::records::update(tx, finance::k_payments, company_id, id, {{"is_transfered", true}});
    tx.commit();
    return http::Response::json(200, {{"success", true}});
}

}  // namespace

namespace finance {

// Tells the ledger which records hold transfers and how to turn one into movements. The session
// goes unused because the record alone holds what the movements need.
ledger::Source transfer_source() {
    return {Kind::Transfer, std::string{k_transfers},
            [](db::Session&, const json& record) { return transfer_postings(record); }};
}

}  // namespace finance

void register_finance_transfers(http::Router& router) {
    using http::Action;
    using http::needs;
    constexpr const char* area = "ROLE_BALANCE_TRANSFER";
    router.get("/transfers/list", needs(area), list_transfers);
    // The payments list transfers a payment's money with its own edit right.
    router.post(
        "/transfers/create",
        http::needs_any({"ROLE_BALANCE_TRANSFER_CREATE", "ROLE_FINANCE_PAYMENT_EDIT"}, Action::Create),
        create_transfer);
    // Changing or deleting a transfer takes the transfer area's own rights; the payment edit right
    // accepted for creating and locking does not reach these two.
    router.post("/transfers/update", needs(area, Action::Edit), update_transfer);
    router.post("/transfers/delete", needs(area, Action::Delete), delete_transfer);
    router.post("/transfers/locking",
                http::needs_any({"ROLE_BALANCE_TRANSFER_CREATE", "ROLE_FINANCE_PAYMENT_EDIT"}, Action::Edit),
                lock_after_transfer);
}

}  // namespace kelvora::api
