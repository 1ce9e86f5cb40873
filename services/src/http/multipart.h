#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::http {

struct MultipartPart {
    std::string name;
    std::optional<std::string> filename;  // present for file fields
    std::string content_type;
    std::string data;
};

struct MultipartForm {
    std::vector<MultipartPart> parts;

    [[nodiscard]] std::optional<std::string> field(std::string_view name) const;
    [[nodiscard]] std::vector<const MultipartPart*> files(std::string_view name) const;
};

// Parses a multipart/form-data body. Throws ApiError(InvalidMultipart) when
// the boundary is missing or the body ends before its closing delimiter.
MultipartForm parse_multipart(std::string_view content_type, std::string_view body);

}  // namespace kelvora::http
