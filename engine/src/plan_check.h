#pragma once

#include "directory.h"
#include "finding.h"
#include "model.h"

#include <span>
#include <string>
#include <vector>

namespace kelvora::engine {

// Problems of the plans of the given branches (locks of every branch still
// count for clashes). Errors first, otherwise in the order found.
std::vector<Finding> plan_check(Model const& model, Directory const& directory,
                                std::span<std::string const> section_keys);

// The keys of the branches whose plan is not empty.
std::vector<std::string> planned_sections(Model const& model);

}  // namespace kelvora::engine
