#pragma once

#include "directory.h"
#include "finding.h"
#include "model.h"

#include <vector>

namespace kelvora::engine {

// Problems of the placed timetable over all branches. Errors first.
std::vector<Finding> schedule_check(Model const& model, Directory const& directory);

}  // namespace kelvora::engine
