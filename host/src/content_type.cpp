/*
 * Chooses the Content-Type for an asset. content_type_for looks the file extension up in a fixed
 * table and, if that finds nothing, passes the content to sniff_content_type. That tries binary
 * signatures first, then the start of the text, and ends with a generic binary type.
 */
#include "content_type.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace kelvora::host {

namespace {

// Extensions are in lower case without the dot, to match what lower_prefix produces. The count
// must equal the rows: a larger one would leave empty pairs, and a name ending in a dot would
// match those.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> by_extension{{
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"html", "text/html; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"webp", "image/webp"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain; charset=utf-8"},
}};

bool starts_with(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

std::string lower_prefix(std::string_view bytes, std::size_t count) {
    std::string out;
    // tolower is undefined for negative values, hence the cast for bytes above 7F.
    for (char c : bytes.substr(0, count))
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

}  // namespace

std::string_view sniff_content_type(std::string_view bytes) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length of literals with zero bytes. Without it "\0asm" would be
    // an empty prefix and match any input.
    if (starts_with(bytes, "\x89PNG\r\n\x1A\n"sv)) return "image/png";
    // RIFF is a general container; bytes 4 to 7 hold a size, and the format name follows at 8.
    if (bytes.size() >= 12 && starts_with(bytes, "RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv)
        return "image/webp";
    if (starts_with(bytes, "\xFF\xD8\xFF"sv)) return "image/jpeg";
    if (starts_with(bytes, "GIF87a"sv) || starts_with(bytes, "GIF89a"sv)) return "image/gif";
    if (starts_with(bytes, "\0\0\1\0"sv)) return "image/x-icon";
    if (starts_with(bytes, "wOF2"sv)) return "font/woff2";
    if (starts_with(bytes, "wOFF"sv)) return "font/woff";
    if (starts_with(bytes, "\0asm"sv)) return "application/wasm";
    if (starts_with(bytes, "%PDF-"sv)) return "application/pdf";

    std::size_t start = 0;
    // Text may start with a three-byte UTF-8 byte order mark and blank space, which are skipped
    // before the first tag is compared.
    if (starts_with(bytes, "\xEF\xBB\xBF"sv)) start = 3;
    while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start]))) ++start;
    // The limit also bounds the search for "<svg" after an XML declaration: a tag further in is
    // not seen.
    std::string head = lower_prefix(bytes.substr(start), 256);
    if (starts_with(head, "<!doctype html") || starts_with(head, "<html")) return "text/html; charset=utf-8";
    if (starts_with(head, "<svg") || (starts_with(head, "<?xml") && head.find("<svg") != std::string::npos))
        return "image/svg+xml";
    if (starts_with(head, "{") || starts_with(head, "[")) return "application/json";
    return "application/octet-stream";
}

std::string_view content_type_for(std::string_view file_name, std::string_view bytes) {
    auto slash = file_name.rfind('/');
    std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
    auto dot = base.rfind('.');
    // A dot in a folder name is already cut off with the path, and one at position 0, as in
    // ".html", marks a hidden file and not an extension.
    if (dot != std::string_view::npos && dot > 0) {
        // Sixteen characters exceed the longest known extension, so cutting a longer one cannot
        // create a match.
        std::string extension = lower_prefix(base.substr(dot + 1), 16);
        for (auto const& [known, type] : by_extension) {
            if (extension == known) return type;
        }
    }
    return sniff_content_type(bytes);
}

}  // namespace kelvora::host
