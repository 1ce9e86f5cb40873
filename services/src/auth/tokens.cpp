/*
 * Issues, checks and deletes sign-in tokens, with the tokens table as the only state. The caller
 * gets a random token while the table keeps its SHA-256 hash, so a presented token is hashed again
 * to find its row. Stored expiry times and the clock they are compared with are both in epoch
 * milliseconds.
 */
#include "auth/tokens.h"

#include "auth/passwords.h"
#include "db/record_store.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kelvora::auth {

namespace {

constexpr std::int64_t k_refresh_ttl_seconds = 30 * 24 * 3600;

}  // namespace

std::int64_t epoch_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string iso_from_epoch(std::int64_t seconds) {
    auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char buffer[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The milliseconds are a
    // fixed .000, so epoch 0 gives 1970-01-01T00:00:00.000Z.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return buffer;
}

namespace {

// Expiry is kept in milliseconds so that a short lifetime (tests use one
// second) is not cut by rounding to whole seconds.
std::int64_t epoch_millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

nlohmann::json issue_tokens(db::Session& session, std::int64_t user_id, std::int64_t company_id,
                            std::int64_t access_ttl_seconds) {
    auto now = epoch_millis();
    // Drop what has expired so the table stays small.
    session.prepare("DELETE FROM tokens WHERE user_id = ? AND expires_at < ?").bind_all(user_id, now).run();
    // Both tokens count from the same now. The plain token exists only in the returned JSON and
    // cannot be read back from the table.
    auto make = [&](std::string_view kind, std::int64_t ttl_seconds) {
        auto token = random_token();
        auto expires = now + ttl_seconds * 1000;
        session
            .prepare(
                "INSERT INTO tokens (hash, user_id, company_id, kind, expires_at, created_at) VALUES (?, ?, "
                "?, ?, ?, ?)")
            .bind_all(sha256_hex(token), user_id, company_id, kind, expires, db::now_iso())
            .run();
        // Division drops the milliseconds, so the reported expiry can be up to 999 ms earlier than
        // the stored one.
        return nlohmann::json{{"token", token}, {"expires", iso_from_epoch(expires / 1000)}};
    };
    return {{"access", make("access", access_ttl_seconds)},
            {"refresh", make("refresh", k_refresh_ttl_seconds)}};
}

std::optional<http::Identity> authenticate(db::Session& session, const std::string& token) {
    if (token.empty() || token.size() > 256) return std::nullopt;
    auto hash = sha256_hex(token);
    // The kind test keeps a refresh token from working as an access token. The join reads
    // is_active on each call, so deactivating a user takes effect without deleting rows.
    auto statement = session.prepare(
        "SELECT t.user_id, t.company_id, t.expires_at FROM tokens t JOIN users u ON u.id = t.user_id "
        "WHERE t.hash = ? AND t.kind = 'access' AND u.is_active = 1");
    statement.bind_all(hash);
    // A token is already expired in the very millisecond of expires_at.
    if (!statement.step() || statement.int64(2) <= epoch_millis()) return std::nullopt;
    return http::Identity{statement.int64(0), statement.int64(1), hash, {}};
}

// Takes the stored hash, as authenticate puts it in the Identity; a plain token would match no
// row.
void revoke_token(db::Session& session, const std::string& token_hash) {
    session.prepare("DELETE FROM tokens WHERE hash = ?").bind_all(token_hash).run();
}

void revoke_user_tokens(db::Session& session, std::int64_t user_id) {
    session.prepare("DELETE FROM tokens WHERE user_id = ?").bind_all(user_id).run();
}

}  // namespace kelvora::auth
