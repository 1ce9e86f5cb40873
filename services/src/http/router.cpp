/*
 * Matches requests to registered routes, checks the caller's access and runs the handler with a
 * Call that carries the request, its query, the path parameters and the identity. Routes are tried
 * in the order they were added, and registration must be finished before pointers into the route
 * list are used. A request passes lookup, loopback or token check, permission check, query parsing
 * and then the handler. Bodies are parsed only when a handler asks for them and are then kept in
 * the Call. Exceptions derived from std::exception that are raised on this way become error
 * responses in one place.
 */
#include "http/router.h"

#include "app/app_context.h"
#include "auth/session_user.h"
#include "auth/tokens.h"
#include "db/database.h"
#include "http/api_error.h"
#include "http/cors.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace kelvora::http {

namespace {

// Empty pieces are dropped, so "/v1//banks/" and "/v1/banks" give the same two segments. The views
// point into path, which must outlive them.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        auto slash = path.find('/', pos);
        auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > pos) parts.push_back(path.substr(pos, end - pos));
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return parts;
}

std::optional<std::string> bearer_token(const Request& request) {
    auto header = request.header("authorization");
    constexpr std::string_view prefix = "Bearer ";
    // The scheme is compared exactly as written, and "Bearer " with nothing behind it counts as no
    // token.
    if (header.size() <= prefix.size() || header.substr(0, prefix.size()) != prefix) return std::nullopt;
    return std::string{header.substr(prefix.size())};
}

const char* refusal_of(Action action) {
    switch (action) {
        case Action::View:
            return "Bu sayfayı görüntüleme yetkiniz bulunmuyor.";
        case Action::Create:
            return "Kayıt ekleme yetkiniz bulunmuyor.";
        case Action::Edit:
            return "Kayıt düzenleme yetkiniz bulunmuyor.";
        case Action::Delete:
            return "Kayıt silme yetkiniz bulunmuyor.";
    }
    return "Bu işlem için yetkiniz bulunmuyor.";
}

}  // namespace

// The result holds a single id, so a role with only the area's own id does not pass for Create,
// Edit or Delete.
Permission needs(std::string_view area, Action action) {
    std::string id{area};
    switch (action) {
        case Action::View:
            break;
        case Action::Create:
            id += "_CREATE";
            break;
        case Action::Edit:
            id += "_EDIT";
            break;
        case Action::Delete:
            id += "_DELETE";
            break;
    }
    return Permission{{std::move(id)}, action};
}

Permission needs_any(std::initializer_list<std::string_view> ids, Action action) {
    Permission permission{{}, action};
    for (auto id : ids) permission.any_of.emplace_back(id);
    return permission;
}

// Binary search works only because permissions is sorted; filling it in another order would make
// held ids look missing.
bool Identity::holds(std::string_view id) const {
    return std::binary_search(permissions.begin(), permissions.end(), id, std::less<>{});
}

// An empty any_of matches nothing and therefore refuses everyone.
bool Identity::allowed(const Permission& permission) const {
    return std::any_of(permission.any_of.begin(), permission.any_of.end(),
                       [&](const std::string& id) { return holds(id); });
}

std::optional<std::int64_t> json_integer(const nlohmann::json& value) {
    // Tested first because is_number_integer is also true for unsigned values, and reading one
    // above int64's maximum as signed would change its value.
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Only a whole number inside int64's range converts; 2^63 itself does not.
        constexpr double k_limit = 9223372036854775808.0;
        // The negated range test also refuses NaN, for which both comparisons are false. 3.0
        // passes, while 3.5 fails because trunc gives 3.0.
        if (!(d >= -k_limit && d < k_limit) || std::trunc(d) != d) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    if (value.is_string()) return parse_integer(value.get<std::string>());
    return std::nullopt;
}

// Keeps references to the request and the context, so both must outlive the call.
Call::Call(const Request& req, app::AppContext& context, Query q, std::optional<Identity> identity,
           std::map<std::string, std::string> path_params)
    : request(req),
      app(context),
      query(std::move(q)),
      m_identity(std::move(identity)),
      m_path_params(std::move(path_params)) {}

const nlohmann::json& Call::body() const {
    if (!m_body) {
        if (request.body.empty()) {
            m_body = nlohmann::json::object();
        } else {
            // With exceptions switched off, the parser returns a discarded value for bad text. A
            // body of "null" is valid, so callers can receive something other than an object.
            auto parsed = nlohmann::json::parse(request.body, nullptr, false);
            if (parsed.is_discarded()) throw ApiError(ApiErrorCode::InvalidJson);
            m_body = std::move(parsed);
        }
    }
    return *m_body;
}

const MultipartForm& Call::multipart() const {
    if (!m_multipart) m_multipart = parse_multipart(request.header("content-type"), request.body);
    return *m_multipart;
}

const Identity& Call::identity() const {
    // The router resolves an identity only for Authenticated routes. On a Public or LoopbackOnly
    // route this throws even when a token was sent, and so do company_id and require, which go
    // through here.
    if (!m_identity) throw ApiError(ApiErrorCode::Unauthorized);
    return *m_identity;
}

// Takes the company from the token and uses the request's value only for comparison. With a token
// for company 7, a request naming 7 or naming none returns 7, one naming 8 throws
// ForeignInstitution, and one naming "abc" throws BadRequest.
std::int64_t Call::company_id(std::string_view key) const {
    const auto& who = identity();
    std::optional<std::string> named;
    bool present = false;
    if (request.method == "GET" || (request.method == "DELETE" && request.body.empty())) {
        named = query.get(key);
        present = named.has_value();
    } else if (request.header("content-type").starts_with("multipart/")) {
        named = multipart().field(key);
        present = named.has_value();
    } else {
        const auto& json = body();
        if (json.is_object() && json.contains(key) && !json[key].is_null()) {
            present = true;
            auto value = json_integer(json[key]);
            // A value that is no integer becomes empty text, which fails parse_integer below. That
            // way a malformed id is reported and not treated as absent.
            named =
                value ? std::optional<std::string>{std::to_string(*value)} : std::optional<std::string>{""};
        }
    }
    if (present) {
        auto value = named ? parse_integer(*named) : std::nullopt;
        if (!value) throw ApiError(ApiErrorCode::BadRequest, "Kurum numarası geçersiz.");
        if (*value != who.company_id) throw ApiError(ApiErrorCode::ForeignInstitution);
    }
    return who.company_id;
}

std::optional<std::string> Call::path_param(std::string_view name) const {
    auto it = m_path_params.find(std::string{name});
    return it == m_path_params.end() ? std::nullopt : std::optional<std::string>{it->second};
}

void Call::require(const Permission& permission) const {
    if (!identity().allowed(permission))
        throw ApiError(ApiErrorCode::Forbidden, std::string{refusal_of(permission.action)});
}

Router::Router(std::string prefix) : m_prefix(std::move(prefix)) {}

void Router::add(Route route) {
    route.path = m_prefix + route.path;
    m_routes.push_back(std::move(route));
}

void Router::add_unprefixed(Route route) {
    m_routes.push_back(std::move(route));
}

void Router::get(std::string path, Access access, Handler handler) {
    // The 0 means that the route sets no limit of its own; body_limit then puts its fallback in
    // place.
    add(Route{"GET", std::move(path), access, std::move(handler), 0});
}

void Router::post(std::string path, Access access, Handler handler, std::size_t body_limit) {
    add(Route{"POST", std::move(path), access, std::move(handler), body_limit});
}

void Router::get(std::string path, Permission permission, Handler handler) {
    // Access must be Authenticated here, since the permission is examined only in that branch of
    // route.
    add(Route{"GET", std::move(path), Access::Authenticated, std::move(handler), 0, std::move(permission)});
}

void Router::post(std::string path, Permission permission, Handler handler, std::size_t body_limit) {
    add(Route{"POST", std::move(path), Access::Authenticated, std::move(handler), body_limit,
              std::move(permission)});
}

// Returns the first route that fits both path and method. path_known becomes true as soon as a
// path fits, even under another method, which lets the caller tell a wrong method from an unknown
// address. The pointer refers into m_routes, so adding a route can invalidate it.
const Route* Router::match(std::string_view method, std::string_view path, bool& path_known,
                           std::map<std::string, std::string>* params) const {
    path_known = false;
    auto wanted = segments(path);
    for (const auto& route : m_routes) {
        auto pattern = segments(route.path);
        if (pattern.size() != wanted.size()) continue;
        bool same = true;
        // A ':' segment accepts any text, so where "/users/:id" and "/users/list" share a method,
        // the one added first answers "/users/list".
        for (std::size_t i = 0; i < pattern.size() && same; ++i)
            same = pattern[i].starts_with(':') || pattern[i] == wanted[i];
        if (!same) continue;
        path_known = true;
        if (route.method != method) continue;
        // Filled only once the method fits too, so a route that was passed over leaves no
        // parameters behind.
        if (params) {
            for (std::size_t i = 0; i < pattern.size(); ++i) {
                if (pattern[i].starts_with(':'))
                    (*params)[std::string{pattern[i].substr(1)}] = std::string{wanted[i]};
            }
        }
        return &route;
    }
    return nullptr;
}

// Compares the pattern text itself, so a route with parameters is named with its ':' segments, not
// with a concrete path. The route must be registered first; a name that fits none throws, which
// exposes a misspelling at setup.
void Router::on_work_pool(std::string_view method, std::string_view path) {
    auto full = m_prefix + std::string{path};
    bool found = false;
    for (auto& route : m_routes) {
        if (route.method == method && route.path == full) route.on_work_pool = found = true;
    }
    if (!found) throw std::logic_error("no route to mark: " + full);
}

bool Router::runs_on_work_pool(std::string_view method, std::string_view path) const {
    bool known = false;
    const Route* route = match(method, path, known, nullptr);
    return route && route->on_work_pool;
}

std::size_t Router::body_limit(std::string_view method, std::string_view path) const {
    bool known = false;
    const Route* route = match(method, path, known, nullptr);
    if (!route) return 64 * 1024;
    return route->body_limit ? route->body_limit : 64 * 1024;
}

Response Router::route(const Request& request, app::AppContext& app) const {
    auto origin = allowed_origin(request, app.cors_origins);
    // Answered ahead of the lookup and token check, because browsers send a preflight without the
    // Authorization header and with a method that the target route is not registered for.
    if (request.method == "OPTIONS" && !request.header("access-control-request-method").empty())
        return preflight(request, app.cors_origins);

    // The lambda turns failures into ordinary responses, so the CORS headers below are added to
    // errors as well and a browser page can read them.
    Response response = [&]() -> Response {
        try {
            bool path_known = false;
            std::map<std::string, std::string> params;
            const Route* found = match(request.method, request.path, path_known, &params);
            if (!found)
                return error_response(
                    path_known ? ApiErrorCode::MethodNotAllowed : ApiErrorCode::NotFound,
                    path_known ? std::nullopt : std::optional<std::string>{"İstediğiniz adres bulunamadı."});
            if (found->access == Access::LoopbackOnly && !request.from_loopback)
                return error_response(ApiErrorCode::Forbidden);
            std::optional<Identity> identity;
            if (found->access == Access::Authenticated) {
                auto token = bearer_token(request);
                if (token) {
                    // The session lives only in this block and is gone before the handler runs.
                    // Permissions are read anew for each authenticated request, so they are not
                    // taken from the token.
                    auto session = app.db().reader();
                    identity = auth::authenticate(session, *token);
                    if (identity) identity->permissions = auth::permission_keys(session, identity->user_id);
                }
                if (!identity) return error_response(ApiErrorCode::Unauthorized);
                if (found->permission && !identity->allowed(*found->permission))
                    return error_response(ApiErrorCode::Forbidden,
                                          std::string{refusal_of(found->permission->action)});
            }
            // Must be read before params is moved into the call.
            bool has_params = !params.empty();
            // The query is parsed after the access checks, so a caller without a valid token gets
            // Unauthorized even when an escape is broken.
            Call call(request, app, Query::parse(request.query), std::move(identity), std::move(params));
            Response answer = found->handler(call);
            if (has_params) answer.log_path = found->path;
            return answer;
        } catch (const ApiError& error) {
            return error.to_response();
        } catch (const nlohmann::json::exception&) {
            // Reached when a handler reads a JSON value as the wrong type, which is then answered
            // as a bad request. This catch has to stand before std::exception, the library
            // exception's base.
            return error_response(ApiErrorCode::BadRequest);
        } catch (const db::DatabaseError& error) {
            return database_error_response(error);
        } catch (const std::exception& error) {
            // The exception's text goes to stderr only; the answer is built from the error code
            // alone.
            std::cerr << "beklenmeyen hata: " << error.what() << "\n";
            return error_response(ApiErrorCode::Internal);
        }
    }();
    if (origin) add_cors_headers(response, *origin);
    return response;
}

}  // namespace kelvora::http
