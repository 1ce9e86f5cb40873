// The vectors the panel's scorer and DAT lesson rules run too (vitest):
// the service's ranks and lesson keys must agree with what the panel shows.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "omr/dat.h"
#include "omr/scoring.h"

namespace omr = kelvora::omr;

namespace {

// A missing or broken file gives a discarded value, for which contains("cases") is false, so the
// tests stop at their first assertion without an exception.
omr::Json vectors(const std::string& name) {
    std::ifstream in(std::string(KELVORA_OMR_VECTORS_DIR) + "/" + name);
    return omr::Json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
}

// Every member `wanted` names must equal the same member of `actual`; numbers exactly.
void expect_subset(const omr::Json& wanted, const omr::Json& actual, const std::string& path) {
    if (wanted.is_object()) {
        ASSERT_TRUE(actual.is_object()) << path;
        // Members that `actual` has beyond the wanted ones are ignored, so a vector may state just
        // what it cares about.
        for (const auto& [key, value] : wanted.items()) {
            ASSERT_TRUE(actual.contains(key)) << path << "." << key;
            expect_subset(value, actual[key], path + "." + key);
        }
    } else if (wanted.is_array()) {
        ASSERT_TRUE(actual.is_array()) << path;
        // Arrays must match in length; the subset rule applies again inside each element.
        ASSERT_EQ(wanted.size(), actual.size()) << path;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            expect_subset(wanted[i], actual[i], path + "[" + std::to_string(i) + "]");
    } else if (wanted.is_number()) {
        ASSERT_TRUE(actual.is_number()) << path;
        // Both sides are compared as doubles with no tolerance, so 3 and 3.0 agree but a rounding
        // difference fails.
        EXPECT_EQ(wanted.get<double>(), actual.get<double>()) << path;
    } else {
        EXPECT_EQ(wanted, actual) << path;
    }
}

TEST(SharedVectors, SheetScoring) {
    const omr::Json file = vectors("scoring.json");
    ASSERT_TRUE(file.contains("cases"));
    for (const auto& c : file["cases"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        const omr::Json& record = c["record"];
        const omr::SheetScore score = omr::score_sheet(record);
        // A copy, because "score" is erased from it below.
        omr::Json wanted = c["expect"];
        if (wanted.contains("score")) {
            // The total is worked out by lessons_score from the lessons and the exam type, so it
            // is checked on its own and then removed before the comparison with the sheet's JSON.
            EXPECT_EQ(omr::lessons_score(score.lessons, record["omr_forms"]["exam_type"]),
                      wanted["score"].get<double>());
            wanted.erase("score");
        }
        expect_subset(wanted, score.to_json(), "score");
    }
}

TEST(SharedVectors, DatLessonBlocksAndAnswerKeys) {
    const omr::Json file = vectors("lesson-blocks.json");
    ASSERT_TRUE(file.contains("cases"));
    for (const auto& c : file["cases"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        // Starts as an explicit array so that a case without blocks compares as [] and not as
        // null.
        omr::Json blocks = omr::Json::array();
        for (const auto& block : omr::dat_lesson_blocks(c["rows"], c["fmt"]))
            blocks.push_back(block.to_json());
        // Blocks and answer key must match completely here; extra members fail, unlike in the
        // scoring test.
        EXPECT_EQ(blocks, c["blocks"]);
        EXPECT_EQ(omr::dat_answer_key(c["rows"], c["fmt"]), c["answerKey"]);
    }
}

}  // namespace
