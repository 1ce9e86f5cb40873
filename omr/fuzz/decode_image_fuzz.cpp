// libFuzzer target for sheet images: any bytes must decode or be refused with
// a message, and whatever decodes must read (or be refused) without a crash.
#include <cstdint>
#include <cstdlib>

#include "omr/omr.h"

namespace omr = kelvora::omr;

namespace {

const omr::Template& form() {
    static const omr::Template value = [] {
        omr::FormError error;
        auto parsed = omr::template_from_design(omr::Json::parse(omr::builtin_forms().front().design), error);
        if (!parsed) std::abort();
        return *parsed;
    }();
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omr::DecodeLimits limits;
    limits.max_pixels = 4'000'000;
    limits.prefer_side = 800;
    const auto decoded =
        omr::decode_image(std::string_view(reinterpret_cast<const char*>(data), size), limits);
    if (decoded.gray.empty()) {
        if (decoded.error.empty()) std::abort();
        return 0;
    }
    if (decoded.gray.type() != CV_8UC1) std::abort();
    const auto reading = omr::read_sheet(omr::limit_side(decoded.gray, 1000), form());
    if (reading.error.empty()) {
        (void)omr::overlay(reading, form());
        (void)omr::detect_region(reading.page, cv::Rect(0, 0, reading.page.cols / 2, reading.page.rows / 2),
                                 {});
    }
    return 0;
}
