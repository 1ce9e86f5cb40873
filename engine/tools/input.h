#pragma once

#include <optional>
#include <string>

namespace kelvora::tools {

// The whole file, or standard input for "-"; nullopt when it cannot be read.
std::optional<std::string> read_input(std::string const& path);

}
