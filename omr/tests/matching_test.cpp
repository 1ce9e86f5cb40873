// The name similarity that matches a sheet's read name to the institution's
// students; the panel's suggestions run the same vectors.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "omr/scoring.h"

namespace omr = kelvora::omr;

TEST(NameSimilarity, SharedVectors) {
    std::ifstream in(std::string(KELVORA_OMR_VECTORS_DIR) + "/name-similarity.json");
    const auto vectors = omr::Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_GE(vectors["cases"].size(), 5u);
    for (const auto& c : vectors["cases"]) {
        const auto read = c["read"].get<std::string>();
        const auto student = c["student"].get<std::string>();
        EXPECT_NEAR(omr::name_similarity(read, student), c["similarity"].get<double>(), 1e-9)
            << read << " / " << student;
    }
}

TEST(NameSimilarity, NormalizedNames) {
    EXPECT_EQ(omr::normalize_name("Şule Günay-İnan 2"), "SULEGUNAYINAN2");
    EXPECT_EQ(omr::normalize_name("ılgın"), "ILGIN");
}
