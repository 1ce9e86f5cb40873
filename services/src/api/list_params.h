#pragma once

#include "db/record_store.h"
#include "http/router.h"

namespace kelvora::api {

// page, limit and sortBy of a list request, as the panel sends them.
inline db::ListQuery list_query(const http::Call& call) {
    db::ListQuery query;
    if (auto page = call.query.integer("page")) query.page = *page;
    if (auto limit = call.query.integer("limit")) query.limit = *limit;
    if (auto sort = call.query.get("sortBy"); sort && *sort == "asc") query.order = db::SortOrder::Ascending;
    if (auto search = call.query.get("search"); search && !search->empty()) query.search = *search;
    return query;
}

}  // namespace kelvora::api
