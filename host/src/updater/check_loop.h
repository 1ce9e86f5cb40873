#pragma once

#include <chrono>
#include <functional>
#include <ostream>

#include "kelvora/result.h"
#include "updater/update_pass.h"

namespace kelvora::updater {

inline constexpr std::chrono::seconds check_interval{14400};

// Waits for the given time; returns false when the wait was cut short and
// the loop should end (only tests and shutdown do that).
using Sleeper = std::function<bool(std::chrono::seconds)>;

// Runs passes from now on: an error becomes one line
// "Güncelleme denetlenemedi: <reason>" on `errors`; "stop checking" ends the
// loop; otherwise it sleeps `interval` and checks again.
void run_check_loop(const std::function<Result<PassOutcome>()>& pass, const Sleeper& sleep,
                    std::ostream& errors, std::chrono::seconds interval = check_interval);

}  // namespace kelvora::updater
