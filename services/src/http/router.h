#pragma once

#include "http/message.h"
#include "http/multipart.h"
#include "http/query.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::app {
struct AppContext;
}

namespace kelvora::http {

enum class Access {
    /** The sign-in family: no token needed. */
    Public,
    /** A valid, unexpired bearer token is required. */
    Authenticated,
    /** Only callers on this machine (the outbox). */
    LoopbackOnly,
};

// What a permission lets its holder do in an area of the panel: an area's id
// ("ROLE_FINANCE_BANK") opens its pages, the id with "_CREATE", "_EDIT" or
// "_DELETE" allows that action there.
enum class Action { View, Create, Edit, Delete };

// The permission ids a route needs: the caller's role must hold at least one.
// Routes declare it at registration:
//   router.get("/banks/page", http::needs("ROLE_FINANCE_BANK"), list);
//   router.post("/banks/delete", http::needs("ROLE_FINANCE_BANK", http::Action::Delete), remove);
//   router.get("/payments/debt/inquiry", http::needs_any({"ROLE_APPLICATIONS",
//              "ROLE_FINANCE_PAYMENT_INQUIRE_ABOUT_DEBT"}), debt);
struct Permission {
    std::vector<std::string> any_of;
    Action action = Action::View;  // chooses the refusal's wording
};

// The area's id for View, else the area's id with the action's suffix.
Permission needs(std::string_view area, Action action = Action::View);
// Any one of the given ids (special rights, or a route several pages read).
Permission needs_any(std::initializer_list<std::string_view> ids, Action action = Action::View);

// The signed-in caller, resolved from the bearer token.
struct Identity {
    std::int64_t user_id = 0;
    std::int64_t company_id = 0;  // the branch the token was issued for
    std::string token_hash;
    std::vector<std::string> permissions;  // the role's ids, sorted

    [[nodiscard]] bool holds(std::string_view id) const;
    [[nodiscard]] bool allowed(const Permission& permission) const;
};

constexpr std::size_t k_default_body_limit = 1024 * 1024;
constexpr std::size_t k_upload_body_limit = 32 * 1024 * 1024;

// One call being answered: the request, its parsed parts and the caller.
class Call {
public:
    Call(const Request& request, app::AppContext& app, Query query, std::optional<Identity> identity,
         std::map<std::string, std::string> path_params);

    const Request& request;
    app::AppContext& app;
    const Query query;

    // The JSON body; an empty body is an empty object. Throws InvalidJson.
    const nlohmann::json& body() const;
    // The multipart body. Throws InvalidMultipart.
    const MultipartForm& multipart() const;
    [[nodiscard]] const Identity& identity() const;
    // The caller's institution. When the request names an institution under
    // key (query on GET, JSON body otherwise), it must be the caller's own.
    [[nodiscard]] std::int64_t company_id(std::string_view key = "company_id") const;
    [[nodiscard]] std::optional<std::string> path_param(std::string_view name) const;
    // A further check where the right depends on the record (converting a
    // pre-registration needs Create, editing a definite one Edit): 403 unless held.
    void require(const Permission& permission) const;

private:
    std::optional<Identity> m_identity;
    std::map<std::string, std::string> m_path_params;
    mutable std::optional<nlohmann::json> m_body;
    mutable std::optional<MultipartForm> m_multipart;
};

using Handler = std::function<Response(Call&)>;

struct Route {
    std::string method;
    std::string path;  // segments starting with ':' match any one segment
    Access access = Access::Authenticated;
    Handler handler;
    std::size_t body_limit = k_default_body_limit;
    // Checked after the token; absent means any signed-in user.
    std::optional<Permission> permission = std::nullopt;
    // CPU-heavy or blocking work (password hashing, workbooks, synced file
    // writes): answered on the work pool, so the I/O threads stay free.
    bool on_work_pool = false;
};

class Router {
public:
    explicit Router(std::string prefix = "/v1");

    void add(Route route);
    // A route outside the prefix, such as the local outbox.
    void add_unprefixed(Route route);
    void get(std::string path, Access access, Handler handler);
    void post(std::string path, Access access, Handler handler,
              std::size_t body_limit = k_default_body_limit);
    // A signed-in caller whose role holds the permission.
    void get(std::string path, Permission permission, Handler handler);
    void post(std::string path, Permission permission, Handler handler,
              std::size_t body_limit = k_default_body_limit);

    // Marks the route registered under method and path (without the prefix)
    // as work for the work pool.
    void on_work_pool(std::string_view method, std::string_view path);
    [[nodiscard]] bool runs_on_work_pool(std::string_view method, std::string_view path) const;

    // The largest body the matching route accepts (the default when none matches).
    [[nodiscard]] std::size_t body_limit(std::string_view method, std::string_view path) const;

    // Answers a request: CORS, lookup, method, token, handler, errors.
    Response route(const Request& request, app::AppContext& app) const;

private:
    const Route* match(std::string_view method, std::string_view path, bool& path_known,
                       std::map<std::string, std::string>* params) const;

    std::string m_prefix;
    std::vector<Route> m_routes;
};

// A value given as number or numeric text, as the panel sends ids.
std::optional<std::int64_t> json_integer(const nlohmann::json& value);

}  // namespace kelvora::http
