#pragma once

#include "db/database.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvora::db {

enum class SortOrder { Ascending, Descending };

struct ListQuery {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    SortOrder order = SortOrder::Descending;
    // Equality on top-level record fields, compared as text.
    std::vector<std::pair<std::string, std::string>> filters;
    // Case-insensitive substring match on any of search_fields.
    std::optional<std::string> search;
    std::vector<std::string> search_fields;
};

struct Page {
    nlohmann::json results = nlohmann::json::array();
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::int64_t total = 0;

    // The paging envelope every list answers with.
    [[nodiscard]] nlohmann::json envelope() const;
};

// A page whose rows are kept as JSON text, for lists answered as they are
// stored: no parsing and re-serialising of every row.
struct PageText {
    std::vector<std::string> rows;
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::int64_t total = 0;

    [[nodiscard]] std::string envelope() const;
};

// Collections of JSON records kept as the services send them. Every call is
// scoped to one institution: a record of another institution is never found,
// listed, changed or removed, whatever id is asked for.
namespace records {

nlohmann::json insert(Session& session, std::string_view collection, std::int64_t company_id,
                      nlohmann::json data);
std::optional<nlohmann::json> find(Session& session, std::string_view collection, std::int64_t company_id,
                                   std::int64_t id);
// Replaces the named fields; nullopt when there is no such record in scope.
std::optional<nlohmann::json> update(Session& session, std::string_view collection, std::int64_t company_id,
                                     std::int64_t id, const nlohmann::json& fields);
bool remove(Session& session, std::string_view collection, std::int64_t company_id, std::int64_t id);
Page list(Session& session, std::string_view collection, std::int64_t company_id, const ListQuery& query);
PageText list_text(Session& session, std::string_view collection, std::int64_t company_id,
                   const ListQuery& query);
nlohmann::json all(Session& session, std::string_view collection, std::int64_t company_id);
// Every record the query matches, in its order (its page and limit are not
// used), read a page of k_max_page_size at a time: for exports and for all of
// one student's records, which must not stop at a page.
nlohmann::json list_every(Session& session, std::string_view collection, std::int64_t company_id,
                          ListQuery query);

// The most rows one page of a list holds; a larger limit is read as this one.
inline constexpr std::int64_t k_max_page_size = 5000;

}  // namespace records

// A LIKE pattern (escape character '\\') matching the text anywhere in a value; its own % and _ match
// literally.
std::string like_pattern(std::string_view text);

// The current time as ISO-8601 UTC text with milliseconds ("2026-12-21T01:30:00.000Z").
std::string now_iso();

}  // namespace kelvora::db
