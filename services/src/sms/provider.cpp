/*
 * Plays the SMS network against the database: a send is priced, checked against the company's
 * credit and stored with its final outcome and the moment that outcome becomes visible. Nothing
 * updates those message rows afterwards; credit_balance and reports compare the stored settles_ms
 * with the time they are given, so moving the clock is enough to change what they return. The
 * usual path is code_values and personalise to build the texts, then send_package to charge and
 * queue them, then reports. Balances are likewise worked out from the rows on every call and
 * stored nowhere.
 */
#include "sms/provider.h"

#include "app/app_context.h"
#include "app/turkish_time.h"
#include "db/record_store.h"
#include "http/api_error.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace kelvora::sms {

namespace {

// Shared by the whole process and held in memory, so it starts at zero again after a restart,
// while settles_ms values already stored under a shifted clock stay as they were.
std::atomic<std::int64_t> g_clock_offset_ms{0};

constexpr std::int64_t k_minute_ms = 60 * 1000;
// How long the network keeps trying a handset before giving up.
constexpr std::int64_t k_validity_ms = 24 * 60 * k_minute_ms;

// The name is stored in sms_messages.outcome and matched as a literal in the SQL of credit_balance
// and reports, so a renamed outcome must change there too. The delay is added to the send time to
// give settles_ms.
struct Outcome {
    const char* name;
    std::int64_t settles_after_ms;
};

// The stand-in network's fixed rule: numbers ending in 0 are unreachable
// (reported failed after two minutes, their credit refunded), numbers ending
// in 9 never answer (timed out once the validity period ends), every other
// number is delivered within one to three minutes.
Outcome outcome_for(const std::string& digits) {
    // Needs at least one digit, since back() on an empty string is undefined. send_package passes
    // only numbers that mobile_number accepted, which have ten.
    char last = digits.back();
    if (last == '0') return {"failed", 2 * k_minute_ms};
    if (last == '9') return {"timeout", k_validity_ms};
    // The remainder spreads deliveries over three delays: a last digit of 3 gives 1 + 0 = 1
    // minute, 4 gives 2 minutes and 5 gives 3 minutes.
    return {"delivered", (1 + (last - '0') % 3) * k_minute_ms};
}

std::string provider_date(std::int64_t epoch_ms) {
    // "yyyy-MM-dd HH:mm:ss" → "dd.MM.yyyy HH:mm", the way the provider writes it.
    auto wall = turkish_wall_clock(epoch_ms);
    // Cuts by fixed position: day at 8, month at 5, year at 0, hour and minute at 11. A change to
    // the format in turkish_wall_clock would break this and the same cuts in code_values.
    return wall.substr(8, 2) + "." + wall.substr(5, 2) + "." + wall.substr(0, 4) + " " + wall.substr(11, 5);
}

}  // namespace

const std::vector<IntegrationType>& integration_types() {
    // Built once on the first call and kept, which is why find_type can hand out pointers into it.
    static const std::vector<IntegrationType> types = {
        {1,
         "Anadolu İleti",
         "Kullanıcı adı, şifre ve onaylı gönderici başlığı ile bağlanan SMS sağlayıcısı.",
         {"username", "password", "originator"}},
        {2,
         "Boğaziçi SMS API",
         "API anahtarı ve API parolası ile bağlanan kurumsal SMS sağlayıcısı.",
         {"api_key", "api_password", "originator"}},
    };
    return types;
}

// Returns a pointer into the static list, so the caller must not free it, and must check for null
// when the id is unknown.
const IntegrationType* find_type(std::int64_t id) {
    for (const auto& type : integration_types())
        if (type.id == id) return &type;
    return nullptr;
}

std::int64_t provider_now_ms() {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    return now + g_clock_offset_ms.load();
}

void advance_provider_clock(std::int64_t milliseconds) {
    // Steps add up: two calls with 60000 put the clock two minutes ahead. A negative step moves it
    // back, and messages that had settled can then count as pending again.
    g_clock_offset_ms += milliseconds;
}

std::string turkish_wall_clock(std::int64_t epoch_ms) {
    return app::turkish_time_text(std::chrono::system_clock::time_point{std::chrono::milliseconds{epoch_ms}},
                                  "%Y-%m-%d %H:%M:%S");
}

// Balance = loaded credit, minus everything ever charged, plus the parts of failed messages that
// have settled by now_ms. With 1000 loaded and one package of 5 parts, 2 of them to an unreachable
// number, the result is 995 at first and 997 once two minutes have passed.
std::int64_t credit_balance(db::Session& session, std::int64_t company_id, std::int64_t now_ms) {
    auto loaded = session.prepare("SELECT loaded FROM sms_credit WHERE company_id = ?");
    loaded.bind_all(company_id);
    // A company without a credit row has nothing to spend, so its packages are not even looked at.
    if (!loaded.step()) return 0;
    std::int64_t balance = loaded.int64(0);
    // SUM over no rows is NULL; COALESCE turns that into 0 for a company that has not sent
    // anything yet.
    auto used = session.prepare("SELECT COALESCE(SUM(charged), 0) FROM sms_packages WHERE company_id = ?");
    used.bind_all(company_id);
    used.step();
    balance -= used.int64(0);
    // Only failed messages give credit back. A timeout stays charged, and a skipped message was
    // stored with 0 parts, so it has nothing to refund.
    auto refunded = session.prepare(
        "SELECT COALESCE(SUM(m.parts), 0) FROM sms_messages m JOIN sms_packages p ON p.id = m.package_id "
        "WHERE p.company_id = ? AND m.outcome = 'failed' AND m.settles_ms <= ?");
    refunded.bind_all(company_id, now_ms);
    refunded.step();
    return balance + refunded.int64(0);
}

// Replaces the loaded total rather than adding to it, and earlier charges still count against the
// new figure: setting 1000 for a company that has used 300 leaves 700. The upsert relies on
// company_id being unique in sms_credit.
void set_loaded_credit(db::Session& session, std::int64_t company_id, std::int64_t credit) {
    session
        .prepare(
            "INSERT INTO sms_credit (company_id, loaded) VALUES (?, ?) "
            "ON CONFLICT(company_id) DO UPDATE SET loaded = excluded.loaded")
        .bind_all(company_id, credit)
        .run();
}

namespace {

// Reads a value as text without throwing on odd records: a missing key, null, or a type other than
// string or integer gives an empty string. Integers are converted, so a phone or identity stored
// as a number still works.
std::string field(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return {};
}

// Runs of blanks and tabs count as one separator, and leading or trailing ones add no empty words.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) out.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is collected.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

// Numbers that mobile_number rejects, such as landlines, appear in the message just as they were
// stored.
std::string phone_for_text(const std::string& stored) {
    auto digits = mobile_number(stored);
    return digits ? display_phone(*digits) : stored;
}

}  // namespace

CodeValues code_values(const nlohmann::json& registration, std::int64_t now_ms) {
    CodeValues values;
    values.full_name = field(registration, "name_lastname");
    values.first_name = field(registration, "name");
    values.last_name = field(registration, "surname");
    // Records without the separate parts: the name's first word and the rest.
    if (values.first_name.empty() || values.last_name.empty()) {
        // A full name of "A B C" gives first name A and last name "B C". A single word fills only
        // the first name and leaves the last name empty.
        auto parts = words(values.full_name);
        if (values.first_name.empty() && !parts.empty()) values.first_name = parts.front();
        if (values.last_name.empty() && parts.size() > 1) {
            values.last_name = parts[1];
            for (std::size_t i = 2; i < parts.size(); ++i) values.last_name += " " + parts[i];
        }
    }
    values.identity = field(registration, "identity");
    values.phone = phone_for_text(field(registration, "phone"));
    if (auto classes = registration.find("classes"); classes != registration.end() && classes->is_object())
        values.class_name = field(*classes, "name");
    values.parent_name = field(registration, "parent_name_lastname");
    values.parent_phone = phone_for_text(field(registration, "parent_phone"));
    // Date and time are cut from one reading, so they cannot fall on different sides of midnight.
    auto wall = turkish_wall_clock(now_ms);
    values.date = wall.substr(8, 2) + "." + wall.substr(5, 2) + "." + wall.substr(0, 4);
    values.time = wall.substr(11, 5);
    return values;
}

// With both flags set, each student yields two entries, the student's own first and then the
// parent's. Entries with an empty phone are kept on purpose, because send_package counts and
// records them as skipped.
std::vector<Outgoing> personalise(const std::string& message, const std::vector<nlohmann::json>& students,
                                  bool to_students, bool to_parents, std::int64_t now_ms) {
    std::vector<Outgoing> out;
    out.reserve(students.size() * 2);
    for (const auto& student : students) {
        auto text = substitute(message, code_values(student, now_ms));
        if (to_students) out.push_back({field(student, "phone"), text});
        // The text may be moved only because this is its last use in the loop; the student's entry
        // above has to take a copy.
        if (to_parents) out.push_back({field(student, "parent_phone"), std::move(text)});
    }
    return out;
}

namespace {

constexpr std::string_view k_insert_message =
    "INSERT INTO sms_messages (package_id, phone, parts, outcome, settles_ms) VALUES (?, ?, ?, ?, ?)";
constexpr std::string_view k_insert_outbox =
    "INSERT INTO outbox (channel, to_addr, text, created_at, package_id) VALUES ('sms', ?, ?, ?, ?)";

}  // namespace

// Works in two passes. The first validates numbers and adds up the price without writing, so a
// refusal for lack of credit leaves no rows behind. The second writes the package and its
// messages. No transaction is opened here, so undoing a failure halfway through the second pass is
// up to the caller.
SendResult send_package(db::Session& session, std::int64_t company_id, const std::string& title,
                        const std::string& message, const std::vector<Outgoing>& messages) {
    struct Prepared {
        std::optional<std::string> digits;
        std::int64_t parts;
    };
    SendResult result;
    std::vector<Prepared> prepared;
    prepared.reserve(messages.size());
    for (const auto& outgoing : messages) {
        auto digits = mobile_number(outgoing.phone_text);
        // A number that cannot be used costs nothing. Two valid recipients with 2 parts each and
        // one invalid one give parts 4, accepted 2, skipped 1 and total 3.
        std::int64_t parts = digits ? static_cast<std::int64_t>(part_count(outgoing.text)) : 0;
        prepared.push_back({digits, parts});
        result.parts += parts;
        (digits ? result.accepted : result.skipped) += 1;
    }
    result.total = static_cast<std::int64_t>(messages.size());
    // One reading serves the balance, the send time and every settling time, so all rows of a
    // package agree.
    auto now = provider_now_ms();
    auto balance = credit_balance(session, company_id, now);
    // Spending the exact balance is allowed: 5 parts pass with 5 credits left and fail with 4.
    if (result.parts > balance) {
        throw http::ApiError(
            http::ApiErrorCode::BadRequest,
            "SMS krediniz bu gönderim için yetersiz. Gereken kredi: " + std::to_string(result.parts) +
                ", kalan kredi: " + std::to_string(balance) + ". Hiçbir mesaj gönderilmedi.");
    }
    session
        .prepare(
            "INSERT INTO sms_packages (company_id, title, message, sent_ms, sent_local, total, charged) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind_all(company_id, title, message, now, turkish_wall_clock(now), result.total, result.parts)
        .run();
    // Must be read before the message inserts below, which would change the last inserted id.
    result.package_id = session.last_insert_id();
    auto created = db::now_iso();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // prepared was filled in the order of messages, so the same index refers to the same
        // recipient in both.
        const auto& item = prepared[i];
        if (!item.digits) {
            // Keeps the phone as it was written, and no outbox row follows. Reports count it as
            // failed at once, without waiting for a settling time.
            session.prepare(k_insert_message)
                .bind_all(result.package_id, messages[i].phone_text, 0, "skipped", now)
                .run();
            continue;
        }
        auto outcome = outcome_for(*item.digits);
        session.prepare(k_insert_message)
            .bind_all(result.package_id, *item.digits, item.parts, outcome.name,
                      now + outcome.settles_after_ms)
            .run();
        session.prepare(k_insert_outbox)
            .bind_all(*item.digits, messages[i].text, created, result.package_id)
            .run();
    }
    return result;
}

nlohmann::json reports(db::Session& session, std::int64_t company_id, const std::string& start,
                       const std::string& end, std::int64_t now_ms) {
    // The range test compares text, which works because the fixed-width, year-first format sorts
    // in time order; both ends are included. The inner join leaves out a package that has no
    // message rows.
    auto rows = session.prepare(R"sql(
SELECT p.id, p.title, p.sent_ms, p.charged,
       COUNT(m.id),
       COALESCE(SUM(m.outcome = 'delivered' AND m.settles_ms <= ?1), 0),
       COALESCE(SUM((m.outcome = 'failed' AND m.settles_ms <= ?1) OR m.outcome = 'skipped'), 0),
       COALESCE(SUM(CASE WHEN m.outcome = 'failed' AND m.settles_ms <= ?1 THEN m.parts ELSE 0 END), 0),
       COALESCE(SUM(m.outcome = 'timeout' AND m.settles_ms <= ?1), 0),
       COALESCE(SUM(m.outcome <> 'skipped' AND m.settles_ms > ?1), 0)
FROM sms_packages p JOIN sms_messages m ON m.package_id = p.id
WHERE p.company_id = ?2 AND p.sent_local BETWEEN ?3 AND ?4
GROUP BY p.id ORDER BY p.id DESC)sql");
    rows.bind_all(now_ms, company_id, start, end);
    auto list = nlohmann::json::array();
    // Column numbers follow the SELECT list from 0, so a column added in the middle shifts the
    // ones after it. Each message falls into exactly one of delivered, failed, timed out or
    // pending, so those four counts add up to "adet".
    while (rows.step()) {
        auto delivered = rows.int64(5);
        auto pending = rows.int64(9);
        // One pending message keeps the whole package at "Bekliyor". After that a single delivery
        // is enough for "Gönderildi", even if the rest failed or timed out.
        const char* status = pending > 0 ? "Bekliyor" : delivered > 0 ? "Gönderildi" : "Başarısız";
        list.push_back({{"paketid", std::to_string(rows.int64(0))},
                        {"tarih", provider_date(rows.int64(2))},
                        {"baslik", rows.text(1)},
                        {"adet", rows.int64(4)},
                        {"basarili", delivered},
                        {"basarisiz", rows.int64(6)},
                        {"kredi", static_cast<double>(rows.int64(3))},
                        {"iade", static_cast<double>(rows.int64(7))},
                        {"zamanasimi", rows.int64(8)},
                        {"bekleyen", pending},
                        {"diger", 0},
                        {"durum", status}});
    }
    return list;
}

}  // namespace kelvora::sms
