// A form as the designer saves it, and the reading template generated from it.
//
// Geometry is in page pixels of the straightened page. A block's field i and
// bubble j sit at origin + (j × bubblesGap, i × labelsGap) when the block is
// horizontal (each field a row), and at origin + (i × labelsGap, j × bubblesGap)
// when it is vertical (each field a column). A bubble's position is its
// top-left corner.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

namespace kelvora::omr {

using Json = nlohmann::ordered_json;

enum class BlockKind { question, identity, name, booklet };

std::string_view kind_name(BlockKind kind);  // "question", …
std::optional<BlockKind> kind_from_name(std::string_view name);
std::string_view template_type(BlockKind kind);  // "question_area", …

struct Block {
    BlockKind kind = BlockKind::question;
    std::string label;
    cv::Point2d origin;
    double bubbles_gap = 0;
    double labels_gap = 0;
    int field_count = 1;
    int bubble_count = 1;
    bool vertical = false;
    std::optional<double> coefficient;
    // Filled by the template: the key that prefixes the field names, and the
    // value each bubble stands for.
    std::string key;
    std::vector<std::string> bubble_values;

    cv::Point2d bubble_at(int field, int bubble) const;
    std::string field_name(int field) const { return key + std::to_string(field + 1); }
};

struct Alignment {
    std::string mode = "markers";  // "markers" or "reference"
    double marker_inset = 0;       // distance of each corner mark's centre from the page edges
    bool page_cropped = false;     // without marks: cut the page at the paper edge
};

struct Template {
    cv::Size page;
    cv::Size2d bubble;
    Alignment alignment;
    std::vector<Block> blocks;
};

// Corner marks as the renderer draws them; the reader expects the same.
struct MarkLayout {
    double side;
    double inset;  // centre from the page edges
    static MarkLayout for_page(cv::Size page);
};

struct FormError {
    std::string message;  // Turkish, for the user
};

// Checks a saved design and turns it into a template. Refuses a design without
// a named lesson block, lessons whose keys repeat or contain one another, and
// lesson names that would collide with the identity, name or booklet fields.
std::optional<Template> template_from_design(const Json& design, FormError& error);
// Reads `template_json` (as written by template_json()).
std::optional<Template> template_from_json(const Json& template_json, FormError& error);
// `template_json` with `fieldBlocks` keyed by the block keys, in form order.
Json template_json(const Template& form, const Json& design = nullptr);

// Reads a coefficient typed by the user: "1,25" and "1.25" are the same; empty
// means none; negatives and junk are refused.
std::optional<double> parse_coefficient(const Json& value, bool& invalid);

// The Turkish alphabet the name columns offer.
const std::vector<std::string>& name_alphabet();

}  // namespace kelvora::omr
