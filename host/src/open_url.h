#pragma once

#include <string_view>

namespace kelvora::host {

// True when `url` matches one of the opener's patterns: "https://*",
// "http://*", "mailto:*", "tel:*" or "sms:*" (schemes compared exactly as
// written, as the patterns are).
bool is_openable_url(std::string_view url);

}
