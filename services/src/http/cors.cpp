/*
 * Decides which browser origins may read the answers: allowed_origin checks the request's origin
 * against the list, and add_cors_headers echoes the accepted one back, for preflight as for other
 * responses.
 */
#include "http/cors.h"

#include "http/api_error.h"

#include <algorithm>

namespace kelvora::http {

std::optional<std::string> allowed_origin(const Request& request, const std::vector<std::string>& origins) {
    auto origin = request.header("origin");
    if (origin.empty()) return std::nullopt;
    // The match is exact: another port, another scheme or a trailing slash makes a different
    // origin.
    if (std::find(origins.begin(), origins.end(), origin) == origins.end()) return std::nullopt;
    return std::string{origin};
}

void add_cors_headers(Response& response, const std::string& origin) {
    response.set_header("Access-Control-Allow-Origin", origin);
    // The answer differs by origin, so caches must not reuse one origin's copy for another.
    response.set_header("Vary", "Origin");
    response.set_header("Access-Control-Expose-Headers", "Content-Disposition");
}

Response preflight(const Request& request, const std::vector<std::string>& origins) {
    auto origin = allowed_origin(request, origins);
    // The refusal carries no CORS headers, so the browser does not send the actual request.
    if (!origin)
        return error_response(ApiErrorCode::Forbidden, "Bu kaynaktan gelen isteklere izin verilmiyor.");
    Response response = Response::empty(204);
    add_cors_headers(response, *origin);
    response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    response.set_header("Access-Control-Allow-Headers",
                        "Authorization, Content-Type, Accept, X-Requested-With, X-File-Name");
    response.set_header("Access-Control-Max-Age", "600");
    return response;
}

}  // namespace kelvora::http
