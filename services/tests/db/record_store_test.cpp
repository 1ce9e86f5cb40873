/*
 * Runs the record store against a temporary SQLite database that the fixture fills anew for each
 * of its tests. Records are JSON objects kept by collection and institution, and the tests pass
 * both to reach them. They cover paging, search, filters, updates and the border between
 * institutions, mostly by comparing totals with counts that follow from the fixture's rows. Some
 * tests write through plain SQL, to show that the store's answers follow the table itself. The
 * last test needs no fixture rows and reopens a database file.
 */
#include "db/record_store.h"

#include "db/migrations.h"
#include "db/turkish_fold.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvora::db {
namespace {

class RecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = temp.database->session();
        // The totals below rest on these rows: 5 of the 25 are "pre" (5, 10, 15, 20, 25) and 20
        // are "certain", while the grades run 1, 2, 0 and repeat. Changing the loop changes the
        // expected numbers in several tests.
        for (int i = 1; i <= 25; ++i) {
            records::insert(s, "students", 1,
                            {{"name_lastname", "Öğrenci " + std::to_string(i)},
                             {"state", i % 5 == 0 ? "pre" : "certain"},
                             {"grade", i % 3}});
        }
        // One record in institution 2, which lists for institution 1 must leave out.
        other_id = records::insert(s, "students", 2,
                                   {{"name_lastname", "Başka Kurum Öğrencisi"}, {"state", "certain"}})["id"];
    }

    testing::TempDatabase temp;
    std::int64_t other_id = 0;
};

TEST_F(RecordStoreTest, ListPagesFiltersAndSortsWithinTheInstitution) {
    auto s = temp.database->session();
    ListQuery query;
    query.limit = 10;
    query.page = 2;
    query.filters = {{"state", "certain"}};
    // Page 1 holds 24 to 21, 19 to 16, 14 and 13, so page 2 starts at 12. The total counts all
    // matches, not the rows of the page.
    auto page = records::list(s, "students", 1, query);
    EXPECT_EQ(page.total, 20);
    ASSERT_EQ(page.results.size(), 10u);
    // Newest first by default: page 2 of the 20 "certain" ids (25..1 without multiples of 5).
    EXPECT_EQ(page.results[0]["name_lastname"], "Öğrenci 12");
    for (const auto& row : page.results) EXPECT_EQ(row["company_id"], 1);
    auto envelope = page.envelope();
    EXPECT_EQ(envelope["totalPages"], 2);
    EXPECT_EQ(envelope["page"], 2);
    EXPECT_EQ(envelope["totalResults"], 20);

    query = ListQuery{};
    query.order = SortOrder::Ascending;
    // The filter value is text while the stored grade is a number, and they must still match.
    // Grade 0 belongs to the multiples of 3 up to 24, which makes 8 rows, the lowest being 3.
    query.filters = {{"grade", "0"}};
    page = records::list(s, "students", 1, query);
    EXPECT_EQ(page.total, 8);
    EXPECT_EQ(page.results[0]["name_lastname"], "Öğrenci 3");
}

TEST_F(RecordStoreTest, EveryMatchIsReadPastOnePageAndAHugePageIsRefused) {
    {
        auto tx = temp.database->transaction();
        // Two groups of 5001 rows, each one more than the 5000 used as a page limit further down.
        // The first group has other registration ids, so the filtered read has rows to leave out.
        for (int i = 0; i < 5001; ++i)
            records::insert(tx, "payments", 1, {{"registration_id", i % 2 ? 7 : 8}});
        for (int i = 0; i < 5001; ++i) records::insert(tx, "payments", 1, {{"registration_id", 9}});
        tx.commit();
    }
    auto s = temp.database->session();
    ListQuery query;
    query.order = SortOrder::Ascending;
    query.filters = {{"registration_id", "9"}};
    auto every = records::list_every(s, "payments", 1, query);
    ASSERT_EQ(every.size(), 5001u);
    // Strictly rising ids together with the exact count show that no row was read twice or skipped
    // where one page ends and the next begins.
    for (std::size_t i = 1; i < every.size(); ++i)
        ASSERT_LT(every[i - 1]["id"].get<std::int64_t>(), every[i]["id"].get<std::int64_t>());
    EXPECT_EQ(records::list_every(s, "payments", 1, ListQuery{}).size(), 10002u);
    EXPECT_EQ(records::list_every(s, "payments", 2, ListQuery{}).size(), 0u);

    // The offset is (page - 1) * limit and must fit in a signed 64-bit integer. For the last pair
    // it is 1844674407370956 * 5000 = 9223372036854780000, just above the maximum of
    // 9223372036854775807.
    for (auto [page, limit] :
         {std::pair<std::int64_t, std::int64_t>{std::numeric_limits<std::int64_t>::max(), 10},
          {std::int64_t{1} << 62, 5000},
          {1844674407370957, 5000}}) {
        query.page = page;
        query.limit = limit;
        try {
            records::list(s, "payments", 1, query);
            ADD_FAILURE() << "page " << page << " was listed";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.kind(), DbErrorKind::BadQuery);
            EXPECT_STREQ(error.what(), "Sayfa numarası geçersiz.");
        }
    }
    // Here the offset is 1844674407370955 * 5000 = 9223372036854775000, which still fits.
    // Multiplying the page itself by the limit would overflow, so the check has to use page - 1.
    query.page = 1844674407370956;  // the last page whose offset fits: empty, not refused
    EXPECT_EQ(records::list(s, "payments", 1, query).results.size(), 0u);
}

TEST_F(RecordStoreTest, SearchTreatsWildcardsAndQuotesAsText) {
    auto s = temp.database->session();
    ListQuery query;
    query.search_fields = {"name_lastname"};
    // As LIKE patterns, "%" and "_" would match every name. A total of 0 shows they are searched
    // for as ordinary characters.
    for (const char* hostile : {"%", "_", "' OR 1=1 --", "\"; DROP TABLE records; --"}) {
        query.search = hostile;
        EXPECT_EQ(records::list(s, "students", 1, query).total, 0) << hostile;
    }
    query.search = "Öğrenci 2";
    EXPECT_EQ(records::list(s, "students", 1, query).total, 7);  // 2, 20..25
    // All 25 rows are still there after the search text that contains a DROP statement.
    EXPECT_EQ(records::list(s, "students", 1, ListQuery{}).total, 25);
}

TEST_F(RecordStoreTest, SearchFoldsTurkishCapitals) {
    auto s = temp.database->session();
    // A collection of its own keeps the fixture's students out of these counts.
    for (const char* name : {"Şahin Işık", "İrem Çelik", "Ömer Ünal", "Iğdır Güneş"})
        records::insert(s, "people", 1, {{"name_lastname", name}});
    ListQuery query;
    query.search_fields = {"name_lastname"};
    struct Case {
        const char* typed;
        std::int64_t found;
    };
    for (auto [typed, found] :
         {Case{"şahin", 1}, Case{"IŞIK", 1}, Case{"irem", 1}, Case{"İREM ÇEL", 1}, Case{"ömer ü", 1},
          Case{"ığdır", 1}, Case{"güneş", 1}, Case{"sahin", 0}, Case{"e", 3}}) {
        query.search = typed;
        EXPECT_EQ(records::list(s, "people", 1, query).total, found) << typed;
    }
    EXPECT_EQ(turkish_fold("IİÇĞÖŞÜ Az"), "ıiçğöşü az");
}

TEST_F(RecordStoreTest, AnotherInstitutionsRecordIsNeverReachable) {
    auto s = temp.database->session();
    // An id that exists under another institution gives the same empty result from find, update
    // and remove, with no exception.
    EXPECT_FALSE(records::find(s, "students", 1, other_id));
    EXPECT_FALSE(records::update(s, "students", 1, other_id, {{"name_lastname", "değişti"}}));
    EXPECT_FALSE(records::remove(s, "students", 1, other_id));
    // Read under its own institution, the record shows that neither the update nor the removal
    // took effect behind the false results.
    auto still = records::find(s, "students", 2, other_id);
    ASSERT_TRUE(still);
    EXPECT_EQ((*still)["name_lastname"], "Başka Kurum Öğrencisi");
}

TEST_F(RecordStoreTest, UpdateKeepsUneditedFieldsAndProtectsIdentityFields) {
    auto s = temp.database->session();
    auto created = records::insert(s, "students", 1,
                                   {{"name_lastname", "Ali Kaya"}, {"phone", "5321112233"}, {"id", 999}});
    // The caller's id is ignored on insert and the store assigns its own.
    EXPECT_NE(created["id"], 999);
    // The update merges into the stored record: the name that was not sent stays, and the
    // company_id that was sent is dropped.
    auto updated =
        records::update(s, "students", 1, created["id"], {{"phone", "5559998877"}, {"company_id", 2}});
    ASSERT_TRUE(updated);
    EXPECT_EQ((*updated)["name_lastname"], "Ali Kaya");
    EXPECT_EQ((*updated)["phone"], "5559998877");
    EXPECT_EQ((*updated)["company_id"], 1);
    // Read again, because the returned object alone would not prove that the change was stored.
    EXPECT_EQ(records::find(s, "students", 1, created["id"])->at("phone"), "5559998877");
}

TEST_F(RecordStoreTest, FilterOnANameThatIsNotAFieldIsRefused) {
    auto s = temp.database->session();
    ListQuery query;
    // SQL can bind a value as a parameter but not a field name, so the name itself has to be
    // checked before a query is built from it.
    query.filters = {{"state') OR 1=1 --", "x"}};
    try {
        records::list(s, "students", 1, query);
        FAIL() << "the filter must be refused";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DbErrorKind::BadQuery);
        EXPECT_STREQ(error.what(), "Geçersiz bir alana göre filtreleme istendi.");
    }
}

TEST_F(RecordStoreTest, FiltersFollowWritesMadeWithPlainSql) {
    auto s = temp.database->session();
    s.prepare(
         "INSERT INTO records (collection, company_id, data, created_at, updated_at) VALUES ('students', 1, "
         "?, '', '')")
        .bind_all(std::string{R"({"state":"graduated","grade":1})"})
        .run();
    auto id = s.last_insert_id();
    ListQuery query;
    query.filters = {{"state", "graduated"}};
    EXPECT_EQ(records::list(s, "students", 1, query).total, 1);
    // Changes the JSON without going through the record functions. A filter that relied on values
    // kept up to date only by those functions would still find the row as "graduated".
    s.prepare("UPDATE records SET data = json_set(data, '$.state', 'certain') WHERE id = ?")
        .bind_all(id)
        .run();
    EXPECT_EQ(records::list(s, "students", 1, query).total, 0);
    // Several filters must all match. The fixture has 7 "certain" rows of grade 1 (1, 4, 7, 13,
    // 16, 19, 22) and the row written above makes 8, so deleting it leaves 7.
    query.filters = {{"state", "certain"}, {"grade", "1"}};
    auto before = records::list(s, "students", 1, query).total;
    s.prepare("DELETE FROM records WHERE id = ?").bind_all(id).run();
    EXPECT_EQ(records::list(s, "students", 1, query).total, before - 1);
    // A record whose data is not JSON is stored and simply matches no filter.
    s.prepare(
         "INSERT INTO records (collection, company_id, data, created_at, updated_at) VALUES ('students', 1, "
         "'not json', '', '')")
        .run();
    // The JSON row is already deleted, so this is the fixture's 25 plus the unreadable one: a list
    // without filters still counts it.
    EXPECT_EQ(records::list(s, "students", 1, ListQuery{}).total, 26);
}

TEST(MigrationsTest, ReopeningKeepsDataAndVersion) {
    testing::TempDatabase temp;
    {
        auto s = temp.database->session();
        records::insert(s, "notes", 1, {{"text", "kalıcı"}});
        EXPECT_GE(schema_version(s), 1);
    }
    // The old database object is released before the same file is opened again. The session above
    // ended with its block, so it does not outlive the database it came from.
    temp.database.reset();
    temp.database = std::make_shared<Database>(temp.dir() / "test.db");
    auto s = temp.database->session();
    EXPECT_EQ(records::all(s, "notes", 1).size(), 1u);
}

}  // namespace
}  // namespace kelvora::db
