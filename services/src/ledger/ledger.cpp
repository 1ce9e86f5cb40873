/*
 * Turns postings into rows of money_movements and reads them back as totals, pages or the list of
 * one source. The filtered reads share one path: range_clause writes the placeholders and collects
 * the values, and prepared binds them in that same order. Nothing here opens a transaction, so
 * post, reverse and repost rely on the caller's to succeed or fail as a whole. Account keys are
 * numbered from a counter table and resolved to records through their type prefix. check rebuilds
 * the expected postings from the source records and reports differences as text rather than
 * repairing them.
 */
#include "ledger/ledger.h"

#include "db/record_store.h"
#include "http/api_error.h"
#include "ledger/turkish_time.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace kelvora::ledger {

namespace {

// Indexed by the numeric value of Kind, so the order must follow the enum. These strings are
// stored in the rows, so changing one would cut existing movements off from their kind; check also
// spells them out in its SQL.
constexpr std::string_view k_kind_names[] = {"payment", "income_expense", "current_account", "transfer"};

std::optional<Kind> kind_of(std::string_view name) {
    for (auto kind : k_kinds) {
        if (kind_name(kind) == name) return kind;
    }
    return std::nullopt;
}

// Throws instead of returning, which is what keeps post from reaching its INSERT after a failed
// test.
[[noreturn]] void refuse(std::string message) {
    throw http::ApiError(http::ApiErrorCode::BadRequest, std::move(message));
}

// The WHERE clause of a range, with its values in binding order after the institution.
std::string range_clause(const Range& range, std::vector<db::Value>& values) {
    // The institution's placeholder comes first and its value is not added to values, because
    // prepared binds it separately at position 1.
    std::string sql = " WHERE company_id = ?";
    if (range.account_key) {
        sql += " AND account_key = ?";
        values.emplace_back(*range.account_key);
    }
    if (range.kind) {
        sql += " AND kind = ?";
        values.emplace_back(std::string{kind_name(*range.kind)});
    }
    // Days are compared as text, which gives calendar order because "yyyy-MM-dd" is zero-padded
    // with the year first.
    if (range.from_day) {
        sql += " AND tr_day >= ?";
        values.emplace_back(*range.from_day);
    }
    if (range.to_day) {
        sql += " AND tr_day <= ?";
        values.emplace_back(*range.to_day);
    }
    // Each excluded kind gets its own condition. From 2026-01-01 without transfers, the clause is
    // " WHERE company_id = ? AND tr_day >= ? AND kind <> ?" and values holds "2026-01-01",
    // "transfer".
    for (auto kind : range.except) {
        sql += " AND kind <> ?";
        values.emplace_back(std::string{kind_name(kind)});
    }
    return sql;
}

db::Statement prepared(db::Session& session, const std::string& sql, std::int64_t company_id,
                       const std::vector<db::Value>& values) {
    auto statement = session.prepare(sql);
    statement.bind(1, company_id);
    // Position 1 is taken by the institution, so the collected values start at 2 and must be in
    // the order of their placeholders.
    int index = 2;
    for (const auto& value : values) statement.bind(index++, value);
    return statement;
}

// The letter must stay in step with account_type_of, which reads the type back from the key.
std::string key_prefix(AccountType type) {
    return type == AccountType::Bank ? "B" : "K";
}

using SourceKey = std::tuple<std::int64_t, std::string, std::int64_t>;  // institution, kind, source id

// Orders by the same five fields that Posting's == compares, so two lists with the same postings
// sort into equal vectors. Leaving a field out could let ties land in different orders and make
// check report a false difference.
bool posting_less(const Posting& a, const Posting& b) {
    return std::tie(a.account_key, a.direction, a.amount, a.day, a.at_utc) <
           std::tie(b.account_key, b.direction, b.amount, b.day, b.at_utc);
}

std::string describe(const SourceKey& key) {
    return "kurum " + std::to_string(std::get<0>(key)) + ", " + std::get<1>(key) + " #" +
           std::to_string(std::get<2>(key));
}

// The opening bracket makes the size 1, so a larger size means an entry is already there and needs
// a comma. Gives, for example, "[B-2 -100 2026-01-02, K-1 +25050 2026-01-01]", with amounts in
// kuruş.
std::string describe_postings(const std::vector<Posting>& postings) {
    std::string out = "[";
    for (const auto& p : postings) {
        if (out.size() > 1) out += ", ";
        out += p.account_key + (p.direction > 0 ? " +" : " -") + std::to_string(p.amount) + " " + p.day;
    }
    return out + "]";
}

}  // namespace

std::string_view kind_name(Kind kind) {
    return k_kind_names[static_cast<std::size_t>(kind)];
}

// Each posting is tested just before its own insert, so a refusal at the second leaves the first
// written until the caller's transaction rolls back. An empty list writes nothing.
void post(db::Session& session, std::int64_t company_id, Kind kind, std::int64_t source_id,
          const std::vector<Posting>& postings) {
    for (const auto& posting : postings) {
        if (!find_account(session, company_id, posting.account_key))
            refuse(account_type_of(posting.account_key) == AccountType::Bank ? "Banka hesabı bulunamadı."
                                                                             : "Kasa bulunamadı.");
        // The sign lives in direction alone. A negative amount would turn income into expense in
        // dir * amount_kurus, while the sums by dir would still count it as income.
        if (posting.amount <= 0) refuse("Tutar sıfırdan büyük olmalıdır.");
        if (posting.amount > k_max_amount) refuse("Tutar çok büyük.");
        if (posting.direction != k_in && posting.direction != k_out) refuse("Geçersiz hareket yönü.");
        // Only the validity matters here; the day is stored as the text given, which the range
        // filters compare.
        if (!parse_day(posting.day)) refuse("Geçersiz işlem tarihi.");
        session
            .prepare(
                "INSERT INTO money_movements (company_id, account_key, dir, amount_kurus, kind, source_id, "
                "tr_day, at_utc) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .bind_all(company_id, posting.account_key, posting.direction, posting.amount,
                      std::string{kind_name(kind)}, source_id, posting.day, posting.at_utc)
            .run();
    }
}

int reverse(db::Session& session, std::int64_t company_id, Kind kind, std::int64_t source_id) {
    session.prepare("DELETE FROM money_movements WHERE company_id = ? AND kind = ? AND source_id = ?")
        .bind_all(company_id, std::string{kind_name(kind)}, source_id)
        .run();
    // Reads the count of the DELETE just run, so no other statement may come between; 0 means the
    // source had no movements.
    return session.changes();
}

void repost(db::Session& session, std::int64_t company_id, Kind kind, std::int64_t source_id,
            const std::vector<Posting>& postings) {
    // The delete matches by source alone, so run after post it would remove the new rows as well.
    reverse(session, company_id, kind, source_id);
    post(session, company_id, kind, source_id, postings);
}

Sums sums(db::Session& session, std::int64_t company_id, const Range& range) {
    std::vector<db::Value> values;
    // CASE gives NULL for the other direction and SUM skips it; COALESCE turns a sum over no rows
    // into 0. Rows of +500, +200 and -300 give income 700 and expense 300, a balance of 400.
    // Building the text also fills values, so it must happen before prepared is called.
    auto sql =
        "SELECT COALESCE(SUM(CASE WHEN dir = 1 THEN amount_kurus END), 0), "
        "COALESCE(SUM(CASE WHEN dir = -1 THEN amount_kurus END), 0) FROM money_movements" +
        range_clause(range, values);
    auto statement = prepared(session, sql, company_id, values);
    Sums out;
    if (statement.step()) {
        out.income = statement.int64(0);
        out.expense = statement.int64(1);
    }
    return out;
}

std::map<std::string, Sums> sums_by_account(db::Session& session, std::int64_t company_id,
                                            const Range& range) {
    std::vector<db::Value> values;
    // COALESCE is still needed per group: an account with only incoming rows has no expense to
    // sum.
    auto sql =
        "SELECT account_key, COALESCE(SUM(CASE WHEN dir = 1 THEN amount_kurus END), 0), "
        "COALESCE(SUM(CASE WHEN dir = -1 THEN amount_kurus END), 0) FROM money_movements" +
        range_clause(range, values) + " GROUP BY account_key";
    auto statement = prepared(session, sql, company_id, values);
    std::map<std::string, Sums> out;
    while (statement.step()) out[statement.text(0)] = Sums{statement.int64(1), statement.int64(2)};
    return out;
}

std::vector<Movement> movements(db::Session& session, std::int64_t company_id, const Range& range,
                                std::int64_t page, std::int64_t limit, std::int64_t* total) {
    std::vector<db::Value> values;
    auto where = range_clause(range, values);
    // The count must run before the limit and offset join values, since its SQL has no
    // placeholders for them. A null total skips the query.
    if (total) {
        auto count = prepared(session, "SELECT COUNT(*) FROM money_movements" + where, company_id, values);
        *total = count.step() ? count.int64(0) : 0;
    }
    // A page below 1 reads as the first page, and a limit of 0 or less becomes 1.
    page = std::max<std::int64_t>(page, 1);
    limit = std::clamp<std::int64_t>(limit, 1, 100000);
    // Limit first, then offset, as the SQL names them. Page 3 with a limit of 50 skips 100 rows.
    values.emplace_back(limit);
    values.emplace_back((page - 1) * limit);
    // The id settles the order of movements with the same instant, so that they keep their places
    // from one page to the next.
    auto statement = prepared(session,
                              "SELECT id, kind, source_id, account_key, dir, amount_kurus, tr_day, at_utc "
                              "FROM money_movements" +
                                  where + " ORDER BY at_utc DESC, id DESC LIMIT ? OFFSET ?",
                              company_id, values);
    std::vector<Movement> out;
    while (statement.step()) {
        Movement m;
        m.id = statement.int64(0);
        m.kind = kind_of(statement.text(1)).value_or(Kind::Payment);
        m.source_id = statement.int64(2);
        m.posting = Posting{statement.text(3), static_cast<int>(statement.int64(4)), statement.int64(5),
                            statement.text(6), statement.text(7)};
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<Posting> postings_of(db::Session& session, std::int64_t company_id, Kind kind,
                                 std::int64_t source_id) {
    auto statement = session.prepare(
        "SELECT account_key, dir, amount_kurus, tr_day, at_utc FROM money_movements "
        "WHERE company_id = ? AND kind = ? AND source_id = ? ORDER BY id");
    statement.bind_all(company_id, std::string{kind_name(kind)}, source_id);
    std::vector<Posting> out;
    // Posting is filled by position, so the selected columns must stay in the order of its
    // members.
    while (statement.step())
        out.push_back(Posting{statement.text(0), static_cast<int>(statement.int64(1)), statement.int64(2),
                              statement.text(3), statement.text(4)});
    return out;
}

bool has_movements(db::Session& session, std::int64_t company_id, std::string_view account_key) {
    auto statement =
        session.prepare("SELECT 1 FROM money_movements WHERE company_id = ? AND account_key = ? LIMIT 1");
    statement.bind_all(company_id, account_key);
    return statement.step();
}

AccountType account_type_of(std::string_view key) {
    // "B-12" is a bank account; "K-3", "BX-1" and a key with no dash, even "B", count as
    // registers.
    auto dash = key.find('-');
    if (dash == std::string_view::npos) return AccountType::Cash;
    return key.substr(0, dash) == "B" ? AccountType::Bank : AccountType::Cash;
}

std::string next_account_key(db::Session& session, std::int64_t company_id, AccountType type) {
    auto prefix = key_prefix(type);
    // The first key of a type inserts the counter at 1 and later ones add 1 to it. The counter
    // does not depend on the account records, so deleting an account frees no number. The
    // increment and the read below are two statements and belong in one transaction, so that no
    // other session can increment in between.
    session
        .prepare(
            "INSERT INTO account_key_counters (company_id, prefix, last) VALUES (?, ?, 1) "
            "ON CONFLICT (company_id, prefix) DO UPDATE SET last = last + 1")
        .bind_all(company_id, prefix)
        .run();
    auto statement =
        session.prepare("SELECT last FROM account_key_counters WHERE company_id = ? AND prefix = ?");
    statement.bind_all(company_id, prefix);
    statement.step();
    return prefix + "-" + std::to_string(statement.int64(0));
}

std::optional<nlohmann::json> find_account(db::Session& session, std::int64_t company_id,
                                           std::string_view key) {
    // Without this an empty key would be looked up as a register's, because it has no dash.
    if (key.empty()) return std::nullopt;
    auto collection = account_type_of(key) == AccountType::Bank ? k_bank_collection : k_cash_collection;
    // Works in two steps: the field table maps the key to a record id within the collection of its
    // type, then the record is loaded by that id.
    auto statement = session.prepare(
        "SELECT record_id FROM record_fields WHERE collection = ? AND company_id = ? AND name = 'unique_id' "
        "AND value = ? LIMIT 1");
    statement.bind_all(collection, company_id, key);
    if (!statement.step()) return std::nullopt;
    auto id = statement.int64(0);
    return db::records::find(session, collection, company_id, id);
}

std::vector<std::string> check(db::Session& session, const std::vector<Source>& sources,
                               std::int64_t company_id) {
    std::vector<std::string> faults;
    // Starts with AND, so every query it is added to needs a WHERE already, hence the "1 = 1"
    // below. For company_id 0 it is empty and nothing is bound.
    const std::string scope = company_id ? " AND company_id = ?" : "";
    // Binds the institution at position 1, so it fits only queries where scope holds the sole
    // placeholder. The records query below has the collection first and binds by hand.
    auto scoped = [&](std::string sql) {
        auto statement = session.prepare(sql);
        if (company_id) statement.bind(1, company_id);
        return statement;
    };

    // The accounts of each institution.
    std::set<std::pair<std::int64_t, std::string>> accounts;
    {
        auto rows = scoped(
            "SELECT company_id, value FROM record_fields WHERE collection IN ('cashes', 'banks') AND name = "
            "'unique_id'" +
            scope);
        while (rows.step()) accounts.emplace(rows.int64(0), rows.text(1));
    }

    // Every movement, by source.
    std::map<SourceKey, std::vector<Posting>> actual;
    {
        auto rows = scoped(
            "SELECT company_id, kind, source_id, account_key, dir, amount_kurus, tr_day, at_utc FROM "
            "money_movements WHERE 1 = 1" +
            scope + " ORDER BY id");
        while (rows.step()) {
            SourceKey key{rows.int64(0), rows.text(1), rows.int64(2)};
            Posting posting{rows.text(3), static_cast<int>(rows.int64(4)), rows.int64(5), rows.text(6),
                            rows.text(7)};
            // The pair includes the institution, so a key that exists only in another institution
            // does not match.
            if (!accounts.count({std::get<0>(key), posting.account_key}))
                faults.push_back(describe(key) + ": hareketin hesabı " + posting.account_key + " bulunamadı");
            if (!parse_day(posting.day)) faults.push_back(describe(key) + ": geçersiz gün " + posting.day);
            actual[key].push_back(std::move(posting));
        }
    }

    // Each source record against the movements it implies.
    std::set<std::string> known_kinds;
    for (const auto& source : sources) {
        auto kind = std::string{kind_name(source.kind)};
        known_kinds.insert(kind);
        auto rows = session.prepare(
            "SELECT id, company_id, data, created_at, updated_at FROM records WHERE collection = ?" + scope);
        rows.bind(1, source.collection);
        if (company_id) rows.bind(2, company_id);
        while (rows.step()) {
            // Exceptions are turned off, so broken JSON comes back as a discarded value, which is
            // not an object. It is replaced with an empty one and the check goes on.
            auto record = nlohmann::json::parse(rows.text(2), nullptr, false);
            if (!record.is_object()) record = nlohmann::json::object();
            // The columns are written after parsing, so they win over fields of the same name
            // inside data.
            record["id"] = rows.int64(0);
            record["company_id"] = rows.int64(1);
            record["created_at"] = rows.text(3);
            record["updated_at"] = rows.text(4);
            SourceKey key{rows.int64(1), kind, rows.int64(0)};
            auto expected = source.expected(session, record);
            std::vector<Posting> found;
            // Matched movements are taken out of actual, so what remains after all sources have
            // run belongs to no record that was read.
            if (auto it = actual.find(key); it != actual.end()) {
                found = std::move(it->second);
                actual.erase(it);
            }
            // Neither the callback's order nor the order of posting matters, so both lists are
            // sorted before they are compared.
            std::sort(expected.begin(), expected.end(), posting_less);
            std::sort(found.begin(), found.end(), posting_less);
            if (expected != found)
                faults.push_back(describe(key) + ": beklenen hareketler " + describe_postings(expected) +
                                 ", defterde " + describe_postings(found));
        }
    }
    // Leftovers count as orphans only for kinds whose source was passed in. A caller checking
    // payments alone would otherwise see every transfer reported.
    for (const auto& [key, postings] : actual) {
        if (known_kinds.count(std::get<1>(key)))
            faults.push_back(describe(key) + ": kaynağı olmayan hareketler " + describe_postings(postings));
    }

    // Transfers move money between the institution's own accounts: they net to zero.
    {
        // 500 out of K-1 and 500 into B-1 sum to 0 and give no row; if only 400 arrived, the
        // institution is reported with -100.
        auto rows =
            scoped("SELECT company_id, SUM(dir * amount_kurus) FROM money_movements WHERE kind = 'transfer'" +
                   scope + " GROUP BY company_id HAVING SUM(dir * amount_kurus) <> 0");
        while (rows.step())
            faults.push_back("kurum " + std::to_string(rows.int64(0)) +
                             ": virmanların toplamı sıfır değil: " + std::to_string(rows.int64(1)) +
                             " kuruş");
    }

    // An account's balance is the sum of its four ledgers.
    {
        // The second sum takes only the four known kinds, so it differs when rows of some other
        // kind add to the balance: 700 in payments and 50 under an unknown kind give 750 against
        // 700. A new Kind must be added to this list too.
        auto rows = scoped(
            "SELECT company_id, account_key, SUM(dir * amount_kurus), "
            "SUM(CASE WHEN kind IN ('payment', 'income_expense', 'current_account', 'transfer') "
            "THEN dir * amount_kurus ELSE 0 END) FROM money_movements WHERE 1 = 1" +
            scope + " GROUP BY company_id, account_key");
        while (rows.step()) {
            if (rows.int64(2) != rows.int64(3))
                faults.push_back("kurum " + std::to_string(rows.int64(0)) + ", hesap " + rows.text(1) +
                                 ": bakiye dört defterin toplamına eşit değil");
        }
    }
    return faults;
}

}  // namespace kelvora::ledger
