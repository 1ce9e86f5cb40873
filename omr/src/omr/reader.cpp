/*
 * Turns a photo or scan of a form into answers by comparing the darkness of its bubbles with the
 * paper around them, and measures a bubble grid inside a chosen region. Reading goes from
 * alignment to a map of the paper's light, then to a darkness per bubble, a threshold per field
 * and totals for the sheet. Fields are stored in template order and the overlay walks them in that
 * order, so both need the same template. Grid detection is a separate path that groups bubble
 * centres into columns and rows and scores how well the grid is filled.
 */
#include "omr/reader.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "omr/page.h"

namespace kelvora::omr {

namespace {

// The paper's own brightness around each point, so that a dim corner or a
// shadow does not look like pencil.
cv::Mat paper_light(const cv::Mat& page, cv::Size2d bubble) {
    // The light changes slowly over the page, so a quarter-size copy is enough and keeps the large
    // filters below cheap.
    constexpr int factor = 4;
    cv::Mat small;
    cv::resize(page, small, cv::Size(std::max(1, page.cols / factor), std::max(1, page.rows / factor)), 0, 0,
               cv::INTER_AREA);
    // The window must be wider than a bubble, so that it reaches bare paper from the middle of a
    // filled one. A 36-pixel bubble gives 36 * 2.2 / 4 = 19.8, rounded up to 20 and made odd as
    // 21, about 84 page pixels.
    const int k =
        std::max(3, static_cast<int>(std::ceil(std::max(bubble.width, bubble.height) * 2.2 / factor)) | 1);
    // Dilation takes the brightest pixel in the window, which removes pencil and print. Blurring
    // has to come after it: done first, it would mix the dark marks into the paper value.
    cv::dilate(small, small, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
    cv::blur(small, small, cv::Size(k, k));
    cv::Mat light;
    cv::resize(small, light, page.size(), 0, 0, cv::INTER_LINEAR);
    return light;
}

// Takes a copy because nth_element reorders its input. With an even count it returns the upper of
// the two middle values, so {1, 2, 3, 4} gives 3, and an empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<long>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Position and size are rounded separately, so the size is the same wherever the bubble lies. It
// must match the mask in read_page, which is rounded the same way and indexed with the same x and
// y.
cv::Rect bubble_rect(const cv::Point2d& at, cv::Size2d bubble) {
    return {static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)),
            static_cast<int>(std::lround(bubble.width)), static_cast<int>(std::lround(bubble.height))};
}

}  // namespace

SheetReading read_page(const cv::Mat& page, const Template& form, const Thresholds& thresholds) {
    SheetReading out;
    out.page = page;
    const cv::Mat light = paper_light(page, form.bubble);
    const cv::Size size(static_cast<int>(std::lround(form.bubble.width)),
                        static_cast<int>(std::lround(form.bubble.height)));
    // The inner ellipse: the printed outline stays out of the measure.
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    // The half axes are a third of the bubble: a width of 36 gives 11 pixels to either side of the
    // centre, well inside the outline.
    cv::ellipse(mask, cv::Point(size.width / 2, size.height / 2),
                cv::Size(std::max(1, static_cast<int>(size.width * 0.33)),
                         std::max(1, static_cast<int>(size.height * 0.33))),
                0, 0, 360, cv::Scalar(255), cv::FILLED);
    const cv::Rect bounds(0, 0, page.cols, page.rows);
    std::vector<double> marked_darkness;
    std::vector<double> unmarked_darkness;
    std::vector<double> darkness;
    for (const Block& block : form.blocks) {
        for (int field = 0; field < block.field_count; ++field) {
            darkness.assign(static_cast<std::size_t>(block.bubble_count), 0);
            for (int b = 0; b < block.bubble_count; ++b) {
                const cv::Rect rect = bubble_rect(block.bubble_at(field, b), form.bubble);
                // A bubble that is not wholly on the page is not sampled, as the row pointers
                // below would run outside the image. Its darkness stays 0, and it is then treated
                // like an empty bubble.
                if ((rect & bounds) != rect) continue;
                double sum = 0;
                int n = 0;
                for (int y = 0; y < rect.height; ++y) {
                    const unsigned char* g = page.ptr<unsigned char>(rect.y + y) + rect.x;
                    const unsigned char* l = light.ptr<unsigned char>(rect.y + y) + rect.x;
                    const unsigned char* m = mask.ptr<unsigned char>(y);
                    for (int x = 0; x < rect.width; ++x) {
                        if (m[x] == 0) continue;
                        // The floor of 1 prevents a division by zero on black areas. Gray 100 on
                        // paper of 200 gives a darkness of 0.5, and a pixel brighter than its
                        // paper is clamped to 0.
                        const double paper = std::max<double>(l[x], 1);
                        sum += std::clamp(1.0 - g[x] / paper, 0.0, 1.0);
                        ++n;
                    }
                }
                darkness[static_cast<std::size_t>(b)] = n > 0 ? sum / n : 0;
            }
            const double darkest = *std::max_element(darkness.begin(), darkness.end());
            // With the default thresholds, a darkest bubble of 0.9 sets the bar at 0.54, so a
            // faint smudge beside a firm mark is left out. A darkest bubble of 0.5 would give only
            // 0.30, so the absolute 0.40 applies and a blank field stays blank.
            const double threshold = std::max(thresholds.absolute, thresholds.relative * darkest);
            FieldReading reading;
            reading.name = block.field_name(field);
            for (int b = 0; b < block.bubble_count; ++b) {
                const double d = darkness[static_cast<std::size_t>(b)];
                if (d >= threshold) {
                    reading.value += block.bubble_values[static_cast<std::size_t>(b)];
                    ++reading.marks;
                    marked_darkness.push_back(d);
                } else {
                    unmarked_darkness.push_back(d);
                }
                // Both sides of the bar count: with a threshold of 0.54, bubbles at 0.48 and at
                // 0.60 each flag the field. The flag does not change the value that was read.
                if (std::abs(d - threshold) < 0.08) reading.uncertain = true;
            }
            if (reading.uncertain) ++out.uncertain;
            switch (block.kind) {
                case BlockKind::question:
                    if (reading.marks == 0) ++out.blank;
                    if (reading.marks > 0) ++out.answered;
                    if (reading.marks > 1) ++out.multi_marked;
                    break;
                case BlockKind::identity:
                    // A column with no mark or several marks adds nothing and leaves no gap, so
                    // the result can be shorter than the number of columns.
                    if (reading.marks == 1) out.tc += reading.value;
                    break;
                case BlockKind::name:
                    // An unreadable column becomes a space, which keeps the words apart until the
                    // clean-up after the loop.
                    out.name += reading.marks == 1 ? reading.value : std::string(" ");
                    break;
                case BlockKind::booklet:
                    if (reading.marks == 1) out.booklet += reading.value;
                    break;
            }
            out.fields.push_back(std::move(reading));
        }
    }
    // One space between words, none at the ends.
    std::string name;
    // A space is kept only after a letter, so "  ALI  CAN " becomes "ALI CAN ", and the loop after
    // this one drops the last space. Going byte by byte is fine for UTF-8, where a space byte
    // never occurs inside a longer character.
    for (std::size_t i = 0; i < out.name.size(); ++i)
        if (out.name[i] != ' ' || (!name.empty() && name.back() != ' ')) name += out.name[i];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    out.name = name;
    // Without any marked bubble there is nothing to compare, and the contrast keeps its default of
    // 0.
    if (!marked_darkness.empty()) out.contrast = median(marked_darkness) - median(unmarked_darkness);
    return out;
}

SheetReading read_sheet(const cv::Mat& gray, const Template& form, const Thresholds& thresholds) {
    AlignedPage aligned = align_to_template(gray, form);
    // An empty page is the sign of failure, and the reading then carries only the error. On
    // success the alignment and turn are filled in here, since read_page sees just the
    // straightened page.
    if (aligned.page.empty()) {
        SheetReading out;
        out.error = aligned.error;
        return out;
    }
    SheetReading out = read_page(aligned.page, form, thresholds);
    out.alignment = aligned.mode;
    out.turn = aligned.turn;
    return out;
}

Json SheetReading::to_json() const {
    Json out = Json::object();
    // A failed reading is reported as the error alone, so a caller should test for that key before
    // using the others.
    if (!error.empty()) {
        out["error"] = error;
        return out;
    }
    Json values = Json::object();
    for (const auto& field : fields) values[field.name] = field.value;
    out["readings"] = std::move(values);
    out["tc"] = tc;
    out["name"] = name;
    out["booklet"] = booklet;
    out["answeredCount"] = answered;
    out["multiMarked"] = multi_marked;
    out["quality"] = {{"alignment", alignment},
                      {"turned", turn != 0},
                      {"blank", blank},
                      {"uncertain", uncertain},
                      {"contrast", std::round(contrast * 1000) / 1000}};
    return out;
}

cv::Mat overlay(const SheetReading& reading, const Template& form) {
    cv::Mat out;
    // A failed reading has no page, and the result is then an empty image.
    if (reading.page.empty()) return out;
    cv::cvtColor(reading.page, out, cv::COLOR_GRAY2BGR);
    std::size_t index = 0;
    const int thickness = std::max(2, static_cast<int>(form.bubble.width / 10));
    for (const Block& block : form.blocks) {
        for (int field = 0; field < block.field_count && index < reading.fields.size(); ++field, ++index) {
            const FieldReading& read = reading.fields[index];
            // Offset into the field's value of the next mark still to be matched. For "AC" over
            // bubbles A, B and C, A matches at 0, B fails at 1 and C matches there. It moves only
            // on a match, so it cannot pass the end, where compare would throw.
            std::size_t taken = 0;
            for (int b = 0; b < block.bubble_count; ++b) {
                const cv::Rect rect = bubble_rect(block.bubble_at(field, b), form.bubble);
                const std::string& value = block.bubble_values[static_cast<std::size_t>(b)];
                // The value lists the marked bubbles in bubble order.
                const bool marked = read.marks > 0 && read.value.compare(taken, value.size(), value) == 0;
                if (marked) taken += value.size();
                // OpenCV orders the channels blue, green, red, so (40, 40, 220) is the red one.
                const cv::Scalar colour = !marked          ? cv::Scalar(170, 170, 170)
                                          : read.marks > 1 ? cv::Scalar(40, 40, 220)
                                                           : cv::Scalar(40, 170, 40);
                cv::ellipse(out, (rect.tl() + rect.br()) / 2,
                            cv::Size(rect.width / 2 + 2, rect.height / 2 + 2), 0, 0, 360, colour,
                            marked ? thickness : 1, cv::LINE_AA);
            }
        }
    }
    return out;
}

Json RegionDetection::to_json() const {
    return Json{{"origin", {std::round(origin.x * 10) / 10, std::round(origin.y * 10) / 10}},
                {"bubblesGap", std::round(bubbles_gap * 10) / 10},
                {"labelsGap", std::round(labels_gap * 10) / 10},
                {"fieldCount", field_count},
                {"bubbleCount", bubble_count},
                {"direction", vertical ? "vertical" : "horizontal"},
                {"confidence", std::round(confidence * 1000) / 1000},
                {"warnings", warnings}};
}

namespace {

// Groups sorted coordinates that lie within `tolerance` of the group's start.
std::vector<double> cluster(std::vector<double> values, double tolerance) {
    // Sorting makes each group a run of neighbours. With a tolerance of 18, the values 100, 104,
    // 117 and 140 form the groups {100, 104, 117} and {140}, with centres 104 and 140.
    std::sort(values.begin(), values.end());
    std::vector<double> centres;
    std::vector<double> group;
    for (double v : values) {
        if (!group.empty() && v - group.front() > tolerance) {
            centres.push_back(median(group));
            group.clear();
        }
        group.push_back(v);
    }
    if (!group.empty()) centres.push_back(median(group));
    return centres;
}

// Spacing of a grid line set: the median step, and the count it implies.
std::pair<double, int> spacing(const std::vector<double>& centres, double fallback) {
    // One line has no step to measure. The fallback keeps the gap above zero, because
    // detect_region divides by it.
    if (centres.size() < 2) return {fallback, static_cast<int>(centres.size())};
    std::vector<double> steps;
    for (std::size_t i = 1; i < centres.size(); ++i) steps.push_back(centres[i] - centres[i - 1]);
    // Missing lines make some steps double; the smallest common step wins.
    std::sort(steps.begin(), steps.end());
    // Only the smaller half of the steps is used. Centres 0, 40, 80 and 160 have steps 40, 40 and
    // 80, of which 40 and 40 are kept; the count is then 160 / 40 + 1 = 5, including the missing
    // line.
    const double step =
        median(std::vector<double>(steps.begin(), steps.begin() + static_cast<long>((steps.size() + 1) / 2)));
    const int count = static_cast<int>(std::lround((centres.back() - centres.front()) / step)) + 1;
    return {step, count};
}

}  // namespace

RegionDetection detect_region(const cv::Mat& page, cv::Rect region, cv::Size2d bubble) {
    RegionDetection out;
    region &= cv::Rect(0, 0, page.cols, page.rows);
    std::vector<cv::Rect> bubbles = find_bubbles(page, region, bubble);
    // A size given by the caller takes precedence; the measured median is used only when there is
    // none.
    if (bubble.width <= 0) bubble = median_bubble(bubbles);
    // The fallback is a single cell at the region's corner with confidence 0, so the caller still
    // gets a usable grid along with the warning.
    if (bubbles.size() < 2 || bubble.width <= 0) {
        out.warnings.push_back(
            "Seçilen alanda baloncuk bulunamadı. Alanı baloncukları içine alacak şekilde yeniden çizin.");
        out.origin = region.tl();
        out.field_count = 1;
        out.bubble_count = 1;
        return out;
    }
    std::vector<double> xs;
    std::vector<double> ys;
    for (const auto& b : bubbles) {
        xs.push_back(b.x + b.width / 2.0);
        ys.push_back(b.y + b.height / 2.0);
    }
    // Half a bubble of tolerance absorbs small shifts within a line without joining neighbouring
    // bubbles that do not overlap.
    const auto columns = cluster(xs, bubble.width * 0.5);
    const auto rows = cluster(ys, bubble.height * 0.5);
    const auto [column_gap, column_count] = spacing(columns, bubble.width * 1.5);
    const auto [row_gap, row_count] = spacing(rows, bubble.height * 1.5);
    // Count the grid cells a bubble was found in.
    std::vector<char> seen(static_cast<std::size_t>(column_count) * static_cast<std::size_t>(row_count), 0);
    for (std::size_t i = 0; i < bubbles.size(); ++i) {
        // Position in units of grid cells. With the first column at 100 and a gap of 40, a centre
        // at 183 gives 2.075 and belongs to column 2; one at 196 gives 2.4, which is too far from
        // any column to count.
        const double cx = (xs[i] - columns.front()) / column_gap;
        const double cy = (ys[i] - rows.front()) / row_gap;
        const long col = std::lround(cx);
        const long row = std::lround(cy);
        if (col < 0 || row < 0 || col >= column_count || row >= row_count) continue;
        if (std::abs(cx - static_cast<double>(col)) > 0.35 || std::abs(cy - static_cast<double>(row)) > 0.35)
            continue;
        // Cells are flags stored row by row, so two outlines in one cell count once and the
        // confidence cannot exceed 1.
        seen[static_cast<std::size_t>(row) * static_cast<std::size_t>(column_count) +
             static_cast<std::size_t>(col)] = 1;
    }
    const auto found = std::count(seen.begin(), seen.end(), 1);
    out.confidence = static_cast<double>(found) / static_cast<double>(seen.size());
    // Cluster centres are moved back by half a bubble, because the origin is the top-left corner
    // of the first bubble.
    out.origin = cv::Point2d(columns.front() - bubble.width / 2, rows.front() - bubble.height / 2);
    // A single row is one field of bubbles side by side, a single column one field downwards;
    // otherwise the longer side runs along the fields.
    out.vertical = row_count == 1 ? false : column_count == 1 ? true : column_count > row_count;
    // Ten columns by five rows is read as ten fields of five bubbles, so the gap between columns
    // separates the fields and the gap between rows separates the bubbles.
    if (out.vertical) {
        out.field_count = column_count;
        out.bubble_count = row_count;
        out.labels_gap = column_gap;
        out.bubbles_gap = row_gap;
    } else {
        out.field_count = row_count;
        out.bubble_count = column_count;
        out.labels_gap = row_gap;
        out.bubbles_gap = column_gap;
    }
    // In a grid of 20 cells, 17 filled cells give exactly 0.85 and pass, while 16 add the warning.
    if (out.confidence < 0.85)
        out.warnings.push_back("Izgara bu alanda tam seçilemedi; satır ve şık sayılarını kontrol edin.");
    return out;
}

}  // namespace kelvora::omr
