// Decoding and encoding of sheet images in memory: JPEG (libjpeg-turbo, with
// the EXIF orientation applied) and PNG (libpng). Nothing here touches files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

namespace kelvora::omr {

struct DecodeLimits {
    std::size_t max_bytes = 40u << 20;      // the encoded file
    std::uint64_t max_pixels = 50'000'000;  // width × height before any scaling
    int max_side = 20000;
    // Large photos are decoded at 1/2, 1/4 or 1/8 (JPEG's own scaling) while
    // their longer side stays at or above this; 0 decodes at full size.
    int prefer_side = 0;
};

struct DecodeResult {
    cv::Mat gray;         // 8-bit, one channel, upright
    std::string error;    // Turkish text for the user when `gray` is empty
    std::string format;   // "jpeg" or "png"
    int orientation = 1;  // EXIF orientation that was applied
};

DecodeResult decode_image(std::string_view bytes, const DecodeLimits& limits = {});

// 8-bit gray or BGR images.
std::vector<unsigned char> encode_png(const cv::Mat& image);
std::vector<unsigned char> encode_jpeg(const cv::Mat& image, int quality);

// Applies an EXIF orientation (1–8) to an upright-stored image.
cv::Mat apply_orientation(const cv::Mat& image, int orientation);

}  // namespace kelvora::omr
