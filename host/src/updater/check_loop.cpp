#include "updater/check_loop.h"

#include <algorithm>
#include <string>

namespace kelvora::updater {

void run_check_loop(const std::function<Result<PassOutcome>()>& pass, const Sleeper& sleep,
                    std::ostream& errors, std::chrono::seconds interval) {
    while (true) {
        auto outcome = pass();
        if (!outcome) {
            // One write per line so that lines of other threads do not
            // interleave with it.
            std::string reason = outcome.error().message;
            std::replace(reason.begin(), reason.end(), '\n', ' ');
            std::string line = "Güncelleme denetlenemedi: " + reason + "\n";
            errors << line << std::flush;
        } else if (outcome.value() == PassOutcome::StopChecking) {
            return;
        }
        if (!sleep(interval)) return;
    }
}

}  // namespace kelvora::updater
