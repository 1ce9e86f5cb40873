#include "schedule_check.h"

namespace kelvora::engine {

std::vector<Finding> schedule_check(Model const&, Directory const&)
{
    return {};
}

}
