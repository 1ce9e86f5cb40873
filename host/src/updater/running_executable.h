#pragma once

#include <filesystem>

#include "kelvora/result.h"

namespace kelvora::updater {

// The file of the running host, symbolic links resolved.
Result<std::filesystem::path> running_executable();

}  // namespace kelvora::updater
