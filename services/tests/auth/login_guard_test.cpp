/*
 * Checks how failed logins lock an account or an address, for how long, and how the wait is
 * worded. The guard is handed the time with each call, so the tests move through minutes by adding
 * offsets to one start point and do not sleep. failed() and succeeded() feed it, and wait()
 * answers with the time left or with nothing when a login may be tried.
 */
#include "auth/login_guard.h"

#include <gtest/gtest.h>

namespace kelvora::auth {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

class LoginGuardTest : public ::testing::Test {
protected:
    LoginGuard::Clock::time_point at(seconds offset) const { return m_start + offset; }
    void fail(LoginGuard& guard, std::string_view account, int times, seconds when,
              std::string_view address = "10.0.0.1") {
        for (int i = 0; i < times; ++i) guard.failed(account, address, at(when));
    }

    LoginGuard::Clock::time_point m_start = LoginGuard::Clock::now();
};

TEST_F(LoginGuardTest, AnAccountIsLockedAfterItsFailuresAndOpensAgainAfterTheWait) {
    LoginGuard guard;
    fail(guard, "ali@okul.test", 4, seconds{0});
    EXPECT_FALSE(guard.wait("ali@okul.test", "10.0.0.1", at(seconds{1})));
    guard.failed("ali@okul.test", "10.0.0.1", at(seconds{10}));
    // The fifth failure, at second 10, locks the account for 300 seconds, until 310. That leaves
    // 240 at second 70 and 210 at second 100, and at 310 exactly the account is open again.
    EXPECT_EQ(guard.wait("ali@okul.test", "10.0.0.1", at(seconds{10})), seconds{300});
    EXPECT_EQ(guard.wait("ali@okul.test", "10.9.9.9", at(seconds{70})), seconds{240})
        << "the account stays locked from any address";
    EXPECT_FALSE(guard.wait("veli@okul.test", "10.0.0.1", at(seconds{70}))) << "other accounts go on";

    // Attempts refused meanwhile do not lengthen the wait.
    fail(guard, "ali@okul.test", 10, seconds{100});
    EXPECT_EQ(guard.wait("ali@okul.test", "10.0.0.2", at(seconds{100})), seconds{210});
    EXPECT_FALSE(guard.wait("ali@okul.test", "10.0.0.2", at(seconds{310})));
}

TEST_F(LoginGuardTest, OnlyRecentFailuresCountAndASuccessClearsThem) {
    struct Case {
        const char* name;
        std::vector<seconds> failures;
        bool success_after_fourth;
        bool locked;
    };
    // In the second row the failure at 0 is too old by second 901, which leaves four. In the third
    // the success wipes the first four, so the last failure counts as one.
    const std::vector<Case> cases{
        {"five within the window", {seconds{0}, seconds{1}, seconds{2}, seconds{3}, seconds{4}}, false, true},
        {"spread wider than the window",
         {seconds{0}, seconds{300}, seconds{600}, seconds{899}, seconds{901}},
         false,
         false},
        {"a correct password in between",
         {seconds{0}, seconds{1}, seconds{2}, seconds{3}, seconds{4}},
         true,
         false},
    };
    for (const auto& c : cases) {
        LoginGuard guard;
        for (std::size_t i = 0; i < c.failures.size(); ++i) {
            // A new address for each failure keeps the address limit out of play, so the result
            // depends on the account alone.
            guard.failed("ayse@okul.test", "10.0.0." + std::to_string(i), at(c.failures[i]));
            if (i == 3 && c.success_after_fourth) guard.succeeded("ayse@okul.test");
        }
        EXPECT_EQ(guard.wait("ayse@okul.test", "10.0.0.99", at(c.failures.back())).has_value(), c.locked)
            << c.name;
    }
}

TEST_F(LoginGuardTest, AnAddressTryingManyAccountsIsLockedForAllOfThem) {
    LoginGuard guard;
    // Each account fails once, far from its own limit, while the address reaches 30 at second 29.
    // Its lock of 15 minutes runs from there, so one second later 14:59 is left, even for an
    // account that has not failed.
    for (int i = 0; i < 30; ++i)
        guard.failed("deneme" + std::to_string(i) + "@okul.test", "192.0.2.7", at(seconds{i}));
    auto wait = guard.wait("yonetici@okul.test", "192.0.2.7", at(seconds{30}));
    ASSERT_TRUE(wait);
    EXPECT_EQ(*wait, minutes{15} - seconds{1});
    EXPECT_FALSE(guard.wait("yonetici@okul.test", "192.0.2.8", at(seconds{30})));
    guard.succeeded("yonetici@okul.test");
    EXPECT_TRUE(guard.wait("yonetici@okul.test", "192.0.2.7", at(seconds{31})))
        << "a success elsewhere does not open the address";
}

TEST_F(LoginGuardTest, ManyAddressesStayWithinTheTableSize) {
    // A thousand accounts and 250 addresses far exceed 50 entries, so old ones have to be dropped.
    // The lock set last must survive that.
    LoginGuard::Limits limits;
    limits.max_entries = 50;
    LoginGuard guard{limits};
    for (int i = 0; i < 1000; ++i)
        guard.failed("kisi" + std::to_string(i) + "@okul.test", "198.51.100." + std::to_string(i % 250),
                     at(seconds{i}));
    // The newest lock is still there after the table was pruned.
    fail(guard, "son@okul.test", 5, seconds{1000}, "203.0.113.1");
    EXPECT_TRUE(guard.wait("son@okul.test", "203.0.113.2", at(seconds{1001})));
}

TEST(WaitText, SaysTheWaitInSecondsOrWholeMinutes) {
    struct Case {
        seconds wait;
        const char* text;
    };
    // Zero is raised to one second, and from 60 on minutes are rounded up, so 61 seconds reads as
    // 2 minutes and nobody is told to return too early.
    const std::vector<Case> cases{
        {seconds{0}, "Lütfen 1 saniye sonra yeniden deneyin."},
        {seconds{45}, "Lütfen 45 saniye sonra yeniden deneyin."},
        {seconds{60}, "Lütfen 1 dakika sonra yeniden deneyin."},
        {seconds{61}, "Lütfen 2 dakika sonra yeniden deneyin."},
        {seconds{300}, "Lütfen 5 dakika sonra yeniden deneyin."},
    };
    for (const auto& c : cases) EXPECT_EQ(wait_text(c.wait), c.text) << c.wait.count();
}

}  // namespace
}  // namespace kelvora::auth
