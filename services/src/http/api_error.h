#pragma once

#include "http/message.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace kelvora::http {

// Every failure a handler can report. One table maps each to its status and
// default Turkish message, so no handler invents a status of its own.
enum class ApiErrorCode {
    /** The body or a parameter is missing, malformed or fails validation. */
    BadRequest,
    /** The body is not valid JSON. */
    InvalidJson,
    /** A multipart body is truncated or malformed. */
    InvalidMultipart,
    /** Missing, unknown or expired access token; wrong credentials. */
    Unauthorized,
    /** Signed in, but not allowed; also the field messages of registration. */
    Forbidden,
    /** The request names an institution other than the signed-in one. */
    ForeignInstitution,
    /** No such path, or no such record within the caller's institution. */
    NotFound,
    /** The path exists but not with this method. */
    MethodNotAllowed,
    /** A stale revision or a duplicate. */
    Conflict,
    /** The body is larger than the route accepts. */
    PayloadTooLarge,
    /** The request's header is larger than a listener reads. */
    HeaderTooLarge,
    /** Too many attempts in a short time. */
    TooManyRequests,
    /** Busy for a moment (the database stayed locked); trying again shortly works. */
    Unavailable,
    /** Anything unexpected on our side. */
    Internal,
};

int status_of(ApiErrorCode code);
const char* default_message(ApiErrorCode code);

class ApiError : public std::runtime_error {
public:
    explicit ApiError(ApiErrorCode code, std::optional<std::string> message = std::nullopt,
                      std::optional<int> numeric_code = std::nullopt);

    [[nodiscard]] ApiErrorCode code() const { return m_code; }
    [[nodiscard]] Response to_response() const;

private:
    ApiErrorCode m_code;
    std::optional<int> m_numeric_code;
};

Response error_response(ApiErrorCode code, std::optional<std::string> message = std::nullopt);

}  // namespace kelvora::http

namespace kelvora::db {
class DatabaseError;
}

namespace kelvora::http {

// The answer to a failure of the database layer: a refused query is the
// caller's 400 with its message, a lock held too long a 503, anything else a
// 500 that is logged with its SQLite code and never shown.
Response database_error_response(const db::DatabaseError& error);

}  // namespace kelvora::http
