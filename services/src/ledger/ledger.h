#pragma once

#include "db/database.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The money journal. Every movement of money into or out of a cash register or bank account is one row of
// `money_movements`, written in the same transaction as the record that causes it (its source). Balances,
// ledger totals and report figures are sums over these rows; no balance is stored anywhere else.
//
// A source (a payment, an income or expense entry, a current-account movement, a transfer) owns its rows:
// creating it posts them, editing it re-posts them, deleting it reverses them. Callers use only this header.
namespace kelvora::ledger {

// Amounts in whole kuruş (hundredths of a lira).
using Kurus = std::int64_t;
// The largest single movement: the largest amount the services accept anywhere.
inline constexpr Kurus k_max_amount = 100'000'000'000LL * 100;

// What caused a movement; each kind is one of the four ledgers of an account.
enum class Kind { Payment, IncomeExpense, CurrentAccount, Transfer };
inline constexpr std::array k_kinds = {Kind::Payment, Kind::IncomeExpense, Kind::CurrentAccount,
                                       Kind::Transfer};

// The stored name of a kind ("payment", "income_expense", "current_account", "transfer").
std::string_view kind_name(Kind kind);

constexpr int k_in = 1;
constexpr int k_out = -1;

// One movement of a source.
struct Posting {
    std::string account_key;  // "K-…" (cash register) or "B-…" (bank account)
    int direction = k_in;     // k_in: money came into the account, k_out: it left
    Kurus amount = 0;         // above zero
    std::string day;          // the Turkish calendar day the movement counts for, "yyyy-MM-dd"
    std::string at_utc;       // the instant, ISO 8601 UTC

    friend bool operator==(const Posting&, const Posting&) = default;
};

// Writes the source's movements. Refuses (http::ApiError 400) an account key that names no register or
// account of the institution, an amount not above zero, or a day that is not a date. Call it inside the
// transaction that writes the source.
void post(db::Session& session, std::int64_t company_id, Kind kind, std::int64_t source_id,
          const std::vector<Posting>& postings);
// Removes every movement of the source; its money no longer counts anywhere. Returns the rows removed.
int reverse(db::Session& session, std::int64_t company_id, Kind kind, std::int64_t source_id);
// reverse + post: the source was edited.
void repost(db::Session& session, std::int64_t company_id, Kind kind, std::int64_t source_id,
            const std::vector<Posting>& postings);

// The movements a sum or list runs over; every member left empty means "all".
struct Range {
    std::optional<std::string> account_key;
    std::optional<Kind> kind;
    std::optional<std::string> from_day;  // inclusive, "yyyy-MM-dd"
    std::optional<std::string> to_day;    // inclusive
    // Kinds left out (a report's institution totals leave transfers out).
    std::vector<Kind> except;
};

// The movements of one account, of one kind or all.
inline Range account_range(std::string account_key, std::optional<Kind> kind = std::nullopt) {
    Range range;
    range.account_key = std::move(account_key);
    range.kind = kind;
    return range;
}

// The movements of a range of days, optionally leaving some kinds out.
inline Range day_range(std::optional<std::string> from_day, std::optional<std::string> to_day,
                       std::vector<Kind> except = {}) {
    Range range;
    range.from_day = std::move(from_day);
    range.to_day = std::move(to_day);
    range.except = std::move(except);
    return range;
}

struct Sums {
    Kurus income = 0;   // money in
    Kurus expense = 0;  // money out
    [[nodiscard]] Kurus balance() const { return income - expense; }
};

Sums sums(db::Session& session, std::int64_t company_id, const Range& range);
// The same per account key; accounts without movements in the range are absent.
std::map<std::string, Sums> sums_by_account(db::Session& session, std::int64_t company_id,
                                            const Range& range);

// One page of movements (newest first), for the ledgers of an account.
struct Movement {
    std::int64_t id = 0;
    Kind kind = Kind::Payment;
    std::int64_t source_id = 0;
    Posting posting;
};
std::vector<Movement> movements(db::Session& session, std::int64_t company_id, const Range& range,
                                std::int64_t page, std::int64_t limit, std::int64_t* total);

// The movements of one source, in the order posted.
std::vector<Posting> postings_of(db::Session& session, std::int64_t company_id, Kind kind,
                                 std::int64_t source_id);

bool has_movements(db::Session& session, std::int64_t company_id, std::string_view account_key);

// Accounts: a key whose part before the first "-" is "B" is a bank account's; any other is a register's.
enum class AccountType { Cash, Bank };
AccountType account_type_of(std::string_view key);
// The next key of the institution ("K-1", "K-2", … / "B-1", …). A key once given is never given again,
// even after its account is deleted.
std::string next_account_key(db::Session& session, std::int64_t company_id, AccountType type);
// The register or bank account record with that key, if the institution has one.
std::optional<nlohmann::json> find_account(db::Session& session, std::int64_t company_id,
                                           std::string_view key);
inline constexpr std::string_view k_cash_collection = "cashes";
inline constexpr std::string_view k_bank_collection = "banks";

// How the consistency check finds what each source should have posted: the collection its records live in
// and the postings a record implies. A module that posts adds its source here (see finance sources).
struct Source {
    Kind kind;
    std::string collection;
    std::function<std::vector<Posting>(db::Session&, const nlohmann::json& record)> expected;
};

// Checks the journal against its sources, for one institution or all (company_id 0):
//  - every movement names an existing register or account of its institution;
//  - every source record has exactly the movements it implies, and no movement lacks its source;
//  - transfers net to zero across each institution;
//  - each account's balance equals the sum of its four ledgers.
// Returns one Turkish line per fault; empty when consistent.
std::vector<std::string> check(db::Session& session, const std::vector<Source>& sources,
                               std::int64_t company_id = 0);

}  // namespace kelvora::ledger
