// Reading rendered sheets back: every degradation a phone photo brings, on a
// 4-lesson LGS-shaped form and a 120-question form, must give back exactly the
// marks that were drawn.
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "omr/omr.h"

namespace omr = kelvora::omr;

namespace {

// Throws because a function returning a value cannot use the ASSERT macros. The test framework
// reports the exception as a failure, with the form's name in it.
omr::Template load_form(const std::string& name) {
    std::ifstream in(std::string(KELVORA_OMR_FORMS_DIR) + "/" + name + ".json");
    const auto design = omr::Json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    omr::FormError error;
    auto form = omr::template_from_design(design, error);
    if (!form) throw std::runtime_error(name + ": " + error.message);
    return *form;
}

// Mostly single marks, with blanks and double marks among them.
omr::Answers sample_answers(const omr::Template& form, unsigned seed) {
    // The engine's sequence is fixed by the C++ standard, and the picks use a plain remainder, not
    // a library distribution. The same form and seed therefore give the same answers on each call,
    // which ReadsBackEveryMark relies on when it calls this twice.
    std::mt19937 random(seed);
    omr::Answers answers;
    for (const auto& block : form.blocks) {
        for (int field = 0; field < block.field_count; ++field) {
            const auto pick = [&] {
                return static_cast<int>(random() % static_cast<unsigned>(block.bubble_count));
            };
            std::string value;
            const unsigned roll = random() % 100;
            // For a question, rolls 0 to 7 leave it blank, 8 to 14 mark two bubbles, and the rest
            // mark one: about 8, 7 and 85 percent. Identity and booklet fields get one mark
            // whatever the roll.
            if (block.kind == omr::BlockKind::question && roll < 8) {
                value = "";
            } else if (block.kind == omr::BlockKind::question && roll < 15 && block.bubble_count > 1) {
                // The second pick is repeated until it differs from the first. With a single
                // bubble that would never end, hence the bubble_count test in the condition above.
                int a = pick();
                int b = pick();
                while (b == a) b = pick();
                // Marks are joined in bubble order, so picks 2 and 0 on an A to D question become
                // "AC" and can be compared directly with the text that was read.
                if (a > b) std::swap(a, b);
                value = block.bubble_values[static_cast<std::size_t>(a)] +
                        block.bubble_values[static_cast<std::size_t>(b)];
            } else if (block.kind != omr::BlockKind::name) {
                value = block.bubble_values[static_cast<std::size_t>(pick())];
            }
            // A blank field has no entry at all; the checks treat a missing name as nothing drawn.
            if (!value.empty()) answers[block.field_name(field)] = value;
        }
    }
    // Name columns were skipped in the loop because the name is given whole, under the block's
    // key. expand_answers later turns the answers into one entry per field.
    if (std::any_of(form.blocks.begin(), form.blocks.end(),
                    [](const auto& b) { return b.key == "adisoyadi"; }))
        answers["adisoyadi"] = "AYŞE YILMAZ";
    return answers;
}

struct Case {
    std::string form;
    std::string degradation;
};

// GoogleTest finds this function by its name and argument type, and uses it to show the parameter
// in failure messages.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.form << " / " << c.degradation;
}

// The counters are static so that they add up over all parameter cases; GoogleTest makes a new
// fixture object for each one.
class ReaderAccuracy : public ::testing::TestWithParam<Case> {
public:
    static inline int fields_read = 0;
    static inline int fields_right = 0;
    static void TearDownTestSuite() {
        // If no case got as far as reading a field, there is nothing to report and the division
        // would be by zero.
        if (fields_read > 0)
            std::cout << "[ accuracy ] " << fields_right << " / " << fields_read << " fields read right ("
                      << 100.0 * fields_right / fields_read << " %)\n";
    }
};

TEST_P(ReaderAccuracy, ReadsBackEveryMark) {
    const Case& c = GetParam();
    const omr::Template form = load_form(c.form);
    // Two views of the same marks: one entry per field for comparison here, and the compact
    // answers for rendering on the next line. They match because the seed is the same.
    const omr::Answers drawn = omr::expand_answers(form, sample_answers(form, 11));
    const cv::Mat sheet = omr::render_sheet(form, sample_answers(form, 11));
    const auto bytes = omr::photograph(sheet, *omr::degradation_named(c.degradation));
    omr::DecodeLimits limits;
    limits.prefer_side = 1600;
    const auto decoded = omr::decode_image(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), limits);
    ASSERT_FALSE(decoded.gray.empty()) << decoded.error;
    const auto reading = omr::read_sheet(decoded.gray, form);
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.alignment, "markers");
    int wrong = 0;
    int expected_multi = 0;
    int expected_answered = 0;
    for (const auto& field : reading.fields) {
        const auto found = drawn.find(field.name);
        // A field that was not drawn must read as empty, so a mark seen on a blank question counts
        // as wrong too.
        const std::string want = found == drawn.end() ? "" : found->second;
        ++fields_read;
        if (field.value == want) {
            ++fields_right;
        } else {
            ++wrong;
            // Non-fatal, so one run lists each misread field.
            ADD_FAILURE() << field.name << ": read \"" << field.value << "\", drawn \"" << want << "\"";
        }
    }
    // The expected totals come from what was drawn and not from the reading, so the reader's own
    // counters are checked independently.
    for (const auto& block : form.blocks) {
        if (block.kind != omr::BlockKind::question) continue;
        for (int f = 0; f < block.field_count; ++f) {
            const auto found = drawn.find(block.field_name(f));
            if (found == drawn.end()) continue;
            ++expected_answered;
            // size() counts bytes, which equals the number of marks as long as a question's bubble
            // values are one byte each: "BC" gives 2.
            if (found->second.size() > 1) ++expected_multi;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(reading.answered, expected_answered);
    EXPECT_EQ(reading.multi_marked, expected_multi);
    // A turn must be reported for the turned photo and for no other degradation.
    EXPECT_EQ(reading.turn != 0, c.degradation == "turned");
    const std::string digits = [&] {
        std::string s;
        // at() throws on a missing digit, which is fine here because sample_answers never leaves
        // an identity field blank.
        for (int i = 1; i <= 11; ++i) s += drawn.at("tc" + std::to_string(i));
        return s;
    }();
    EXPECT_EQ(reading.tc, digits);
    if (c.form == "lgs-4") {
        EXPECT_EQ(reading.name, "AYŞE YILMAZ");
    }
}

std::vector<Case> cases() {
    std::vector<Case> out;
    // Each form is paired with each known degradation, so a newly named degradation is tested
    // without a change here.
    for (const std::string form : {"lgs-4", "tyt-120"})
        for (const auto& degradation : omr::degradation_names()) out.push_back({form, degradation});
    return out;
}

// The empty first argument leaves out the suite prefix. GoogleTest accepts only letters, digits
// and underscores in these names, so "lgs-4_rotate3" becomes "lgs_4_rotate3".
INSTANTIATE_TEST_SUITE_P(, ReaderAccuracy, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string name = info.param.form + "_" + info.param.degradation;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// Building from a range keeps zero bytes, which image data contains; a C string would end at the
// first one.
std::string as_text(const std::vector<unsigned char>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ReaderFailures, RefusesWhatIsNotAReadableSheet) {
    const omr::Template form = load_form("lgs-4");
    cv::Mat plain(1400, 1000, CV_8UC1, cv::Scalar(235));
    cv::putText(plain, "bir mektup", {100, 300}, cv::FONT_HERSHEY_SIMPLEX, 3, cv::Scalar(20), 5);
    const auto photo = omr::encode_jpeg(plain, 85);
    const std::string jpeg = as_text(photo);
    const std::string sheet_png = as_text(omr::encode_png(omr::render_sheet(form)));
    struct Row {
        std::string what;
        std::string bytes;
        std::string error;
    };
    // The first row decodes and must fail in the reader for want of corner marks. The others must
    // already fail in decoding, including images that begin correctly but are cut short.
    const Row rows[] = {
        {"a photo without corner marks", jpeg, "Formun köşe işaretleri bulunamadı"},
        {"a text file", "ad;soyad\nAyşe;Yılmaz\n", "Dosya bir görüntü olarak okunamadı"},
        {"an empty file", "", "Dosya bir görüntü olarak okunamadı"},
        {"a JPEG cut short after its header", jpeg.substr(0, 200), "Dosya bir görüntü olarak okunamadı"},
        {"a PNG cut in half", sheet_png.substr(0, sheet_png.size() / 2),
         "Dosya bir görüntü olarak okunamadı"},
        {"a PNG signature alone", sheet_png.substr(0, 8), "Dosya bir görüntü olarak okunamadı"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto decoded = omr::decode_image(row.bytes);
        std::string error = decoded.error;
        // The reader's error takes over once decoding succeeds. If the sheet were accepted, the
        // text would be empty and the check below would fail.
        if (!decoded.gray.empty()) error = omr::read_sheet(decoded.gray, form).error;
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

TEST(ReaderFailures, RefusesImagesOverThePixelLimit) {
    const cv::Mat wide(100, 3000, CV_8UC1, cv::Scalar(200));
    omr::DecodeLimits limits;
    // The image has 100 * 3000 = 300,000 pixels, above this limit, although its encoded file is
    // small. Both formats are tried.
    limits.max_pixels = 200'000;
    for (const auto& bytes : {omr::encode_png(wide), omr::encode_jpeg(wide, 80)}) {
        const auto decoded = omr::decode_image(as_text(bytes), limits);
        EXPECT_TRUE(decoded.gray.empty());
        EXPECT_NE(decoded.error.find("çok büyük"), std::string::npos);
    }
}

TEST(ReaderQuality, OverlayShowsTheMarksAndTheFiguresAddUp) {
    const omr::Template form = load_form("lgs-4");
    const omr::Answers answers{{"turkce1", "A"}, {"turkce2", "BC"}, {"matematik5", "D"}};
    // The rendered page goes straight to read_page, without a photograph or a search for the page.
    const auto reading = omr::read_page(omr::render_sheet(form, answers), form);
    // The double mark counts as answered as well as multi-marked: three fields are answered, and
    // 77 blank ones make up the remaining questions.
    EXPECT_EQ(reading.answered, 3);
    EXPECT_EQ(reading.multi_marked, 1);
    EXPECT_EQ(reading.blank, 77);
    EXPECT_GT(reading.contrast, 0.4);
    const cv::Mat picture = omr::overlay(reading, form);
    ASSERT_EQ(picture.size(), form.page);
    // Around turkce1's A: green; around turkce2's B: red.
    const auto& turkce = form.blocks[3];
    // Guards the fixed index above, so a reordered form fails here and not with puzzling colours
    // below.
    ASSERT_EQ(turkce.key, "turkce");
    // Samples two pixels above the middle of the bubble's top edge, where the overlay's outline
    // lies and the pencil mark does not. For a 24-pixel bubble at 150, 1080 that is the point 162,
    // 1078.
    const auto ring = [&](int field, int bubble) {
        const cv::Point2d at = turkce.bubble_at(field, bubble);
        const int x = static_cast<int>(at.x + form.bubble.width / 2);
        const int y = static_cast<int>(at.y - 2);
        return picture.at<cv::Vec3b>(y, x);
    };
    // OpenCV stores colours as blue, green, red, so index 1 is green and index 2 is red.
    EXPECT_GT(ring(0, 0)[1], 120);
    EXPECT_LT(ring(0, 0)[2], 100);
    EXPECT_GT(ring(1, 1)[2], 150);
    EXPECT_LT(ring(1, 1)[1], 100);
}

}  // namespace

namespace {

// A JPEG whose EXIF says how the camera was held.
std::string with_orientation(const std::vector<unsigned char>& jpeg, unsigned char orientation) {
    const unsigned char tiff[] = {'I',  'I',  42, 0, 8, 0, 0, 0,  // little-endian, first IFD at 8
                                  1,    0,                        // one entry
                                  0x12, 0x01, 3,  0, 1, 0, 0, 0, orientation, 0, 0, 0,  // Orientation, SHORT
                                  0,    0,    0,  0};                                   // no next IFD
    // The explicit length 6 is needed because the literal contains zero bytes. With the 26 bytes
    // above, the payload is 32 bytes.
    std::string payload =
        std::string("Exif\0\0", 6) + std::string(reinterpret_cast<const char*>(tiff), sizeof tiff);
    // A JPEG segment's length includes its own two bytes, so 32 becomes 34. It is written high
    // byte first, even though the TIFF data inside is little-endian.
    const auto length = static_cast<unsigned>(payload.size() + 2);
    std::string segment = {'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    std::string out(jpeg.begin(), jpeg.end());
    // Offset 2 is just behind the start-of-image marker, where the EXIF segment belongs.
    out.insert(2, segment + payload);
    return out;
}

TEST(ReaderDecoding, TurnsPhotosUprightByTheirExifOrientation) {
    // Twice as wide as high, so a quarter turn shows in the size as well as in where the dark half
    // lands.
    cv::Mat stored(20, 40, CV_8UC1, cv::Scalar(230));
    stored(cv::Rect(0, 0, 20, 20)).setTo(cv::Scalar(20));  // dark on the left as stored
    const auto jpeg = omr::encode_jpeg(stored, 95);
    struct Row {
        unsigned char orientation;
        cv::Size size;
        cv::Point dark;  // a point that must be dark once upright
        cv::Point light;
    };
    // For orientation 6 the picture is turned clockwise: the stored point 5, 10 on the dark left
    // lands near 10, 5 at the top. Orientation 8 turns it the other way, to the bottom.
    const Row rows[] = {
        {1, {40, 20}, {5, 10}, {35, 10}},  // as stored
        {3, {40, 20}, {35, 10}, {5, 10}},  // upside down
        {6, {20, 40}, {10, 5}, {10, 35}},  // held turned: the left side comes to the top
        {8, {20, 40}, {10, 35}, {10, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.orientation));
        const auto decoded = omr::decode_image(with_orientation(jpeg, row.orientation));
        ASSERT_FALSE(decoded.gray.empty()) << decoded.error;
        EXPECT_EQ(decoded.orientation, row.orientation);
        EXPECT_EQ(decoded.gray.size(), row.size);
        // The stored greys are 20 and 230. The limits leave room for JPEG loss, and the points lie
        // well away from the border between the halves.
        EXPECT_LT(decoded.gray.at<unsigned char>(row.dark), 80);
        EXPECT_GT(decoded.gray.at<unsigned char>(row.light), 180);
    }
}

}  // namespace
