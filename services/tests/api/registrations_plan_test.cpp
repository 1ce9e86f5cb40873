/*
 * Covers three separate areas around student registrations: the instalment plan, the names and
 * folders of student files, and the spreadsheet export. The plan tests go from raw JSON through
 * plan::terms_of to checked terms, and from terms through plan::make_plan to rows of number, due
 * date and amount. The file tests check cleaning of names first, then the containment check on a
 * real directory tree with a symbolic link. The spreadsheet test writes a workbook to disk and
 * reads it back with Python's openpyxl.
 */
#include "api/registrations_plan.h"

#include "api/registrations_files.h"
#include "xlsx/workbook.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>

namespace kelvora::api {
namespace {

using plan::Date;

// Reduces a plan to its due dates as YYYY-MM-DD text, so that a mismatch prints readably.
std::vector<std::string> due_dates(const plan::Terms& terms) {
    std::vector<std::string> out;
    for (const auto& row : plan::make_plan(terms)) out.push_back(plan::format_date(row.due));
    return out;
}

// Each instalment is the fee divided by the count, rounded down, and the last one takes what is
// left. For 999999 over 12 that is 83333 eleven times, 916663 in all, leaving 83336. With 2 kuruş
// over 3 the first two rows are 0 and still exist.
TEST(InstalmentPlan, AmountsAddUpExactlyWithTheRemainderOnTheLast) {
    struct Case {
        std::int64_t fee;
        int count;
        std::vector<std::int64_t> amounts;
    };
    const Case cases[] = {
        {100000, 3, {33333, 33333, 33334}},
        {100, 3, {33, 33, 34}},
        {2, 3, {0, 0, 2}},
        {4500000, 1, {4500000}},
        {0, 2, {0, 0}},
        {999999, 12, {83333, 83333, 83333, 83333, 83333, 83333, 83333, 83333, 83333, 83333, 83333, 83336}},
    };
    for (const auto& c : cases) {
        plan::Terms terms{.fee_kurus = c.fee,
                          .instalments = c.count,
                          .due_day = 5,
                          .interval_months = 1,
                          .first_due = {},
                          .registration_date = {2026, 9, 1}};
        auto rows = plan::make_plan(terms);
        std::vector<std::int64_t> amounts;
        for (const auto& row : rows) amounts.push_back(row.amount_kurus);
        EXPECT_EQ(amounts, c.amounts) << c.fee << " / " << c.count;
        // The int64_t start value sets the type of the sum; a plain 0 would add up in int.
        EXPECT_EQ(std::accumulate(amounts.begin(), amounts.end(), std::int64_t{0}), c.fee);
        // Rows are numbered from 1, not 0, and the last number equals the instalment count.
        EXPECT_EQ(rows.front().number, 1);
        EXPECT_EQ(rows.back().number, c.count);
    }
}

// Each date goes back to the wanted day instead of building on the previous date. Day 29 gives 28
// February in 2027 and then 29 March, so a shortened month must not drag later dates down. Without
// a first date the registration day decides: registered on 10 September with day 20, the plan
// starts on 20 September; registered on 10 January with day 5, it starts on 5 February.
TEST(InstalmentPlan, DueDatesFollowTheDayAndIntervalAndClampToShortMonths) {
    struct Case {
        const char* what;
        plan::Terms terms;
        std::vector<std::string> due;
    };
    const Case cases[] = {
        {"day 29 through a common-year February",
         {.fee_kurus = 300,
          .instalments = 3,
          .due_day = 29,
          .interval_months = 1,
          .first_due = Date{2027, 1, 29},
          .registration_date = {2026, 12, 1}},
         {"2027-01-29", "2027-02-28", "2027-03-29"}},
        {"leap-year February keeps the 29th",
         {.fee_kurus = 300,
          .instalments = 3,
          .due_day = 29,
          .interval_months = 1,
          .first_due = Date{2028, 1, 29},
          .registration_date = {2027, 12, 1}},
         {"2028-01-29", "2028-02-29", "2028-03-29"}},
        {"every two months across the year end",
         {.fee_kurus = 300,
          .instalments = 3,
          .due_day = 15,
          .interval_months = 2,
          .first_due = Date{2026, 11, 15},
          .registration_date = {2026, 10, 1}},
         {"2026-11-15", "2027-01-15", "2027-03-15"}},
        {"every six months",
         {.fee_kurus = 200,
          .instalments = 2,
          .due_day = 1,
          .interval_months = 6,
          .first_due = Date{2026, 9, 1},
          .registration_date = {2026, 9, 1}},
         {"2026-09-01", "2027-03-01"}},
        {"no first date: the due day of the registration month when still ahead",
         {.fee_kurus = 200,
          .instalments = 2,
          .due_day = 20,
          .interval_months = 1,
          .first_due = {},
          .registration_date = {2026, 9, 10}},
         {"2026-09-20", "2026-10-20"}},
        {"no first date: the next month when the day has passed",
         {.fee_kurus = 200,
          .instalments = 2,
          .due_day = 5,
          .interval_months = 1,
          .first_due = {},
          .registration_date = {2027, 1, 10}},
         {"2027-02-05", "2027-03-05"}},
    };
    for (const auto& c : cases) EXPECT_EQ(due_dates(c.terms), c.due) << c.what;
}

// Day 29 is accepted while 0 and 30 are refused, and the interval passes at 1 and 6 but not at 0
// or 7. Numbers and numeric strings are both taken. The last row has a well-formed first date that
// does not exist in the calendar, so checking its shape is not enough.
TEST(InstalmentPlan, TermsOutOfRangeAreRefusedWithTheFieldsMessage) {
    struct Case {
        nlohmann::json registration;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {{{"registration_fee", "12000"}, {"monthly_date", "29"}, {"installment_maturity_range", "6"}},
         nullptr},
        {{{"registration_fee", 12000}, {"monthly_date", 1}, {"installment_maturity_range", 1}}, nullptr},
        {{{"registration_fee", 12000}, {"monthly_date", 30}, {"installment_maturity_range", 1}},
         "Geçersiz gün"},
        {{{"registration_fee", 12000}, {"monthly_date", "0"}, {"installment_maturity_range", 1}},
         "Geçersiz gün"},
        {{{"registration_fee", 12000}, {"monthly_date", "a"}, {"installment_maturity_range", 1}},
         "Geçersiz gün"},
        {{{"registration_fee", 12000}, {"monthly_date", 5}, {"installment_maturity_range", 7}},
         "Lütfen taksit vade aralığı seçin"},
        {{{"registration_fee", 12000}, {"monthly_date", 5}, {"installment_maturity_range", 0}},
         "Lütfen taksit vade aralığı seçin"},
        {{{"registration_fee", "-5"}, {"monthly_date", 5}, {"installment_maturity_range", 1}},
         "Kayıt ücreti negatif olamaz."},
        {{{"registration_fee", "12000.005"}, {"monthly_date", 5}, {"installment_maturity_range", 1}},
         "Kayıt ücreti en fazla iki ondalık basamak içerebilir (kuruş)."},
        {{{"registration_fee", "on iki bin"}, {"monthly_date", 5}, {"installment_maturity_range", 1}},
         "Lütfen kayıt ücretini belirtin."},
        {{{"registration_fee", 100},
          {"monthly_date", 5},
          {"installment_maturity_range", 1},
          {"first_installment_date", "2026-02-30"}},
         "İlk taksit ödeme tarihi geçersiz."},
    };
    for (const auto& c : cases) {
        std::string error;
        // On refusal the result is empty and error holds the sentence for the offending field. The
        // instalment count and registration date are passed separately, not read from the JSON.
        auto terms = plan::terms_of(c.registration, 3, {2026, 9, 1}, error);
        if (c.message) {
            EXPECT_FALSE(terms) << c.registration.dump();
            EXPECT_EQ(error, c.message) << c.registration.dump();
        } else {
            EXPECT_TRUE(terms) << c.registration.dump() << " " << error;
        }
    }
}

// The fault kinds collapse here: too many decimals, a negative amount, malformed text and a
// missing value all come back as nullopt, so a caller that needs the reason can't get it from this
// result.
TEST(InstalmentPlan, FeesReadAsWholeKurus) {
    const std::pair<nlohmann::json, std::optional<std::int64_t>> cases[] = {
        {1250, 125000},     {1250.5, 125050},          {"1250", 125000},
        {"1250.5", 125050}, {"1250,50", std::nullopt}, {"0.1", 10},
        {0.29, 29},         {"10.005", std::nullopt},  {10.005, std::nullopt},
        {"", std::nullopt}, {"12a", std::nullopt},     {"1.2.3", std::nullopt},
        {-1, std::nullopt}, {nullptr, std::nullopt},
    };
    for (const auto& [value, kurus] : cases) EXPECT_EQ(plan::kurus_of(value), kurus) << value.dump();
}

TEST(StudentFiles, NamesAreCleanedAndEscapingNamesRefused) {
    // Separators and reserved characters become underscores instead of causing a refusal, which is
    // why "..\x" survives as the plain name ".._x". Outer spaces and trailing dots are dropped,
    // and a name that is empty, blank or only "." or ".." is refused. The inputs are C strings, so
    // the one with a NUL ends there: a newline follows the x and turns into the underscore.
    const std::pair<const char*, std::optional<std::string>> names[] = {
        {"rapor.pdf", "rapor.pdf"},
        {"  karne 2026.pdf  ", "karne 2026.pdf"},
        {"a/b.txt", "a_b.txt"},
        {"..\\x", ".._x"},
        {"kimlik:ön*yüz?.png", "kimlik_ön_yüz_.png"},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"x\n\0y", "x_"},
        {"belge...", "belge"},
    };
    for (const auto& [name, expected] : names) EXPECT_EQ(files::clean_name(name), expected) << name;

    // Directories keep their slashes, unlike names. Empty means the student's root folder, and
    // doubled or trailing slashes collapse. A "." or ".." segment refuses the whole path instead
    // of being resolved, also when it is separated by backslashes, and so does a leading slash.
    const std::pair<const char*, std::optional<std::string>> directories[] = {
        {"", ""},
        {"Belgeler", "Belgeler"},
        {"Belgeler/2026", "Belgeler/2026"},
        {"Belgeler//2026/", "Belgeler/2026"},
        {"../other", std::nullopt},
        {"Belgeler/../../x", std::nullopt},
        {"/etc", std::nullopt},
        {"a/./b", std::nullopt},
        {"a\\..\\b", std::nullopt},
    };
    for (const auto& [directory, expected] : directories)
        EXPECT_EQ(files::clean_directory(directory), expected) << directory;
}

TEST(StudentFiles, PathsNeverLeaveTheStudentsFolderEvenThroughALink) {
    std::random_device random;
    // The random suffix keeps runs on the same machine from sharing a folder.
    auto base = std::filesystem::temp_directory_path() / ("kelvora-files-" + std::to_string(random()));
    auto root = files::student_root(base, 1, 7);
    std::filesystem::create_directories(root / "Belgeler");
    std::filesystem::create_directories(base / "outside");
    // The link lies inside the root by name but leads out of it, so comparing path text alone
    // would accept it. Its target is created first so that it can be resolved.
    std::filesystem::create_directory_symlink(base / "outside", root / "link");

    // a.pdf is never created, so inside has to answer for files that do not exist yet, as it must
    // before an upload.
    EXPECT_EQ(files::inside(root, "Belgeler", "a.pdf"), root / "Belgeler" / "a.pdf");
    EXPECT_EQ(files::inside(root, "", "a.pdf"), root / "a.pdf");
    // "../8" names a sibling of this student's folder, the shortest way into another one.
    EXPECT_FALSE(files::inside(root, "../8", "a.pdf"));
    EXPECT_FALSE(files::inside(root, "/tmp", "a.pdf"));
    EXPECT_FALSE(files::inside(root, "", ".."));
    EXPECT_FALSE(files::inside(root, "link", "a.pdf"));
    // remove_all deletes the link itself and does not follow it; the outside folder goes because
    // it also lies under base.
    std::filesystem::remove_all(base);
}

TEST(Spreadsheet, WorkbookOpensInAnIndependentReader) {
    // The rows mix a number, text and an empty cell. The text with <, &, quotes and Turkish
    // letters has to survive being escaped in the workbook's XML.
    xlsx::Sheet sheet{.name = "Kesin Kayıt",
                      .header = {"Öğrenci No", "Adı Soyadı", "Not"},
                      .widths = {12, 28, 0},
                      .rows = {{1.0, std::string{"Çağla Öztürk"}, std::string{"<b>&\"ş\""}},
                               {2.0, std::string{"İsmail Ş."}, std::monostate{}}},
                      .styles = {},
                      .merges = {}};
    auto file = std::filesystem::temp_directory_path() /
                ("kelvora-sheet-" + std::to_string(std::random_device{}()) + ".xlsx");
    {
        // The enclosing block closes the stream, so the file is complete on disk before Python
        // opens it. Binary mode matters because a workbook is a ZIP archive, which newline
        // translation would corrupt.
        std::ofstream out(file, std::ios::binary);
        out << xlsx::workbook(sheet);
    }
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "/usr/bin/python3 is needed to read the workbook";
    // The script prints one JSON array: sheet title, freeze position, whether A1 is bold, and all
    // rows as plain values. The checks below index it in that order.
    std::string command =
        "/usr/bin/python3 -c \"import openpyxl,sys,json; ws=openpyxl.load_workbook(sys.argv[1]).active; "
        "print(json.dumps([ws.title, ws.freeze_panes, ws['A1'].font.b, [[c for c in r] for r in "
        "ws.iter_rows(values_only=True)]]))\" " +
        file.string();
    std::string output;
    // If the process can't be started, output stays empty and the JSON parse below throws, which
    // fails the test.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (auto n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        // A non-zero exit, for instance when openpyxl is not installed, stops the test here
        // instead of at a confusing parse error.
        ASSERT_EQ(::pclose(pipe), 0) << output;
    }
    std::filesystem::remove(file);
    auto read = nlohmann::json::parse(output);
    EXPECT_EQ(read[0], "Kesin Kayıt");
    // Freezing at A2 keeps the row above it, the header, in view while scrolling.
    EXPECT_EQ(read[1], "A2");
    EXPECT_EQ(read[2], true);
    // The empty cell must come back as null, not as an empty string. The 1.0 and 2.0 written as
    // doubles match the integers 1 and 2, since JSON numbers compare by value here.
    EXPECT_EQ(
        read[3],
        nlohmann::json::parse(
            R"([["Öğrenci No","Adı Soyadı","Not"],[1,"Çağla Öztürk","<b>&\"ş\""],[2,"İsmail Ş.",null]])"));
}

}  // namespace
}  // namespace kelvora::api
