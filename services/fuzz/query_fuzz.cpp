// libFuzzer target for the query text the panel sends and the request target
// it arrives in: any bytes decode or are refused with ApiError, and every
// reader of the decoded values answers without a crash.

#include "http/api_error.h"
#include "http/message.h"
#include "http/query.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvora::http;
    std::string_view input(reinterpret_cast<const char*>(data), size);

    std::string path, raw_query;
    if (split_target(input, path, raw_query)) {
        if (path.find('\0') != std::string::npos) std::abort();
    }
    try {
        auto query = Query::parse(input);
        for (const auto& [key, value] : query.items()) {
            if (key.empty()) std::abort();
            if (!query.get(key)) std::abort();
            (void)query.list(key);
            (void)query.json(key);
            (void)query.integer(key);
        }
        (void)query.list("ids");
        (void)query.integer("page");
    } catch (const ApiError& error) {
        if (status_of(error.code()) != 400) std::abort();
    }
    return 0;
}
