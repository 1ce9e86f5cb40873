/*
 * Keeps JSON objects as rows of the SQLite table records, with id, company_id and the two times in
 * separate columns beside the JSON text. Writes strip those four keys from the text in
 * stored_text; reads put them back from the columns, in row_to_record or by json_set inside the
 * query. The paged lists go through run_list, which settles page and limit, counts the matches,
 * then hands each row to a callback, so its callers differ in how they collect rows. Filters look
 * values up in record_fields, which the statements here read but do not write.
 */
#include "db/record_store.h"

#include "db/turkish_fold.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <limits>

namespace kelvora::db {

namespace {

// ASCII letters, digits and underscores, not starting with a digit, so no dot, bracket or quote
// can make the path built by field_path reach elsewhere: "name" passes, "a.b" and "1st" do not.
bool is_field_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (i > 0 && c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

std::string field_path(std::string_view name) {
    if (!is_field_name(name))
        throw DatabaseError(DbErrorKind::BadQuery, "Geçersiz bir alana göre filtreleme istendi.");
    return "$." + std::string{name};
}

// Reads columns by position, so a query must select id, data, company_id, created_at, updated_at
// in that order. The column values are written last and win over keys of the same name in the
// text.
nlohmann::json row_to_record(const Statement& statement) {
    // With exceptions off, bad JSON gives a discarded value instead of a throw; like an array or a
    // plain number it then becomes an empty object, so one such row does not stop a list.
    auto record = nlohmann::json::parse(statement.text(1), nullptr, false);
    if (!record.is_object()) record = nlohmann::json::object();
    record["id"] = statement.int64(0);
    record["company_id"] = statement.int64(2);
    record["created_at"] = statement.text(3);
    record["updated_at"] = statement.text(4);
    return record;
}

}  // namespace

// Backslash is escaped too, or one in the text would act on the character after it: 5%_a becomes
// %5\%\_a%.
std::string like_pattern(std::string_view text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    pattern.push_back('%');
    return pattern;
}

std::string now_iso() {
    auto now = std::chrono::system_clock::now();
    auto seconds = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(millis));
    return buffer;
}

std::string PageText::envelope() const {
    // Rounds up, so a part-filled last page counts: 21 records at 10 a page give (21 + 9) / 10 = 3
    // pages, and no records give 0.
    std::int64_t pages = limit > 0 ? (total + limit - 1) / limit : 0;
    std::string out = "{\"results\":[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) out.push_back(',');
        // Rows go in unescaped, so each must already be complete JSON text.
        out += rows[i];
    }
    out += "],\"page\":" + std::to_string(page) + ",\"limit\":" + std::to_string(limit) +
           ",\"totalResults\":" + std::to_string(total) + ",\"totalPages\":" + std::to_string(pages) + "}";
    return out;
}

nlohmann::json Page::envelope() const {
    std::int64_t pages = limit > 0 ? (total + limit - 1) / limit : 0;
    return {{"results", results},
            {"page", page},
            {"limit", limit},
            {"totalResults", total},
            {"totalPages", pages}};
}

namespace records {

namespace {

// These live in their own columns and are never taken from, or kept in, the
// stored JSON text, so a client cannot move a record or forge its times.
constexpr const char* k_column_keys[] = {"id", "company_id", "created_at", "updated_at"};

bool is_column_key(std::string_view key) {
    return std::find(std::begin(k_column_keys), std::end(k_column_keys), key) != std::end(k_column_keys);
}

// Works on its own copy, so the caller's record keeps the four keys after they are dropped from
// the text.
std::string stored_text(nlohmann::json record) {
    for (const char* key : k_column_keys) record.erase(key);
    return record.dump();
}

}  // namespace

nlohmann::json insert(Session& session, std::string_view collection, std::int64_t company_id,
                      nlohmann::json data) {
    if (!data.is_object()) data = nlohmann::json::object();
    auto text = stored_text(data);
    auto now = now_iso();
    session
        .prepare(
            "INSERT INTO records (collection, company_id, data, created_at, updated_at) VALUES (?, ?, ?, ?, "
            "?)")
        .bind_all(collection, company_id, text, now, now)
        .run();
    // Read straight after the insert, since another insert on the session would replace it. The
    // assignments below also overwrite any of these keys sent in data.
    auto id = session.last_insert_id();
    data["id"] = id;
    data["company_id"] = company_id;
    data["created_at"] = now;
    data["updated_at"] = now;
    return data;
}

std::optional<nlohmann::json> find(Session& session, std::string_view collection, std::int64_t company_id,
                                   std::int64_t id) {
    auto statement = session.prepare(
        "SELECT id, data, company_id, created_at, updated_at FROM records WHERE collection = ? AND "
        "company_id = ? AND id = ?");
    statement.bind_all(collection, company_id, id);
    if (!statement.step()) return std::nullopt;
    return row_to_record(statement);
}

// Reads, merges and writes back the whole JSON text. The merge is one level deep: a nested object
// in fields replaces the stored one entirely, a null is stored as null, and keys left out keep
// their values. Fields that are not an object change no data but still move updated_at.
std::optional<nlohmann::json> update(Session& session, std::string_view collection, std::int64_t company_id,
                                     std::int64_t id, const nlohmann::json& fields) {
    auto current = find(session, collection, company_id, id);
    if (!current) return std::nullopt;
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items()) {
            if (!is_column_key(key)) (*current)[key] = value;
        }
    }
    auto text = stored_text(*current);
    auto now = now_iso();
    session
        .prepare(
            "UPDATE records SET data = ?, updated_at = ? WHERE collection = ? AND company_id = ? AND id = ?")
        .bind_all(text, now, collection, company_id, id)
        .run();
    (*current)["updated_at"] = now;
    return current;
}

bool remove(Session& session, std::string_view collection, std::int64_t company_id, std::int64_t id) {
    session.prepare("DELETE FROM records WHERE collection = ? AND company_id = ? AND id = ?")
        .bind_all(collection, company_id, id)
        .run();
    return session.changes() > 0;
}

namespace {

constexpr const char* k_row_columns = "SELECT id, data, company_id, created_at, updated_at";
// The stored record with its identity fields, as JSON text built by SQLite.
constexpr const char* k_row_text =
    "SELECT json_set(data, '$.id', id, '$.company_id', company_id, '$.created_at', created_at, "
    "'$.updated_at', updated_at)";

// Runs the count and the page query of a list; on_row sees each row.
template <typename OnRow>
void run_list(Session& session, std::string_view collection, std::int64_t company_id, const ListQuery& query,
              const char* columns, std::int64_t& page_number, std::int64_t& limit, std::int64_t& total,
              OnRow on_row) {
    // The settled values go back through the references, so the envelope shows what was used: page
    // 0 becomes 1, limit 0 becomes 10 and limit 9000 becomes 5000.
    page_number = query.page < 1 ? 1 : query.page;
    limit = query.limit < 1 ? 10 : std::min(query.limit, k_max_page_size);
    // The offset (page - 1) * limit must stay an int64.
    if (page_number - 1 > std::numeric_limits<std::int64_t>::max() / limit)
        throw DatabaseError(DbErrorKind::BadQuery, "Sayfa numarası geçersiz.");
    // Each placeholder added to where needs its value pushed in the same order; the page query,
    // and the count when it uses where, bind this list from position 1.
    std::string where = " FROM records WHERE collection = ? AND company_id = ?";
    std::vector<Value> values{std::string{collection}, company_id};
    // field_path is called only for its check, which throws on a bad name; the name itself is
    // bound as a value. Each filter adds another AND, so a record must satisfy them all.
    for (const auto& [field, value] : query.filters) {
        (void)field_path(field);
        // Through the field index, so a filtered list reads only the matching records, not the collection.
        where +=
            " AND id IN (SELECT record_id FROM record_fields WHERE collection = ? AND company_id = ? AND "
            "name = ? AND value = ?)";
        values.emplace_back(std::string{collection});
        values.emplace_back(company_id);
        values.emplace_back(field);
        values.emplace_back(value);
    }
    // An empty search text or an empty list of search fields means no search, and the list is not
    // narrowed.
    if (query.search && !query.search->empty() && !query.search_fields.empty()) {
        where += " AND (";
        for (std::size_t i = 0; i < query.search_fields.size(); ++i) {
            where += i ? " OR " : "";
            where += "kelvora_fold(json_extract(data, ?)) LIKE ? ESCAPE '\\'";
            values.emplace_back(field_path(query.search_fields[i]));
            // Folded to compare with the column side, which passes through kelvora_fold; the fold
            // leaves %, _ and backslash for like_pattern to escape.
            values.emplace_back(like_pattern(turkish_fold(*query.search)));
        }
        where += ")";
    }

    bool searching = query.search && !query.search->empty() && !query.search_fields.empty();
    if (!query.filters.empty() && !searching) {
        // Equality filters alone are counted from the field index, without
        // touching the records themselves.
        std::string sql = "SELECT COUNT(*) FROM (";
        std::vector<Value> count_values;
        // INTERSECT keeps the record ids found by every filter, matching the chain of ANDs in
        // where. A search needs the JSON itself, so it is counted by the other branch.
        for (std::size_t i = 0; i < query.filters.size(); ++i) {
            sql += i ? " INTERSECT " : "";
            sql +=
                "SELECT record_id FROM record_fields WHERE collection = ? AND company_id = ? AND name = ? "
                "AND value = ?";
            count_values.insert(count_values.end(), {std::string{collection}, company_id,
                                                     query.filters[i].first, query.filters[i].second});
        }
        auto count = session.prepare(sql + ")");
        for (std::size_t i = 0; i < count_values.size(); ++i)
            count.bind(static_cast<int>(i + 1), count_values[i]);
        count.step();
        total = count.int64(0);
    } else {
        auto count = session.prepare("SELECT COUNT(*)" + where);
        for (std::size_t i = 0; i < values.size(); ++i) count.bind(static_cast<int>(i + 1), values[i]);
        count.step();
        total = count.int64(0);
    }

    auto rows = session.prepare(columns + where + " ORDER BY id " +
                                (query.order == SortOrder::Ascending ? "ASC" : "DESC") + " LIMIT ? OFFSET ?");
    // limit and offset take the two positions after the shared values: with no filter or search
    // those are 1 and 2, so limit is 3 and offset 4. Page 3 at 10 a page skips 20 rows.
    std::size_t index = 0;
    for (; index < values.size(); ++index) rows.bind(static_cast<int>(index + 1), values[index]);
    rows.bind(static_cast<int>(++index), limit);
    rows.bind(static_cast<int>(++index), (page_number - 1) * limit);
    while (rows.step()) on_row(rows);
}

}  // namespace

Page list(Session& session, std::string_view collection, std::int64_t company_id, const ListQuery& query) {
    Page page;
    run_list(session, collection, company_id, query, k_row_columns, page.page, page.limit, page.total,
             [&](const Statement& row) { page.results.push_back(row_to_record(row)); });
    return page;
}

PageText list_text(Session& session, std::string_view collection, std::int64_t company_id,
                   const ListQuery& query) {
    PageText page;
    run_list(session, collection, company_id, query, k_row_text, page.page, page.limit, page.total,
             [&](const Statement& row) { page.rows.push_back(row.text(0)); });
    return page;
}

nlohmann::json list_every(Session& session, std::string_view collection, std::int64_t company_id,
                          ListQuery query) {
    auto every = nlohmann::json::array();
    query.limit = k_max_page_size;
    for (query.page = 1;; ++query.page) {
        std::int64_t page_number = 0, limit = 0, total = 0, read = 0;
        run_list(session, collection, company_id, query, k_row_columns, page_number, limit, total,
                 [&](const Statement& row) {
                     every.push_back(row_to_record(row));
                     ++read;
                 });
        // Stops on a short page or once the total is reached, which spares an empty last query:
        // 12000 matches are read as 5000, 5000 and 2000, and 10000 end after the second page.
        if (read < limit || static_cast<std::int64_t>(every.size()) >= total) break;
    }
    return every;
}

// Lowest id first, unlike the default order of ListQuery, with the whole collection held in memory
// at once.
nlohmann::json all(Session& session, std::string_view collection, std::int64_t company_id) {
    auto rows = session.prepare(
        "SELECT id, data, company_id, created_at, updated_at FROM records WHERE collection = ? AND "
        "company_id = ? ORDER BY id");
    rows.bind_all(collection, company_id);
    auto list = nlohmann::json::array();
    while (rows.step()) list.push_back(row_to_record(rows));
    return list;
}

}  // namespace records

}  // namespace kelvora::db
