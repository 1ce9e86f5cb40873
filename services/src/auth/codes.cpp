/*
 * Keeps one-time codes as hashed rows and lets each be used once. Storing a code retires the
 * earlier ones of the same purpose and subject, and consuming looks only at the newest row that is
 * unused and unexpired. The used column is the shared state: it is set by a newer code, by a match
 * or by the last allowed wrong guess.
 */
#include "auth/codes.h"

#include "auth/passwords.h"
#include "auth/tokens.h"

namespace kelvora::auth {

namespace {

// Codes are shown in capitals; a code typed in small letters still counts.
std::string ascii_upper_copy(std::string_view text) {
    std::string out{text};
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

void store_code(db::Session& session, std::string_view purpose, std::string_view subject,
                std::string_view code) {
    auto now = epoch_seconds();
    // Old codes are marked, not deleted, so seconds_since_last_code can still see when they were
    // made.
    session.prepare("UPDATE codes SET used = 1 WHERE purpose = ? AND subject = ?")
        .bind_all(purpose, subject)
        .run();
    session
        .prepare(
            "INSERT INTO codes (purpose, subject, code_hash, expires_at, created_at_epoch) VALUES (?, ?, ?, "
            "?, ?)")
        .bind_all(purpose, subject, sha256_hex(ascii_upper_copy(code)), now + k_code_lifetime_seconds, now)
        .run();
}

bool consume_code(db::Session& session, std::string_view purpose, std::string_view subject,
                  std::string_view code) {
    auto statement = session.prepare(
        "SELECT id, code_hash, attempts FROM codes WHERE purpose = ? AND subject = ? AND used = 0 AND "
        "expires_at > ? "
        "ORDER BY id DESC LIMIT 1");
    statement.bind_all(purpose, subject, epoch_seconds());
    // No live row means a plain refusal; no attempt is counted anywhere.
    if (!statement.step()) return false;
    auto id = statement.int64(0);
    bool matches = statement.text(1) == sha256_hex(ascii_upper_copy(code));
    if (matches) {
        session.prepare("UPDATE codes SET used = 1 WHERE id = ?").bind_all(id).run();
        return true;
    }
    // Both expressions read the value attempts had before the update. With a limit of 5, a row at
    // 4 goes to 5 and, since 5 >= 5, is retired in the same statement.
    session.prepare("UPDATE codes SET attempts = attempts + 1, used = (attempts + 1 >= ?) WHERE id = ?")
        .bind_all(k_code_attempts, id)
        .run();
    return false;
}

std::optional<std::int64_t> seconds_since_last_code(db::Session& session, std::string_view purpose,
                                                    std::string_view subject) {
    auto statement =
        session.prepare("SELECT MAX(created_at_epoch) FROM codes WHERE purpose = ? AND subject = ?");
    statement.bind_all(purpose, subject);
    // MAX over no rows still yields one row, holding NULL, so the null test is what detects that
    // no code exists.
    if (!statement.step() || statement.is_null(0)) return std::nullopt;
    return epoch_seconds() - statement.int64(0);
}

}  // namespace kelvora::auth
