/*
 * Finds a form in a photo or scan and straightens it to an upright page. find_marks looks for four
 * dark corner squares and find_paper for the bright sheet; both give corners in the order
 * top-left, top-right, bottom-right, bottom-left, which warp pairs by index with the target
 * corners. align_to_template fits the image to a known template, whereas detect_page works out the
 * page size itself and then measures the bubbles. Searches run on a reduced copy, and the points
 * found are divided by its scale to return to full-size pixels.
 */
#include "omr/page.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

namespace kelvora::omr {

namespace {

// The side is the square root of the blob's area, so a tilted square measures the same as an
// upright one.
struct Square {
    cv::Point2f centre;
    double side;
};

// adaptiveThreshold accepts only odd window sizes above 1. Setting the lowest bit turns 82 into 83
// and leaves 83 alone.
int odd(int value) {
    return std::max(3, value | 1);
}

// Shoelace formula: the corners (0,0), (10,0), (10,5), (0,5) add up to 100, half of which is 50.
// The points must follow the outline, though the direction does not matter because of the absolute
// value.
double quad_area(const std::array<cv::Point2f, 4>& q) {
    double twice = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f& a = q[static_cast<std::size_t>(i)];
        const cv::Point2f& b = q[static_cast<std::size_t>((i + 1) % 4)];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(twice) / 2;
}

// Orders four points clockwise on screen (y down), starting with the one
// nearest the image's top-left corner.
std::array<cv::Point2f, 4> clockwise(std::array<cv::Point2f, 4> points) {
    cv::Point2f centre(0, 0);
    for (const auto& p : points) centre += p * 0.25f;
    // With y pointing down, a growing atan2 angle runs clockwise on screen.
    std::sort(points.begin(), points.end(), [&](const cv::Point2f& a, const cv::Point2f& b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });
    // Nearness to the top-left is judged by the smallest x + y: of (900,50), (40,60), (50,1300)
    // and (910,1290) the second wins with 100. The rotation then keeps the clockwise order and
    // changes just the starting point.
    std::size_t first = 0;
    for (std::size_t i = 1; i < 4; ++i)
        if (points[i].x + points[i].y < points[first].x + points[first].y) first = i;
    std::rotate(points.begin(), points.begin() + static_cast<long>(first), points.end());
    return points;
}

// The turn at each corner must have the same sign. A zero turn is refused as well, which rules out
// three corners on a line and coinciding points.
bool convex(const std::array<cv::Point2f, 4>& q) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = q[static_cast<std::size_t>(i)];
        const cv::Point2f b = q[static_cast<std::size_t>((i + 1) % 4)];
        const cv::Point2f c = q[static_cast<std::size_t>((i + 2) % 4)];
        const double cross =
            static_cast<double>(b.x - a.x) * (c.y - b.y) - static_cast<double>(b.y - a.y) * (c.x - b.x);
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s == 0 || (sign != 0 && s != sign)) return false;
        sign = s;
    }
    return true;
}

// Filled, roughly square dark blobs.
std::vector<Square> dark_squares(const cv::Mat& gray) {
    const int longer = std::max(gray.cols, gray.rows);
    cv::Mat binary;
    cv::adaptiveThreshold(gray, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                          odd(longer / 12), 25);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    // Limits scale with the longer side: for an image of 1000 pixels a mark's box must measure 6
    // to 80 pixels each way.
    const double min_side = longer * 0.006;
    const double max_side = longer * 0.08;
    std::vector<Square> squares;
    for (const auto& contour : contours) {
        const cv::Rect box = cv::boundingRect(contour);
        if (box.width < min_side || box.height < min_side || box.width > max_side || box.height > max_side)
            continue;
        const double area = cv::contourArea(contour);
        const cv::RotatedRect rect = cv::minAreaRect(contour);
        const double rect_area = static_cast<double>(rect.size.width) * rect.size.height;
        // Compares the blob with its tilted bounding box, so rotation does not count against it. A
        // square comes near 1, while a round bubble reaches about 0.79 and drops out here.
        if (rect_area <= 0 || area / rect_area < 0.85) continue;
        const double aspect =
            std::min(rect.size.width, rect.size.height) / std::max(rect.size.width, rect.size.height);
        if (aspect < 0.6) continue;
        std::vector<cv::Point> polygon;
        cv::approxPolyDP(contour, polygon, 0.06 * cv::arcLength(contour, true), true);
        if (polygon.size() != 4 || !cv::isContourConvex(polygon)) continue;
        // Solid, not a frame: the inner part is dark too.
        const cv::Rect inner(box.x + box.width / 4, box.y + box.height / 4, std::max(1, box.width / 2),
                             std::max(1, box.height / 2));
        // Dark pixels are 255 in the inverted image, so this asks for about 90 % dark in the
        // middle half of the box. The outer contour alone cannot tell a frame from a filled
        // square.
        if (cv::mean(binary(inner))[0] < 255 * 0.9) continue;
        const cv::Moments m = cv::moments(contour);
        if (m.m00 <= 0) continue;
        squares.push_back({cv::Point2f(static_cast<float>(m.m10 / m.m00), static_cast<float>(m.m01 / m.m00)),
                           std::sqrt(area)});
    }
    return squares;
}

// Sharpens a mark centre on the full-size image.
cv::Point2f refine(const cv::Mat& gray, cv::Point2f centre, double side) {
    // The window reaches about one side length from the rough centre in all directions and is
    // clipped to the image. If hardly anything remains, the rough centre is returned as it is.
    const int half = static_cast<int>(std::ceil(side));
    cv::Rect roi(static_cast<int>(centre.x) - half, static_cast<int>(centre.y) - half, 2 * half, 2 * half);
    roi &= cv::Rect(0, 0, gray.cols, gray.rows);
    if (roi.width < 4 || roi.height < 4) return centre;
    cv::Mat binary;
    cv::threshold(gray(roi), binary, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    const std::vector<cv::Point>* best = nullptr;
    // Starting at side means a blob farther than one side length away is never taken; the nearest
    // remaining one wins. Blobs under 30 % of the mark's area are skipped first, which also keeps
    // m00 above zero for the divisions.
    double best_distance = side;
    for (const auto& contour : contours) {
        const cv::Moments m = cv::moments(contour);
        if (m.m00 < side * side * 0.3) continue;
        // Contour points are relative to the window, so its offset is added to get image
        // coordinates.
        const cv::Point2f c(static_cast<float>(m.m10 / m.m00) + roi.x,
                            static_cast<float>(m.m01 / m.m00) + roi.y);
        const double distance = cv::norm(c - centre);
        if (distance < best_distance) {
            best_distance = distance;
            best = &contour;
        }
    }
    if (best == nullptr) return centre;
    const cv::Moments m = cv::moments(*best);
    return {static_cast<float>(m.m10 / m.m00) + roi.x, static_cast<float>(m.m01 / m.m00) + roi.y};
}

cv::Mat warp(const cv::Mat& gray, const std::array<cv::Point2f, 4>& from,
             const std::array<cv::Point2f, 4>& to, cv::Size size) {
    // Corner i of from lands on corner i of to, so both arrays must use the same order. Areas
    // outside the photo repeat its edge pixels, which avoids a hard black border in the result.
    const cv::Mat transform = cv::getPerspectiveTransform(from.data(), to.data());
    cv::Mat out;
    cv::warpPerspective(gray, out, transform, size, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

std::array<cv::Point2f, 4> mark_targets(cv::Size page) {
    const auto inset = static_cast<float>(MarkLayout::for_page(page).inset);
    const auto w = static_cast<float>(page.width);
    const auto h = static_cast<float>(page.height);
    return {cv::Point2f(inset, inset), cv::Point2f(w - inset, inset), cv::Point2f(w - inset, h - inset),
            cv::Point2f(inset, h - inset)};
}

std::array<cv::Point2f, 4> paper_targets(cv::Size page) {
    const auto w = static_cast<float>(page.width);
    const auto h = static_cast<float>(page.height);
    return {cv::Point2f(0, 0), cv::Point2f(w, 0), cv::Point2f(w, h), cv::Point2f(0, h)};
}

}  // namespace

// An image that is already small enough is returned without copying, so the result shares its
// pixels with the input. Otherwise 4000 × 3000 with side 1000 becomes 1000 × 750 and scale 0.25;
// dividing by scale leads back to the original.
cv::Mat limit_side(const cv::Mat& gray, int side, double* scale) {
    const int longer = std::max(gray.cols, gray.rows);
    if (longer <= side) {
        if (scale != nullptr) *scale = 1;
        return gray;
    }
    const double s = static_cast<double>(side) / longer;
    cv::Mat out;
    cv::resize(gray, out, cv::Size(), s, s, cv::INTER_AREA);
    if (scale != nullptr) *scale = s;
    return out;
}

std::optional<Marks> find_marks(const cv::Mat& gray) {
    double scale = 1;
    const cv::Mat small = limit_side(gray, 1000, &scale);
    std::vector<Square> squares = dark_squares(small);
    if (squares.size() < 4) return std::nullopt;
    // Largest first, so that the corner marks survive the cut to 12 candidates. That cut limits
    // the loops below to 495 combinations.
    std::sort(squares.begin(), squares.end(),
              [](const Square& a, const Square& b) { return a.side > b.side; });
    const std::size_t n = std::min<std::size_t>(squares.size(), 12);
    double best_area = 0;
    std::array<std::size_t, 4> best{};
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b)
            for (std::size_t c = b + 1; c < n; ++c)
                for (std::size_t d = c + 1; d < n; ++d) {
                    const double sides[] = {squares[a].side, squares[b].side, squares[c].side,
                                            squares[d].side};
                    const auto [lo, hi] = std::minmax_element(std::begin(sides), std::end(sides));
                    // The four marks are printed equal; a factor of 1.6 leaves room for
                    // perspective making the far ones smaller.
                    if (*hi > *lo * 1.6) continue;
                    const auto q = clockwise(
                        {squares[a].centre, squares[b].centre, squares[c].centre, squares[d].centre});
                    if (!convex(q)) continue;
                    const double area = quad_area(q);
                    if (area > best_area) {
                        best_area = area;
                        best = {a, b, c, d};
                    }
                }
    // If no combination was accepted, best still holds four zeros, but best_area is 0 too and the
    // size test below returns empty.
    const double mean_side =
        (squares[best[0]].side + squares[best[1]].side + squares[best[2]].side + squares[best[3]].side) / 4;
    const double image_area = static_cast<double>(small.cols) * small.rows;
    // The marks must span a sizeable part of the picture and lie well apart.
    if (best_area < image_area * 0.12 || best_area < mean_side * mean_side * 60) return std::nullopt;
    auto corners = clockwise(
        {squares[best[0]].centre, squares[best[1]].centre, squares[best[2]].centre, squares[best[3]].centre});
    Marks marks;
    marks.side = mean_side / scale;
    // The orientation mark: a smaller square beside the top-left corner mark.
    int oriented_corner = -1;
    // The orientation mark must lie within 2.4 mean sides of a corner mark and have 0.3 to 0.8 of
    // its size. All squares are searched, not just the first 12, because small ones sort last.
    double nearest = mean_side * 2.4;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        if (i == best[0] || i == best[1] || i == best[2] || i == best[3]) continue;
        const Square& s = squares[i];
        if (s.side < mean_side * 0.3 || s.side > mean_side * 0.8) continue;
        for (int k = 0; k < 4; ++k) {
            const double distance = cv::norm(s.centre - corners[static_cast<std::size_t>(k)]);
            if (distance < nearest) {
                nearest = distance;
                oriented_corner = k;
            }
        }
    }
    if (oriented_corner >= 0) {
        // Makes the marked corner the first one, so warp puts it top-left. On a sheet scanned
        // upside down the mark sits at the image's bottom-right, giving a turn of 2. Without an
        // orientation mark the order from clockwise stands.
        std::rotate(corners.begin(), corners.begin() + oriented_corner, corners.end());
        marks.oriented = true;
        marks.turn = oriented_corner;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const cv::Point2f full(static_cast<float>(corners[i].x / scale),
                               static_cast<float>(corners[i].y / scale));
        // The reduced copy gives rough centres, so each is measured again at full resolution.
        marks.centres[i] = refine(gray, full, marks.side);
    }
    return marks;
}

std::optional<std::array<cv::Point2f, 4>> find_paper(const cv::Mat& gray) {
    double scale = 1;
    const cv::Mat small = limit_side(gray, 800, &scale);
    cv::Mat blurred;
    cv::GaussianBlur(small, blurred, cv::Size(5, 5), 0);
    cv::Mat binary;
    // Otsu's threshold keeps the bright side, taken to be the paper. The closing step that follows
    // fills thin dark print, so the sheet forms one blob.
    cv::threshold(blurred, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::morphologyEx(binary, binary, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(15, 15)));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const double image_area = static_cast<double>(small.cols) * small.rows;
    const std::vector<cv::Point>* largest = nullptr;
    double largest_area = 0;
    for (const auto& contour : contours) {
        const double area = cv::contourArea(contour);
        if (area > largest_area) {
            largest_area = area;
            largest = &contour;
        }
    }
    // The sheet must cover 20 to 97 % of the picture. Above that it practically fills the frame,
    // and its outline would be the image border rather than a paper edge.
    if (largest == nullptr || largest_area < image_area * 0.2 || largest_area > image_area * 0.97)
        return std::nullopt;
    std::vector<cv::Point> polygon;
    cv::approxPolyDP(*largest, polygon, 0.02 * cv::arcLength(*largest, true), true);
    if (polygon.size() != 4 || !cv::isContourConvex(polygon)) return std::nullopt;
    std::array<cv::Point2f, 4> corners;
    for (std::size_t i = 0; i < 4; ++i)
        corners[i] =
            cv::Point2f(static_cast<float>(polygon[i].x / scale), static_cast<float>(polygon[i].y / scale));
    return clockwise(corners);
}

// The result has exactly the template's page size, so block positions apply to it directly. When
// marks are expected but not found, page stays empty and error is set; there is no fallback to the
// paper edge.
AlignedPage align_to_template(const cv::Mat& gray, const Template& form) {
    AlignedPage out;
    if (form.alignment.mode == "markers") {
        const auto marks = find_marks(gray);
        if (!marks) {
            out.error =
                "Formun köşe işaretleri bulunamadı. Optiğin dört köşesi görünecek şekilde yeniden tarayın.";
            return out;
        }
        out.page = warp(gray, marks->centres, mark_targets(form.page), form.page);
        out.mode = "markers";
        out.turn = marks->turn;
        return out;
    }
    if (form.alignment.page_cropped) {
        if (const auto paper = find_paper(gray)) {
            out.page = warp(gray, *paper, paper_targets(form.page), form.page);
            out.mode = "pageCropped";
            return out;
        }
    }
    // Reached in reference mode without cropping, or when no paper edge was found. Width and
    // height are stretched separately, and no tilt is corrected.
    cv::resize(gray, out.page, form.page, 0, 0, cv::INTER_AREA);
    out.mode = "asIs";
    return out;
}

PageDetection detect_page(const cv::Mat& gray) {
    PageDetection out;
    if (const auto marks = find_marks(gray)) {
        const auto& c = marks->centres;
        // Opposite sides are averaged to even out perspective. A distance of 923 across means a
        // width of 923 / 0.923 = 1000, and 1323 down gives a height of 1323 + 77 = 1400.
        const double across = (cv::norm(c[1] - c[0]) + cv::norm(c[2] - c[3])) / 2;
        const double down = (cv::norm(c[3] - c[0]) + cv::norm(c[2] - c[1])) / 2;
        // The marks' centres sit 3.85 % of the page width inside each edge.
        const double width = across / (1 - 2 * 0.0385);
        const double height = down + 2 * 0.0385 * width;
        const cv::Size page(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
        // The same limits as finish in form.cpp. A size outside them leaves page empty, so the
        // paper search below takes over.
        if (page.width >= 100 && page.height >= 100 && page.width <= 10000 && page.height <= 10000) {
            out.page = warp(gray, marks->centres, mark_targets(page), page);
            out.alignment = "markers";
            if (!marks->oriented)
                out.warnings.push_back("Yön işareti bulunamadı; formun baş aşağı taranmadığından emin olun.");
        }
    }
    if (out.page.empty()) {
        out.alignment = "reference";
        if (const auto paper = find_paper(gray)) {
            const auto& p = *paper;
            const double width = (cv::norm(p[1] - p[0]) + cv::norm(p[2] - p[3])) / 2;
            const double height = (cv::norm(p[3] - p[0]) + cv::norm(p[2] - p[1])) / 2;
            const cv::Size page(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
            out.page = warp(gray, p, paper_targets(page), page);
            out.page_cropped = true;
        } else {
            // Cloned so that the returned page does not share pixels with the caller's image.
            out.page = gray.clone();
        }
    }
    const auto bubbles = find_bubbles(out.page, cv::Rect(0, 0, out.page.cols, out.page.rows));
    out.bubble = median_bubble(bubbles);
    if (bubbles.size() < 4)
        out.warnings.push_back("Formda baloncuk bulunamadı; görselin net ve düz olduğundan emin olun.");
    return out;
}

// Works in two modes. With an expected size, boxes may be 0.6 to 1.6 times as large; without one,
// the limits come from the page width, 6 to 50 pixels for a page 1000 wide. An area that is too
// small after clipping gives an empty list.
std::vector<cv::Rect> find_bubbles(const cv::Mat& page, cv::Rect area, cv::Size2d expected) {
    area &= cv::Rect(0, 0, page.cols, page.rows);
    std::vector<cv::Rect> found;
    if (area.width < 3 || area.height < 3) return found;
    const cv::Mat roi = page(area);
    const int block = expected.width > 0 ? odd(static_cast<int>(expected.width * 3)) : odd(page.cols / 25);
    cv::Mat binary;
    cv::adaptiveThreshold(roi, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, block, 20);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    // lo and hi change meaning with the mode: factors of the expected size in one, pixels in the
    // other.
    const double lo = expected.width > 0 ? 0.6 : 0.006 * page.cols;
    const double hi = expected.width > 0 ? 1.6 : 0.05 * page.cols;
    for (const auto& contour : contours) {
        const cv::Rect box = cv::boundingRect(contour);
        if (expected.width > 0) {
            if (box.width < expected.width * lo || box.width > expected.width * hi ||
                box.height < expected.height * lo || box.height > expected.height * hi)
                continue;
        } else if (box.width < lo || box.width > hi || box.height < lo || box.height > hi) {
            continue;
        }
        const double aspect =
            static_cast<double>(std::min(box.width, box.height)) / std::max(box.width, box.height);
        if (aspect < 0.6) continue;
        const double fill = cv::contourArea(contour) / (static_cast<double>(box.width) * box.height);
        if (fill < 0.6 || fill > 0.9) continue;  // an ellipse fills π/4 of its box
        // Boxes are found relative to the searched area and shifted here to page coordinates.
        found.push_back(box + area.tl());
    }
    return found;
}

// Width and height are taken separately, so the pair need not belong to one bubble. For an even
// count the upper middle value is used: widths 20, 30, 31, 32 give 31. An empty list gives a zero
// size.
cv::Size2d median_bubble(const std::vector<cv::Rect>& bubbles) {
    if (bubbles.empty()) return {0, 0};
    std::vector<int> widths;
    std::vector<int> heights;
    for (const auto& b : bubbles) {
        widths.push_back(b.width);
        heights.push_back(b.height);
    }
    const auto middle = static_cast<long>(bubbles.size() / 2);
    std::nth_element(widths.begin(), widths.begin() + middle, widths.end());
    std::nth_element(heights.begin(), heights.begin() + middle, heights.end());
    return {static_cast<double>(widths[static_cast<std::size_t>(middle)]),
            static_cast<double>(heights[static_cast<std::size_t>(middle)])};
}

}  // namespace kelvora::omr
