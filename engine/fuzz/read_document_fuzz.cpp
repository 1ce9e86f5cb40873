// libFuzzer target for document reading: any JSON must read without a crash,
// write back to a document that parses again, and read back to the same model.
// The checks run over what was read, since the builder runs them right after
// loading.

#include "document.h"
#include "json_read.h"
#include "plan_check.h"
#include "schedule_check.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    using nlohmann::json;
    auto const input =
        kelvora::engine::json_read::parse(std::string_view(reinterpret_cast<char const*>(data), size));
    if (input.is_discarded()) return 0;
    auto const read = kelvora::engine::read_document(input);
    json const written = kelvora::engine::write_document(read.model);
    auto const text = written.dump(-1, ' ', false, json::error_handler_t::replace);
    auto const reparsed = json::parse(text, nullptr, false);
    if (reparsed.is_discarded()) std::abort();
    auto const again = kelvora::engine::read_document(reparsed);
    if (!(again.model == read.model)) std::abort();
    kelvora::engine::Directory const directory;
    auto const planned = kelvora::engine::planned_sections(read.model);
    (void)kelvora::engine::plan_check(read.model, directory, planned);
    (void)kelvora::engine::schedule_check(read.model, directory);
    return 0;
}
