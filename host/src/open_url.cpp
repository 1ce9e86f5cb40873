/*
 * Decides by plain prefix comparison, without parsing, which addresses may be opened and which
 * belong to an origin.
 */
#include "open_url.h"

#include <array>

namespace kelvora::host {

bool is_openable_url(std::string_view url) {
    // Each pattern is a prefix followed by "*", which matches anything.
    static constexpr std::array<std::string_view, 5> prefixes{"https://", "http://",
                                                              "mailto:", "tel:", "sms:"};
    for (auto prefix : prefixes) {
        if (url.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

bool is_address_of_origin(std::string_view uri, std::string_view origin) {
    if (uri.substr(0, origin.size()) != origin) return false;
    if (uri.size() == origin.size()) return true;
    char next = uri[origin.size()];
    return next == '/' || next == '?' || next == '#';
}

}  // namespace kelvora::host
