/*
 * Builds workbooks with the xlsx writer and reads them back through openpyxl, so the checks rest
 * on what another program understands and not on the writer's own view. The cases cover styles,
 * merges, frozen headers, sheet names, text limits, compression and a bad style index. Rows and
 * columns of a merge count from 0, while a cell's style number counts from 1, with 0 meaning
 * unstyled.
 */
#include "xlsx/workbook.h"

#include "xlsx_reader.h"

#include <gtest/gtest.h>

namespace kelvora::xlsx {
namespace {

// A report shaped like the ones the services send: a title merged across
// the columns, styled money and dates, a second sheet; read back by openpyxl.
TEST(Workbook, StylesMergesAndSheetsReachAnIndependentReader) {
    Sheet report;
    report.name = "Cihaz Raporu";
    Style title;
    title.bold = true;
    title.font_size = 14;
    title.fill = 0xD9E1F2;
    title.align = Style::Align::Center;
    Style money;
    money.number_format = "#,##0.00";
    money.align = Style::Align::Right;
    Style warning;
    warning.italic = true;
    warning.color = 0xC00000;
    warning.wrap = true;
    warning.border = true;
    Style date;
    date.number_format = "dd.mm.yyyy";
    // Cells refer to this list by position plus one: 1 is title, 2 money, 3 warning and 4 date.
    report.styles = {title, money, warning, date};
    report.widths = {28, 14, 14};
    report.rows = {
        {Cell{std::string{"Okuyucu Cihazlar — Aralık 2026"}, 1}},
        {Cell{"Cihaz"}, Cell{"Tutar"}, Cell{"Tarih"}},
        {Cell{"Okuyucu 1"}, Cell{Value{1250.5}, 2}, Cell{Value{46377.0}, 4}},
        {Cell{Value{std::string{"Bakımda"}}, 3}, Cell{Value{std::monostate{}}, 2}, Cell{}},
    };
    // The order is first row, first column, last row, last column, so this reads back as A1:C1.
    report.merges = {Merge{0, 0, 0, 2}};

    Sheet list;
    list.name = "Liste";
    list.header = {"No", "Adı Soyadı"};
    list.rows = {{1.0, "Çağla Öztürk"}};
    // The header takes row 0 when a sheet has one, so rows 1 to 2 of column 1 come out as B2:B3.
    list.merges = {Merge{1, 1, 2, 1}};

    auto read = testing::read_workbook(workbook({report, list}));
    ASSERT_EQ(read["sheets"].size(), 2u);
    const auto& first = read["sheets"][0];
    EXPECT_EQ(first["title"], "Cihaz Raporu");
    EXPECT_TRUE(first["freeze"].is_null()) << "no header row, nothing frozen";
    EXPECT_EQ(first["merged"], nlohmann::json({"A1:C1"}));
    EXPECT_EQ(first["values"][0][0], "Okuyucu Cihazlar — Aralık 2026");
    // 46377 is the day number of 21 December 2026. The reader returns a date instead of a number
    // because the cell has a date format.
    EXPECT_EQ(first["values"][2], nlohmann::json({"Okuyucu 1", 1250.5, "2026-12-21 00:00:00"}));

    struct Look {
        const char* cell;
        nlohmann::json expected;  // the fields that must match
    };
    // B4 has no value but does have a style, so it must still be written to appear among the
    // looks. A2 shows that an unstyled cell takes nothing from its styled neighbours.
    const std::vector<Look> looks{
        {"A1", {{"bold", true}, {"fill", "D9E1F2"}, {"align", "center"}}},
        {"B3", {{"format", "#,##0.00"}, {"align", "right"}, {"bold", false}}},
        {"C3", {{"format", "dd.mm.yyyy"}}},
        {"A4", {{"italic", true}, {"color", "C00000"}, {"wrap", true}, {"border", "thin"}}},
        {"B4", {{"format", "#,##0.00"}}},
        {"A2", {{"bold", false}, {"format", "General"}, {"fill", nullptr}}},
    };
    for (const auto& look : looks) {
        ASSERT_TRUE(first["looks"].contains(look.cell)) << look.cell;
        for (const auto& [field, value] : look.expected.items())
            EXPECT_EQ(first["looks"][look.cell][field], value) << look.cell << " " << field;
    }

    const auto& second = read["sheets"][1];
    // A header row is frozen, which makes A2 the first scrolling cell, and it is bold without any
    // style being given.
    EXPECT_EQ(second["freeze"], "A2");
    EXPECT_EQ(second["looks"]["A1"]["bold"], true);
    EXPECT_EQ(second["merged"], nlohmann::json({"B2:B3"}));
    EXPECT_EQ(second["values"][1], nlohmann::json({1, "Çağla Öztürk"}));
    // The reader reports the distinct compression methods, so a single 8 (deflate) speaks for all
    // entries.
    EXPECT_EQ(read["compression"], nlohmann::json({8})) << "every entry is deflated";
}

TEST(Workbook, NamesAndTextsAreMadeAcceptableToExcel) {
    struct Case {
        std::string wanted;
        std::string expected;
    };
    // Each forbidden character becomes one underscore, as does an apostrophe at either end, and an
    // empty name gets a default. The cut is at 31 characters and not bytes: the last result takes
    // 33 bytes in UTF-8.
    const std::vector<Case> cases{
        {"Kesin Kayıt", "Kesin Kayıt"},
        {"Ödemeler [2026/12]: *?", "Ödemeler _2026_12__ __"},
        {"'Alıntı'", "_Alıntı_"},
        {"", "Sayfa"},
        {"Çok uzun bir sayfa adı, otuz bir karakteri aşıyor", "Çok uzun bir sayfa adı, otuz bi"},
    };
    for (const auto& c : cases) EXPECT_EQ(sheet_name(c.wanted), c.expected) << c.wanted;

    // Two sheets that would get the same name, and texts Excel cannot keep.
    Sheet sheet;
    sheet.name = "Liste";
    std::string long_text(40000, 'a');
    // XML 1.0 cannot hold \x01 or \x1f, so these are dropped while the tab stays. The 40000
    // letters are cut to 32767, the most an Excel cell can hold; being ASCII, their byte count
    // equals their character count.
    sheet.rows = {{std::string{"satır\x01 sonu\tsekme\x1f"}, long_text}};
    auto read = testing::read_workbook(workbook({sheet, sheet}));
    ASSERT_EQ(read["sheets"].size(), 2u);
    EXPECT_EQ(read["sheets"][0]["title"], "Liste");
    EXPECT_EQ(read["sheets"][1]["title"], "Liste (2)");
    EXPECT_EQ(read["sheets"][0]["values"][0][0], "satır sonu\tsekme");
    EXPECT_EQ(read["sheets"][0]["values"][0][1].get<std::string>().size(), 32767u);
}

TEST(Workbook, ALargeSheetIsCompressed) {
    Sheet sheet;
    sheet.name = "Kayıtlar";
    sheet.header = {"No", "Adı Soyadı", "Sınıfı"};
    for (int i = 1; i <= 5001; ++i)
        sheet.rows.push_back({static_cast<double>(i), "Öğrenci " + std::to_string(i), "9-A"});
    auto data = workbook(sheet);
    // Stored uncompressed, the sheet XML alone is well over 300 kB.
    EXPECT_LT(data.size(), 150u * 1024u);
    auto read = testing::read_workbook(data);
    // 5001 records plus the header make 5002 rows, so index 5001 is the last record.
    ASSERT_EQ(read["sheets"][0]["values"].size(), 5002u);
    EXPECT_EQ(read["sheets"][0]["values"][5001], nlohmann::json({5001, "Öğrenci 5001", "9-A"}));
}

TEST(Workbook, AStyleThatDoesNotExistIsRefused) {
    Sheet sheet;
    // The sheet defines no styles, so style number 3 points at nothing and the whole workbook is
    // refused.
    sheet.rows = {{Cell{Value{1.0}, 3}}};
    EXPECT_THROW(workbook(sheet), std::runtime_error);
}

}  // namespace
}  // namespace kelvora::xlsx
