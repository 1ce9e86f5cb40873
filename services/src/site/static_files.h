#pragma once

#include "http/message.h"

#include <filesystem>

namespace kelvora::site {

// Serves files below root for GET and HEAD. A path that leaves the root,
// names a hidden file or does not exist answers 404.
http::Response serve_file(const std::filesystem::path& root, const http::Request& request);

}  // namespace kelvora::site
