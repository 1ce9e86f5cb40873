/*
 * Looks up request headers, builds JSON and bodiless responses, and cuts a raw request target into
 * the decoded path and still-encoded query that a Request carries.
 */
#include "http/message.h"

#include <boost/url/decode_view.hpp>
#include <boost/url/pct_string_view.hpp>

namespace kelvora::http {

// Absent and empty headers both read as an empty view; any other result points into the request's
// own map and lives no longer than it.
std::string_view Request::header(std::string_view name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string_view{} : std::string_view{it->second};
}

Response Response::json(int status, const nlohmann::json& body) {
    Response response;
    response.status = status;
    // Invalid UTF-8 in a string is replaced with U+FFFD here; the library's default handler would
    // throw while the answer is being built.
    response.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

Response Response::empty(int status) {
    Response response;
    response.status = status;
    response.content_type.clear();
    return response;
}

void Response::set_header(std::string name, std::string value) {
    for (auto& [key, existing] : headers) {
        if (key == name) {
            existing = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

bool split_target(std::string_view target, std::string& path, std::string& query) {
    auto question = target.find('?');
    std::string_view raw_path = target.substr(0, question);
    query = question == std::string_view::npos ? std::string{} : std::string{target.substr(question + 1)};
    auto checked = boost::urls::make_pct_string_view(raw_path);
    if (!checked) return false;
    path.clear();
    for (char c : *checked) path.push_back(c);
    // Checked after decoding, so %00 is caught as well; a target such as "*" fails for lacking the
    // leading slash.
    if (path.find('\0') != std::string::npos || path.empty() || path.front() != '/') return false;
    return true;
}

}  // namespace kelvora::http
