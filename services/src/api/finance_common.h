#pragma once

// Shared by the finance resources: permissions, amounts, account keys and the journal sources.
#include "api/fields.h"
#include "db/record_store.h"
#include "http/router.h"
#include "ledger/ledger.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::api::finance {

inline constexpr std::string_view k_transfers = "transfers";
inline constexpr std::string_view k_income_expenses = "income_expenses";
inline constexpr std::string_view k_income_expense_types = "income_expense_types";
inline constexpr std::string_view k_payments = "payments";

// The amount under key, in kuruş; 400 with a Turkish message when it is missing, not above zero or has
// more than two decimals (missing: the form's own message for an absent amount).
ledger::Kurus amount_of(const nlohmann::json& body, std::string_view key, std::string_view missing);

// A positive id given as number or numeric text; 400 with message otherwise.
std::int64_t id_of(const nlohmann::json& value, const char* message);

// The register or bank account with that key; 400 with a Turkish message when there is none.
nlohmann::json account_or_refuse(db::Session& session, std::int64_t company_id, std::string_view key);

// Every source that posts into the journal, for the consistency check.
std::vector<ledger::Source> ledger_sources();

// The check over the whole database (the --check-ledger start-up option and the tests run it).
std::vector<std::string> check_ledger(db::Database& database);

// The Turkish calendar day of a record's creation instant.
std::string created_day(const nlohmann::json& record);

}  // namespace kelvora::api::finance

namespace kelvora::api::finance {

// The journal sources of each resource.
ledger::Source transfer_source();
ledger::Source income_expense_source();
ledger::Source current_account_source();

// The bank account or register record as every answer shows it: stored fields, the balance from the
// journal and, for a bank account, the bank's name and logo.
nlohmann::json account_view(db::Session& session, const nlohmann::json& account);
// "K-1 - Merkez Kasa" / "B-1 - Maaş Hesabı": how pickers and reports name an account.
std::string account_label(const nlohmann::json& account);

}  // namespace kelvora::api::finance
