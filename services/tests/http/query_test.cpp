/*
 * Checks how a raw query string becomes text, lists, integers and JSON, and which input is
 * refused. A value that is not a number gives no integer, whereas a broken percent escape makes
 * the whole parse throw.
 */
#include "http/query.h"

#include "http/api_error.h"

#include <gtest/gtest.h>

namespace kelvora::http {
namespace {

TEST(QueryTest, DecodesThePanelsEncoding) {
    // A plus sign stands for a space, and repeated "status[]" keys are read as the list "status",
    // without the brackets.
    auto query = Query::parse(
        "search=Ay%C5%9Fe+Y%C4%B1lmaz&status[]=1&status[]=2&page=3&filter=%7B%22a%22%3A1%7D&empty=&flag");
    EXPECT_EQ(query.get("search"), "Ayşe Yılmaz");
    EXPECT_EQ(query.list("status"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(query.integer("page"), 3);
    ASSERT_TRUE(query.json("filter"));
    EXPECT_EQ((*query.json("filter"))["a"], 1);
    // An empty value is present as empty text, which differs from a missing key.
    EXPECT_EQ(query.get("empty"), "");
    EXPECT_TRUE(query.has("flag"));
    EXPECT_FALSE(query.has("missing"));
}

TEST(QueryTest, SinglePlainKeyCountsAsOneElementList) {
    EXPECT_EQ(Query::parse("id=7").list("id"), (std::vector<std::string>{"7"}));
    EXPECT_TRUE(Query::parse("").list("id").empty());
}

TEST(QueryTest, NonNumbersAreNotIntegers) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // The whole text must be a number, so "12abc" does not count as 12. The twenty digits exceed
    // 64 bits and give no value instead of a clipped one.
    for (auto [text, expected] :
         {Case{"12", 12}, Case{"-4", -4}, Case{"", std::nullopt}, Case{"12abc", std::nullopt},
          Case{"1 OR 1=1", std::nullopt}, Case{"99999999999999999999", std::nullopt}}) {
        EXPECT_EQ(parse_integer(text), expected) << text;
    }
}

TEST(QueryTest, BrokenEscapeIsABadRequest) {
    // An escape needs two hexadecimal digits, and the rule holds for keys as well as values, as
    // "%G1=x" shows.
    for (const char* raw : {"a=%zz", "a=%", "a=%4", "%G1=x"}) {
        try {
            (void)Query::parse(raw);
            ADD_FAILURE() << raw;
        } catch (const ApiError& error) {
            EXPECT_EQ(error.code(), ApiErrorCode::BadRequest) << raw;
        }
    }
}

}  // namespace
}  // namespace kelvora::http
