// Reading optical-reader DAT and FMT files.
#include <gtest/gtest.h>

#include "omr/dat.h"

namespace omr = kelvora::omr;

namespace {

// After the title line, each line gives a name, a start counted from 1, a length and the allowed
// letters. The fields cover characters 1–10, 11, 12–15 and 16–19, so a full record has 19. The
// last line uses commas to cover that separator as well.
const std::string fmt_text =
    "KELVORA DENEME 1\n"
    "ADI SOYADI;1;10;\n"
    "KİTAPÇIK TÜRÜ;11;1;AB\n"
    "TÜRKÇE;12;4;ABCD\n"
    "MATEMATİK,16,4,ABCDE\n";

// Positions count characters, not bytes: Ş takes two bytes in UTF-8 but fills one column.
TEST(DatFmt, ReadsRecordsByCharacters) {
    struct Row {
        std::string what;
        std::string dat;
        std::string fmt;
        omr::Json first;  // the first record, or null when refused
        std::string error;
    };
    // A null `first` marks an input that must be refused, with `error` as a fragment of the
    // expected message. The binary sample passes its length of 16 because it contains NUL bytes,
    // which would otherwise end the string early.
    const Row rows[] = {
        {"a key row and a student, with a BOM, CRLF, 0x1A and blank lines",
         "\xEF\xBB\xBF          AABCDAB D\r\n\r\nAYŞE YILMAB ABC*DCBA\r\n\x1A",
         fmt_text,
         {{"adı soyadı", "          "}, {"kitapçık türü", "A"}, {"türkçe", "ABCD"}, {"matematik", "AB D"}},
         ""},
        {"Windows-1254 bytes",
         std::string("\xDE\xDD\xDE") + "\xF0\xFD\xFE" + "    BABCDABCD\n",
         fmt_text,
         {{"adı soyadı", "ŞİŞğış    "}, {"kitapçık türü", "B"}, {"türkçe", "ABCD"}, {"matematik", "ABCD"}},
         ""},
        {"a short line padded with spaces",
         "          AABCDABCD\nAYSE      BAB\n",
         fmt_text,
         {{"adı soyadı", "          "}, {"kitapçık türü", "A"}, {"türkçe", "ABCD"}, {"matematik", "ABCD"}},
         ""},
        {"fields separated by tabs",
         "12345\n",
         "H\nNO\t1\t3\t\nTÜRKÇE\t4\t2\tAB\n",
         {{"no", "123"}, {"türkçe", "45"}},
         ""},
        {"a field past the record end", "AB\n", "H\nTÜRKÇE;1;4;ABCD\n", nullptr, "kaydının sonunu aşıyor"},
        {"no fields", "ABCD\n", "H\n", nullptr, "alan tanımı yok"},
        {"an empty FMT", "ABCD\n", "", nullptr, "FMT dosyası boş"},
        {"an empty DAT", "\r\n\r\n", fmt_text, nullptr, "DAT dosyası boş"},
        {"a field line without numbers", "ABCD\n", "H\nTÜRKÇE;bir;4\n", nullptr, "2. satırı okunamadı"},
        {"a field named twice", "ABCD\n", "H\nTÜRKÇE;1;2\ntürkçe;3;2\n", nullptr, "iki kez"},
        {"a binary file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), fmt_text, nullptr,
         "metin dosyası"},
    };
    // The trace adds the case's description to a failure, since all rows share the same
    // assertions.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto parsed = omr::parse_dat_fmt(row.dat, row.fmt);
        if (row.first.is_null()) {
            // Only a fragment is compared, so the rest of the message may change. A refusal must
            // also leave no partly read rows behind.
            EXPECT_NE(parsed.error.find(row.error), std::string::npos) << parsed.error;
            EXPECT_TRUE(parsed.rows.empty());
            continue;
        }
        // An assertion that stops the test is needed here, as the next line indexes the first row.
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.rows[0], row.first);
        // The FMT entries follow the columns, after the header.
        ASSERT_EQ(parsed.fmt.size(), row.first.size() + 1);
        // Entry 0 is the header, so the columns start at 1. The comparison relies on Json
        // iterating in insertion order: "türkçe" comes before "matematik" here.
        std::size_t i = 1;
        for (const auto& [column, value] : row.first.items()) EXPECT_EQ(parsed.fmt[i++]["name"], column);
    }
}

// The first record has a blank name and serves as the key for booklet A; the second is a student
// with booklet B.
TEST(DatFmt, StudentRowsBecomeSheetResultsAndKeyRowsTheKey) {
    const auto parsed = omr::parse_dat_fmt("          AABCDAB D\nAYŞE YILMABA AB*DCB\n", fmt_text);
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.rows.size(), 2u);
    EXPECT_TRUE(omr::is_answer_key_row(parsed.rows[0]));
    EXPECT_FALSE(omr::is_answer_key_row(parsed.rows[1]));
    // Only the two lesson columns become blocks; the name and the booklet do not.
    const auto blocks = omr::dat_lesson_blocks(parsed.rows, parsed.fmt);
    ASSERT_EQ(blocks.size(), 2u);
    // The student's answers "A AB" and "*DCB" are split into one numbered question per character.
    // A space becomes an empty mark but keeps its number, and "*" is passed on as it stands. The
    // booklet arrives as "kitapcik1", the name under which `score_sheet` looks for it.
    EXPECT_EQ(omr::dat_row_result(parsed.rows[1], blocks), (omr::Json{{"turkce1", "A"},
                                                                      {"turkce2", ""},
                                                                      {"turkce3", "A"},
                                                                      {"turkce4", "B"},
                                                                      {"matematik1", "*"},
                                                                      {"matematik2", "D"},
                                                                      {"matematik3", "C"},
                                                                      {"matematik4", "B"},
                                                                      {"kitapcik1", "B"}}));
    const auto key = omr::dat_answer_key(parsed.rows, parsed.fmt);
    // Four letters from "ABCD" and three from "AB D" make seven entries: the blank in the key
    // produces none.
    ASSERT_EQ(key.size(), 7u);
    // The last entry is still question 4, so the skipped blank does not shift the numbering.
    EXPECT_EQ(key[6], (omr::Json{{"booklet", "A"},
                                 {"answer_key_and_achievements", {{"matematik4", "D"}, {"gains", 0}}}}));
}

TEST(DatFmt, RefusesOversizeFiles) {
    // One byte over the limit, the smallest size that must be refused.
    const std::string big(omr::dat_max_bytes + 1, 'A');
    EXPECT_NE(omr::parse_dat_fmt(big, fmt_text).error.find("çok büyük"), std::string::npos);
}

}  // namespace
