#include "api/finance_common.h"

#include "app/app_context.h"
#include "http/api_error.h"
#include "ledger/turkish_time.h"

#include <algorithm>

namespace kelvora::api::finance {

void require_any(const http::Call& call, std::initializer_list<std::string_view> permission_ids) {
    const auto& who = call.identity();
    auto session = call.app.db().reader();
    auto statement =
        session.prepare("SELECT r.keys FROM users u JOIN roles r ON r.id = u.role_id WHERE u.id = ?");
    statement.bind_all(who.user_id);
    if (statement.step()) {
        auto keys = nlohmann::json::parse(statement.text(0), nullptr, false);
        if (keys.is_array()) {
            for (const auto& key : keys) {
                if (!key.is_string()) continue;
                auto text = key.get<std::string>();
                if (std::find(permission_ids.begin(), permission_ids.end(), text) != permission_ids.end())
                    return;
            }
        }
    }
    throw http::ApiError(http::ApiErrorCode::Forbidden, "Bu işlem için yetkiniz bulunmuyor.");
}

ledger::Kurus amount_of(const nlohmann::json& body, std::string_view key) {
    nlohmann::json value;
    if (body.is_object() && body.contains(key)) value = body[std::string{key}];
    auto reading = ledger::read_amount(value);
    if (!reading.kurus) bad_request(reading.error);
    return *reading.kurus;
}

std::int64_t id_of(const nlohmann::json& value, const char* message) {
    auto id = http::json_integer(value);
    if (!id || *id <= 0) bad_request(message);
    return *id;
}

nlohmann::json account_or_refuse(db::Session& session, std::int64_t company_id, std::string_view key) {
    auto account = ledger::find_account(session, company_id, key);
    if (!account)
        bad_request(ledger::account_type_of(key) == ledger::AccountType::Bank ? "Banka hesabı bulunamadı."
                                                                              : "Kasa bulunamadı.");
    return *account;
}

std::string created_day(const nlohmann::json& record) {
    return ledger::turkish_day_of(record.value("created_at", "")).value_or("");
}

std::vector<std::string> check_ledger(db::Database& database) {
    auto session = database.reader();
    return ledger::check(session, ledger_sources());
}

}  // namespace kelvora::api::finance
