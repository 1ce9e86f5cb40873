#include "db/record_store.h"

#include "http/api_error.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kelvora::db {

namespace {

bool is_field_name(std::string_view name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (i > 0 && c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    return true;
}

std::string field_path(std::string_view name)
{
    if (!is_field_name(name))
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Geçersiz bir alana göre filtreleme istendi.");
    return "$." + std::string{name};
}

std::string like_pattern(std::string_view text)
{
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern.push_back('\\');
        pattern.push_back(c);
    }
    pattern.push_back('%');
    return pattern;
}

nlohmann::json row_to_record(const Statement& statement)
{
    auto record = nlohmann::json::parse(statement.text(1), nullptr, false);
    if (!record.is_object())
        record = nlohmann::json::object();
    record["id"] = statement.int64(0);
    record["company_id"] = statement.int64(2);
    record["created_at"] = statement.text(3);
    record["updated_at"] = statement.text(4);
    return record;
}

}  // namespace

std::string now_iso()
{
    auto now = std::chrono::system_clock::now();
    auto seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(millis));
    return buffer;
}

nlohmann::json Page::envelope() const
{
    std::int64_t pages = limit > 0 ? (total + limit - 1) / limit : 0;
    return {{"results", results}, {"page", page}, {"limit", limit}, {"totalResults", total}, {"totalPages", pages}};
}

namespace records {

nlohmann::json insert(Session& session, std::string_view collection, std::int64_t company_id, nlohmann::json data)
{
    if (!data.is_object())
        data = nlohmann::json::object();
    for (const char* key : {"id", "company_id", "created_at", "updated_at"})
        data.erase(key);
    auto now = now_iso();
    session.prepare("INSERT INTO records (collection, company_id, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?)")
        .bind_all(collection, company_id, data.dump(), now, now)
        .run();
    data["id"] = session.last_insert_id();
    data["company_id"] = company_id;
    data["created_at"] = now;
    data["updated_at"] = now;
    return data;
}

std::optional<nlohmann::json> find(Session& session, std::string_view collection, std::int64_t company_id, std::int64_t id)
{
    auto statement = session.prepare(
        "SELECT id, data, company_id, created_at, updated_at FROM records WHERE collection = ? AND company_id = ? AND id = ?");
    statement.bind_all(collection, company_id, id);
    if (!statement.step())
        return std::nullopt;
    return row_to_record(statement);
}

std::optional<nlohmann::json> update(Session& session, std::string_view collection, std::int64_t company_id, std::int64_t id,
    const nlohmann::json& fields)
{
    auto current = find(session, collection, company_id, id);
    if (!current)
        return std::nullopt;
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items()) {
            if (key != "id" && key != "company_id" && key != "created_at" && key != "updated_at")
                (*current)[key] = value;
        }
    }
    auto stored = *current;
    for (const char* key : {"id", "company_id", "created_at", "updated_at"})
        stored.erase(key);
    auto now = now_iso();
    session.prepare("UPDATE records SET data = ?, updated_at = ? WHERE collection = ? AND company_id = ? AND id = ?")
        .bind_all(stored.dump(), now, collection, company_id, id)
        .run();
    (*current)["updated_at"] = now;
    return current;
}

bool remove(Session& session, std::string_view collection, std::int64_t company_id, std::int64_t id)
{
    session.prepare("DELETE FROM records WHERE collection = ? AND company_id = ? AND id = ?").bind_all(collection, company_id, id).run();
    return session.changes() > 0;
}

Page list(Session& session, std::string_view collection, std::int64_t company_id, const ListQuery& query)
{
    Page page;
    page.page = query.page < 1 ? 1 : query.page;
    page.limit = query.limit < 1 ? 10 : (query.limit > 5000 ? 5000 : query.limit);

    std::string where = " FROM records WHERE collection = ? AND company_id = ?";
    std::vector<Value> values{std::string{collection}, company_id};
    for (const auto& [field, value] : query.filters) {
        where += " AND CAST(json_extract(data, ?) AS TEXT) = ?";
        values.emplace_back(field_path(field));
        values.emplace_back(value);
    }
    if (query.search && !query.search->empty() && !query.search_fields.empty()) {
        where += " AND (";
        for (std::size_t i = 0; i < query.search_fields.size(); ++i) {
            where += i ? " OR " : "";
            where += "json_extract(data, ?) LIKE ? ESCAPE '\\'";
            values.emplace_back(field_path(query.search_fields[i]));
            values.emplace_back(like_pattern(*query.search));
        }
        where += ")";
    }

    auto count = session.prepare("SELECT COUNT(*)" + where);
    for (std::size_t i = 0; i < values.size(); ++i)
        count.bind(static_cast<int>(i + 1), values[i]);
    count.step();
    page.total = count.int64(0);

    auto rows = session.prepare("SELECT id, data, company_id, created_at, updated_at" + where + " ORDER BY id " +
        (query.order == SortOrder::Ascending ? "ASC" : "DESC") + " LIMIT ? OFFSET ?");
    std::size_t index = 0;
    for (; index < values.size(); ++index)
        rows.bind(static_cast<int>(index + 1), values[index]);
    rows.bind(static_cast<int>(++index), page.limit);
    rows.bind(static_cast<int>(++index), (page.page - 1) * page.limit);
    while (rows.step())
        page.results.push_back(row_to_record(rows));
    return page;
}

nlohmann::json all(Session& session, std::string_view collection, std::int64_t company_id)
{
    auto rows = session.prepare(
        "SELECT id, data, company_id, created_at, updated_at FROM records WHERE collection = ? AND company_id = ? ORDER BY id");
    rows.bind_all(collection, company_id);
    auto list = nlohmann::json::array();
    while (rows.step())
        list.push_back(row_to_record(rows));
    return list;
}

}  // namespace records

}  // namespace kelvora::db
