/*
 * Serves the paged lists of pre, certain and deleted registrations, one handler built per state. A
 * request's filters are added to the state filter, the rows are read through a reader session, and
 * the resulting envelope text becomes the response body unchanged.
 */
#include "api/list_params.h"
#include "api/registry.h"
#include "app/app_context.h"

namespace kelvora::api {

namespace {

// Registrations of one state; the institution travels as "id" here.
http::Handler registration_list(std::string state)
{
    // The state is captured by value because the handler outlives this call.
    return [state](http::Call& call) {
        auto company_id = call.company_id("id");
        auto query = list_query(call);
        query.filters.emplace_back("state", state);
        query.search_fields = {"name_lastname", "identity", "parent_name_lastname"};
        // An absent or empty parameter adds no filter, so it does not narrow the list.
        for (const char* key : {"period_id", "class_id", "class_branch_id"}) {
            if (auto value = call.query.get(key); value && !value->empty())
                query.filters.emplace_back(key, *value);
        }
        auto session = call.app.db().reader();
        http::Response response;
        response.body = db::records::list_text(session, "registrations", company_id, query).envelope();
        return response;
    };
}

}  // namespace

void register_registration(http::Router& router)
{
    using http::Access;
    router.get("/registration/pre/list", Access::Authenticated, registration_list("pre"));
    router.get("/registration/certain/list", Access::Authenticated, registration_list("certain"));
    router.get("/registration/deleted/list", Access::Authenticated, registration_list("deleted"));
}

}  // namespace kelvora::api
