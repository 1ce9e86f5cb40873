/*
 * Draws a filled-in form from a template and a set of answers, then makes it look like a photo of
 * the sheet. Answers are first spread over single fields, then the corner marks, bubbles and
 * pencil marks are drawn at the positions the template gives. The photo step takes the finished
 * sheet through perspective, blur, uneven light and noise before it is encoded. Random values come
 * from seeded generators, so the same input and seeds repeat the same picture.
 */
#include "omr/render.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "omr/codec.h"
#include "omr/text.h"

namespace kelvora::omr {

namespace {

// Splits by code point, not by byte, so that a letter such as "Ş" fills one field although it
// takes two bytes. Text that is not valid UTF-8 gives an empty list.
std::vector<std::string> characters(const std::string& utf8) {
    std::vector<char32_t> points;
    std::vector<std::string> out;
    if (!decode_utf8(utf8, points)) return out;
    for (char32_t c : points) {
        std::string one;
        append_utf8(one, c);
        out.push_back(one);
    }
    return out;
}

void centred_text(cv::Mat& image, const std::string& text, cv::Point2d centre, double scale, int thickness,
                  int shade) {
    // OpenCV's Hershey fonts cover only basic Latin characters, so the text is transliterated
    // before it is measured and drawn.
    const std::string ascii = transliterate(text);
    int baseline = 0;
    const cv::Size size = cv::getTextSize(ascii, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &baseline);
    // putText expects the bottom-left corner of the text, hence half the width is subtracted and
    // half the height added.
    const cv::Point at(static_cast<int>(centre.x - size.width / 2.0),
                       static_cast<int>(centre.y + size.height / 2.0));
    cv::putText(image, ascii, at, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(shade), thickness, cv::LINE_AA);
}

}  // namespace

Answers answers_from_json(const Json& source) {
    Answers out;
    // Anything but an object gives no answers, and entries that are not strings are skipped.
    if (!source.is_object()) return out;
    for (const auto& [key, value] : source.items())
        if (value.is_string()) out[key] = value.get<std::string>();
    return out;
}

// Accepts a whole value under a block's key as well as values for single fields. "AB C" under a
// name block's key sets fields 0, 1 and 3 and leaves field 2 blank; letters beyond the last field
// are dropped. Entries that match no block key are copied last, so a value for a single field
// replaces the letter from the whole. Question blocks are not expanded from their key.
Answers expand_answers(const Template& form, const Answers& answers) {
    Answers out;
    for (const Block& block : form.blocks) {
        const auto whole = answers.find(block.key);
        if (block.kind == BlockKind::question || whole == answers.end()) continue;
        const auto letters = characters(turkish_upper(whole->second));
        for (std::size_t i = 0; i < letters.size() && i < static_cast<std::size_t>(block.field_count); ++i)
            if (letters[i] != " ") out[block.field_name(static_cast<int>(i))] = letters[i];
    }
    for (const auto& entry : answers)
        if (std::none_of(form.blocks.begin(), form.blocks.end(),
                         [&](const Block& b) { return b.key == entry.first; }))
            out[entry.first] = entry.second;
    return out;
}

cv::Mat render_sheet(const Template& form, const Answers& given, const RenderOptions& options) {
    cv::Mat page(form.page, CV_8UC1, cv::Scalar(250));
    const MarkLayout marks = MarkLayout::for_page(form.page);
    const double w = form.page.width;
    const double h = form.page.height;
    const cv::Point2d centres[] = {{marks.inset, marks.inset},
                                   {w - marks.inset, marks.inset},
                                   {w - marks.inset, h - marks.inset},
                                   {marks.inset, h - marks.inset}};
    const auto square = [&](cv::Point2d centre, double side) {
        cv::rectangle(page, cv::Point2d(centre.x - side / 2, centre.y - side / 2),
                      cv::Point2d(centre.x + side / 2, centre.y + side / 2), cv::Scalar(15), cv::FILLED);
    };
    for (const auto& centre : centres) square(centre, marks.side);
    // The orientation mark, beside the top-left corner mark.
    const double small = marks.side * 0.55;
    // For a side of 40 the small square is 22 wide, its centre 51 to the right of the corner
    // mark's and 9 above it. The top edges line up and half a side of paper stays between the two.
    // Being on one corner only, it shows which way up the sheet is.
    square({marks.inset + marks.side * 1.275, marks.inset - (marks.side - small) / 2}, small);
    centred_text(page, options.title, {w / 2, marks.inset}, w / 1600.0, 2, 30);

    const Answers answers = expand_answers(form, given);
    // The generator is used only for pencil marks, so adding or removing one answer also changes
    // the look of the marks drawn after it.
    cv::RNG rng(options.seed);
    const double bw = form.bubble.width;
    const double bh = form.bubble.height;
    const int outline = std::max(1, static_cast<int>(std::lround(bw / 14)));
    for (const Block& block : form.blocks) {
        const cv::Point2d first = block.origin;
        const std::string title = block.label.empty() ? std::string(kind_name(block.kind)) : block.label;
        centred_text(page, turkish_upper(title), {first.x + bw * 2, first.y - bh * 1.1}, bw / 36.0, 1, 40);
        for (int field = 0; field < block.field_count; ++field) {
            if (block.kind == BlockKind::question) {
                const cv::Point2d at = block.bubble_at(field, 0);
                centred_text(page, std::to_string(field + 1), {at.x - bw * 0.9, at.y + bh / 2}, bw / 60.0, 1,
                             60);
            }
            const auto chosen = answers.find(block.field_name(field));
            for (int b = 0; b < block.bubble_count; ++b) {
                const cv::Point2d at = block.bubble_at(field, b);
                const cv::Point2d centre(at.x + bw / 2, at.y + bh / 2);
                const std::string& value = block.bubble_values[static_cast<std::size_t>(b)];
                // The radius is reduced by half the stroke, so the outline's outer edge stays
                // about on the bubble's own edge.
                cv::ellipse(page, centre, cv::Size2d(bw / 2 - outline / 2.0, bh / 2 - outline / 2.0), 0, 0,
                            360, cv::Scalar(70), outline, cv::LINE_AA);
                centred_text(page, value, centre, bw / 70.0, 1, 120);
                // Searching inside the answer lets one field carry several marks: "AC" fills both
                // A and C.
                if (chosen != answers.end() && chosen->second.find(value) != std::string::npos) {
                    // A pencil mark: slightly off centre, not quite round, not quite black.
                    const cv::Point2d jitter(rng.uniform(-0.06, 0.06) * bw, rng.uniform(-0.06, 0.06) * bh);
                    // The mark stays larger than the inner ellipse that read_page measures. Its
                    // lightest shade is 74, which on paper of 250 is a darkness of about 0.70,
                    // well over the default threshold of 0.40.
                    const cv::Size2d radius(bw * rng.uniform(0.40, 0.46), bh * rng.uniform(0.40, 0.46));
                    cv::ellipse(page, centre + jitter, radius, rng.uniform(0.0, 180.0), 0, 360,
                                cv::Scalar(rng.uniform(35, 75)), cv::FILLED, cv::LINE_AA);
                }
            }
        }
    }
    return page;
}

// Applies the effects in the order a camera would meet them, roughly: geometry, blur, light, then
// noise, so the noise is not smoothed away by the blur. An effect set to 0 is skipped.
cv::Mat photograph_pixels(const cv::Mat& sheet, const Degradation& d) {
    cv::RNG rng(d.seed);
    const double pw = sheet.cols;
    const double ph = sheet.rows;
    cv::Mat photo;
    if (d.photo_side > 0) {
        // The photo frames the sheet with some table around it.
        const double scale = d.photo_side / (std::max(pw, ph) * 1.12);
        // The longer side comes out as photo_side. A 1000 by 1500 sheet with photo_side 840 has a
        // scale of 0.5 and gives a photo of 560 by 840, in which the sheet covers 500 by 750.
        const cv::Size size(static_cast<int>(std::lround(pw * 1.12 * scale)),
                            static_cast<int>(std::lround(ph * 1.12 * scale)));
        const cv::Point2d centre(size.width / 2.0, size.height / 2.0);
        const double half_w = pw * scale / 2;
        const double half_h = ph * scale / 2;
        // Both top corners move inwards by this share of the half width, so a perspective of 0.1
        // makes the top edge 5% shorter than the bottom one.
        const double narrow = d.perspective / 2;
        cv::Point2d corners[] = {{-half_w * (1 - narrow), -half_h},
                                 {half_w * (1 - narrow), -half_h},
                                 {half_w, half_h},
                                 {-half_w, half_h}};
        // Image y runs downwards, so a positive angle turns the sheet clockwise.
        const double angle = (d.rotation_degrees + (d.turned ? 180.0 : 0.0)) * CV_PI / 180.0;
        cv::Point2f to[4];
        for (int i = 0; i < 4; ++i) {
            const cv::Point2d& c = corners[i];
            to[i] = cv::Point2f(static_cast<float>(centre.x + c.x * std::cos(angle) - c.y * std::sin(angle)),
                                static_cast<float>(centre.y + c.x * std::sin(angle) + c.y * std::cos(angle)));
        }
        // The corners must be listed in the same order as in the target array, as the transform
        // pairs them by index.
        const cv::Point2f from[4] = {{0, 0},
                                     {static_cast<float>(pw), 0},
                                     {static_cast<float>(pw), static_cast<float>(ph)},
                                     {0, static_cast<float>(ph)}};
        photo = cv::Mat(size, CV_8UC1);
        // A table that is not quite even.
        cv::Mat table(cv::Size(8, 8), CV_8UC1);
        rng.fill(table, cv::RNG::UNIFORM, 80, 125);
        cv::resize(table, photo, size, 0, 0, cv::INTER_CUBIC);
        // The transparent border leaves pixels outside the sheet untouched, so the table has to be
        // in the photo before the warp.
        cv::warpPerspective(sheet, photo, cv::getPerspectiveTransform(from, to), size, cv::INTER_AREA,
                            cv::BORDER_TRANSPARENT);
    } else {
        // Without a photo size only the half turn applies, not the rotation angle or perspective.
        // The clone keeps the later steps from changing the caller's sheet.
        photo = sheet.clone();
        if (d.turned) cv::rotate(photo, photo, cv::ROTATE_180);
    }
    if (d.blur_sigma > 0) cv::GaussianBlur(photo, photo, cv::Size(), d.blur_sigma);
    if (d.dim_corner > 0) {
        cv::Mat light(photo.size(), CV_32FC1);
        const double diagonal = std::hypot(photo.cols, photo.rows);
        for (int y = 0; y < photo.rows; ++y) {
            float* row = light.ptr<float>(y);
            for (int x = 0; x < photo.cols; ++x) {
                // Distance from the bottom-right corner, where 1 means 0.7 of the diagonal and no
                // dimming from there on. With dim_corner at 0.4 the light is 0.6 in the corner and
                // 0.8 halfway to that limit.
                const double distance = std::hypot(photo.cols - x, photo.rows - y) / (diagonal * 0.7);
                row[x] = static_cast<float>(1 - d.dim_corner * std::max(0.0, 1 - distance));
            }
        }
        cv::Mat f;
        photo.convertTo(f, CV_32F);
        cv::multiply(f, light, f);
        f.convertTo(photo, CV_8U);
    }
    if (d.noise_sigma > 0) {
        // Noise can be negative, so it is added in signed 16-bit; converting back clamps the sum
        // to 0–255.
        cv::Mat noise(photo.size(), CV_16SC1);
        rng.fill(noise, cv::RNG::NORMAL, 0, d.noise_sigma);
        cv::Mat wide;
        photo.convertTo(wide, CV_16S);
        wide += noise;
        wide.convertTo(photo, CV_8U);
    }
    return photo;
}

std::vector<unsigned char> photograph(const cv::Mat& sheet, const Degradation& d) {
    const cv::Mat photo = photograph_pixels(sheet, d);
    // PNG is lossless, so without a JPEG quality the pixels are kept exactly.
    return d.jpeg_quality > 0 ? encode_jpeg(photo, d.jpeg_quality) : encode_png(photo);
}

}  // namespace kelvora::omr
