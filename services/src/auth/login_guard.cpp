/*
 * Counts failed sign-ins in two tables, by account and by address, and locks a key once it reaches
 * its limit within the window. An attempt is meant to ask wait first and then report its outcome
 * through failed or succeeded. The public methods take the one mutex; the private helpers expect
 * it to be held already.
 */
#include "auth/login_guard.h"

#include <algorithm>

namespace kelvora::auth {

std::optional<std::chrono::seconds> LoginGuard::remaining(const Table& table, std::string_view key,
                                                          Clock::time_point now) {
    auto it = table.find(key);
    if (it == table.end() || it->second.locked_until <= now) return std::nullopt;
    // Rounded up, so 0.2 seconds left is reported as 1 and not as 0.
    auto left = std::chrono::ceil<std::chrono::seconds>(it->second.locked_until - now);
    return std::max(left, std::chrono::seconds{1});
}

std::optional<std::chrono::seconds> LoginGuard::wait(std::string_view account, std::string_view address,
                                                     Clock::time_point now) {
    std::lock_guard lock{m_mutex};
    auto by_account = remaining(m_accounts, account, now);
    auto by_address = remaining(m_addresses, address, now);
    // Both locks have to run out before the attempt may go ahead, so the longer one is the answer.
    if (by_account && by_address) return std::max(*by_account, *by_address);
    return by_account ? by_account : by_address;
}

void LoginGuard::count(Table& table, std::string_view key, int limit, std::chrono::seconds lock,
                       Clock::time_point now) {
    auto it = table.find(key);
    if (it == table.end()) {
        if (table.size() >= m_limits.max_entries) {
            // Drop what no longer matters; if everything still does, the oldest first failure.
            std::erase_if(table, [&](const auto& item) {
                return item.second.locked_until <= now && item.second.first_failure + m_limits.window <= now;
            });
            // Still full after the sweep, so one entry is given up, even if it is locked. The scan
            // is linear but runs only when a new key meets a full table.
            if (table.size() >= m_limits.max_entries)
                table.erase(std::min_element(table.begin(), table.end(), [](const auto& a, const auto& b) {
                    return a.second.first_failure < b.second.first_failure;
                }));
        }
        it = table.emplace(std::string{key}, Entry{}).first;
    }
    auto& entry = it->second;
    if (entry.locked_until > now) return;  // refused attempts do not lengthen the wait
    // The window starts at the first failure and does not slide; a failure after it has passed
    // begins a new count at 1.
    if (entry.failures == 0 || entry.first_failure + m_limits.window <= now) {
        entry.failures = 0;
        entry.first_failure = now;
    }
    // The counter is cleared together with the lock, so once the lock ends the key again has its
    // full number of tries. With the default 5, the fifth failure locks the account for 5 minutes.
    if (++entry.failures >= limit) {
        entry.locked_until = now + lock;
        entry.failures = 0;
    }
}

void LoginGuard::failed(std::string_view account, std::string_view address, Clock::time_point now) {
    std::lock_guard lock{m_mutex};
    count(m_accounts, account, m_limits.account_failures, m_limits.account_lock, now);
    count(m_addresses, address, m_limits.address_failures, m_limits.address_lock, now);
}

void LoginGuard::succeeded(std::string_view account) {
    std::lock_guard lock{m_mutex};
    if (auto it = m_accounts.find(account); it != m_accounts.end()) m_accounts.erase(it);
}

std::string wait_text(std::chrono::seconds wait) {
    auto seconds = std::max<std::int64_t>(wait.count(), 1);
    if (seconds < 60) return "Lütfen " + std::to_string(seconds) + " saniye sonra yeniden deneyin.";
    // Rounds up to whole minutes: 61 seconds gives 120 / 60 = 2, while 300 gives 359 / 60 = 5.
    return "Lütfen " + std::to_string((seconds + 59) / 60) + " dakika sonra yeniden deneyin.";
}

}  // namespace kelvora::auth
