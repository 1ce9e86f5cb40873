/*
 * Answers GET /_health with a fixed ok body, without reading the database.
 */
#include "api/registry.h"

namespace kelvora::api {

void register_health(http::Router& router) {
    router.get("/_health", http::Access::Public, [](http::Call&) {
        return http::Response::json(200, {{"ok", true}});
    });
}

}  // namespace kelvora::api
