// The end-of-day report over a range of Turkish calendar days: every income and expense of the range, and
// each register's and bank account's income, expense and closing balance, all summed from the journal.
//
// Transfers move money between the institution's own accounts, so they count in each account's income and
// expense (opening + income - expense = closing) but not in the institution's totals.
#include "api/finance_common.h"
#include "api/money.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "ledger/turkish_time.h"

namespace kelvora::api {

namespace {

using ledger::Kind;
using nlohmann::json;

// Answers one request with the movements of a day range and the state of each account at its end.
// After the two days are checked, the journal is read through one session in two ways: without
// transfers for the income and expense lines and their totals, and with transfers for the figures
// per account. Each movement becomes a line through report_entry, which goes back to the source
// record for its description and shares a map of account labels across calls. The cash and bank
// totals are gathered while the account lists are built, so they are added to the answer last.
std::string required_day(const json& body, const char* key) {
    auto text = trim(text_field(body, key).value_or(""));
    if (text.empty()) bad_request("Tarih seçin.");
    auto day = text.substr(0, 10);
    if (!ledger::parse_day(day)) bad_request("Tarih geçersiz.");
    return day;
}

// One line of the incomes or expenses: what it was, where the money went or came from.
json report_entry(db::Session& session, std::int64_t company_id, const ledger::Movement& movement,
                  std::map<std::string, std::string>& labels) {
    const auto& key = movement.posting.account_key;
    // Each account is looked up once per report and its label reused. An account that no longer
    // exists is shown by its bare key.
    if (!labels.count(key)) {
        auto account = ledger::find_account(session, company_id, key);
        labels[key] = account ? finance::account_label(*account) : key;
    }
    // These are defaults: a payment or current account record replaces the journal's instant with
    // its own transaction_date, and a payment may also fill in expiration_date.
    json entry{{"price", money::lira(movement.posting.amount)},
               {"method", labels[key]},
               {"transaction_date", movement.posting.at_utc},
               {"expiration_date", nullptr}};
    switch (movement.kind) {
        case Kind::IncomeExpense: {
            auto record =
                db::records::find(session, finance::k_income_expenses, company_id, movement.source_id);
            // Two lookups in a chain, entry then type. If either is missing, the line keeps its
            // amount and account and gets empty text.
            auto type = record ? db::records::find(session, finance::k_income_expense_types, company_id,
                                                   record->value("type_id", std::int64_t{0}))
                               : std::nullopt;
            entry["type"] = type ? type->value("type_name", "") : "";
            entry["description"] = record ? record->value("description", "") : "";
            break;
        }
        case Kind::Payment: {
            auto record = db::records::find(session, finance::k_payments, company_id, movement.source_id);
            entry["type"] = "Öğrenci Ödemesi";
            entry["description"] = record ? record->value("payment_note", "") : "";
            if (record && record->contains("expiration_date"))
                entry["expiration_date"] = (*record)["expiration_date"];
            if (record && record->contains("transaction_date"))
                entry["transaction_date"] = (*record)["transaction_date"];
            break;
        }
        case Kind::CurrentAccount: {
            auto record =
                db::records::find(session, "current_account_activities", company_id, movement.source_id);
            entry["type"] = "Cari Hesap Hareketi";
            entry["description"] = record ? record->value("description", "") : "";
            if (record && record->contains("transaction_date"))
                entry["transaction_date"] = (*record)["transaction_date"];
            break;
        }
        // The caller's range leaves transfers out, so this case just completes the switch.
        case Kind::Transfer:
            break;
    }
    return entry;
}

http::Response end_of_day_report(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto start = required_day(body, "start_date");
    auto end = required_day(body, "end_date");
    // Text comparison is enough for zero-padded YYYY-MM-DD days. Equal days pass and give a report
    // of one day.
    if (start > end) bad_request("Başlangıç tarihi, bitiş tarihinden büyük olamaz");

    auto session = call.app.db().reader();
    // The lines and the totals both use this range, so a transfer appears in neither.
    auto in_range = ledger::day_range(start, end, {Kind::Transfer});
    json incomes = json::array(), expenses = json::array();
    std::map<std::string, std::string> labels;
    std::int64_t total = 0;
    auto rows = ledger::movements(session, company_id, in_range, 1, 100000, &total);
    // Oldest first, as the day went.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto entry = report_entry(session, company_id, *it, labels);
        (it->posting.direction == ledger::k_in ? incomes : expenses).push_back(std::move(entry));
    }
    auto totals = ledger::sums(session, company_id, in_range);

    // No kind is left out here, so transfers count in each account's own income and expense.
    auto moved = ledger::sums_by_account(session, company_id, ledger::day_range(start, end));
    // With no start day, this sums everything up to the end day, which is the closing balance. An
    // account holding 1000 before the range, with 300 in and 200 out during it, shows 300 and 200
    // from moved and 1100 from closing.
    auto closing = ledger::sums_by_account(session, company_id, ledger::day_range(std::nullopt, end));
    ledger::Kurus cash_total = 0, bank_total = 0;
    // Builds the list for one kind of account and adds each closing balance to sum. It walks the
    // account records rather than the journal, so an account without movements is still listed,
    // with zeros.
    auto accounts_report = [&](std::string_view collection, const char* name_key, const char* infos_key,
                               ledger::Kurus& sum) {
        auto list = json::array();
        for (const auto& account : db::records::all(session, collection, company_id)) {
            auto key = account.value("unique_id", "");
            // Testing with count first keeps operator[] from adding empty entries to the maps.
            auto in = moved.count(key) ? moved[key] : ledger::Sums{};
            auto balance = closing.count(key) ? closing[key].balance() : 0;
            sum += balance;
            list.push_back({{"id", account["id"]},
                            {"unique_id", key},
                            {name_key, account.value(name_key, "")},
                            {infos_key, json::array({{{"income", money::lira(in.income)},
                                                      {"expense", money::lira(in.expense)},
                                                      {"balance", money::lira(balance)}}})}});
        }
        return list;
    };
    json report{
        {"incomeReport", incomes},
        {"expenseReport", expenses},
        {"cashesReport", accounts_report(ledger::k_cash_collection, "name", "cash_infos", cash_total)},
        {"banksReport", accounts_report(ledger::k_bank_collection, "account_name", "bank_infos", bank_total)},
        {"totalIncome", money::lira(totals.income)},
        {"totalExpense", money::lira(totals.expense)},
        {"start_date", start},
        {"end_date", end}};
    // Set after the object above is built, because the accounts_report calls inside it fill these
    // two sums.
    report["totalCashBalance"] = money::lira(cash_total);
    report["totalBankBalance"] = money::lira(bank_total);
    // The answer is an array holding this one report, not a bare object.
    return http::Response::json(200, json::array({report}));
}

}  // namespace

void register_finance_report(http::Router& router) {
    // The range travels in the body, so this is a POST although it only reads.
    router.post("/payments/end-of-day-report", http::needs("ROLE_FINANCE_PAYMENT_END_OF_DAY_REPORT"),
                end_of_day_report);
}

}  // namespace kelvora::api
