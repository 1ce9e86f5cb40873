// Designs saved by the designer: what the template becomes, what is refused,
// and the page and region detection the designer's drawing relies on.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "omr/omr.h"

namespace omr = kelvora::omr;

namespace {

// Parsing runs with exceptions off, so a missing or malformed file comes back as a discarded JSON
// value instead of a throw. The tests therefore assert on the form built from it before using it.
omr::Json load_design(const std::string& name) {
    std::ifstream in(std::string(KELVORA_OMR_FORMS_DIR) + "/" + name + ".json");
    return omr::Json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
}

// Horizontal means the bubbles of one question run along x, 36 apart, and the questions run down
// y, 30 apart. With 24-pixel bubbles, ten questions cover 3 * 36 + 24 = 132 by 9 * 30 + 24 = 294
// pixels, which is why two blocks at x 150 and 400 do not overlap.
omr::Json question(const std::string& label, double x, double y, int count = 10) {
    return {{"kind", "question"}, {"label", label},      {"origin", {x, y}}, {"bubblesGap", 36},
            {"labelsGap", 30},    {"fieldCount", count}, {"bubbleCount", 4}, {"direction", "horizontal"}};
}

// The block is taken by value, so the caller's block stays unchanged. The coefficient is JSON and
// not a double because the tests pass what a user may have typed: text, a number or null.
omr::Json with_coefficient(omr::Json block, const omr::Json& coefficient) {
    block["coefficient"] = coefficient;
    return block;
}

omr::Json with_blocks(omr::Json blocks) {
    return {{"pageDimensions", {1240, 1754}},
            {"bubbleDimensions", {24, 24}},
            {"alignment", "markers"},
            {"blocks", std::move(blocks)}};
}

TEST(FormTemplate, KeysBlocksByLessonInFormOrder) {
    const omr::Json design = load_design("lgs-4");
    omr::FormError error;
    const auto form = omr::template_from_design(design, error);
    // This must stop the test, since the next lines dereference the form.
    ASSERT_TRUE(form) << error.message;
    const omr::Json json = omr::template_json(*form, design);
    std::vector<std::string> keys;
    for (const auto& [key, block] : json["fieldBlocks"].items()) keys.push_back(key);
    // The comparison covers order as well as names, so it depends on omr::Json iterating in
    // insertion order. A type that sorts its keys would put adisoyadi first.
    EXPECT_EQ(keys, (std::vector<std::string>{"tc", "kitapcik", "adisoyadi", "turkce", "matematik",
                                              "fenbilimleri", "sosyalbilgiler"}));
    // Twenty fields are written as one range string, not as twenty labels.
    EXPECT_EQ(json["fieldBlocks"]["fenbilimleri"]["fieldLabels"], omr::Json::array({"fenbilimleri1..20"}));
    EXPECT_EQ(json["fieldBlocks"]["fenbilimleri"]["type"], "question_area");
    // Index and digit agree, so the column starts at 0. In the name block index 3 is Ç, which fits
    // the Turkish alphabet: A, B, C, Ç.
    EXPECT_EQ(json["fieldBlocks"]["tc"]["bubbleValues"][9], "9");
    EXPECT_EQ(json["fieldBlocks"]["adisoyadi"]["bubbleValues"][3], "Ç");
    EXPECT_EQ(json["design"], design);
    // The template reads back into the same form.
    const auto again = omr::template_from_json(json, error);
    ASSERT_TRUE(again) << error.message;
    ASSERT_EQ(again->blocks.size(), form->blocks.size());
    // Both sides are written without the design argument, so the comparison is about the form
    // alone and not about the embedded design.
    EXPECT_EQ(omr::template_json(*again), omr::template_json(*form));
}

TEST(FormTemplate, RefusesDesignsThatWouldMixUpResults) {
    // Eleven columns of ten bubbles each, with the bubbles running down. The rows below use it
    // alone and twice.
    const omr::Json identity = {
        {"kind", "identity"}, {"label", ""},      {"origin", {100, 190}}, {"bubblesGap", 32},
        {"labelsGap", 32},    {"fieldCount", 11}, {"bubbleCount", 10},    {"direction", "vertical"}};
    struct Row {
        std::string what;
        omr::Json blocks;
        std::string message;
    };
    // Each message is a fragment of the expected error. Field names are a block's key plus a
    // number, so names are compared after folding: case differences vanish, "Fen" is a prefix of
    // "Fen Bilimleri", and "Kitapçık" folds to the booklet's own key, kitapcik. For the block off
    // the page, the twentieth question starts at 1700 + 19 * 30 = 2270, far below the page height
    // of 1754.
    const Row rows[] = {
        {"only an identity block", {identity}, "En az bir ders"},
        {"an unnamed lesson", {question("  ", 150, 600)}, "ders adı verin"},
        {"the same lesson twice",
         {question("Matematik", 150, 600), question("MATEMATİK", 400, 600)},
         "benziyor"},
        {"a lesson inside another",
         {question("Fen", 150, 600), question("Fen Bilimleri", 400, 600)},
         "benziyor"},
        {"a lesson named like the identity field", {question("TC Tarihi", 150, 600)}, "kullanılamaz"},
        {"a lesson named like the booklet field", {question("Kitapçık", 150, 600)}, "kullanılamaz"},
        {"a lesson without letters", {question("???", 150, 600)}, "harf ya da rakam"},
        {"two identity blocks", {question("Türkçe", 150, 600), identity, identity}, "yalnız bir blok"},
        {"a block off the page", {question("Türkçe", 150, 1700, 20)}, "sayfanın dışına"},
        {"a negative coefficient", {with_coefficient(question("Türkçe", 150, 600), "-1")}, "katsayısı"},
        {"a coefficient that is no number",
         {with_coefficient(question("Türkçe", 150, 600), "1,2,3")},
         "katsayısı"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        omr::FormError error;
        // A non-fatal check lets the remaining rows run, and the trace above tells which row
        // failed.
        EXPECT_FALSE(omr::template_from_design(with_blocks(row.blocks), error));
        EXPECT_NE(error.message.find(row.message), std::string::npos) << error.message;
    }
}

TEST(FormTemplate, ReadsTypedCoefficients) {
    struct Row {
        omr::Json typed;
        std::optional<double> value;
    };
    // Comma and point both work as the decimal sign, and outer spaces are ignored. Empty text and
    // null mean that no coefficient was given, while 0 is a real coefficient and must not be
    // treated as missing.
    const Row rows[] = {{"1,25", 1.25},     {"4.348", 4.348},        {" 2 ", 2.0},
                        {"", std::nullopt}, {nullptr, std::nullopt}, {0, 0.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.dump());
        omr::FormError error;
        const auto form = omr::template_from_design(
            with_blocks({with_coefficient(question("Türkçe", 150, 600), row.typed)}), error);
        ASSERT_TRUE(form) << error.message;
        EXPECT_EQ(form->blocks[0].coefficient, row.value);
        // The key is written only for a given value: 0 keeps it, empty text and null leave it out.
        EXPECT_EQ(omr::template_json(*form)["fieldBlocks"]["turkce"].contains("coefficient"),
                  row.value.has_value());
    }
}

// A blank form photographed 3° askew and saved as JPEG, as a user would upload it.
TEST(FormDetection, StraightensAPhotographedBlankAndFindsTheGrid) {
    omr::FormError error;
    const auto form = omr::template_from_design(load_design("lgs-4"), error);
    ASSERT_TRUE(form);
    omr::Degradation photo = *omr::degradation_named("rotate3");
    // The result is an encoded file, so the test goes through decode_image just as an upload
    // would.
    const auto bytes = omr::photograph(omr::render_sheet(*form), photo);
    const auto decoded = omr::decode_image(std::string(bytes.begin(), bytes.end()));
    ASSERT_FALSE(decoded.gray.empty());
    const auto page = omr::detect_page(decoded.gray);
    EXPECT_EQ(page.alignment, "markers");
    EXPECT_TRUE(page.warnings.empty());
    // The photo is smaller than the page: the page comes out at the photo's scale.
    const double scale = page.page.cols / 1240.0;
    // Scale comes from the width alone, so this checks the proportions of the straightened page.
    // At 992 pixels wide the scale is 0.8, and the height must be near 1754 * 0.8 = 1403.
    EXPECT_NEAR(page.page.rows / scale, 1754, 8);
    EXPECT_NEAR(page.bubble.width / scale, 24, 2.5);

    struct Row {
        std::string what;
        cv::Rect region;  // in the form's own page pixels
        int fields, bubbles;
        bool vertical;
    };
    // Regions are drawn loosely, as by hand. Türkçe's first bubble is at 150, 1080, so its region
    // starts 20 pixels to the left and 15 above, and ends 11 below the last question at 1080 + 594
    // = 1674.
    const Row rows[] = {
        {"Türkçe", {130, 1065, 170, 620}, 20, 4, false},
        {"the identity columns", {90, 180, 380, 340}, 11, 10, true},
        {"the booklet box", {90, 570, 90, 45}, 1, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The casts cut off fractions, which moves an edge by less than a pixel; the margins
        // around the bubbles absorb that.
        const cv::Rect region(static_cast<int>(row.region.x * scale), static_cast<int>(row.region.y * scale),
                              static_cast<int>(row.region.width * scale),
                              static_cast<int>(row.region.height * scale));
        const auto grid = omr::detect_region(page.page, region, page.bubble);
        EXPECT_EQ(grid.field_count, row.fields);
        EXPECT_EQ(grid.bubble_count, row.bubbles);
        EXPECT_EQ(grid.vertical, row.vertical);
        EXPECT_GE(grid.confidence, 0.85);
    }
    // The same region as the first row, now checked for position and spacing and not just for
    // counts.
    const auto turkce =
        omr::detect_region(page.page,
                           cv::Rect(static_cast<int>(130 * scale), static_cast<int>(1065 * scale),
                                    static_cast<int>(170 * scale), static_cast<int>(620 * scale)),
                           page.bubble);
    EXPECT_NEAR(turkce.origin.x / scale, 150, 3);
    EXPECT_NEAR(turkce.origin.y / scale, 1080, 3);
    // Gaps are held tighter than the origin because their error adds up: one pixel per question
    // would be 19 pixels by the twentieth.
    EXPECT_NEAR(turkce.bubbles_gap / scale, 36, 1);
    EXPECT_NEAR(turkce.labels_gap / scale, 30, 1);
}

TEST(FormDetection, WithoutMarksCutsAtThePaperEdgeOrTakesTheImage) {
    cv::Mat sheet(1200, 900, CV_8UC1, cv::Scalar(245));
    for (int i = 0; i < 10; ++i) cv::circle(sheet, {200 + i * 40, 400}, 12, cv::Scalar(60), 2);
    omr::Degradation photo;
    photo.rotation_degrees = 2;
    // Turning the sheet gives a picture in which its edge can be found, so the page is cut out
    // along it.
    const auto on_table = omr::detect_page(omr::photograph_pixels(sheet, photo));
    EXPECT_EQ(on_table.alignment, "reference");
    EXPECT_TRUE(on_table.page_cropped);
    // The unturned sheet fills the image. There is no edge to cut at, so the whole image is kept
    // at its own size.
    const auto cropped = omr::detect_page(sheet);
    EXPECT_EQ(cropped.alignment, "reference");
    EXPECT_FALSE(cropped.page_cropped);
    EXPECT_EQ(cropped.page.size(), sheet.size());
    EXPECT_NEAR(cropped.bubble.width, 26, 2);
    // The leftmost circle begins near x = 187, so this corner holds no bubble. The result must say
    // so in its warnings.
    const auto empty = omr::detect_region(sheet, cv::Rect(0, 0, 100, 100), cropped.bubble);
    EXPECT_FALSE(empty.warnings.empty());
}

}  // namespace
