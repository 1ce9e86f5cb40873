#include "document.h"

#include <gtest/gtest.h>

namespace kelvora::engine {
namespace {

TEST(ReadDocument, AnswerThatIsNotAnObjectMeansNoTimetable)
{
    auto const read = read_document(nlohmann::json::array());
    EXPECT_FALSE(read.exists);
    EXPECT_EQ(read.model.settings.period_count(), 8);
}

}
}
