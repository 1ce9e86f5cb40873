#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora::http {

// A request as the routing layer sees it: already read from the socket,
// with header names in lower case.
struct Request {
    std::string method;
    std::string path;   // percent-decoded, without the query
    std::string query;  // raw query text after '?', still encoded
    std::map<std::string, std::string, std::less<>> headers;
    std::string body;
    bool from_loopback = true;
    std::string remote_address;  // the peer's IP address as text

    [[nodiscard]] std::string_view header(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string content_type = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // What the request log shows instead of the path, when the path carries
    // values that must not be logged (the route's pattern).
    std::string log_path;

    static Response json(int status, const nlohmann::json& body);
    static Response empty(int status);
    void set_header(std::string name, std::string value);
};

// Splits a request target into decoded path and raw query. Returns false when
// the path cannot be decoded (bad escapes, a NUL byte).
bool split_target(std::string_view target, std::string& path, std::string& query);

}  // namespace kelvora::http
