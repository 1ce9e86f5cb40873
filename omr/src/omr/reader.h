// Reading a straightened sheet against a template, and measuring a bubble
// grid inside a region for the designer.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "omr/form.h"

namespace kelvora::omr {

struct Thresholds {
    double absolute = 0.40;  // a bubble this dark (0 white … 1 black) counts as marked
    double relative = 0.60;  // … and it must reach this share of its field's darkest bubble
};

struct FieldReading {
    std::string name;   // "turkce1", "tc3", …
    std::string value;  // "A", "AB" for several marks, "" when blank
    int marks = 0;
    bool uncertain = false;  // a bubble lies close to the threshold
};

struct SheetReading {
    std::string alignment;  // "markers", "pageCropped" or "asIs"
    int turn = 0;
    std::vector<FieldReading> fields;  // template order
    std::string tc;                    // the digits of the identity columns
    std::string name;                  // the letters of the name columns
    std::string booklet;
    int answered = 0;      // question fields with a mark
    int multi_marked = 0;  // question fields with several marks
    int blank = 0;         // question fields without a mark
    int uncertain = 0;     // fields of any kind with a bubble near the threshold
    double contrast = 0;   // median marked darkness − median unmarked darkness
    cv::Mat page;          // the straightened page that was read
    std::string error;     // Turkish, when the sheet could not be read
    Json to_json() const;  // everything except the page
};

SheetReading read_page(const cv::Mat& page, const Template& form, const Thresholds& thresholds = {});
// Finds the page in a photo (see align_to_template) and reads it.
SheetReading read_sheet(const cv::Mat& gray, const Template& form, const Thresholds& thresholds = {});

// The page in colour with every bubble outlined: green when marked, red when
// a field has several marks, grey otherwise.
cv::Mat overlay(const SheetReading& reading, const Template& form);

struct RegionDetection {
    cv::Point2d origin;
    double bubbles_gap = 0;
    double labels_gap = 0;
    int field_count = 0;
    int bubble_count = 0;
    bool vertical = false;
    double confidence = 0;
    std::vector<std::string> warnings;
    Json to_json() const;
};

// Clusters the bubbles inside `region` ([x, y, w, h] in page pixels) into a grid.
RegionDetection detect_region(const cv::Mat& page, cv::Rect region, cv::Size2d bubble);

}  // namespace kelvora::omr
