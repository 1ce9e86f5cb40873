#pragma once

#include <string_view>

namespace kelvora::host {

// The content type of an asset: by the file name's extension first, then by
// the leading bytes, and "application/octet-stream" when neither tells.
std::string_view content_type_for(std::string_view file_name, std::string_view bytes);

// Exposed for testing: the byte-inspection fallback alone.
std::string_view sniff_content_type(std::string_view bytes);

}  // namespace kelvora::host
