#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::auth {

// Slows down password guessing: after too many failed sign-ins for one
// account, or from one address, further attempts are refused for a while,
// whatever password they carry. Kept in memory; safe from any thread.
class LoginGuard {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        // Failures within `window` that lock an account (any e-mail address
        // given, so the answer does not tell which addresses have accounts).
        int account_failures = 5;
        // Failures within `window` that lock an address, across accounts.
        int address_failures = 30;
        std::chrono::seconds window{15 * 60};
        std::chrono::seconds account_lock{5 * 60};
        std::chrono::seconds address_lock{15 * 60};
        // Entries kept at most per kind; beyond it the oldest are dropped.
        std::size_t max_entries = 20000;
    };

    LoginGuard() : LoginGuard(Limits{}) {}
    explicit LoginGuard(Limits limits) : m_limits(limits) {}

    // How long this attempt must wait; nullopt when it may go ahead.
    [[nodiscard]] std::optional<std::chrono::seconds> wait(std::string_view account, std::string_view address,
                                                           Clock::time_point now = Clock::now());
    void failed(std::string_view account, std::string_view address, Clock::time_point now = Clock::now());
    // A correct password clears the account's failures (not the address's).
    void succeeded(std::string_view account);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point first_failure{};
        Clock::time_point locked_until{};
    };
    using Table = std::map<std::string, Entry, std::less<>>;

    static std::optional<std::chrono::seconds> remaining(const Table& table, std::string_view key,
                                                         Clock::time_point now);
    void count(Table& table, std::string_view key, int limit, std::chrono::seconds lock,
               Clock::time_point now);

    Limits m_limits;
    std::mutex m_mutex;
    Table m_accounts;
    Table m_addresses;
};

// "Lütfen 5 dakika sonra yeniden deneyin." style text for a wait.
std::string wait_text(std::chrono::seconds wait);

}  // namespace kelvora::auth
