#pragma once

// The electronic-archive portal as the relay reaches it: sign-in with the institution's user code and
// password for a session token, commands dispatched under that token, sign-out and the invoice download.
// Every failure is a PortalError whose kind tells the relay how to answer the panel; the texts of the
// portal's own refusals are kept as the portal wrote them.
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvora::earchive {

enum class PortalFailure {
    /** The user code or password was refused at sign-in. */
    BadCredentials,
    /** The session token is no longer accepted; signing in again helps. */
    SessionExpired,
    /** The portal answered a command with an error and its messages. */
    Refused,
    /** An answer that is not the portal's JSON: maintenance pages, 5xx. */
    Unavailable,
    /** No answer within the time allowed. */
    TimedOut,
    /** The portal could not be reached at all. */
    Unreachable,
};

class PortalError : public std::runtime_error {
public:
    PortalError(PortalFailure kind, std::string text) : std::runtime_error(std::move(text)), m_kind(kind) {}
    [[nodiscard]] PortalFailure kind() const { return m_kind; }

private:
    PortalFailure m_kind;
};

struct PortalEndpoint {
    std::string base_url;           // "https://127.0.0.1:8446"
    std::filesystem::path ca_file;  // the only authority trusted for it
    std::chrono::milliseconds timeout{20000};
};

struct Download {
    std::string body;
    std::string file_name;  // from the answer's Content-Disposition, when it named one
};

class PortalClient {
public:
    explicit PortalClient(PortalEndpoint endpoint);

    // A fresh session token for the user code and password.
    [[nodiscard]] std::string sign_in(std::string_view user_code, std::string_view password) const;
    void sign_out(std::string_view token) const;
    // The `data` of the portal's answer to the command.
    [[nodiscard]] nlohmann::json dispatch(std::string_view token, std::string_view command,
                                          std::string_view page, const nlohmann::json& parameters) const;
    // The invoice's archive (its UBL-TR XML and HTML view).
    [[nodiscard]] Download download(std::string_view token, std::string_view uuid,
                                    std::string_view approval) const;

private:
    PortalEndpoint m_endpoint;
};

}  // namespace kelvora::earchive
