/*
 * Checks how SMS texts are encoded, measured and split, how codes in a message are filled in, and
 * how phone numbers are normalised. The segmentation table gives the expected encoding, total
 * units and units per part; each part is then measured again on its own and the parts are joined
 * to prove that nothing was lost. The other tests are tables of input and expected output.
 */
#include "sms/text.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace kelvora::sms {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct SegmentCase {
    const char* what;
    std::string text;
    Encoding encoding;
    std::size_t units;
    std::vector<std::size_t> part_units;  // units of each part, in order
};

// Units of one part, measured on its own in the message's encoding.
std::size_t units_of_part(const std::string& part, Encoding encoding) {
    // Plain letters cost one unit in both 7-bit encodings, so a Turkish part without any shifted
    // letter still measures the same by itself. A UCS-2 part such as "aaaa" would be taken for
    // GSM-7, hence the separate count below.
    if (encoding != Encoding::Ucs2) return segment(part).units;
    std::size_t units = 0;
    for (unsigned char c : part) {
        // Counts UTF-16 units from UTF-8 bytes: continuation bytes (10xxxxxx) are skipped, and a
        // lead byte from 0xF0 starts a four-byte character, which takes a surrogate pair.
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

TEST(SmsSegmentation, CountsPartsTheWayTheNetworkDoes) {
    // Some rows worked out: 81 braces cost 162 septets, over 160, so parts of 153 apply; 76 pairs
    // fill 152 and the remaining 5 take 10. In the Turkish row of 156, ş costs 2 and 147 letters
    // bring the first part to 149, leaving 7. With 66 letters before the emoji, its two units
    // would end at 68, past 67, so it moves on whole: 2 + 10 = 12.
    const std::vector<SegmentCase> cases = {
        {"160 plain characters fit one part", repeat("a", 160), Encoding::Gsm7, 160, {160}},
        {"161 plain characters need two parts of 153", repeat("a", 161), Encoding::Gsm7, 161, {153, 8}},
        {"306 plain characters fill two parts exactly", repeat("a", 306), Encoding::Gsm7, 306, {153, 153}},
        {"307 plain characters need a third part", repeat("a", 307), Encoding::Gsm7, 307, {153, 153, 1}},
        {"Ç, Ö, Ü, ö, ü are in the default alphabet", "Çok önemli: Ümit ve Özgür", Encoding::Gsm7, 25, {25}},
        {"extension characters cost two septets", repeat("{", 80), Encoding::Gsm7, 160, {160}},
        {"an escape pair never straddles two parts", repeat("{", 81), Encoding::Gsm7, 162, {152, 10}},
        {"€ comes from the default extension table", "Ücret 100€", Encoding::Gsm7, 11, {11}},
        {"ş needs the Turkish shift table, one part to 155",
         "ş" + repeat("a", 153),
         Encoding::Gsm7Turkish,
         155,
         {155}},
        {"past 155 the Turkish parts hold 149", "ş" + repeat("a", 154), Encoding::Gsm7Turkish, 156, {149, 7}},
        {"ğ, ı, İ, Ş, Ğ, ç all shift", "Işık, İlgi, Şule, Ğ, çiçek, ğ", Encoding::Gsm7Turkish, 37, {37}},
        {"an emoji forces UCS-2, 70 units fit one part", "😀" + repeat("a", 68), Encoding::Ucs2, 70, {70}},
        {"71 UCS-2 units need two parts of 67", "😀" + repeat("a", 69), Encoding::Ucs2, 71, {67, 4}},
        {"a surrogate pair is never cut",
         repeat("a", 66) + "😀" + repeat("a", 10),
         Encoding::Ucs2,
         78,
         {66, 12}},
        {"Cyrillic is UCS-2", "Привет", Encoding::Ucs2, 6, {6}},
        {"a tab has no GSM septet", "a\tb", Encoding::Ucs2, 3, {3}},
        {"empty text is one empty part", "", Encoding::Gsm7, 0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = segment(c.text);
        EXPECT_EQ(result.encoding, c.encoding);
        EXPECT_EQ(result.units, c.units);
        // Fatal on purpose, since the loop below indexes result.parts by the expected count.
        ASSERT_EQ(result.parts.size(), c.part_units.size());
        EXPECT_EQ(part_count(c.text), c.part_units.size());
        EXPECT_EQ(std::accumulate(result.parts.begin(), result.parts.end(), std::string{}), c.text);
        for (std::size_t i = 0; i < c.part_units.size(); ++i)
            EXPECT_EQ(units_of_part(result.parts[i], result.encoding), c.part_units[i]) << "part " << i;
    }
}

// A message carries 140 octets, and headers come out of that. Joining parts costs 6 octets: 134
// leave 153 septets or 67 UCS-2 units. The Turkish shift header costs 4 alone (136 octets, 155
// septets) and 9 together with the joining header (131 octets, 149 septets).
TEST(SmsSegmentation, PartCapacities) {
    EXPECT_EQ(single_capacity(Encoding::Gsm7), 160u);
    EXPECT_EQ(part_capacity(Encoding::Gsm7), 153u);
    EXPECT_EQ(single_capacity(Encoding::Gsm7Turkish), 155u);
    EXPECT_EQ(part_capacity(Encoding::Gsm7Turkish), 149u);
    EXPECT_EQ(single_capacity(Encoding::Ucs2), 70u);
    EXPECT_EQ(part_capacity(Encoding::Ucs2), 67u);
}

TEST(SmsCodes, SubstitutesEveryCodeEveryTime) {
    CodeValues v;
    v.full_name = "Elif Kaya";
    v.first_name = "Elif";
    v.last_name = "Kaya";
    v.identity = "10000000146";
    v.phone = "532 111 2233";
    v.class_name = "9. Sınıf";
    v.parent_name = "Ayşe Kaya";
    v.parent_phone = "555 444 3322";
    v.date = "21.12.2026";
    v.time = "09:05";
    struct Case {
        const char* message;
        const char* expected;
    };
    // Codes are case-sensitive and need their closing brace; unknown, lower-case and unclosed ones
    // stay in the text as written.
    const Case cases[] = {
        {"{AD_SOYAD}", "Elif Kaya"},
        {"{AD} {SOYAD}", "Elif Kaya"},
        {"{TC}/{TELEFON}/{SINIF}", "10000000146/532 111 2233/9. Sınıf"},
        {"{VELI_ADI} {VELI_TELEFON}", "Ayşe Kaya 555 444 3322"},
        {"{TARIH} {SAAT}", "21.12.2026 09:05"},
        {"{AD}, {AD}!", "Elif, Elif!"},
        {"{AD}{SOYAD}", "ElifKaya"},
        {"{BILINMEYEN} {ad} {AD", "{BILINMEYEN} {ad} {AD"},
    };
    for (const auto& c : cases) EXPECT_EQ(substitute(c.message, v), c.expected) << c.message;
    // A value is never expanded again.
    v.first_name = "{SOYAD}";
    // Replacing codes one after another over the whole text would give "Kaya" here; inserted
    // values must not be scanned again.
    EXPECT_EQ(substitute("{AD}", v), "{SOYAD}");
}

TEST(SmsNumbers, AcceptsTurkishMobilesOnly) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: refused
    };
    // Spaces, brackets and dashes are ignored and the prefixes 0, 90, +90 and 0090 are dropped.
    // Ten digits starting with 5 must remain, so 2165550000 is refused despite its length, and a
    // stray letter refuses the whole text.
    const Case cases[] = {
        {"5321234567", "5321234567"},
        {"0532 123 45 67", "5321234567"},
        {"+90 (532) 123-4567", "5321234567"},
        {"00905321234567", "5321234567"},
        {"905321234567", "5321234567"},
        {"2165550000", nullptr},
        {"532123456", nullptr},
        {"53212345678", nullptr},
        {"", nullptr},
        {"0532123456x", nullptr},
    };
    for (const auto& c : cases) {
        auto got = mobile_number(c.text);
        if (c.expected) {
            // Stops the test before an empty optional is dereferenced.
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, c.expected);
        } else {
            EXPECT_FALSE(got) << c.text;
        }
    }
    EXPECT_EQ(display_phone("5321234567"), "532 123 4567");
}

}  // namespace
}  // namespace kelvora::sms
