// The WebAssembly module's exports: the caller allocates a buffer with
// kelvora_alloc, writes a JSON request into it and calls kelvora_call, which
// answers a pointer to a NUL-terminated JSON answer that stays valid until the
// next call. kelvora_free returns a request buffer. The Windows build exports
// the same three calls from kelvora-engine.dll.

#include "api/api.h"
#include "json_read.h"

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#define KELVORA_EXPORT(name) __declspec(dllexport)
#else
#define KELVORA_EXPORT(name) __attribute__((export_name(name)))
#endif

namespace {

// The last answer, kept alive for the caller to read.
std::string& answer_buffer() {
    static std::string answer;
    return answer;
}

}  // namespace

extern "C" {

KELVORA_EXPORT("kelvora_alloc") void* kelvora_alloc(size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

KELVORA_EXPORT("kelvora_free") void kelvora_free(void* pointer) {
    std::free(pointer);
}

KELVORA_EXPORT("kelvora_call") char const* kelvora_call(char const* request, size_t size) {
    auto parsed = kelvora::engine::json_read::parse(std::string_view(request, size));
    nlohmann::json answer =
        parsed.is_discarded()
            ? kelvora::engine::api::failure(
                  "bad-json", "İstek JSON olarak okunamadı ya da çok derin iç içe yapı içeriyor.")
            : kelvora::engine::api::call(parsed);
    answer_buffer() = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer_buffer().c_str();
}
}
