/*
 * Builds a WHERE clause and its list of values side by side, then uses both twice: to count every
 * match and to read one page of ids. Binding goes purely by position, so text with placeholders
 * and the values for them must be appended in the same order. Filters chain and are joined by AND;
 * page only reads the collected state.
 */
#include "api/filtered_list.h"

#include <algorithm>

namespace kelvora::api {

FilteredList::FilteredList(std::string_view collection, std::int64_t company_id)
    : m_collection(collection),
      m_company_id(company_id),
      m_where(" WHERE r.collection = ? AND r.company_id = ?"),
      m_values{std::string{collection}, company_id} {}

FilteredList& FilteredList::where(SqlCondition condition, std::vector<db::Value> values) {
    // The parentheses keep an OR inside the condition from bypassing the collection and company
    // filter.
    m_where += " AND (";
    m_where += condition.text();
    m_where += ')';
    for (auto& value : values) m_values.push_back(std::move(value));
    return *this;
}

FilteredList& FilteredList::where_field(std::string_view name, SqlCondition condition,
                                        std::vector<db::Value> values) {
    m_where +=
        " AND (r.id IN (SELECT record_id FROM record_fields WHERE collection = ? AND company_id = ? AND "
        "name = ? AND (";
    m_where += condition.text();
    m_where += ")))";
    // These three go before the caller's values because their placeholders come first in the
    // subquery.
    m_values.emplace_back(m_collection);
    m_values.emplace_back(m_company_id);
    m_values.emplace_back(std::string{name});
    for (auto& value : values) m_values.push_back(std::move(value));
    return *this;
}

FilteredList& FilteredList::order_by_field(std::string_view name) {
    m_order_field = name;
    return *this;
}

FilteredIds FilteredList::page(db::Session& session, const http::Call& call) const {
    FilteredIds out;
    out.page.page = std::max<std::int64_t>(call.query.integer("page").value_or(1), 1);
    out.page.limit = std::clamp<std::int64_t>(call.query.integer("limit").value_or(10), 1, 100000);
    bool ascending = call.query.get("sortBy").value_or("") == "asc";
    auto bind = [&](db::Statement& statement) {
        int index = 1;
        for (const auto& value : m_values) statement.bind(index++, value);
        return index;
    };
    {
        auto count = session.prepare("SELECT COUNT(*) FROM records r" + m_where);
        bind(count);
        out.page.total = count.step() ? count.int64(0) : 0;
    }
    const std::string direction = ascending ? " ASC" : " DESC";
    std::string order = " ORDER BY r.id" + direction;
    // The id as second key fixes the order of rows with equal text, which could otherwise shift
    // between pages.
    if (!m_order_field.empty())
        order = " ORDER BY (SELECT f.value FROM record_fields f WHERE f.record_id = r.id AND f.name = ?)" +
                direction + ", r.id" + direction;
    auto rows = session.prepare("SELECT r.id FROM records r" + m_where + order + " LIMIT ? OFFSET ?");
    // bind returns the next free index. With only the two base values that is 3, so an order field
    // takes 3, the limit 4 and the offset 5; page 3 with limit 10 skips 20 rows.
    int index = bind(rows);
    if (!m_order_field.empty()) rows.bind(index++, db::Value{m_order_field});
    rows.bind(index, out.page.limit).bind(index + 1, (out.page.page - 1) * out.page.limit);
    while (rows.step()) out.ids.push_back(rows.int64(0));
    return out;
}

}  // namespace kelvora::api
