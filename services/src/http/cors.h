#pragma once

#include "http/message.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora::http {

// The request's Origin when it is one of the allowed origins.
std::optional<std::string> allowed_origin(const Request& request, const std::vector<std::string>& origins);

// Adds the CORS headers for an allowed origin to an answer.
void add_cors_headers(Response& response, const std::string& origin);

// Answers a preflight (OPTIONS with Access-Control-Request-Method).
Response preflight(const Request& request, const std::vector<std::string>& origins);

}  // namespace kelvora::http
