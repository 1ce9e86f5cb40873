#pragma once

#include "directory.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kelvora::tools {

// The whole file, or standard input for "-"; nullopt when it cannot be read.
std::optional<std::string> read_input(std::string const& path);

// The input read as JSON with the engine's nesting limit (deeper documents
// would exhaust the stack when copied); nullopt after a line on standard
// error naming `what`.
std::optional<nlohmann::json> read_json(std::string const& path, char const* what);

// The staff and branch names of the file, or an empty directory without
// one; nullopt after a line on standard error.
std::optional<engine::Directory> read_directory_file(std::optional<std::string> const& path);

}  // namespace kelvora::tools
