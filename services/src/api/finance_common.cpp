/*
 * Gives finance handlers shared checks that either return a usable value or throw a bad request,
 * so callers need not test the result. Two further helpers read a record's day and run the ledger
 * check.
 */
#include "api/finance_common.h"
#include "api/money.h"

#include "app/app_context.h"
#include "http/api_error.h"
#include "ledger/turkish_time.h"

namespace kelvora::api::finance {

ledger::Kurus amount_of(const nlohmann::json& body, std::string_view key, std::string_view missing) {
    auto kurus = money::require_field(body, key, "Tutar", missing);
    // Zero and negative amounts are both refused, so a caller cannot use the sign to express
    // direction.
    if (kurus <= 0) bad_request("Tutar sıfırdan büyük olmalıdır.");
    return kurus;
}

std::int64_t id_of(const nlohmann::json& value, const char* message) {
    auto id = http::json_integer(value);
    if (!id || *id <= 0) bad_request(message);
    return *id;
}

nlohmann::json account_or_refuse(db::Session& session, std::int64_t company_id, std::string_view key) {
    auto account = ledger::find_account(session, company_id, key);
    // The key alone picks the wording, since there is no record to ask.
    if (!account)
        bad_request(ledger::account_type_of(key) == ledger::AccountType::Bank ? "Banka hesabı bulunamadı."
                                                                              : "Kasa bulunamadı.");
    return *account;
}

std::string created_day(const nlohmann::json& record) {
    // A missing or unreadable created_at gives empty text, so callers must allow for an empty day.
    return ledger::turkish_day_of(record.value("created_at", "")).value_or("");
}

std::vector<std::string> check_ledger(db::Database& database) {
    auto session = database.reader();
    return ledger::check(session, ledger_sources());
}

}  // namespace kelvora::api::finance
