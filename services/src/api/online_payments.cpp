// Collections taken online by card. The card provider is an outside system; on this machine a loopback
// endpoint plays it: it takes a card payment for a student, answers the provider's result object and, when
// the card was charged, stores the payment (into the institution's POS account) with that result kept as
// JSON text under `marketplace`. A declined card stores nothing. The seed uses the same path.
#include "api/online_payments.h"
#include "api/fields.h"
#include "api/finance_common.h"
#include "api/payments.h"
#include "api/registrations_common.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "db/record_store.h"

namespace kelvora::api::online_payments {

namespace {

using nlohmann::json;

constexpr std::int64_t k_commission_per_mille = 25;  // 2.5 % of the amount, in whole kuruş

// Lets a card number be typed with spaces or dashes: "4543 5900" becomes "45435900".
std::string digits_only(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out.push_back(c);
    return out;
}

// The account card money arrives in: the institution's POS account, else its first bank account.
std::string pos_account(db::Session& session, std::int64_t company_id) {
    // Remembers the first account with a non-empty unique_id while looking for a POS one. The
    // result is empty when no account offers a key, and store refuses the payment then.
    std::string first;
    for (const auto& bank : db::records::all(session, "banks", company_id)) {
        auto key = bank.value("unique_id", std::string{});
        if (bank.value("is_pos", false)) return key;
        if (first.empty()) first = key;
    }
    return first;
}

// Counts the card payments of all companies, so with three stored the next id is 24000004. The
// number moves on only once a payment has been inserted, which is why callers ask for an id, store
// the payment and only then ask again.
std::int64_t next_provider_id(db::Session& session) {
    auto row = session.prepare(
        "SELECT COUNT(*) FROM records WHERE collection = 'payments' AND json_extract(data, "
        "'$.marketplace.payment_id') IS NOT NULL");
    // COUNT(*) gives exactly one row even when nothing matches, so there is no empty case to
    // handle.
    row.step();
    return 24000000 + row.int64(0) + 1;
}

}  // namespace

// Works out the answer from its arguments alone and touches no database; storing the payment is
// the caller's next step. When the card is refused, `charged` stays false, `error` holds the
// message and `details` stays null.
Charge charge(const Card& card, std::int64_t amount_kurus, std::int64_t provider_id, const std::string& day) {
    auto number = digits_only(card.number);
    Charge out;
    // The length is checked after stripping, so separators do not count. At least 15 digits also
    // guarantees that the first six and last four can be cut out below.
    if (number.size() < 15 || number.size() > 19) {
        out.error = "Kart numarası geçersiz.";
        return out;
    }
    auto last_four = number.substr(number.size() - 4);
    if (last_four == "0002") {
        out.error = "Kart sahibi bankası işlemi onaylamadı.";
        return out;
    }
    // Adding 500 before the division rounds to the nearest kuruş, halves upward. For 1020 kuruş:
    // 1020 * 25 = 25500, plus 500 is 26000, so 26 kuruş; for 1019 it is 25975 / 1000, so 25.
    auto commission = (amount_kurus * k_commission_per_mille + 500) / 1000;
    // Any ending other than these two gets grade 1.
    int fraud = last_four == "0003" ? -1 : last_four == "0004" ? 0 : 1;
    // Either sign is enough: the leading 9 makes a debit card even when the caller's flag is
    // false.
    bool debit = number.front() == '9' || card.debit;
    out.charged = true;
    // The payout is the amount minus the rounded commission, so the two add up to the price
    // exactly: 100000 kuruş splits into 2500 and 97500. The item's amounts go through money::lira,
    // while the calculation stays in whole kuruş.
    out.details = {{"status", "success"},
                   {"binNumber", number.substr(0, 6)},
                   {"lastFourDigits", last_four},
                   {"cardFamily", debit ? "Bankkart" : "Bonus"},
                   {"cardType", debit ? "DEBIT_CARD" : "CREDIT_CARD"},
                   {"currency", "TRY"},
                   {"fraudStatus", fraud},
                   {"paymentId", std::to_string(provider_id)},
                   {"itemTransactions",
                    json::array({{{"price", money::lira(amount_kurus)},
                                  {"iyziCommissionRateAmount", money::lira(commission)},
                                  {"merchantCommissionRate", 0},
                                  {"merchantCommissionRateAmount", 0},
                                  {"subMerchantPayoutAmount", money::lira(amount_kurus - commission)},
                                  {"blockageResolvedDate", day + " 00:00:00"}}})}};
    return out;
}

// Writes through the caller's session and does not commit, so the payment and its settlement stand
// or fall with the caller's transaction. Both lookups come before the insert; a missing account or
// payment method stops the call with nothing written.
json store(db::Session& session, std::int64_t company_id, const json& registration, std::int64_t amount_kurus,
           const std::string& day, const json& marketplace) {
    auto account = pos_account(session, company_id);
    if (account.empty()) bad_request("Kart ödemesi alınacak bir banka hesabı tanımlı değil.");
    auto method = db::records::all(session, "payment_methods", company_id);
    json card_method;
    // The method is found by its exact name. The loop does not stop at a hit, so with two rows of
    // that name the later one is used.
    for (const auto& row : method)
        if (row.value("name", std::string{}) == "Kredi Kartı") card_method = row;
    if (card_method.is_null()) bad_request("Kredi kartı ödeme yöntemi tanımlı değil.");
    // bank_id holds the account's unique_id, as returned by pos_account, not its numeric record
    // id. The amount is kept twice, as whole kuruş and in lira form, both from the same argument.
    auto record =
        db::records::insert(session, finance::k_payments, company_id,
                            {{"registration_id", registration["id"]},
                             {"name_lastname", registration.value("name_lastname", json(""))},
                             {"payment_method_id", card_method["id"]},
                             {"payment_method", {{"id", card_method["id"]}, {"name", card_method["name"]}}},
                             {"bank_id", account},
                             {"cash_id", nullptr},
                             {"transaction_date", day},
                             {"expiration_date", ""},
                             {"price_kurus", amount_kurus},
                             {"price", money::lira(amount_kurus)},
                             {"payment_note", "Online kart ödemesi"},
                             {"selectedInstallments", json::array()},
                             {"differentPrice", true},
                             {"is_transfered", false},
                             {"marketplace", marketplace}});
    // Settling takes the inserted record, so it has to follow the insert.
    payments::settle_new(session, company_id, record);
    return record;
}

namespace {

// Takes a card payment for a definite registration, as the provider and the main API would together.
http::Response take_card_payment(http::Call& call) {
    const auto& body = call.body();
    auto company_id = http::json_integer(body.value("company_id", json()));
    auto registration_id = http::json_integer(body.value("registration_id", json()));
    if (!company_id || !registration_id) bad_request("company_id ve registration_id gerekli.");
    auto amount = finance::amount_of(body, "price", "Lütfen tutarı belirtin.");
    Card card{body.value("card_number", std::string{}), body.value("debit", false)};
    // The transaction opens before the id is counted, so the count and the insert that raises it
    // belong to one unit of work.
    auto tx = call.app.db().transaction();
    auto registration = db::records::find(tx, k_registrations, *company_id, *registration_id);
    // An unknown registration and one that is not yet definite get the same 404.
    if (!registration || registration->value("state", "") != "certain")
        throw http::ApiError(http::ApiErrorCode::NotFound, "Öğrenci bulunamadı.");
    auto day = plan::format_date(today());
    auto provider_id = next_provider_id(tx);
    auto result = charge(card, amount, provider_id, day);
    // A declined card leaves without a commit; up to here the transaction has only been read from.
    if (!result.charged)
        return http::Response::json(402, {{"status", "failure"}, {"errorMessage", result.error}});
    // The provider's result is stored as JSON text inside `marketplace`, whereas the response
    // below returns it as an object.
    auto record =
        store(tx, *company_id, *registration, amount, day,
              {{"payment_id", std::to_string(provider_id)}, {"payment_details", result.details.dump()}});
    tx.commit();
    return http::Response::json(200,
                                {{"status", "success"}, {"payment", record}, {"result", result.details}});
}

}  // namespace

// Runs in the caller's session and leaves the commit to it. Each student gets a plan first and a
// payment second, so the instalments exist by the time store settles the money.
void seed(db::Session& session, std::int64_t company_id) {
    db::ListQuery query;
    // The oldest students, dated before the ranges the demo's finance pages open on.
    query.order = db::SortOrder::Ascending;
    query.limit = 5;
    query.filters.emplace_back("state", "certain");
    // A company with fewer than five definite students simply gets fewer payments.
    auto students = db::records::list(session, k_registrations, company_id, query).results;
    // Four charged cards (credit and debit, each fraud grade) and one whose stored result cannot be read.
    const char* cards[] = {"4543590000000006", "9792030000000001", "5528790000000003", "4157920000000004",
                           "4543590000000005"};
    // The due date falls on the 5th, in line with monthly_date, and the payment is dated a day
    // later, when the first instalment is already due.
    const std::string first_due = "2026-04-05";
    const std::string day = "2026-04-06";
    std::size_t i = 0;
    for (auto& student : students) {
        auto id = student["id"].get<std::int64_t>();
        auto updated = db::records::update(session, k_registrations, company_id, id,
                                           {{"registration_installment", {{"number_of_installments", 4}}},
                                            {"monthly_date", 5},
                                            {"installment_maturity_range", 1},
                                            {"first_installment_date", first_due}});
        // The plan is built from the record that the update returned, which carries the new
        // instalment settings.
        replace_plan(session, company_id, *updated);
        // A fee that is missing or cannot be read as an amount counts as 0.
        auto fee = plan::kurus_of(updated->value("registration_fee", json(0))).value_or(0);
        // One of the four instalments. Whole-number division drops the remainder: a fee of 1000003
        // kuruş gives 250000.
        auto amount = fee / 4;
        auto provider_id = next_provider_id(session);
        // `charged` is not looked at because none of the five numbers ends in 0002. A changed card
        // must keep to that and to the length rule.
        auto result = charge({cards[i % 5], false}, amount, provider_id, day);
        // The fifth student's text lacks its closing brace, so parsing it fails. Only this text is
        // damaged; the payment itself is stored with its normal amount.
        auto details =
            i == 4 ? std::string{"{\"status\": \"success\", \"binNumber\": 454359"} : result.details.dump();
        store(session, company_id, *updated, amount, day,
              {{"payment_id", std::to_string(provider_id)}, {"payment_details", details}});
        ++i;
    }
}

void register_routes(http::Router& router) {
    // Reachable from this machine only, and outside the API prefix.
    router.add_unprefixed(http::Route{"POST", "/_local/card-payments", http::Access::LoopbackOnly,
                                      take_card_payment, http::k_default_body_limit});
}

}  // namespace kelvora::api::online_payments
