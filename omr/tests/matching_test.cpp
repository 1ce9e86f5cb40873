// The name similarity that matches a sheet's read name to the institution's students.
#include <gtest/gtest.h>

#include "omr/scoring.h"

namespace omr = kelvora::omr;

TEST(NameSimilarity, TurkishLettersInEitherCaseAndTheThresholds) {
    struct Case {
        const char* read;
        const char* student;
        double wanted;
    };
    const Case cases[] = {
        {"AYSE YILMAZ", "Ayşe Yılmaz", 1.0},
        {"ayşe yılmaz", "AYŞE YILMAZ", 1.0},
        {"ÇAĞRI ÖZGÜR İNCE", "cagri ozgur ince", 1.0},
        {"IŞIL", "ışıl", 1.0},
        {"", "Ayşe Yılmaz", 0.0},
        {"AYSE", "", 0.0},
        {"--", "Ayşe", 0.0},
        // Four of four read letters found, in place: 0.6 + 0.2 × 4/10 + 0.2.
        {"AYSE", "Ayşe Yılmaz", 0.6 + 0.2 * 0.4 + 0.2},
        // "ZZ" shares nothing: only the length ratio counts.
        {"ZZ", "AB", 0.2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(omr::name_similarity(c.read, c.student), c.wanted, 1e-12) << c.read << " / " << c.student;
    // A name with one letter wrong stays well above the suggestion threshold; an unrelated one falls below
    // it.
    EXPECT_GT(omr::name_similarity("XYSE YILMAZ", "Ayşe Yılmaz"), 0.35);
    EXPECT_LE(omr::name_similarity("QQQ WWW", "Ayşe Yılmaz"), 0.35);
}

TEST(NameSimilarity, NormalizedNames) {
    EXPECT_EQ(omr::normalize_name("Şule Günay-İnan 2"), "SULEGUNAYINAN2");
    EXPECT_EQ(omr::normalize_name("ılgın"), "ILGIN");
}
