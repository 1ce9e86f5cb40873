// libFuzzer target for optical-reader files: the input is split into a DAT
// and an FMT file at its first NUL byte (or in half); parsing, the lesson
// blocks, the answer key and the rows' results must never crash, and every
// record must carry every field.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "omr/dat.h"

namespace omr = kelvora::omr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find('\0');
    const auto at = cut == std::string_view::npos ? size / 2 : cut;
    const auto fmt = input.substr(0, at);
    const auto dat = input.substr(std::min(size, at + (cut == std::string_view::npos ? 0 : 1)));
    const auto parsed = omr::parse_dat_fmt(dat, fmt);
    if (!parsed.error.empty()) return 0;
    for (const auto& row : parsed.rows)
        if (row.size() + 1 != parsed.fmt.size()) std::abort();
    const auto blocks = omr::dat_lesson_blocks(parsed.rows, parsed.fmt);
    (void)omr::dat_answer_key(parsed.rows, parsed.fmt);
    for (const auto& row : parsed.rows) (void)omr::dat_row_result(row, blocks);
    return 0;
}
