/*
 * Turns a multipart/form-data body into a list of named parts, copying each part's bytes, and
 * looks parts up by name. The parser takes the boundary from the content type, then walks the body
 * with one cursor that stands just behind a delimiter at the start of each round. Malformed input
 * ends in one and the same ApiError, and no partial form is returned. A part counts as a file when
 * a filename was read from its disposition and as a plain field otherwise; the two lookups rely on
 * that split.
 */
#include "http/multipart.h"

#include "http/api_error.h"

#include <algorithm>
#include <cctype>

namespace kelvora::http {

namespace {

[[noreturn]] void fail() {
    throw ApiError(ApiErrorCode::InvalidMultipart);
}

std::string lower(std::string_view text) {
    std::string out{text};
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Reads a parameter such as boundary=... or name="..." from a header value.
std::optional<std::string> header_parameter(std::string_view value, std::string_view parameter) {
    std::size_t pos = 0;
    while (pos < value.size()) {
        auto semicolon = value.find(';', pos);
        if (semicolon == std::string_view::npos) return std::nullopt;
        pos = semicolon + 1;
        auto rest = trim(value.substr(pos));
        auto equals = rest.find('=');
        if (equals == std::string_view::npos) continue;
        // The whole name is compared, so looking for "name" does not stop at "filename". Only the
        // header's side is lowered, so callers pass the parameter in lower case.
        if (lower(trim(rest.substr(0, equals))) != parameter) continue;
        auto raw = rest.substr(equals + 1);
        if (!raw.empty() && raw.front() == '"') {
            std::string out;
            for (std::size_t i = 1; i < raw.size(); ++i) {
                if (raw[i] == '\\' && i + 1 < raw.size()) {
                    // A backslash inside quotes keeps the next character literally, so \" adds a
                    // quote instead of ending the value.
                    out.push_back(raw[++i]);
                } else if (raw[i] == '"') {
                    return out;
                } else {
                    out.push_back(raw[i]);
                }
            }
            return std::nullopt;
        }
        return std::string{trim(raw.substr(0, raw.find(';')))};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> MultipartForm::field(std::string_view name) const {
    for (const auto& part : parts) {
        if (part.name == name && !part.filename) return part.data;
    }
    return std::nullopt;
}

// Accepts both "docs" and "docs[]" for the name "docs", in body order. The pointers refer to
// elements of parts, so they hold only while the form lives and parts is not changed.
std::vector<const MultipartPart*> MultipartForm::files(std::string_view name) const {
    std::vector<const MultipartPart*> found;
    std::string array_name = std::string{name} + "[]";
    for (const auto& part : parts) {
        if ((part.name == name || part.name == array_name) && part.filename) found.push_back(&part);
    }
    return found;
}

MultipartForm parse_multipart(std::string_view content_type, std::string_view body) {
    if (lower(content_type).rfind("multipart/form-data", 0) != 0) fail();
    auto boundary = header_parameter(content_type, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) fail();
    const std::string delimiter = "--" + *boundary;

    MultipartForm form;
    std::size_t pos = body.find(delimiter);
    if (pos == std::string_view::npos) fail();
    pos += delimiter.size();
    for (;;) {
        if (body.substr(pos, 2) == "--") return form;
        // A body cut off right behind a delimiter yields a short or empty view here, and so fails
        // instead of reading past the end.
        if (body.substr(pos, 2) != "\r\n") fail();
        pos += 2;
        auto headers_end = body.find("\r\n\r\n", pos);
        if (headers_end == std::string_view::npos) fail();
        MultipartPart part;
        bool has_disposition = false;
        std::string_view headers = body.substr(pos, headers_end - pos);
        while (!headers.empty()) {
            auto line_end = headers.find("\r\n");
            auto line = headers.substr(0, line_end);
            headers = line_end == std::string_view::npos ? std::string_view{} : headers.substr(line_end + 2);
            auto colon = line.find(':');
            if (colon == std::string_view::npos) fail();
            auto name = lower(trim(line.substr(0, colon)));
            auto value = trim(line.substr(colon + 1));
            if (name == "content-disposition") {
                auto field_name = header_parameter(value, "name");
                if (!field_name) fail();
                part.name = *field_name;
                part.filename = header_parameter(value, "filename");
                has_disposition = true;
            } else if (name == "content-type") {
                part.content_type = std::string{value};
            }
        }
        if (!has_disposition) fail();
        std::size_t data_start = headers_end + 4;
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and left out of the data. Line breaks inside the content are kept.
        auto next = body.find("\r\n" + delimiter, data_start);
        if (next == std::string_view::npos) fail();
        part.data = std::string{body.substr(data_start, next - data_start)};
        form.parts.push_back(std::move(part));
        // Skips the line break and the delimiter: with boundary X and next at 60, pos becomes 60 +
        // 2 + 3 = 65, where "--" ends the form and a line break opens another part.
        pos = next + 2 + delimiter.size();
    }
}

}  // namespace kelvora::http
