/*
 * Serves login, password reset and company registration, plus branch change and session data for
 * signed-in users. Handlers that take a body check its required fields before they open a
 * transaction. One-time codes link the steps: one request stores a code under a purpose and a key
 * (user id, lower-case email or phone) and queues the message, and a later request must present
 * the code under the same pair. Login, two-factor, registration and branch change end in
 * auth::sign_in_answer, whose result is returned only after the commit.
 */
#include "api/fields.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "auth/codes.h"
#include "auth/passwords.h"
#include "auth/roles.h"
#include "auth/session_user.h"
#include "auth/tax_number.h"
#include "auth/tokens.h"
#include "db/record_store.h"
#include "seed/permissions.h"

namespace kelvora::api {

namespace {

using http::ApiError;
using http::ApiErrorCode;
using http::Response;

// Serves both as the limit phone_code enforces and as the resend_after value it returns, so the
// two cannot drift apart.
constexpr std::int64_t k_phone_resend_seconds = 60;
constexpr const char* k_weak_password =
    "8 Karakter, Bir Büyük Harf, Bir Küçük Harf, Bir Sayı ve Bir Özel Durum Karakteri İçermelidir";
constexpr const char* k_bad_code = "Doğrulama kodu hatalı ya da süresi dolmuş.";
constexpr const char* k_inactive_account =
    "Hesabınız pasif durumdadır. Lütfen kurumunuzun yöneticisiyle iletişime geçin.";

// Being noreturn, it lets callers use a checked value on the next line without an else branch. The
// throw skips the caller's later commit, so a handler that must keep what it wrote commits before
// calling this.
[[noreturn]] void forbidden(std::string message) {
    throw ApiError(ApiErrorCode::Forbidden, std::move(message));
}

// Verifying against a fixed hash when the address is unknown keeps the answer
// time the same, so timing does not tell which addresses have accounts.
const std::string& decoy_hash() {
    // Built on the first call and reused afterwards. The random token is not kept, and login
    // refuses an unknown address whatever the verification returns.
    static const std::string hash = auth::hash_password(auth::random_token());
    return hash;
}

// Runs the lock check, the user lookup and the password check in that order, then either signs the
// user in or stores a code for two_factor to consume. The address is trimmed and lower-cased, but
// the password is taken exactly as sent, since blanks in it count.
Response login(http::Call& call) {
    const auto& body = call.body();
    auto email = ascii_lower(trim(text_field(body, "email").value_or("")));
    auto password = text_field(body, "password").value_or("");
    if (email.empty() || password.empty()) bad_request("Email adresi ve şifre zorunludur.");

    auto& guard = call.app.login_guard;
    const auto& address = call.request.remote_address;
    // Checked before the password, so a locked account is not guessed at meanwhile.
    if (auto wait = guard.wait(email, address)) {
        auto refused =
            http::error_response(ApiErrorCode::TooManyRequests,
                                 "Çok fazla hatalı giriş denemesi yapıldı. " + auth::wait_text(*wait));
        // The ApiError thrown elsewhere here carries just a code and a message, so this refusal is
        // built as a response to make room for the header.
        refused.set_header("retry-after", std::to_string(wait->count()));
        return refused;
    }
    std::optional<auth::UserRow> user;
    {
        // The block ends the read session before the slow password verification starts, so the
        // session is not held during it.
        auto session = call.app.db().reader();
        user = auth::find_user_by_email(session, email);
    }
    // Runs before user is tested, so an unknown address also costs one verification. Returning
    // early on a missing user would bring back the time difference decoy_hash exists to hide.
    bool verified = auth::verify_password(user ? user->password_hash : decoy_hash(), password);
    if (!user || !verified) {
        // An unknown address counts as a failure just like a wrong password, and both get the same
        // message.
        guard.failed(email, address);
        throw ApiError(ApiErrorCode::Unauthorized, "Email adresi veya şifre hatalı.");
    }
    // Comes before the is_active test, so a correct password on a passive account counts as a
    // success for the guard. The passive-account message is thus shown only after the right
    // password.
    guard.succeeded(email);
    if (!user->is_active) forbidden(k_inactive_account);

    auto tx = call.app.db().transaction();
    if (user->is_two_factor) {
        auto code = auth::random_code(6, auth::CodeAlphabet::LettersAndDigits);
        // Stored under the user id, the key two_factor looks up. The code and its mail are written
        // in one transaction, so neither is saved without the other. No session is issued on this
        // path; the client continues with the id from the answer.
        auth::store_code(tx, "two_factor", std::to_string(user->id), code);
        app::send_to_outbox(tx, "email", user->email,
                            "Kelvora giriş doğrulama kodunuz: " + code + ". Kod 10 dakika geçerlidir.");
        tx.commit();
        return Response::json(
            200, {{"user", {{"id", user->id}, {"email", user->email}, {"is_two_factor", true}}}});
    }
    auto answer = auth::sign_in_answer(tx, user->id, user->company_id, call.app.options.token_ttl_seconds);
    tx.commit();
    return Response::json(200, answer);
}

Response two_factor(http::Call& call) {
    const auto& body = call.body();
    // Zero stands for an id that is missing or not an integer, and is refused below.
    std::int64_t id = 0;
    if (auto given = body.contains("id") ? http::json_integer(body["id"]) : std::nullopt) id = *given;
    auto code = trim(text_field(body, "code").value_or(""));
    if (id == 0 || code.empty()) bad_request("Doğrulama kodunu belirtin.");
    auto tx = call.app.db().transaction();
    auto user = auth::find_user(tx, id);
    // The user is tested first, so consume_code is not called for an unknown id.
    if (!user || !auth::consume_code(tx, "two_factor", std::to_string(id), code)) {
        tx.commit();  // keeps the used-up attempt
        throw ApiError(ApiErrorCode::Unauthorized, k_bad_code);
    }
    if (!user->is_active) {
        // The code was right and has been consumed; committing before the refusal keeps it spent.
        tx.commit();
        forbidden(k_inactive_account);
    }
    auto answer = auth::sign_in_answer(tx, user->id, user->company_id, call.app.options.token_ttl_seconds);
    tx.commit();
    return Response::json(200, answer);
}

// Stores the code under the lower-cased address, which is the key reset_password uses, and mails
// it to the address on the user's row. The answer echoes the address as typed, trimmed but not
// lower-cased.
Response forgot_password(http::Call& call) {
    auto email = trim(text_field(call.body(), "email").value_or(""));
    if (email.empty()) bad_request("Email adresi zorunludur.");
    if (!looks_like_email(email)) bad_request("Geçersiz email adresi girdiniz");
    auto normalized = ascii_lower(email);
    auto tx = call.app.db().transaction();
    // The same answer whether or not the address has an account.
    if (auto user = auth::find_user_by_email(tx, normalized)) {
        auto code = auth::random_code(6, auth::CodeAlphabet::LettersAndDigits);
        auth::store_code(tx, "reset", normalized, code);
        app::send_to_outbox(tx, "email", user->email,
                            "Kelvora şifre sıfırlama kodunuz: " + code + ". Kod 10 dakika geçerlidir.");
    }
    tx.commit();
    return Response::json(200, {{"email", email}});
}

// All format checks, password strength included, come before consume_code, so a weak password or a
// five-character code does not touch the stored code.
Response reset_password(http::Call& call) {
    const auto& body = call.body();
    auto email = ascii_lower(trim(text_field(body, "email").value_or("")));
    auto code = trim(text_field(body, "token").value_or(""));
    auto password = text_field(body, "password").value_or("");
    if (email.empty() || code.empty()) bad_request("Email adresi ve doğrulama kodu zorunludur.");
    if (code.size() != 6) bad_request("Doğrulama kodu 6 haneli olmalıdır.");
    if (password.empty()) bad_request("Lütfen şifrenizi girin.");
    if (!auth::is_strong_password(password)) bad_request(k_weak_password);
    // Password hashing is slow by design, so it is done before the transaction opens.
    auto hash = auth::hash_password(password);
    auto tx = call.app.db().transaction();
    auto user = auth::find_user_by_email(tx, email);
    if (!user || !auth::consume_code(tx, "reset", email, code)) {
        // Commits before refusing, as two_factor does, so that the failed attempt stays recorded.
        tx.commit();
        bad_request(k_bad_code);
    }
    tx.prepare(
          "UPDATE users SET password_hash = ?, password_update_recommended = 0, updated_at = ? WHERE id = ?")
        .bind_all(hash, db::now_iso(), user->id)
        .run();
    // Shares the transaction with the new hash, so the password change and the end of the user's
    // existing tokens take effect together or not at all.
    auth::revoke_user_tokens(tx, user->id);
    tx.commit();
    return Response::json(200, nlohmann::json::object());
}

// Only trims the ends. Inner blanks or a leading +90 stay in the text, and is_mobile_phone then
// refuses it.
std::string phone_digits(const nlohmann::json& body) {
    return trim(text_field(body, "contact_phone").value_or(""));
}

// Takes the bare national form: 5321234567 passes, while 05321234567 fails with 11 characters. The
// length test comes first, so front() is not reached on an empty string.
bool is_mobile_phone(std::string_view phone) {
    return phone.size() == 10 && all_digits(phone) && phone.front() == '5';
}

Response phone_code(http::Call& call) {
    auto phone = phone_digits(call.body());
    if (!is_mobile_phone(phone))
        bad_request("Geçerli bir cep telefonu numarası girin; numara 5 ile başlayan 10 haneden oluşmalıdır.");
    auto tx = call.app.db().transaction();
    auto since = auth::seconds_since_last_code(tx, "phone", phone);
    // With the last code 45 seconds old the caller is told to wait 60 - 45 = 15 seconds; at
    // exactly 60 a new code is sent. An empty result means there is nothing to wait for.
    if (since && *since < k_phone_resend_seconds) {
        throw ApiError(ApiErrorCode::TooManyRequests, "Yeni bir kod istemeden önce " +
                                                          std::to_string(k_phone_resend_seconds - *since) +
                                                          " saniye bekleyin.");
    }
    auto code = auth::random_code(6, auth::CodeAlphabet::Digits);
    // register_company consumes the code under the same "phone" purpose and the same ten digits.
    auth::store_code(tx, "phone", phone, code);
    app::send_to_outbox(tx, "sms", phone,
                        "Kelvora doğrulama kodunuz: " + code + ". Kod 10 dakika geçerlidir.");
    tx.commit();
    return Response::json(200, {{"resend_after", k_phone_resend_seconds}});
}

bool is_web_site(std::string_view site) {
    for (std::string_view scheme : {"https://", "http://"}) {
        if (site.starts_with(scheme)) {
            site.remove_prefix(scheme.size());
            break;
        }
    }
    while (!site.empty() && site.back() == '/') site.remove_suffix(1);
    auto dot = site.rfind('.');
    if (site.empty() || dot == std::string_view::npos || dot == 0 || site.size() - dot - 1 < 2) return false;
    for (char c : site) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '.';
        if (!ok) return false;
    }
    for (char c : site.substr(dot + 1)) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

// Input of one registration after validate_registration. Text is trimmed except for the password,
// and the email is lower-cased to match the form login searches by.
struct Registration {
    std::string contact_name, contact_surname, contact_phone, email, company_name, tax_number, web_site,
        password;
    std::string invitation_code, phone_code;
    bool is_invite = false;
};

// Field messages carry the words the panel matches to point at the field.
Registration validate_registration(const nlohmann::json& body) {
    // Reads all the stored fields first, then checks them in order and stops at the first failure,
    // so a request gets one message at a time. It needs no database access; uniqueness and codes
    // are left to register_company.
    Registration r;
    r.contact_name = trim(text_field(body, "contact_name").value_or(""));
    r.contact_surname = trim(text_field(body, "contact_surname").value_or(""));
    r.contact_phone = phone_digits(body);
    r.email = ascii_lower(trim(text_field(body, "email").value_or("")));
    r.company_name = trim(text_field(body, "company_name").value_or(""));
    r.tax_number = trim(text_field(body, "tax_number").value_or(""));
    r.web_site = trim(text_field(body, "web_site").value_or(""));
    r.password = text_field(body, "password").value_or("");
    r.invitation_code = trim(text_field(body, "invitation_code").value_or(""));
    r.phone_code = trim(text_field(body, "phone_code").value_or(""));
    r.is_invite = body.value("is_invite", false) == true;

    // Any non-blank company_fax ends the registration here, with a message that does not name the
    // field.
    if (!trim(text_field(body, "company_fax").value_or("")).empty()) forbidden("Kayıt isteği doğrulanamadı.");
    for (const auto* name : {&r.contact_name, &r.contact_surname}) {
        auto length = utf8_length(*name);
        if (length < 3 || length > 50) forbidden("Adınız ve soyadınız 3 ile 50 karakter arasında olmalıdır.");
    }
    if (!looks_like_email(r.email) || r.email.size() > 50) forbidden("Geçerli bir email adresi girin.");
    if (!is_mobile_phone(r.contact_phone))
        forbidden("Geçerli bir cep telefonu numarası girin; numara 5 ile başlayan 10 haneden oluşmalıdır.");
    auto name_length = utf8_length(r.company_name);
    if (name_length < 3 || name_length > 50) forbidden("Firma adı 3 ile 50 karakter arasında olmalıdır.");
    if (!all_digits(r.tax_number) || r.tax_number.size() != 10)
        forbidden("Vergi numarası 10 haneli olmalıdır.");
    // Reached only with exactly ten digits, so a wrong length and a wrong check digit get
    // different messages.
    if (!auth::is_valid_tax_number(r.tax_number))
        forbidden("Geçerli bir vergi kimlik numarası girin; numara GİB kontrol hanesiyle uyuşmuyor.");
    if (!r.web_site.empty() && !is_web_site(r.web_site))
        forbidden("Lütfen geçerli bir web site adresi belirtin.");
    if (!auth::is_strong_password(r.password))
        forbidden(
            "Şifre en az 8 karakter olmalı; bir büyük harf, bir küçük harf, bir sayı ve bir özel karakter "
            "içermelidir.");
    // A missing confirmation falls back to the password itself and passes; only one that is
    // present and different is refused.
    if (text_field(body, "changepassword").value_or(r.password) != r.password)
        forbidden("Şifre ile şifre tekrarı aynı değil.");
    // Without is_invite the invitation code is neither checked here nor marked as used later.
    if (r.is_invite && r.invitation_code.size() != 10) forbidden("Davet kodu 10 haneli olmalıdır.");
    if (r.phone_code.size() != 6 || !all_digits(r.phone_code))
        forbidden("SMS ile gelen 6 haneli doğrulama kodunu girin.");
    return r;
}

// Inserts the company and makes it the head of its own group. The caller supplies the transaction
// and must already have ruled out a duplicate tax number.
std::int64_t create_company(db::Session& session, const Registration& r) {
    auto now = db::now_iso();
    nlohmann::json data{
        {"company_name", r.company_name},
        {"tax_number", r.tax_number},
        {"web_site", r.web_site},
        {"contact_name", r.contact_name},
        {"contact_surname", r.contact_surname},
        {"contact_phone", r.contact_phone},
        {"email", r.email},
        {"is_maintance", false},
        {"stamp", ""},
    };
    // The id is not known until the row exists, so group_id starts as 0 and is then set to the
    // row's own id: company 42 ends up in group 42.
    session.prepare("INSERT INTO companies (group_id, data, created_at, updated_at) VALUES (0, ?, ?, ?)")
        .bind_all(data.dump(), now, now)
        .run();
    auto id = session.last_insert_id();
    session.prepare("UPDATE companies SET group_id = ? WHERE id = ?").bind_all(id, id).run();
    return id;
}

Response register_company(http::Call& call) {
    auto r = validate_registration(call.body());
    // The phone code before anything stored is looked at: without a code sent
    // to the caller's own phone, every address and tax number gets the same
    // answer, so none can be tested for an account. A right code is spent
    // whatever follows, so one code answers one question.
    {
        auto tx = call.app.db().transaction();
        bool verified = auth::consume_code(tx, "phone", r.contact_phone, r.phone_code);
        tx.commit();
        if (!verified) forbidden("Telefon doğrulama kodu hatalı ya da süresi dolmuş.");
    }
    // Hashed between the two transactions, so neither is held open during the slow work.
    auto hash = auth::hash_password(r.password);
    auto tx = call.app.db().transaction();
    // From here to the commit everything shares one transaction: the uniqueness checks, the
    // company, the invitation, the user and the session. A refusal throws before the commit, so no
    // partial registration is saved.
    if (auth::find_user_by_email(tx, r.email))
        forbidden("Bu email adresiyle kayıtlı bir hesap zaten mevcut.");
    auto same_tax = tx.prepare("SELECT 1 FROM companies WHERE json_extract(data, '$.tax_number') = ?");
    same_tax.bind_all(r.tax_number);
    if (same_tax.step()) forbidden("Bu vergi numarasıyla kayıtlı bir kurum zaten var.");
    if (r.is_invite) {
        auto invite = tx.prepare("SELECT 1 FROM invitation_codes WHERE code = ? AND used_by IS NULL");
        invite.bind_all(r.invitation_code);
        if (!invite.step()) forbidden("Davet kodu geçersiz ya da daha önce kullanılmış.");
    }

    auto company_id = create_company(tx, r);
    // Waits until the company exists because used_by holds its id; a non-null used_by is what
    // makes the check above refuse the code next time.
    if (r.is_invite)
        tx.prepare("UPDATE invitation_codes SET used_by = ? WHERE code = ?")
            .bind_all(company_id, r.invitation_code)
            .run();
    auto role_id = auth::ensure_builtin_roles(tx, auth::group_of(tx, company_id));
    auto now = db::now_iso();
    tx.prepare(
          "INSERT INTO users (company_id, email, password_hash, name, surname, phone, role_id, created_at, "
          "updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(company_id, r.email, hash, r.contact_name, r.contact_surname, r.contact_phone, role_id, now,
                  now)
        .run();
    // Read before the user_branches insert, which would replace the last inserted id.
    auto user_id = tx.last_insert_id();
    tx.prepare("INSERT INTO user_branches (user_id, company_id) VALUES (?, ?)")
        .bind_all(user_id, company_id)
        .run();
    app::send_to_outbox(tx, "email", r.email,
                        "Kelvora'ya hoş geldiniz! " + r.company_name + " kaydınız oluşturuldu.");
    auto answer = auth::sign_in_answer(tx, user_id, company_id, call.app.options.token_ttl_seconds);
    tx.commit();
    return Response::json(200, answer);
}

// Swaps the caller's session for one in another branch. The old token is revoked and the new
// answer made in one transaction, so a failure in between does not leave the user without a
// session.
Response change_branch(http::Call& call) {
    const auto& who = call.identity();
    const auto& body = call.body();
    if (!body.is_object()) bad_request("Şube bilgisi eksik.");
    std::optional<std::int64_t> branch;
    if (body.contains("company_id")) branch = http::json_integer(body["company_id"]);
    // The nested form {"company": {"id": 7}} is used only if company_id is missing or not an
    // integer.
    if (!branch && body.contains("company") && body["company"].is_object() && body["company"].contains("id"))
        branch = http::json_integer(body["company"]["id"]);
    if (!branch) bad_request("Geçilecek şubeyi seçin.");
    // An id is optional, but one that is sent must be the caller's own; a non-integer value yields
    // no number and is refused too.
    if (body.contains("id") && http::json_integer(body["id"]) != who.user_id)
        throw ApiError(ApiErrorCode::Forbidden);
    auto tx = call.app.db().transaction();
    if (!auth::user_has_branch(tx, who.user_id, *branch)) forbidden("Bu şubeye geçiş yetkiniz bulunmuyor.");
    auth::revoke_token(tx, who.token_hash);
    auto answer = auth::sign_in_answer(tx, who.user_id, *branch, call.app.options.token_ttl_seconds);
    tx.commit();
    return Response::json(200, answer);
}

Response company_list(http::Call& call) {
    const auto& who = call.identity();
    auto company_id = call.company_id();
    // The user_id parameter can only confirm the caller's identity. It never selects another user,
    // since the session data below is read for who.user_id.
    if (auto user_id = call.query.get("user_id"); user_id && http::parse_integer(*user_id) != who.user_id)
        throw ApiError(ApiErrorCode::Forbidden);
    auto session = call.app.db().reader();
    return Response::json(200, auth::session_user(session, who.user_id, company_id));
}

}  // namespace

void register_auth(http::Router& router) {
    using http::Access;
    router.post("/auth/login", Access::Public, login);
    router.post("/auth/two-factor", Access::Public, two_factor);
    router.post("/auth/forgot-password", Access::Public, forgot_password);
    router.post("/auth/reset-password", Access::Public, reset_password);
    router.post("/company/register/phone-code", Access::Public, phone_code);
    router.post("/company/create", Access::Public, register_company);
    // These two handlers read call.identity(), so they need the Authenticated access level; those
    // above work without a session.
    router.post("/auth/change/branch", Access::Authenticated, change_branch);
    router.get("/company/list", Access::Authenticated, company_list);
    // Argon2id hashing.
    for (const char* path : {"/auth/login", "/auth/reset-password", "/company/create"})
        router.on_work_pool("POST", path);
}

}  // namespace kelvora::api
