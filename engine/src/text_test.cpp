/*
 * Pins down the visible behaviour of normalising, sorting and joining names. The cases concentrate
 * on the dotted and dotless i, no-break spaces, bytes that are not UTF-8, and the order in which
 * letters, numbers and case decide a comparison.
 */
#include "text.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace kelvora::engine {
namespace {

TEST(NormalForm, TrimsCollapsesAndLowersTheTurkishWay) {
    struct Case {
        char const* input;
        char const* expected;
    };
    for (auto const& [input, expected] : std::initializer_list<Case>{
             {"  Matematik  ", "matematik"},
             {"Fen \t Bilimleri\n", "fen bilimleri"},
             {"IŞIK", "ışık"},
             {"İNGİLİZCE", "ingilizce"},
             {"ÇĞÖŞÜ", "çğöşü"},
             {"Din Kültürü", "din kültürü"},
             {"\xC2\xA0"
              "Tarih\xC2\xA0",
              "tarih"},
             {"", ""},
             {"   ", ""},
         }) {
        // The input is printed on failure, since all cases share this line.
        EXPECT_EQ(normal_form(input), expected) << input;
    }
}

TEST(NormalForm, KeepsInvalidBytes) {
    // The literal is split because a hex escape takes in every hex digit that follows, and "B" is
    // one.
    std::string const bad =
        "A\xFF"
        "B";
    EXPECT_EQ(normal_form(bad),
              "a\xFF"
              "b");
}

TEST(TurkishCompare, SortsInAlphabetOrderWithNumbersAsNumbers) {
    std::vector<std::string> names{"Şule", "Zeynep", "Can",  "Çağla",     "Ilgaz",    "İpek", "Ömer",
                                   "Oya",  "Ümit",   "Uğur", "10. Sınıf", "9. Sınıf", "ali"};
    // Sorting needs a consistent strict order, which the negative result supplies.
    std::sort(names.begin(), names.end(),
              [](auto const& a, auto const& b) { return turkish_compare(a, b) < 0; });
    // Digits come before letters, and 9 before 10 although "1" is the smaller character.
    std::vector<std::string> const expected{"9. Sınıf", "10. Sınıf", "ali",  "Can",  "Çağla", "Ilgaz", "İpek",
                                            "Oya",      "Ömer",      "Şule", "Uğur", "Ümit",  "Zeynep"};
    EXPECT_EQ(names, expected);
}

TEST(TurkishCompare, CaseOnlyBreaksTies) {
    EXPECT_LT(turkish_compare("ayşe", "Ayşe"), 0);
    // The third letters ş and t already differ in weight, so the capital A has no say.
    EXPECT_LT(turkish_compare("Ayşe", "ayten"), 0);
    EXPECT_EQ(turkish_compare("Ali", "Ali"), 0);
}

TEST(JoinNames, UsesCommasAndVeBeforeTheLast) {
    EXPECT_EQ(join_names({}), "");
    EXPECT_EQ(join_names({"5 / A"}), "5 / A");
    EXPECT_EQ(join_names({"5 / A", "5 / B"}), "5 / A ve 5 / B");
    EXPECT_EQ(join_names({"a", "b", "c"}), "a, b ve c");
}

}  // namespace
}  // namespace kelvora::engine
