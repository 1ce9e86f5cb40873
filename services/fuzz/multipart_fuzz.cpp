// libFuzzer target for multipart bodies: the first line is the Content-Type
// header's value, the rest the body. Any input parses or is refused with
// ApiError; what parses lies inside the body.

#include "http/api_error.h"
#include "http/multipart.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora::http;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto newline = input.find('\n');
    std::string_view content_type = input.substr(0, newline);
    std::string_view body =
        newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);
    try {
        auto form = parse_multipart(content_type, body);
        std::size_t total = 0;
        for (const auto& part : form.parts) {
            total += part.data.size();
            (void)form.field(part.name);
            (void)form.files(part.name);
        }
        if (total > body.size()) std::abort();
    } catch (const ApiError& error) {
        if (status_of(error.code()) != 400) std::abort();
    }
    return 0;
}
