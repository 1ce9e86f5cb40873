// Collections from students: create, edit and delete (one by one and in bulk), the payments list, the
// overdue and completed lists. Every payment posts its amount into its register or bank account through the
// journal and is spread over the registration's plan in `payment_allocations`, both in the same transaction
// as the payment itself.
#include "api/payments.h"

#include "api/earchive.h"
#include "api/filtered_list.h"
#include "api/finance_common.h"
#include "api/online_payments.h"
#include "api/registrations_common.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "ledger/turkish_time.h"

#include <algorithm>
#include <map>
#include <set>

namespace kelvora::api {

using nlohmann::json;

namespace {

// The payment method whose payments carry a maturity date.
constexpr std::int64_t k_maturity_method = 9;

// A missing or non-integer field reads as 0, so callers cannot tell 0 from absent. They treat it
// as no id, no amount or no number.
std::int64_t int_of(const json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end()) return 0;
    return http::json_integer(*it).value_or(0);
}

// The whole kurus amount wins when the record has it; otherwise the lira price is converted. An
// unreadable price counts as 0, which makes postings return nothing for that payment.
std::int64_t price_kurus(const json& payment) {
    if (payment.contains("price_kurus")) return int_of(payment, "price_kurus");
    return plan::kurus_of(payment.value("price", json(0))).value_or(0);
}

// Null, missing, non-string and blank values all become an empty text, so callers can test for a
// value with empty() alone.
std::string key_of(const json& record, const char* field) {
    auto it = record.find(field);
    return it != record.end() && it->is_string() ? trim(it->get<std::string>()) : std::string{};
}

// One instalment of a registration's plan, with its amount in kurus. The due date stays as stored
// text and is parsed where it is needed, because it may be empty.
struct PlanRow {
    std::int64_t number = 0;
    std::int64_t amount = 0;
    std::string due;
};

// The order by instalment number matters to the callers: spread fills the lowest numbers first,
// and overdue_of takes the first open row it meets as the start of the debt.
std::vector<PlanRow> plan_rows(db::Session& session, std::int64_t company_id, std::int64_t registration_id) {
    std::vector<PlanRow> rows;
    for (const auto& row : records_where(session, k_installments, company_id, "registration_id",
                                         std::to_string(registration_id)))
        rows.push_back(
            {int_of(row, "installmentNo"), int_of(row, "amount_kurus"), row.value("lastPaymentDate", "")});
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return rows;
}

// Reads the instalments ticked when the payment was created. Entries that are not integers are
// skipped, and a payment without the list simply has no preference.
std::vector<std::int64_t> selected_of(const json& payment) {
    std::vector<std::int64_t> out;
    auto it = payment.find("selectedInstallments");
    if (it == payment.end() || !it->is_array()) return out;
    for (const auto& item : *it)
        if (auto number = http::json_integer(item)) out.push_back(*number);
    return out;
}

// The part of one payment that covers one instalment. A payment larger than an instalment yields
// several shares, and the shares of a payment add up to its amount.
struct Share {
    std::int64_t payment_id = 0;
    std::int64_t number = 0;  // 0: beyond the plan (credit)
    std::int64_t amount = 0;
};

// The spread of the payments (oldest first) over the plan.
std::vector<Share> spread(const std::vector<PlanRow>& plan, const json& payments) {
    // What is still owed per instalment number, lowered as the payments are taken in turn. Adding
    // rather than assigning keeps the full debt if two rows carry the same number.
    std::map<std::int64_t, std::int64_t> open;
    for (const auto& row : plan) open[row.number] += row.amount;
    std::vector<Share> shares;
    for (const auto& payment : payments) {
        auto id = int_of(payment, "id");
        auto left = price_kurus(payment);
        // Moves as much as possible from the payment to one instalment. The minimum is zero when
        // the instalment is already covered or the payment is used up, and then no share is
        // written.
        auto take = [&](std::int64_t number) {
            auto& owed = open[number];
            auto part = std::min(owed, left);
            if (part <= 0) return;
            owed -= part;
            left -= part;
            shares.push_back({id, number, part});
        };
        auto selected = selected_of(payment);
        std::set<std::int64_t> chosen(selected.begin(), selected.end());
        // Ticked instalments are served first, in plan order and not in the order they were
        // ticked. The set makes a repeated number harmless.
        for (const auto& row : plan)
            if (chosen.contains(row.number)) take(row.number);
        // What remains goes to the plan from its start; rows filled above take nothing more. With
        // three instalments of 100 and a payment of 250 that ticked the third, the shares are 100
        // on 3, 100 on 1 and 50 on 2.
        for (const auto& row : plan) take(row.number);
        // Money left once the plan is covered is kept under number 0, so no part of a payment is
        // lost from the shares. A registration without a plan ends up here with its whole
        // payments.
        if (left > 0) shares.push_back({id, 0, left});
    }
    return shares;
}

// Sorted by record id, not by transaction date, so a payment entered later is spread later even if
// it is dated earlier. Changing this order would change which payment covers which instalment.
json payments_of(db::Session& session, std::int64_t company_id, std::int64_t registration_id) {
    auto rows = records_where(session, finance::k_payments, company_id, "registration_id",
                              std::to_string(registration_id));
    std::vector<json> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const json& a, const json& b) { return int_of(a, "id") < int_of(b, "id"); });
    return sorted;
}

}  // namespace

namespace payments {

// Derives the journal entry from the payment record alone: one incoming posting on its register
// or, failing that, its bank account. Without an account or a positive amount the list is empty
// and nothing is posted.
std::vector<ledger::Posting> postings(db::Session&, const json& payment) {
    auto key = key_of(payment, "cash_id");
    if (key.empty()) key = key_of(payment, "bank_id");
    auto amount = price_kurus(payment);
    auto day = payment.value("transaction_date", std::string{}).substr(0, 10);
    if (key.empty() || amount <= 0) return {};
    // The payment counts from the start of its own day. If that day cannot be read as a time, the
    // moment the record was created stands in.
    auto at = ledger::instant_from_input(day + "T00:00").value_or(payment.value("created_at", ""));
    return {ledger::Posting{key, ledger::k_in, amount, day, at}};
}

// Allocations are derived data: the registration's old rows are deleted and built again from its
// current plan and payments. It has to run in the same transaction after a payment is added,
// removed or re-priced, because one change can shift the shares of later payments too.
void reallocate(db::Session& session, std::int64_t company_id, std::int64_t registration_id) {
    // Found through the field index: a scan of every allocation of the institution would make each payment
    // slower than the one before.
    session
        .prepare(
            "DELETE FROM records WHERE id IN (SELECT record_id FROM record_fields WHERE collection = ? AND "
            "company_id = ? AND name = 'registration_id' AND value = ?)")
        .bind_all(std::string{k_allocations}, company_id, std::to_string(registration_id))
        .run();
    auto shares = spread(plan_rows(session, company_id, registration_id),
                         payments_of(session, company_id, registration_id));
    // Credit is stored with a null instalment number. coverage reads null as credit, and the query
    // in student_figures leaves such rows out.
    for (const auto& share : shares)
        db::records::insert(session, k_allocations, company_id,
                            {{"registration_id", registration_id},
                             {"payment_id", share.payment_id},
                             {"installmentNo", share.number == 0 ? json(nullptr) : json(share.number)},
                             {"amount_kurus", share.amount}});
}

// Expects the record as inserted, with its id: the journal entry is tied to that id, and
// reallocate reads the payments back from the store, so a payment not yet inserted would be
// missing from the spread.
void settle_new(db::Session& session, std::int64_t company_id, const json& payment) {
    ledger::post(session, company_id, ledger::Kind::Payment, int_of(payment, "id"),
                 postings(session, payment));
    reallocate(session, company_id, int_of(payment, "registration_id"));
}

// Sums the stored shares per instalment and does not spread anything itself, so its answer is as
// current as the last reallocate. The map leaves the result ordered by instalment number.
Coverage coverage(db::Session& session, std::int64_t company_id, std::int64_t registration_id) {
    Coverage out;
    std::map<std::int64_t, std::int64_t> paid;
    for (const auto& share : records_where(session, k_allocations, company_id, "registration_id",
                                           std::to_string(registration_id))) {
        auto number = share.value("installmentNo", json(nullptr));
        if (number.is_null())
            out.credit += int_of(share, "amount_kurus");
        else
            paid[http::json_integer(number).value_or(0)] += int_of(share, "amount_kurus");
    }
    out.paid_by_instalment.assign(paid.begin(), paid.end());
    return out;
}

// Compares each instalment with what the allocations cover. For two instalments of 100000 kurus,
// 40 and 10 days past due, and one payment of 30000, the overdue amount is 70000 + 100000 =
// 170000, first number 1, 40 days late.
Overdue overdue_of(db::Session& session, std::int64_t company_id, std::int64_t registration_id) {
    Overdue out;
    // The paid total comes from the payments themselves, so it includes credit beyond the plan,
    // which the sums per instalment do not.
    for (const auto& payment : payments_of(session, company_id, registration_id))
        out.paid += price_kurus(payment);
    auto covered = coverage(session, company_id, registration_id);
    // A map lets an instalment without any share read as 0 paid.
    std::map<std::int64_t, std::int64_t> paid(covered.paid_by_instalment.begin(),
                                              covered.paid_by_instalment.end());
    auto now = today();
    for (const auto& row : plan_rows(session, company_id, registration_id)) {
        auto open = row.amount - paid[row.number];
        auto due = plan::parse_date(row.due);
        // An instalment due today has zero days between and is not overdue yet; it becomes so
        // tomorrow. A row whose due date cannot be parsed is left out of the debt.
        if (open <= 0 || !due || plan::days_between(*due, now) <= 0) continue;
        out.amount += open;
        // Zero marks that no overdue row has been met. The first one by number fixes the date and
        // the days late, and later rows add to the amount alone.
        if (out.first_number == 0) {
            out.first_number = row.number;
            out.first_due = row.due;
            out.days_late = plan::days_between(*due, now);
        }
    }
    return out;
}

// Hands the ledger the same postings function that create and edit use, so entries derived through
// this source follow the same rules as those posted at the time of the payment.
ledger::Source journal_source() {
    return {ledger::Kind::Payment, std::string{finance::k_payments}, postings};
}

}  // namespace payments

namespace {

// It never returns, so callers can go on below the check without a return of their own.
[[noreturn]] void conflict(std::string message) {
    throw http::ApiError(http::ApiErrorCode::Conflict, std::move(message));
}

// The lookup includes the company, so an id that belongs to another institution is answered as not
// found.
json find_payment(db::Session& session, std::int64_t company_id, std::int64_t id) {
    auto payment = db::records::find(session, finance::k_payments, company_id, id);
    if (!payment) throw http::ApiError(http::ApiErrorCode::NotFound, "Ödeme bulunamadı.");
    return *payment;
}

// A payment counts as taken online when it carries a non-empty marketplace object; null or an
// empty object does not lock it.
bool is_online(const json& payment) {
    auto it = payment.find("marketplace");
    return it != payment.end() && it->is_object() && !it->empty();
}

bool is_invoiced(const json& payment) {
    return !key_of(payment, "invoice_number").empty();
}

// Why the payment's money may no longer be moved, removed or re-priced; nothing when it may.
std::optional<std::string> locked_reason(const json& payment) {
    // The first matching reason is the one reported, so a payment that was both transferred and
    // invoiced is refused for the transfer.
    if (payment.value("is_transfered", false))
        return "Daha önce virman işlemi yapılmış bir ödeme değiştirilemez veya silinemez.";
    if (is_online(payment))
        return "Online alınan bir ödemenin tutarı, yöntemi veya hesabı değiştirilemez, ödeme silinemez.";
    if (is_invoiced(payment))
        return "Faturası kesilmiş bir ödemenin tutarı, yöntemi veya hesabı değiştirilemez, ödeme silinemez.";
    return std::nullopt;
}

struct Method {
    json row;
    std::int64_t id = 0;
};

// The method must exist among the institution's own records. Its row is returned too, because
// accounts_of needs the bank and cash flags and the payment stores the method's name.
Method method_of(db::Session& session, std::int64_t company_id, const json& body) {
    auto id = http::json_integer(body.value("payment_method_id", json()));
    if (!id || *id <= 0) bad_request("Ödeme yöntemi belirtin.");
    auto row = db::records::find(session, "payment_methods", company_id, *id);
    if (!row) bad_request("Bu ödeme yöntemi kurumunuzda tanımlı değil.");
    return {*row, *id};
}

// The register or bank account a payment goes into: exactly one, of the kind the method asks for.
std::pair<json, json> accounts_of(db::Session& session, std::int64_t company_id, const json& body,
                                  const Method& method) {
    auto bank = key_of(body, "bank_id");
    auto cash = key_of(body, "cash_id");
    // Both keys at once are refused before the method is looked at, so from here on at most one is
    // set. A cash method sent with a bank key then fails below, as its cash key is empty.
    if (!bank.empty() && !cash.empty())
        bad_request("Ödeme ya bir kasaya ya bir bankaya alınır; ikisi birden seçilemez.");
    bool wants_bank = method.row.value("is_bank", false);
    bool wants_cash = method.row.value("is_cash", false);
    if (wants_bank && bank.empty()) bad_request("Lütfen banka seçin.");
    if (wants_cash && cash.empty()) bad_request("Lütfen kasa seçin.");
    // Catches a method that has neither flag set: it accepts a register or a bank account, but the
    // payment still needs one of them.
    if (bank.empty() && cash.empty()) bad_request("Lütfen kasa seçin.");
    if (!bank.empty()) {
        // The key itself tells its kind, so a register's key sent in the bank field is refused
        // here even though the field is filled.
        if (ledger::account_type_of(bank) != ledger::AccountType::Bank) bad_request("Lütfen banka seçin.");
        finance::account_or_refuse(session, company_id, bank);
        // The other side is set to null explicitly. On an edit this clears the former account;
        // otherwise postings, which looks at the register first, would keep using the old register
        // after a move to a bank.
        return {json(bank), json(nullptr)};
    }
    if (ledger::account_type_of(cash) != ledger::AccountType::Cash) bad_request("Lütfen kasa seçin.");
    finance::account_or_refuse(session, company_id, cash);
    return {json(nullptr), json(cash)};
}

// Cuts a time of day off the text, so "2024-03-05T10:30" gives "2024-03-05". It does not check the
// date; payment_fields parses it afterwards.
std::string day_field(const json& body, const char* key) {
    auto text = key_of(body, key);
    return text.substr(0, 10);
}

// The fields a create or an edit stores; `stored` is the payment being edited.
json payment_fields(db::Session& session, std::int64_t company_id, const json& body, const json* stored) {
    if (!body.is_object()) bad_request("Ödeme bilgileri eksik.");
    auto method = method_of(session, company_id, body);
    auto [bank, cash] = accounts_of(session, company_id, body, method);
    auto today_text = plan::format_date(today());
    auto date = day_field(body, "transaction_date");
    if (date.empty()) bad_request("Ödeme tarihini belirtin.");
    if (!plan::parse_date(date)) bad_request("Ödeme tarihini belirtin.");
    // The dates are compared as text, which gives the right order because they are written year
    // first with fixed widths. Today itself is allowed.
    if (date > today_text) bad_request("Bugünkü tarihten sonra bir tarih seçilemez.");
    // Stays empty for other methods, so an edit that leaves the maturity method also clears the
    // stored maturity date.
    std::string expiration;
    if (method.id == k_maturity_method) {
        expiration = day_field(body, "expiration_date");
        if (expiration.empty() || !plan::parse_date(expiration))
            bad_request("Lütfen vade tarihini belirtin.");
        // A maturity date stored earlier stays valid once it has passed.
        bool unchanged = stored && day_field(*stored, "expiration_date") == expiration;
        // Today is accepted. A past date passes when it equals the stored one, so the note of a
        // payment that matured last month can still be edited; on a create there is no stored
        // payment and a past date is refused.
        if (expiration < today_text && !unchanged)
            bad_request("Lütfen vade tarihini gelecek tarih olarak belirtin.");
    }
    auto amount = finance::amount_of(body, "price", "Lütfen ödeme tutarını belirtin.");
    auto note = trim(text_field(body, "payment_note").value_or(""));
    // The length is counted in characters, not bytes: "şş" takes four bytes but is two characters,
    // and so too short.
    if (utf8_length(note) < 3) bad_request("Ödeme notu belirtin.");
    if (utf8_length(note) > 2000) bad_request("Ödeme notu en fazla 2000 karakter olabilir.");
    // The amount is stored twice from the same value: whole kurus for the sums and lira for
    // reading. The method's name is copied in beside its id, so lists need no lookup of the
    // method.
    return {{"payment_method_id", method.id},
            {"payment_method", {{"id", method.id}, {"name", method.row.value("name", "")}}},
            {"bank_id", bank},
            {"cash_id", cash},
            {"transaction_date", date},
            {"expiration_date", expiration},
            {"price_kurus", amount},
            {"price", money::lira(amount)},
            {"payment_note", note}};
}

// The ticked instalments of a create body, as numbers in the order ticked; each must be an open row of the
// student's own plan.
json selection_of(const json& body, const std::vector<PlanRow>& plan) {
    auto out = json::array();
    auto it = body.find("selectedInstallments");
    // No list means no preference, and spread then fills the plan from its first instalment.
    if (it == body.end() || it->is_null()) return out;
    if (!it->is_array()) bad_request("Seçilen taksitler okunamadı.");
    for (const auto& item : *it) {
        // An entry may be a plain number or an instalment object carrying installmentNo; either
        // way the number alone is kept.
        auto number = item.is_object() ? http::json_integer(item.value("installmentNo", json()))
                                       : http::json_integer(item);
        // The number must exist in this student's plan. One that is already covered does no harm,
        // because spread takes nothing for it and passes the money on to other rows.
        bool known = number && std::any_of(plan.begin(), plan.end(),
                                           [&](const PlanRow& row) { return row.number == *number; });
        if (!known) bad_request("Seçilen taksit bu öğrencinin ödeme planında bulunmuyor.");
        // A number ticked twice is stored once, at its first position.
        if (std::find(out.begin(), out.end(), json(*number)) == out.end()) out.push_back(*number);
    }
    return out;
}

// The short form of the student sent with each payment in the list. When no unique_id is stored
// the record's id takes its place.
json registration_brief(const json& registration) {
    return {{"name_lastname", registration.value("name_lastname", json(""))},
            {"address", registration.value("address", json(""))},
            {"unique_id", registration.value("unique_id", registration.value("id", json()))},
            {"created_at", registration.value("created_at", json(""))}};
}

// Works on its own copy of the record. The kurus figure is removed because the answer carries the
// lira price, and a missing transfer mark is filled in as false so the field is present in each
// row.
json payment_view(json payment, const std::optional<json>& registration) {
    payment.erase("price_kurus");
    if (registration) payment["registration"] = registration_brief(*registration);
    if (!payment.contains("is_transfered")) payment["is_transfered"] = false;
    return payment;
}

// The success mark and the message are set last, so they win over fields of the same name in the
// extra data.
http::Response ok(std::string message, json extra = json::object()) {
    extra["success"] = true;
    extra["message"] = std::move(message);
    return http::Response::json(200, extra);
}

// An unknown student, one of another institution and one whose state is not "certain" get the same
// refusal, so no payment can be created for them.
json certain_registration(db::Session& session, std::int64_t company_id, const json& body) {
    auto id = http::json_integer(body.value("registration_id", json()));
    if (!id || *id <= 0) bad_request("Öğrenci seçin.");
    auto registration = db::records::find(session, k_registrations, company_id, *id);
    if (!registration || registration->value("state", "") != "certain") bad_request("Öğrenci seçin.");
    return *registration;
}

// The checks, the payment, its journal entry, its allocations and the optional invoice draft run
// before a single commit. A refusal at any step leaves by exception before that commit, so no
// payment is kept without its posting.
http::Response create_payment(http::Call& call) {
    auto company_id = call.company_id("payment_id");
    const auto& body = call.body();
    auto tx = call.app.db().transaction();
    auto registration = certain_registration(tx, company_id, body);
    auto registration_id = int_of(registration, "id");
    auto fields = payment_fields(tx, company_id, body, nullptr);
    // The ticked numbers are checked against the plan read in this transaction, the same plan
    // settle_new spreads the money over a moment later.
    auto selected = selection_of(body, plan_rows(tx, company_id, registration_id));
    fields["registration_id"] = registration_id;
    fields["name_lastname"] = registration.value("name_lastname", json(""));
    fields["selectedInstallments"] = selected;
    fields["differentPrice"] =
        body.value("differentPrice", json(false)).is_boolean() ? body["differentPrice"] : json(false);
    fields["is_transfered"] = false;
    auto record = db::records::insert(tx, finance::k_payments, company_id, fields);
    // Needs the inserted record, as its id ties together the journal entry and the allocations.
    payments::settle_new(tx, company_id, record);
    // With the invoice switch on, the payment is kept only together with its draft invoice.
    std::string invoice_number;
    // Drafted before the commit on purpose: if the draft fails with an exception, the commit is
    // not reached and the payment is not kept.
    if (body.value("invoicePermission", json(false)) == json(true))
        invoice_number = earchive_invoices::draft_for_payment(tx, call.app, company_id, record, registration);
    try {
        tx.commit();
    } catch (...) {
        // A failed commit undoes the database work but not the draft already made, so the draft is
        // withdrawn here before the error goes on to the caller.
        if (!invoice_number.empty()) earchive_invoices::withdraw_draft(call.app, company_id, invoice_number);
        throw;
    }
    json answer{{"id", record["id"]}};
    if (!invoice_number.empty()) answer["invoice_number"] = invoice_number;
    return ok("Ödeme başarıyla oluşturuldu.", answer);
}

http::Response update_payment(http::Call& call) {
    auto company_id = call.company_id("payment_id");
    const auto& body = call.body();
    auto id = finance::id_of(body.value("id", json()), "Ödeme bulunamadı.");
    auto tx = call.app.db().transaction();
    auto stored = find_payment(tx, company_id, id);
    // A transferred payment accepts no edit at all, not even of its note, unlike the online and
    // invoiced ones below.
    if (stored.value("is_transfered", false))
        conflict("Daha önce virman işlemi yapılmış bir ödeme güncellenemez.");
    // The stored payment is passed along so that its own maturity date may be kept after it has
    // passed.
    auto fields = payment_fields(tx, company_id, body, &stored);
    // Online and invoiced payments stay open for changes such as the note or the date. They are
    // refused when the amount, the method or the account differs from what is stored.
    if (is_online(stored) || is_invoiced(stored)) {
        // The stored amount goes through price_kurus, so a record that holds just the lira price
        // is compared in the same unit as the new one.
        bool moved = fields["price_kurus"] != price_kurus(stored) ||
                     fields["payment_method_id"] != int_of(stored, "payment_method_id") ||
                     fields["bank_id"] != stored.value("bank_id", json(nullptr)) ||
                     fields["cash_id"] != stored.value("cash_id", json(nullptr));
        // One of the two conditions above holds, so locked_reason has a text to give and reading
        // it is valid.
        if (moved) conflict(*locked_reason(stored));
    }
    auto updated = db::records::update(tx, finance::k_payments, company_id, id, fields);
    // The journal entry is built from the record after the update, so it carries the new amount,
    // day and account.
    ledger::repost(tx, company_id, ledger::Kind::Payment, id, payments::postings(tx, *updated));
    // The student is taken from the stored payment; the fields of an edit hold no registration id,
    // so an edit cannot hand a payment to another student. A new amount can shift the shares of
    // that student's later payments, hence the rebuild.
    payments::reallocate(tx, company_id, int_of(stored, "registration_id"));
    tx.commit();
    return ok("Ödeme başarıyla güncellendi.");
}

std::vector<std::int64_t> ids_of(const json& body) {
    auto it = body.find("ids");
    if (it == body.end() || !it->is_array() || it->empty()) bad_request("Lütfen ödeme seçin.");
    std::vector<std::int64_t> ids;
    for (const auto& item : *it) {
        auto id = finance::id_of(item, "Ödeme bulunamadı.");
        // Repeated ids are dropped. With [5, 5] the second round of a delete would no longer find
        // payment 5 and would refuse the whole call, and the counts in the answer would be too
        // high.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

// Removes the payments (all or none): a locked one refuses the whole call.
std::int64_t delete_payments(db::Session& tx, std::int64_t company_id, const std::vector<std::int64_t>& ids) {
    // Collects the affected students once each, so ten deleted payments of one student cause one
    // rebuild of the allocations instead of ten.
    std::set<std::int64_t> registrations;
    for (auto id : ids) {
        auto payment = find_payment(tx, company_id, id);
        // The exception leaves before the caller's commit, so payments already removed in this
        // loop are not lost when a later one is locked. The id in the message tells the user which
        // one stopped the call.
        if (auto reason = locked_reason(payment)) conflict(std::to_string(id) + " nolu ödeme: " + *reason);
        db::records::remove(tx, finance::k_payments, company_id, id);
        // The money leaves the register or bank account again, in the same transaction that
        // removes the payment.
        ledger::reverse(tx, company_id, ledger::Kind::Payment, id);
        registrations.insert(int_of(payment, "registration_id"));
    }
    // Runs after the loop because the spread has to see the final set of payments; an earlier
    // rebuild could still count one that is about to go.
    for (auto registration_id : registrations) payments::reallocate(tx, company_id, registration_id);
    return static_cast<std::int64_t>(ids.size());
}

http::Response delete_payment(http::Call& call) {
    auto company_id = call.company_id("payment_id");
    auto id = finance::id_of(call.body().value("id", json()), "Ödeme bulunamadı.");
    auto tx = call.app.db().transaction();
    auto payment = find_payment(tx, company_id, id);
    // Checked here first so that a single delete gets the plain reason; delete_payments would put
    // the payment's number in front of it.
    if (auto reason = locked_reason(payment)) conflict(*reason);
    delete_payments(tx, company_id, {id});
    tx.commit();
    return ok("Ödeme başarıyla silindi.");
}

http::Response bulk_delete(http::Call& call) {
    auto company_id = call.company_id("payment_id");
    auto ids = ids_of(call.body());
    auto tx = call.app.db().transaction();
    // The deletion runs in one transaction, so either all the chosen payments go or none does.
    auto count = delete_payments(tx, company_id, ids);
    tx.commit();
    return ok(std::to_string(count) + " adet ödeme başarıyla silindi.", {{"deletedCount", count}});
}

http::Response bulk_update_method(http::Call& call) {
    auto company_id = call.company_id("payment_id");
    const auto& body = call.body();
    auto ids = ids_of(body);
    auto tx = call.app.db().transaction();
    // The method and the account are checked once, before the loop, since they are the same for
    // each chosen payment.
    auto method = method_of(tx, company_id, body);
    auto [bank, cash] = accounts_of(tx, company_id, body, method);
    for (auto id : ids) {
        auto payment = find_payment(tx, company_id, id);
        // One locked payment refuses the whole call, and the payments already changed are not
        // committed.
        if (auto reason = locked_reason(payment)) conflict(std::to_string(id) + " nolu ödeme: " + *reason);
        json fields{{"payment_method_id", method.id},
                    {"payment_method", {{"id", method.id}, {"name", method.row.value("name", "")}}},
                    {"bank_id", bank},
                    {"cash_id", cash}};
        // Clears the maturity date when the new method does not use one, as payment_fields does
        // for a single edit.
        if (method.id != k_maturity_method) fields["expiration_date"] = "";
        auto updated = db::records::update(tx, finance::k_payments, company_id, id, fields);
        // The updated record still has its amount and day, so reposting moves the same money to
        // the new account. The allocations need no rebuild, because neither the amounts nor the
        // ticked instalments change.
        ledger::repost(tx, company_id, ledger::Kind::Payment, id, payments::postings(tx, *updated));
    }
    tx.commit();
    auto count = static_cast<std::int64_t>(ids.size());
    return ok(std::to_string(count) + " adet ödemenin ödeme yöntemi güncellendi.", {{"updatedCount", count}});
}

// A missing parameter and a blank one mean the same, no filter, so an empty box in a form does not
// narrow a list.
std::optional<std::string> query_text(const http::Call& call, const char* key) {
    auto value = call.query.get(key);
    if (!value) return std::nullopt;
    auto text = trim(*value);
    if (text.empty()) return std::nullopt;
    return text;
}

// Zero means the filter is not set; it cannot clash with a real id because ids must be positive. A
// value that is present but not a positive number is refused rather than ignored.
std::int64_t query_id(const http::Call& call, const char* key, const char* message) {
    auto text = query_text(call, key);
    if (!text) return 0;
    auto id = http::parse_integer(*text);
    if (!id || *id <= 0) bad_request(message);
    return *id;
}

http::Response list_payments(http::Call& call) {
    auto company_id = call.company_id("payment_id");
    // Every filter on a top-level field goes through the field index, so a first page stays quick however
    // many payments the institution holds.
    FilteredList list(finance::k_payments, company_id);
    // The field index holds its values as text, so ids are turned into text before they are
    // compared.
    if (auto id = query_id(call, "registration_id", "Öğrenci geçersiz."))
        list.where_field("registration_id", "value = ?", {std::to_string(id)});
    if (auto id = query_id(call, "payment_method_id", "Ödeme yöntemi geçersiz."))
        list.where_field("payment_method_id", "value = ?", {std::to_string(id)});
    // Days of the payment, both ends included.
    struct DayBound {
        const char* key;
        SqlCondition condition;
    };
    // Either bound may be given alone. The comparison uses the first ten characters, so a stored
    // time of day does not push a payment out of its last day.
    for (const auto& [key, condition] : {DayBound{"start_date", "substr(value, 1, 10) >= ?"},
                                         DayBound{"end_date", "substr(value, 1, 10) <= ?"}}) {
        auto text = query_text(call, key);
        if (!text) continue;
        auto day = text->substr(0, 10);
        if (!plan::parse_date(day)) bad_request("Tarih geçersiz.");
        list.where_field("transaction_date", condition, {day});
    }
    if (auto text = query_text(call, "expiration_date")) {
        auto day = text->substr(0, 10);
        if (!plan::parse_date(day)) bad_request("Vade tarihi geçersiz.");
        list.where_field("expiration_date", "substr(value, 1, 10) = ?", {day});
    }
    // The id sits inside the marketplace object, so it is read from the record's JSON instead of
    // the index. The cast lets it match whether it was stored as a number or as text.
    if (auto provider_id = query_text(call, "marketplace_payment_id"))
        list.where("CAST(json_extract(r.data, '$.marketplace.payment_id') AS TEXT) = ?", {*provider_id});
    // Keeps payments that carry a maturity date at all, past or future; a value other than "true"
    // leaves the list unfiltered.
    if (call.query.get("is_active_expire_date").value_or("") == "true")
        list.where_field("expiration_date", "coalesce(value, '') <> ''");
    // A payment has no period of its own, so the filter goes through its student: the inner query
    // finds the registrations of the period, and their ids are cast to text to match the indexed
    // value.
    if (auto period = query_id(call, "active_period", "Dönem geçersiz."))
        list.where_field(
            "registration_id",
            "value IN (SELECT CAST(record_id AS TEXT) FROM record_fields WHERE collection = ? AND "
            "company_id = ? AND name = 'active_period' AND value = ?)",
            {std::string{k_registrations}, company_id, std::to_string(period)});
    list.order_by_field("transaction_date");
    auto session = call.app.db().reader();
    auto [answer, ids] = list.page(session, call);
    // Keeps each student read for this page, so several payments of one student cost one lookup. A
    // registration that was not found is remembered too, as an empty value, and its payments are
    // shown without student details.
    std::map<std::int64_t, std::optional<json>> registrations;
    for (auto id : ids) {
        auto payment = db::records::find(session, finance::k_payments, company_id, id);
        if (!payment) continue;
        auto registration_id = int_of(*payment, "registration_id");
        auto found = registrations.find(registration_id);
        if (found == registrations.end())
            found = registrations
                        .emplace(registration_id,
                                 db::records::find(session, k_registrations, company_id, registration_id))
                        .first;
        answer.results.push_back(payment_view(*payment, found->second));
    }
    return http::Response::json(200, answer.envelope());
}

// --- the overdue and completed lists: one pass over the institution's students ---

struct StudentFigures {
    // The whole stored registration travels with the figures, so the lists can take names, phone
    // and token from it. The fee, paid and overdue amounts beside it are in kurus.
    json registration;
    std::int64_t fee = 0;
    std::int64_t paid = 0;
    std::int64_t payment_count = 0;
    std::string last_payment_date;
    // This and the fields below are filled from the plan; zero means nothing is overdue. The
    // number, due date and days late describe the first overdue instalment, while the amount
    // covers them all.
    std::int64_t overdue = 0;
    std::int64_t first_overdue_no = 0;
    std::string first_overdue_due;
    std::int64_t days_late = 0;
};

// Builds the figures in steps: the students that pass the period filter go into by_id first, then
// three grouped or ordered queries add payments, coverage and debt. Rows of students outside by_id
// are skipped, so the filter needs no repeating in the SQL.
std::vector<StudentFigures> student_figures(db::Session& session, std::int64_t company_id,
                                            std::int64_t period, bool active_periods_only) {
    std::set<std::int64_t> active_periods;
    for (const auto& row : db::records::all(session, "periods", company_id))
        if (row.value("is_active", false)) active_periods.insert(int_of(row, "id"));
    db::ListQuery query;
    query.order = db::SortOrder::Ascending;
    query.filters.emplace_back("state", "certain");
    std::map<std::int64_t, StudentFigures> by_id;
    for (const auto& registration : db::records::list_every(session, k_registrations, company_id, query)) {
        auto registration_period = int_of(registration, "active_period");
        // A period asked for by id decides alone, even when it is not active. The active-period
        // rule applies when none is given.
        if (period && registration_period != period) continue;
        if (!period && active_periods_only && !active_periods.contains(registration_period)) continue;
        StudentFigures figures;
        figures.registration = registration;
        figures.fee = plan::kurus_of(registration.value("registration_fee", json(0))).value_or(0);
        by_id.emplace(int_of(registration, "id"), std::move(figures));
    }
    // Sums straight from the field index: parsing every payment, allocation and instalment of a large
    // institution on each call would cost seconds.
    auto paid = session.prepare(R"sql(
SELECT CAST(r.value AS INTEGER), COUNT(*),
       SUM(COALESCE(CAST(k.value AS INTEGER), CAST(ROUND(CAST(p.value AS REAL) * 100) AS INTEGER), 0)),
       MAX(COALESCE(d.value, ''))
FROM record_fields r
LEFT JOIN record_fields k ON k.record_id = r.record_id AND k.name = 'price_kurus'
LEFT JOIN record_fields p ON p.record_id = r.record_id AND p.name = 'price'
LEFT JOIN record_fields d ON d.record_id = r.record_id AND d.name = 'transaction_date'
WHERE r.collection = ? AND r.company_id = ? AND r.name = 'registration_id'
GROUP BY r.value)sql");
    // The query follows price_kurus: the kurus field first, else the lira price times 100,
    // rounded, so 12.5 becomes 1250. The left joins keep a payment in the count even when one of
    // these fields is absent.
    paid.bind_all(std::string{finance::k_payments}, company_id);
    while (paid.step()) {
        auto it = by_id.find(paid.int64(0));
        if (it == by_id.end()) continue;
        it->second.payment_count = paid.int64(1);
        it->second.paid = paid.int64(2);
        it->second.last_payment_date = paid.text(3);
    }
    // Kurus covered so far, keyed by student and instalment number, for the plan pass below.
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> covered;
    // Credit is left out here because its instalment number is null; it would not reduce the debt
    // of any instalment.
    auto shares = session.prepare(R"sql(
SELECT CAST(r.value AS INTEGER), CAST(n.value AS INTEGER), SUM(CAST(a.value AS INTEGER))
FROM record_fields r
JOIN record_fields a ON a.record_id = r.record_id AND a.name = 'amount_kurus'
JOIN record_fields n ON n.record_id = r.record_id AND n.name = 'installmentNo'
WHERE r.collection = ? AND r.company_id = ? AND r.name = 'registration_id' AND n.value IS NOT NULL
GROUP BY 1, 2)sql");
    shares.bind_all(std::string{payments::k_allocations}, company_id);
    while (shares.step()) covered[{shares.int64(0), shares.int64(1)}] = shares.int64(2);
    auto now = today();
    auto rows = session.prepare(R"sql(
SELECT CAST(r.value AS INTEGER), CAST(n.value AS INTEGER), COALESCE(CAST(a.value AS INTEGER), 0),
       COALESCE(d.value, '')
FROM record_fields r
JOIN record_fields n ON n.record_id = r.record_id AND n.name = 'installmentNo'
LEFT JOIN record_fields a ON a.record_id = r.record_id AND a.name = 'amount_kurus'
LEFT JOIN record_fields d ON d.record_id = r.record_id AND d.name = 'lastPaymentDate'
WHERE r.collection = ? AND r.company_id = ? AND r.name = 'registration_id'
ORDER BY 1, 2)sql");
    // The rows come ordered by student and instalment number, which the loop relies on to find
    // each student's first overdue instalment.
    rows.bind_all(std::string{k_installments}, company_id);
    while (rows.step()) {
        auto id = rows.int64(0);
        auto it = by_id.find(id);
        if (it == by_id.end()) continue;
        auto number = rows.int64(1);
        // A pair without allocations reads as 0, which leaves the full instalment open.
        auto open = rows.int64(2) - covered[{id, number}];
        auto due_text = rows.text(3);
        auto due = plan::parse_date(due_text);
        // The same test as in overdue_of: still open, a readable due date, and at least one full
        // day past it. The two must change together, or the overdue list and the notices would
        // disagree about a student.
        if (open <= 0 || !due || plan::days_between(*due, now) <= 0) continue;
        auto& figures = it->second;
        figures.overdue += open;
        if (figures.first_overdue_no == 0) {
            figures.first_overdue_no = number;
            figures.first_overdue_due = due_text;
            figures.days_late = plan::days_between(*due, now);
        }
    }
    std::vector<StudentFigures> out;
    out.reserve(by_id.size());
    // The map hands the students over in order of registration id, which debt_list keeps for rows
    // that tie in its sort.
    for (auto& [id, figures] : by_id) out.push_back(std::move(figures));
    return out;
}

std::string folded(std::string text) {
    // The cast to unsigned char is required: the bytes of Turkish letters can be negative as plain
    // char, and tolower is undefined for such values.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Expects a page and a limit of at least 1, which both callers ensure by clamping. The total
// counts the rows of the whole list, not those on the page.
json page_envelope(const std::vector<json>& rows, std::int64_t page, std::int64_t limit) {
    db::Page answer;
    answer.page = page;
    answer.limit = limit;
    answer.total = static_cast<std::int64_t>(rows.size());
    // Both ends are held within the list: 25 rows at limit 10 give rows 20 to 24 on page 3, and
    // page 4 is empty rather than out of range.
    auto from = std::min<std::size_t>(rows.size(), static_cast<std::size_t>((page - 1) * limit));
    auto to = std::min<std::size_t>(rows.size(), from + static_cast<std::size_t>(limit));
    for (auto i = from; i < to; ++i) answer.results.push_back(rows[i]);
    return answer.envelope();
}

http::Response debt_list(http::Call& call) {
    auto company_id = call.company_id();
    auto page = std::max<std::int64_t>(call.query.integer("page").value_or(1), 1);
    auto limit = std::clamp<std::int64_t>(call.query.integer("limit").value_or(10), 1, 100000);
    auto period = query_id(call, "active_period", "Dönem geçersiz.");
    // Active periods are the default; the value "false" alone widens the list to the others.
    bool active_only = call.query.get("is_active_period").value_or("true") != "false";
    auto search = folded(query_text(call, "search").value_or(""));
    auto sort_by = call.query.get("sort_by").value_or("day_difference");
    bool ascending = call.query.get("sort_dir").value_or("desc") == "asc";
    auto session = call.app.db().reader();
    auto figures = student_figures(session, company_id, period, active_only);
    std::vector<StudentFigures> overdue;
    // Students without overdue money drop out first, then those whose name does not contain the
    // search text. Both sides of that comparison are folded the same way.
    for (auto& row : figures) {
        if (row.overdue <= 0) continue;
        if (!search.empty() &&
            folded(row.registration.value("name_lastname", std::string{})).find(search) == std::string::npos)
            continue;
        overdue.push_back(std::move(row));
    }
    // A sort_by other than "balance" sorts by days late. The stable sort keeps tied students in
    // the same order from call to call, so a student does not jump between pages.
    std::stable_sort(overdue.begin(), overdue.end(), [&](const auto& a, const auto& b) {
        auto key_a = sort_by == "balance" ? a.overdue : a.days_late;
        auto key_b = sort_by == "balance" ? b.overdue : b.days_late;
        return ascending ? key_a < key_b : key_a > key_b;
    });
    std::int64_t total = 0;
    std::int64_t days = 0;
    std::int64_t never_paid = 0;
    std::vector<json> rows;
    for (const auto& row : overdue) {
        // The totals run over the filtered list before it is cut into pages, so the statistics are
        // the same on each page.
        total += row.overdue;
        days += row.days_late;
        if (row.paid == 0) ++never_paid;
        // Here lastpaymentdate is the due date of the first overdue instalment, not the day of a
        // payment. The instalment number and the paid amount are sent as text, the days late as a
        // number.
        json out{{"registration_id", row.registration["id"]},
                 {"name_lastname", row.registration.value("name_lastname", json(""))},
                 {"parent_phone", row.registration.value("parent_phone", json(""))},
                 {"lastpaymentdate", row.first_overdue_due},
                 {"balance", plan::lira(row.overdue)},
                 {"day_difference", row.days_late},
                 {"firtinstallmentno", std::to_string(row.first_overdue_no)},
                 {"paidamount", money::lira(row.paid).dump()}};
        // The token is added when there is one, so the panel can tell who would get a push;
        // create_notice reads it again from the stored registration.
        if (auto token = key_of(row.registration, "parent_notification_token"); !token.empty())
            out["notification_token"] = token;
        rows.push_back(std::move(out));
    }
    auto answer = page_envelope(rows, page, limit);
    auto count = static_cast<std::int64_t>(overdue.size());
    // The average delay is rounded to the nearest day with halves going up: 7 days over 2 students
    // gives (14 + 2) / 4 = 4. An empty list gives 0, which also avoids dividing by zero.
    answer["stats"] = {{"total_balance", plan::lira(total)},
                       {"avg_delay", count == 0 ? 0 : (days * 2 + count) / (count * 2)},
                       {"never_paid_count", never_paid}};
    return http::Response::json(200, answer);
}

// An empty result means no bound. An amount that cannot be read is refused, so a mistyped limit
// does not quietly return the whole list.
std::optional<std::int64_t> query_kurus(const http::Call& call, const char* key) {
    auto text = query_text(call, key);
    if (!text) return std::nullopt;
    auto amount = money::parse_text(*text);
    if (!amount.ok()) bad_request("Tutar geçersiz.");
    return amount.kurus;
}

http::Response completed_list(http::Call& call) {
    auto company_id = call.company_id();
    auto page = std::max<std::int64_t>(call.query.integer("page").value_or(1), 1);
    auto limit = std::clamp<std::int64_t>(call.query.integer("limit").value_or(10), 1, 100000);
    auto period = query_id(call, "active_period", "Dönem geçersiz.");
    auto min_fee = query_kurus(call, "min_fee");
    auto max_fee = query_kurus(call, "max_fee");
    // The count is read when the parameter has a text; a blank one sets no bound.
    auto min_count =
        query_text(call, "min_payment_count") ? call.query.integer("min_payment_count") : std::nullopt;
    auto max_count =
        query_text(call, "max_payment_count") ? call.query.integer("max_payment_count") : std::nullopt;
    auto session = call.app.db().reader();
    std::map<std::int64_t, std::string> period_names;
    for (const auto& row : db::records::all(session, "periods", company_id))
        period_names[int_of(row, "id")] = row.value("name", "");
    // Active and past periods are both included, because a student who paid in full in an earlier
    // year still belongs in this list.
    auto figures = student_figures(session, company_id, period, false);
    std::vector<json> rows;
    std::int64_t total_fee = 0;
    std::int64_t total_paid = 0;
    // The latest payment comes first. The dates compare as text because they are written year
    // first, and a student without payments, whose date is empty, sorts last.
    std::sort(figures.begin(), figures.end(),
              [](const auto& a, const auto& b) { return a.last_payment_date > b.last_payment_date; });
    for (const auto& row : figures) {
        // A student without a fee is not counted as completed, although 0 paid would cover 0.
        // Paying exactly the fee is enough, and so is paying more.
        if (row.fee <= 0 || row.paid < row.fee) continue;
        // The bounds include their own value: a minimum fee of 500000 kurus keeps a student whose
        // fee is exactly that.
        if ((min_fee && row.fee < *min_fee) || (max_fee && row.fee > *max_fee)) continue;
        if ((min_count && row.payment_count < *min_count) || (max_count && row.payment_count > *max_count))
            continue;
        // The sums cover the rows that passed the filters, before paging, to match the student
        // count below.
        total_fee += row.fee;
        total_paid += row.paid;
        auto period_id = int_of(row.registration, "active_period");
        auto name = period_names.find(period_id);
        // A student whose period is not among the institution's periods gets a null period and
        // stays in the list.
        rows.push_back({{"id", row.registration["id"]},
                        {"name_lastname", row.registration.value("name_lastname", json(""))},
                        {"period", name == period_names.end() ? json(nullptr) : json{{"name", name->second}}},
                        {"registration_fee", plan::lira(row.fee)},
                        {"total_paid", plan::lira(row.paid)},
                        {"payment_count", row.payment_count},
                        {"last_payment_date", row.last_payment_date}});
    }
    auto answer = page_envelope(rows, page, limit);
    answer["stats"] = {{"total_registration_fee", plan::lira(total_fee)},
                       {"total_paid", plan::lira(total_paid)},
                       {"student_count", static_cast<std::int64_t>(rows.size())}};
    return http::Response::json(200, answer);
}

}  // namespace

// Ties each route to the right it needs: reading asks for the area itself, while changes ask for
// its create, edit or delete action. The notice, invoice file and online payment routes are added
// from here too, so one call registers them together.
void register_payments(http::Router& router) {
    using http::Action;
    using http::needs;
    constexpr const char* area = "ROLE_FINANCE_PAYMENT";
    router.post("/payments/create", needs(area, Action::Create), create_payment);
    // A collection with the invoice switch on waits on the tax portal.
    router.on_work_pool("POST", "/payments/create");
    router.post("/payments/update", needs(area, Action::Edit), update_payment);
    router.post("/payments/delete", needs(area, Action::Delete), delete_payment);
    router.post("/payments/bulk-delete", needs(area, Action::Delete), bulk_delete);
    // Moving payments to another method moves their money between accounts: an edit.
    router.post("/payments/bulk-update-method", needs(area, Action::Edit), bulk_update_method);
    router.get("/payments/list", needs(area), list_payments);
    // Either right opens the overdue list, so staff who follow up debts can read it without access
    // to the payments themselves. Sending and listing notices asks for the overdue right, in
    // register_notices.
    const auto overdue_readers = http::needs_any({"ROLE_FINANCE_PAYMENT_OVERDUE_PAYMENTS", area});
    router.get("/payments/debt/list", overdue_readers, debt_list);
    router.get("/payments/completed/list", needs(area), completed_list);
    payments::register_notices(router);
    payments::register_invoice_files(router);
    online_payments::register_routes(router);
}

}  // namespace kelvora::api
