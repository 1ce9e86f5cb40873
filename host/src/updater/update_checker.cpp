#include "updater/update_checker.h"

namespace kelvora::updater {

// Placeholder until the checker itself lands: checking for updates is off.
void start_update_checker(UpdaterContext context)
{
    static_cast<void>(context);
}

}
