#pragma once

// A small asset table compressed at run time, so the lookup is tested against
// exactly the stored form the packer produces.

#include "assets.h"

#include <brotli/encode.h>
#include <deque>
#include <string>
#include <vector>

namespace kelvora::host::testing {

class TestAssets {
public:
    void add(std::string key, const std::string& raw) {
        m_keys.push_back(std::move(key));
        std::size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 16;
        auto& stored = m_stored.emplace_back(size, 0);
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                              reinterpret_cast<const std::uint8_t*>(raw.data()), &size, stored.data());
        stored.resize(size);
        m_assets.push_back({m_keys.back(), stored, raw.size()});
    }
    // Stores bytes that are not a Brotli stream at all.
    void add_corrupt(std::string key) {
        m_keys.push_back(std::move(key));
        auto& stored = m_stored.emplace_back(std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF});
        m_assets.push_back({m_keys.back(), stored, 100});
    }
    AssetTable table() const { return AssetTable(m_assets); }

private:
    std::deque<std::string> m_keys;
    std::deque<std::vector<std::uint8_t>> m_stored;
    std::vector<EmbeddedAsset> m_assets;
};

}  // namespace kelvora::host::testing
