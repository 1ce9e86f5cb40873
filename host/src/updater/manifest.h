#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kelvora/result.h"
#include "semver.h"

namespace kelvora::updater {

// The machine a release must fit: the manifest key "<name>-<installer kind>"
// is tried first, then "<name>" alone.
struct PlatformTarget {
    std::string name;
    std::string installer_kind;
};

// What a release manifest offers this machine.
struct ReleaseManifest {
    SemanticVersion version;
    std::string version_text;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    // The installer's address and the Base64 of its minisign signature file.
    std::string url;
    std::string signature;
};

// Reads the manifest served at the update endpoint. The version comes from
// `version` (or `name`); with a `platforms` object the entry for `target`
// supplies `url` and `signature`, without one they are read from the top
// level. Anything unreadable, or no entry for this machine, is an error.
Result<ReleaseManifest> parse_release_manifest(std::string_view json_text, const PlatformTarget& target);

// The version a manifest announces, read alone: a manifest that offers
// nothing newer than the running version needs no package for this machine.
Result<SemanticVersion> parse_manifest_version(std::string_view json_text);

// RFC 3339 "date-time": 2026-12-21T01:30:00Z, with optional fractional
// seconds and a numeric offset; calendar and clock ranges are checked.
bool is_rfc3339_date_time(std::string_view text);

}  // namespace kelvora::updater
