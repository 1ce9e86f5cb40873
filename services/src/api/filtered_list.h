#pragma once

// One page of a list over the records table whose filters a plain db::ListQuery cannot say: paths inside a
// record, ranges, one text searched in several fields. Each condition is SQL text fixed when the services
// are built; whatever the request brings is bound to its placeholders, never written into the SQL.
#include "db/database.h"
#include "db/record_store.h"
#include "http/router.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::api {

// A condition on the row `r` (r.id, r.data) with one `?` for each value it is given. Only a string literal
// converts to one.
class SqlCondition {
public:
    consteval SqlCondition(const char* text) : m_text(text) {}  // NOLINT(google-explicit-constructor)
    [[nodiscard]] const char* text() const { return m_text; }

private:
    const char* m_text;
};

// The ids of one page and what the envelope needs besides the rows.
struct FilteredIds {
    db::Page page;  // page, limit and total; results are left for the caller to fill
    std::vector<std::int64_t> ids;
};

class FilteredList {
public:
    FilteredList(std::string_view collection, std::int64_t company_id);

    // Keeps only the rows for which condition holds, its placeholders taking values in order.
    FilteredList& where(SqlCondition condition, std::vector<db::Value> values = {});

    // Keeps only the rows whose top-level field `name` has a value for which condition holds; the
    // condition reads the field's text as `value`. It goes through the field index, so it stays quick
    // however many records the institution holds.
    FilteredList& where_field(std::string_view name, SqlCondition condition,
                              std::vector<db::Value> values = {});

    // Orders the page by the text of the top-level field `name` first, then by id, both in the direction
    // sortBy asks for. Without it the rows come in the order of their ids.
    FilteredList& order_by_field(std::string_view name);

    // The page the call asks for with page (from 1), limit (1 to 100,000, 10 by default) and sortBy ("asc"
    // for the oldest first, else the newest first): the ids in that order and the count of every match.
    [[nodiscard]] FilteredIds page(db::Session& session, const http::Call& call) const;

private:
    std::string m_collection;
    std::int64_t m_company_id;
    std::string m_where;
    std::vector<db::Value> m_values;
    std::string m_order_field;
};

}  // namespace kelvora::api
