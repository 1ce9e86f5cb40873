// Finding the page in a photo or scan: the four corner marks and the
// orientation mark, else the paper edge, else the image as it is.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "omr/form.h"

namespace kelvora::omr {

struct Marks {
    // Centres in image pixels, in page order: top-left, top-right, bottom-right,
    // bottom-left of the form as printed (a sheet fed upside down is turned back).
    std::array<cv::Point2f, 4> centres;
    double side = 0;        // mean side of a corner mark in image pixels
    bool oriented = false;  // the orientation mark was found
    int turn = 0;           // quarter turns the photo was rotated by (0–3)
};

std::optional<Marks> find_marks(const cv::Mat& gray);
// The paper's four corners (top-left first, clockwise) when it stands out from the background.
std::optional<std::array<cv::Point2f, 4>> find_paper(const cv::Mat& gray);

struct AlignedPage {
    cv::Mat page;      // gray, the template's page size
    std::string mode;  // "markers", "pageCropped" or "asIs"
    int turn = 0;
    std::string error;  // Turkish, when `page` is empty
};

// Straightens a sheet for a template.
AlignedPage align_to_template(const cv::Mat& gray, const Template& form);

struct PageDetection {
    cv::Mat page;           // the straightened page
    std::string alignment;  // "markers" or "reference"
    bool page_cropped = false;
    cv::Size2d bubble;  // median bubble size, page pixels (0 when none seen)
    std::vector<std::string> warnings;
    std::string error;
};

// Straightens a blank form for the designer and measures its bubbles.
PageDetection detect_page(const cv::Mat& gray);

// Bubble-like outlines (circles and ellipses, empty or filled) inside `area`.
std::vector<cv::Rect> find_bubbles(const cv::Mat& page, cv::Rect area, cv::Size2d expected = {});
cv::Size2d median_bubble(const std::vector<cv::Rect>& bubbles);

// Scales an image so that its longer side is at most `side` pixels.
cv::Mat limit_side(const cv::Mat& gray, int side, double* scale = nullptr);

}  // namespace kelvora::omr
