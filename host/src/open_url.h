#pragma once

#include <string_view>

namespace kelvora::host {

// True when `url` matches one of the opener's patterns: "https://*",
// "http://*", "mailto:*", "tel:*" or "sms:*" (schemes compared exactly as
// written, as the patterns are).
bool is_openable_url(std::string_view url);

// True when `uri` is an address under `origin` ("kelvora://app"): the origin
// itself or followed by a path, query or fragment, never a longer host name.
bool is_address_of_origin(std::string_view uri, std::string_view origin);

}  // namespace kelvora::host
