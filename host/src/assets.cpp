/*
 * Answers page requests from the embedded, Brotli-compressed front end. serve_asset lets
 * AssetTable::resolve turn the path into a table entry, decompresses that entry afresh for each
 * request and adds the headers. resolve relies on the lossy percent-decoder, so odd bytes in an
 * address end as a failed lookup and not as an error. The strict decoder and the UTF-8 check serve
 * callers that must reject such bytes instead.
 */
#include "assets.h"

#include "content_type.h"

#include <brotli/decode.h>
#include <algorithm>

namespace kelvora::host {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the UTF-8 sequence starting at `text[i]`, or 0 when it is not a
// well-formed one (overlong forms, surrogates and values past U+10FFFF too).
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char min_second = 0x80, max_second = 0xBF;
    // C0 and C1 are left out because they could encode nothing but overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Four leads narrow the second byte. After E0 it starts at A0, as E0 80 80 would be an
        // overlong zero; after ED it ends at 9F, as ED A0 80 would be the surrogate U+D800. F0 and
        // F4 do the same for overlong forms and for values past U+10FFFF.
        if (lead == 0xE0) min_second = 0xA0;
        if (lead == 0xED) max_second = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) min_second = 0x90;
        if (lead == 0xF4) max_second = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < min_second || byte(i + 1) > max_second) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// The sorted list points into the caller's array, so the entries are neither copied nor reordered.
AssetTable::AssetTable(std::span<const EmbeddedAsset> assets) : m_assets(assets) {
    m_sorted.reserve(assets.size());
    for (auto const& asset : assets) m_sorted.push_back(&asset);
    std::sort(m_sorted.begin(), m_sorted.end(), [](auto* a, auto* b) { return a->key < b->key; });
}

const EmbeddedAsset* AssetTable::find(std::string_view key) const {
    // lower_bound yields the first key not less than the wanted one, so equality still has to be
    // checked.
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), key,
                               [](const EmbeddedAsset* a, std::string_view k) { return a->key < k; });
    if (it == m_sorted.end() || (*it)->key != key) return nullptr;
    return *it;
}

const EmbeddedAsset* AssetTable::resolve(std::string_view request_path) const {
    // The slash goes before decoding, so an encoded one ("%2F") at the end stays part of the name.
    // "/about/" becomes "about", and "/" becomes empty and then "index.html".
    if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
    std::string path = percent_decode_lossy(request_path);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);

    // For "about" this tries "about", "about.html", "about/index.html" and then the start page.
    // The last step means an unknown path, even one for an absent image, is answered with the
    // start page.
    for (auto const& candidate : {path, path + ".html", path + "/index.html", std::string("index.html")}) {
        if (auto* asset = find(candidate)) return asset;
    }
    return nullptr;
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                // Two digits are skipped here and the "%" by the loop. Decoded bytes are not
                // looked at again, so "%2541" gives "%41" and not "A".
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return bytes;
}

std::string percent_decode_lossy(std::string_view text) {
    std::string bytes = percent_decode(text);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = utf8_sequence_length(bytes, i);
        // One U+FFFD replaces one bad byte and scanning resumes at the next, so valid text after
        // it survives.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(bytes, i, length);
        i += length;
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = utf8_sequence_length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::optional<std::string> decompress(const EmbeddedAsset& asset) {
    // raw_size must be exact: too small a buffer makes the decoder fail, and too large a one is
    // caught by comparing decoded_size.
    std::string out(asset.raw_size, '\0');
    std::size_t decoded_size = out.size();
    auto* target = reinterpret_cast<std::uint8_t*>(out.data());
    if (BrotliDecoderDecompress(asset.stored.size(), asset.stored.data(), &decoded_size, target) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        decoded_size != asset.raw_size)
        return std::nullopt;
    return out;
}

AssetResponse serve_asset(const AssetTable& table, std::string_view request_path, std::string_view policy) {
    AssetResponse response;
    const EmbeddedAsset* asset = table.resolve(request_path);
    std::optional<std::string> body;
    if (asset) body = decompress(*asset);
    // An unresolved path and an asset that cannot be decompressed both end here as 404.
    if (!body) {
        response.status = 404;
        response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
        response.body = "Bulunamadı";
        return response;
    }
    // Type and policy follow the key of the asset found, not the requested path. A request for
    // "/orders" answered by index.html is therefore sent as HTML with the policy. The body is read
    // here, so it is moved out afterwards.
    response.headers.emplace_back("Content-Type", std::string(content_type_for(asset->key, *body)));
    if (ends_with(asset->key, ".html"))
        response.headers.emplace_back("Content-Security-Policy", std::string(policy));
    response.body = std::move(*body);
    return response;
}

}  // namespace kelvora::host
