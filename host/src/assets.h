#pragma once

// The front end travels inside the executable as a table of Brotli-compressed
// files. Every request of the page is answered from that table; nothing here
// ever touches the disk.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora::host {

struct EmbeddedAsset {
    // Path from the site root without its leading "/", e.g. "assets/index-x.js".
    std::string_view key;
    std::span<const std::uint8_t> stored;
    std::size_t raw_size{0};
};

struct AssetResponse {
    int status{200};
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class AssetTable {
public:
    // `assets` must outlive the table (the generated table is static data).
    explicit AssetTable(std::span<const EmbeddedAsset> assets);

    const EmbeddedAsset* find(std::string_view key) const;
    std::span<const EmbeddedAsset> assets() const { return m_assets; }

    // Maps a request path to the asset that answers it, applying the start
    // page fallbacks; nothing when not even the start page exists.
    const EmbeddedAsset* resolve(std::string_view request_path) const;

private:
    std::span<const EmbeddedAsset> m_assets;
    // Keys sorted for binary search; the generated table carries no order.
    std::vector<const EmbeddedAsset*> m_sorted;
};

// Percent-decodes `text`. A malformed escape stays as written and bytes that
// do not form UTF-8 become U+FFFD, so any input yields valid UTF-8.
std::string percent_decode_lossy(std::string_view text);

// Percent-decodes `text` byte for byte; malformed escapes stay as written.
std::string percent_decode(std::string_view text);

bool is_valid_utf8(std::string_view text);

// Decompresses one stored asset; nothing when the stored bytes are corrupt.
std::optional<std::string> decompress(const EmbeddedAsset& asset);

// Answers a request for `request_path` (the path part of the address, still
// percent-encoded). Pages (".html") carry the policy header `policy`.
AssetResponse serve_asset(const AssetTable& table, std::string_view request_path, std::string_view policy);

}  // namespace kelvora::host
