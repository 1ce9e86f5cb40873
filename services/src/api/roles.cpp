#include "api/registry.h"
#include "seed/permissions.h"

namespace kelvora::api {

namespace {

// Every permission id a role may hold, for the role editor.
http::Response all_keys(http::Call&) {
    auto keys = nlohmann::json::array();
    for (auto key : seed::k_all_permission_ids) keys.push_back(std::string{key});
    return http::Response::json(200, keys);
}

}  // namespace

void register_roles(http::Router& router) {
    router.get("/roles/all-keys-list", http::needs("ROLE_USERS"), all_keys);
}

}  // namespace kelvora::api
