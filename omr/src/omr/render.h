// Drawing sheets: a blank form from its template, bubbles filled as asked,
// and the picture degraded the way a phone camera or a scanner would.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "omr/form.h"

namespace kelvora::omr {

// Field name → the bubble values to fill ("A", "AB", "" for none). A block key
// of a non-question block ("tc", "adisoyadi", "kitapcik") may instead carry the
// whole text, one character per field ("12345678901", "AYŞE YILMAZ").
using Answers = std::map<std::string, std::string>;

struct RenderOptions {
    std::string title = "KELVORA OPTIK CEVAP FORMU";
    std::uint64_t seed = 1;  // pencil jitter
};

// The blank form (gray, page size) with the given bubbles filled.
cv::Mat render_sheet(const Template& form, const Answers& answers = {}, const RenderOptions& options = {});

// Expands an answers object (field names and block texts) into one entry per field.
Answers expand_answers(const Template& form, const Answers& answers);
Answers answers_from_json(const Json& source);

struct Degradation {
    double rotation_degrees = 0;  // in-plane rotation of the sheet
    double perspective = 0;       // share by which the top edge is narrower than the bottom
    bool turned = false;          // the sheet lies upside down
    double blur_sigma = 0;
    double noise_sigma = 0;  // grey levels
    double dim_corner = 0;   // share of light lost at the bottom-right corner
    int jpeg_quality = 0;    // 0: PNG
    int photo_side = 1600;   // longer side of the photo; 0 keeps the page size without a background
    std::uint64_t seed = 7;
};

// A photo of the sheet lying on a darker table, encoded as JPEG or PNG.
std::vector<unsigned char> photograph(const cv::Mat& sheet, const Degradation& degradation);
cv::Mat photograph_pixels(const cv::Mat& sheet, const Degradation& degradation);

}  // namespace kelvora::omr
