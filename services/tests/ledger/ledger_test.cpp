/*
 * Exercises the finance routes over HTTP and compares their answers with the journal of money
 * movements underneath. The tests build on one fixture that supplies a register, a bank account,
 * an income type and an expense type, and two helpers turn these into request bodies. Most tests
 * post entries or transfers and then read balances, lists or reports back; a few write to the
 * database directly to set up what they need. Expected balances are whole kuruş, while the JSON
 * answers carry lira, so 150.75 in a request is 15075 in a balance.
 */
#include "ledger/finance_fixture.h"

#include "api/money.h"
#include "api/payments.h"
#include "app/turkish_time.h"
#include "auth/passwords.h"
#include "db/record_store.h"
#include "ledger/ledger.h"
#include "ledger/turkish_time.h"

#include <cmath>
#include <thread>
#include <vector>

namespace kelvora::testing {
namespace {

using nlohmann::json;

// Holds the accounts and type ids that the tests share. The helpers give a valid body, so a test
// that wants a special case changes one field of it and leaves the rest alone.
class LedgerTest : public FinanceFixture {
protected:
    // The base set-up has to run first because the accounts and types below are made and looked up
    // in what it prepares. One test calls this again for each of its cases, so every member is
    // assigned anew here and nothing is appended.
    void SetUp() override {
        FinanceFixture::SetUp();
        m_cash = new_cash("Deneme Kasası");
        m_bank = new_bank("Deneme Hesabı");
        m_income = type_id("Gelir", "Kantin");
        m_expense = type_id("Gider", "Kırtasiye");
    }

    // The account key alone decides the kind: a bank key fills bank_id and leaves cash_id as empty
    // text, and a register key does the reverse. The price is JSON rather than a number so that
    // tests can send text, numbers or null through the same helper.
    json entry_body(std::int64_t type, const std::string& account, const json& price) const {
        bool bank = ledger::account_type_of(account) == ledger::AccountType::Bank;
        return {{"type_id", type},
                {"cash_bank", bank ? "bank" : "cash"},
                {"cash_id", bank ? json("") : json(account)},
                {"bank_id", bank ? json(account) : json("")},
                {"transaction_date", "2026-03-10T10:15"},
                {"price", price},
                {"description", "Deneme kaydı"}};
    }

    // Transfers name their account kinds "banka" and "kasa", where entries use "bank" and "cash".
    // Both kinds are derived from the keys, so a test that replaces only one field creates a
    // contradiction on purpose. There is no date in the body.
    json transfer_body(const std::string& from, const std::string& to, const json& price) const {
        auto kind = [](const std::string& key) {
            return ledger::account_type_of(key) == ledger::AccountType::Bank ? "banka" : "kasa";
        };
        return {{"source", kind(from)}, {"source_id", from}, {"target", kind(to)},
                {"target_id", to},      {"price", price},    {"description", "Deneme virmanı"}};
    }

    std::string m_cash, m_bank;
    std::int64_t m_income = 0, m_expense = 0;
};

// Each step changes the last entry or transfer; the balances of the register and the bank account follow.
TEST_F(LedgerTest, BalancesFollowEveryCreateEditMoveAndDelete) {
    // One call and the state expected after it. Steps in a case depend on each other, since an
    // edit or a delete works on the record an earlier step created.
    struct Step {
        const char*
            op;  // entry: "gelir", "gider", "tutar", "hesap", "sil"; transfer: "virman", "v-tutar", "v-sil"
        const char* account;  // "K" or "B" (the entry's account, or the transfer's source)
        // Amounts are sent both as text and as numbers, because the routes must read "150.75" and
        // 150.75 alike. Delete steps carry null, which is not sent.
        json amount;
        // These are the full balances after the step, not the change it makes.
        ledger::Kurus cash, bank;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Negative balances are expected here: an expense of 40 lira on an empty bank account gives
    // -4000. In the last case 100000 minus 25050 leaves 74950 in the register, the expense of 5025
    // takes the bank from 25050 to 20025, and "sil" removes that expense, the latest entry, which
    // brings the bank back to 25050.
    const std::vector<Case> cases = {
        {"gelir: ekle, tutarı değiştir, bankaya taşı, sil",
         {{"gelir", "K", "100", 10000, 0},
          {"tutar", "K", 150.75, 15075, 0},
          {"hesap", "B", "150.75", 0, 15075},
          {"sil", "B", nullptr, 0, 0}}},
        {"gider: ekle, kuruşa indir, kasaya taşı, sil",
         {{"gider", "B", 40, 0, -4000},
          {"tutar", "B", "0.01", 0, -1},
          {"hesap", "K", "0.01", -1, 0},
          {"sil", "K", nullptr, 0, 0}}},
        {"virman: ekle, tutarı değiştir, sil",
         {{"virman", "K", "250.50", -25050, 25050},
          {"v-tutar", "K", 300, -30000, 30000},
          {"v-sil", "K", nullptr, 0, 0}}},
        {"karışık: gelir, virman, gider, gelir silinir",
         {{"gelir", "K", "1000", 100000, 0},
          {"virman", "K", "250.50", 74950, 25050},
          {"gider", "B", "50.25", 74950, 20025},
          {"sil", "B", nullptr, 74950, 25050}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh institution for each sequence
        // The ids live for one case only, as the set-up above replaced the accounts they belong
        // to. A new create overwrites the id, so later edits and deletes reach the latest record.
        std::int64_t entry = 0, transfer = 0;
        std::int64_t entry_type = 0;
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.op);
            std::string op = step.op;
            auto account = std::string{step.account} == "K" ? m_cash : m_bank;
            // A transfer step names only its source; the target is the other one of the two
            // accounts. For "hesap" the step's account is the one the entry moves to.
            auto other = account == m_cash ? m_bank : m_cash;
            if (op == "gelir" || op == "gider") {
                // The type is kept for later steps because an update sends the whole body again,
                // type included, and must not turn an expense into an income.
                entry_type = op == "gelir" ? m_income : m_expense;
                entry = post("/incomeExpenses/create", entry_body(entry_type, account, step.amount))["id"];
            } else if (op == "tutar" || op == "hesap") {
                auto body = entry_body(entry_type, account, step.amount);
                body["id"] = entry;
                post("/incomeExpenses/update", body);
            } else if (op == "sil") {
                post("/incomeExpenses/delete", {{"id", entry}});
            } else if (op == "virman") {
                transfer = post("/transfers/create", transfer_body(account, other, step.amount))["id"];
            } else if (op == "v-tutar") {
                auto body = transfer_body(account, other, step.amount);
                body["id"] = transfer;
                post("/transfers/update", body);
            } else if (op == "v-sil") {
                post("/transfers/delete", {{"id", transfer}});
            }
            // Both accounts are checked after every step, so a move that credits the new account
            // but forgets to take the money off the old one shows at once.
            EXPECT_EQ(balance(m_cash), step.cash);
            EXPECT_EQ(balance(m_bank), step.bank);
            // The list shows the same figure as the journal.
            for (const auto& row : get("/cashes/list")) {
                if (row["unique_id"] == m_cash) {
                    // The list gives lira, so the expected kuruş go through the same conversion as
                    // the API uses instead of a hand-written decimal.
                    EXPECT_EQ(row["bakiye"], api::money::lira(step.cash));
                }
            }
        }
        // Correct balances could still hide movements that cancel out or have lost their source.
        // The full check compares the journal with the records it came from once edits and deletes
        // are done.
        EXPECT_TRUE(api::finance::check_ledger(*m_temp->database).empty());
    }
}

// A refused call stores nothing and moves no money.
TEST_F(LedgerTest, RefusedCallsChangeNothing) {
    // The starting state is deliberately not zero: 40000 kuruş in the register and 10000 in the
    // bank. A refused call that cleared or overwrote something would then show in the figures.
    post("/incomeExpenses/create", entry_body(m_income, m_cash, "500"));
    post("/transfers/create", transfer_body(m_cash, m_bank, "100"));
    auto cash = balance(m_cash), bank = balance(m_bank);
    auto rows = journal_rows();
    auto entries = get("/incomeExpenses/list")["totalResults"];
    auto transfers = get("/transfers/list")["totalResults"];
    struct Bad {
        const char* name;
        const char* path;
        json body;
    };
    // Starts from a body that would be accepted and replaces one field, so the refusal can be
    // traced to that field.
    auto entry = [&](const char* key, json value) {
        auto body = entry_body(m_income, m_cash, "10");
        body[key] = std::move(value);
        return body;
    };
    auto transfer = [&](const char* key, json value) {
        auto body = transfer_body(m_cash, m_bank, "10");
        body[key] = std::move(value);
        return body;
    };
    // The amount cases fix what counts as money: more than two decimals is refused rather than
    // rounded, both as text and as a number, and a comma is not a decimal point. In the key cases
    // the kind stays as the helper set it, so a bank key under cash_id, or "banka" beside a
    // register key, contradicts it.
    const std::vector<Bad> cases = {
        {"three decimals as text", "/incomeExpenses/create", entry("price", "1.005")},
        {"three decimals as number", "/incomeExpenses/create", entry("price", 1.234)},
        {"zero", "/incomeExpenses/create", entry("price", 0)},
        {"negative", "/incomeExpenses/create", entry("price", "-5")},
        {"comma decimal", "/incomeExpenses/create", entry("price", "1,50")},
        {"not a number", "/incomeExpenses/create", entry("price", "on lira")},
        {"missing amount", "/incomeExpenses/create", entry("price", nullptr)},
        {"two-character description", "/incomeExpenses/create", entry("description", "ab")},
        {"cash choice with a bank key", "/incomeExpenses/create", entry("cash_id", m_bank)},
        {"unknown register", "/incomeExpenses/create", entry("cash_id", "K-999")},
        {"no account kind", "/incomeExpenses/create", entry("cash_bank", "")},
        {"bad date", "/incomeExpenses/create", entry("transaction_date", "2026-02-30T10:00")},
        {"unknown type", "/incomeExpenses/create", entry("type_id", 999999)},
        {"same source and target", "/transfers/create", transfer("target_id", m_cash)},
        {"transfer with three decimals", "/transfers/create", transfer("price", "250.505")},
        {"transfer to an unknown account", "/transfers/create", transfer("target_id", "B-999")},
        {"transfer kind contradicts key", "/transfers/create", transfer("source", "banka")},
        {"transfer of a huge amount", "/transfers/create", transfer("price", "99999999999999")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument is the expected status. Bad input has to end in a 400 with a message
        // for the user, not in a server error.
        auto answer = post(c.path, c.body, 400);
        EXPECT_TRUE(answer.contains("message")) << answer.dump();
        EXPECT_EQ(balance(m_cash), cash);
        EXPECT_EQ(balance(m_bank), bank);
        // Comparing the journal rows as well catches a pair of movements that cancel out and so
        // leave both balances as they were.
        EXPECT_EQ(journal_rows(), rows);
    }
    // A record saved without any movement would pass the balance checks in the loop, so the
    // numbers of entries and transfers are compared too.
    EXPECT_EQ(get("/incomeExpenses/list")["totalResults"], entries);
    EXPECT_EQ(get("/transfers/list")["totalResults"], transfers);
}

// The check finds a journal that no longer matches its sources.
TEST_F(LedgerTest, CheckFindsBrokenRows) {
    m_check_after = false;
    post("/incomeExpenses/create", entry_body(m_income, m_cash, "500"));
    post("/transfers/create", transfer_body(m_cash, m_bank, "100"));
    // The journal must be clean before anything is broken, or the findings in the loop would prove
    // nothing about the breakage.
    ASSERT_TRUE(api::finance::check_ledger(*m_temp->database).empty());
    struct Breakage {
        const char* name;
        const char* sql;
    };
    // Each statement damages the journal in one way and leaves the source records alone. A dir of
    // 1 is money in and -1 is money out, so deleting the dir = 1 row of a transfer leaves money
    // that left one account and arrived nowhere. The first case shifts the amount by one kuruş, so
    // the comparison has to be exact.
    const std::vector<Breakage> cases = {
        {"an entry's amount changed",
         "UPDATE money_movements SET amount_kurus = amount_kurus + 1 "
         "WHERE kind = 'income_expense'"},
        {"a transfer lost one side", "DELETE FROM money_movements WHERE kind = 'transfer' AND dir = 1"},
        {"a movement without its source",
         "INSERT INTO money_movements (company_id, account_key, dir, "
         "amount_kurus, kind, source_id, tr_day, at_utc) SELECT company_id, "
         "account_key, 1, 700, 'income_expense', 999999, tr_day, at_utc FROM "
         "money_movements LIMIT 1"},
        {"a movement on an account that does not exist",
         "UPDATE money_movements SET account_key = 'K-999' WHERE kind = 'income_expense'"},
        {"a movement moved to another day",
         "UPDATE money_movements SET tr_day = '2020-01-01' "
         "WHERE kind = 'income_expense'"},
        {"an income counted as an expense",
         "UPDATE money_movements SET dir = -1 WHERE kind = 'income_expense'"},
        {"an entry whose movements are gone", "DELETE FROM money_movements WHERE kind = 'income_expense'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto tx = m_temp->database->transaction();
            // The savepoint lets all the cases share the same correct data. ROLLBACK TO undoes the
            // damage but keeps the transaction open, and the second check confirms that the rows
            // are whole again before the next case.
            tx.exec("SAVEPOINT broken");
            tx.exec(c.sql);
            // The check runs inside the same transaction because the damage is never committed and
            // other connections would not see it.
            EXPECT_FALSE(ledger::check(tx, api::finance::ledger_sources()).empty());
            tx.exec("ROLLBACK TO broken");
            EXPECT_TRUE(ledger::check(tx, api::finance::ledger_sources()).empty());
        }
    }
}

// Transfers answered at once from many threads leave the sum of the two accounts unchanged, and each
// account moved by exactly its transfers.
TEST_F(LedgerTest, ParallelTransfersKeepTheSum) {
    // Puts 1000000 kuruş into the register, which is also the sum that must hold at the end.
    post("/incomeExpenses/create", entry_body(m_income, m_cash, "10000"));
    auto before = balance(m_cash) + balance(m_bank);
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes only its own element. No lock is needed
    // and the vector never reallocates under them.
    std::vector<int> statuses(16);
    for (int i = 0; i < 16; ++i) {
        // The index is captured by value; by reference, a thread could read it after the loop has
        // moved on.
        threads.emplace_back([&, i] {
            // Even indexes send 10.01 from register to bank and odd ones send 3.50 back, eight
            // each. Opposite directions make the calls compete for the same two accounts in both
            // orders, and the unequal amounts make a lost transfer visible.
            bool outward = i % 2 == 0;
            auto body =
                outward ? transfer_body(m_cash, m_bank, "10.01") : transfer_body(m_bank, m_cash, "3.50");
            body["company_id"] = m_company;
            // The raw call is used so that the thread only records a status; the expectations run
            // later on the main thread. That is also why the company id is put into the body by
            // hand above.
            statuses[static_cast<std::size_t>(i)] = send("POST", "/v1/transfers/create", body.dump()).status;
        });
    }
    // All threads must be finished before the statuses and balances are read.
    for (auto& thread : threads) thread.join();
    for (int status : statuses) EXPECT_EQ(status, 200);
    EXPECT_EQ(balance(m_cash) + balance(m_bank), before);
    // 1000000 minus 8008 plus 2800 is 994792. The sum alone would also hold if a whole transfer
    // were lost, so the register's own figure and the number of transfers are checked as well.
    EXPECT_EQ(balance(m_cash), 1000000 - 8 * 1001 + 8 * 350);
    EXPECT_EQ(get("/transfers/list?page=1&limit=100")["totalResults"], 16);
}

// Covers the rules for account forms, the fields a client may not set, keys after a delete, and
// the refusal to delete an account in use.
TEST_F(LedgerTest, RegistersAndBankAccounts) {
    // Fills a valid form and lets the given fields override or extend it, so each case below lists
    // only what differs.
    auto bank = [&](json changes) {
        json body{{"bank_id", 1},
                  {"account_name", "POS Hesabı"},
                  {"account_no", "987654"},
                  {"bank_branch", "Merkez"},
                  {"iban", "TR33 0006 1005 1978 6457 8413 26"},
                  {"is_pos", false}};
        for (auto& [key, value] : changes.items()) body[key] = value;
        return body;
    };
    struct Form {
        const char* name;
        json changes;
        int status;
    };
    // The blockage days of a POS account are tried on both sides of their limits: 0 and 366 fail,
    // 1 and 365 pass, the latter sent as text. Without a terminal even 366 is accepted because the
    // value is not kept. The short IBAN has 25 characters where a Turkish one has 26, and the TR34
    // one fails only on its check digits.
    const std::vector<Form> forms = {
        {"blockage 0", {{"is_pos", true}, {"blockage_day", 0}}, 400},
        {"blockage 366", {{"is_pos", true}, {"blockage_day", 366}}, 400},
        {"blockage 1", {{"is_pos", true}, {"blockage_day", 1}}, 200},
        {"blockage 365", {{"is_pos", true}, {"blockage_day", "365"}}, 200},
        {"no terminal: blockage dropped", {{"is_pos", false}, {"blockage_day", 366}}, 200},
        {"IBAN check digits wrong", {{"iban", "TR34 0006 1005 1978 6457 8413 26"}}, 400},
        {"IBAN too short", {{"iban", "TR33000610051978645784132"}}, 400},
        {"account number with letters", {{"account_no", "12a45"}}, 400},
        {"account number of two digits", {{"account_no", "12"}}, 400},
        {"branch of two letters", {{"bank_branch", "Ab"}}, 400},
        {"bank not in the directory", {{"bank_id", 999}}, 400},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        post("/banks/create", bank(form.changes), form.status);
    }
    std::vector<json> made;
    for (const auto& row : get("/banks/list")) {
        if (row["account_name"] == "POS Hesabı") made.push_back(row);
    }
    // Just the three accepted forms may have left an account, in the order they were posted. This
    // is an ASSERT because the lines below index into the vector.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]["blockage_day"], 1);
    EXPECT_EQ(made[1]["blockage_day"], 365);
    EXPECT_TRUE(made[2]["blockage_day"].is_null());
    EXPECT_EQ(made[2]["iban"], "TR330006100519786457841326");  // pasted with spaces, stored without

    // An update cannot set what the server owns: the key and the balance.
    auto update = made[2];
    // The update sends back a whole row from the list, as an edit form would, with two forged
    // fields and one real change. Only the new name may arrive.
    update["unique_id"] = "B-1";
    update["bakiye"] = 1000000;
    update["account_name"] = "Yeni Ad";
    post("/banks/update", update);
    auto detail = get("/banks/detail?id=" + std::to_string(made[2]["id"].get<std::int64_t>()));
    EXPECT_EQ(detail["bank_info"]["unique_id"], made[2]["unique_id"]);
    EXPECT_EQ(detail["bank_info"]["account_name"], "Yeni Ad");
    EXPECT_EQ(detail["balance_info"]["bakiye"], 0);

    // Keys are never given twice, even after a delete.
    auto first = post("/cashes/create", {{"name", "Geçici"}});
    post("/cashes/delete", {{"id", first["id"]}});
    auto second = post("/cashes/create", {{"name", "Geçici 2"}});
    // A reused key would attach old references to the new register.
    EXPECT_NE(first["unique_id"], second["unique_id"]);

    // An account with movements cannot be deleted; money would vanish with it.
    post("/incomeExpenses/create", entry_body(m_income, m_cash, "10"));
    // Routes that delete or show an account take its numeric id, while the test holds its key, so
    // the id is looked up in the list.
    std::int64_t cash_id = 0;
    for (const auto& row : get("/cashes/list")) {
        if (row["unique_id"] == m_cash) cash_id = row["id"];
    }
    auto refused = post("/cashes/delete", {{"id", cash_id}}, 400);
    EXPECT_EQ(refused["message"], "Hareket görmüş ya da bir kayıtta kullanılan kasa silinemez.");
    EXPECT_EQ(balance(m_cash), 1000);
}

// Follows one entry across midnight: 00:30 on 1 January in Türkiye is 21:30 UTC on 31 December.
// Storage uses the UTC instant, while reports and filters must use the Turkish day.
TEST_F(LedgerTest, EntriesReadZoneLessTimesAsTurkishTime) {
    auto body = entry_body(m_income, m_cash, "75");
    body["transaction_date"] = "2026-01-01T00:30";  // the form's Turkish time
    auto id = post("/incomeExpenses/create", body)["id"];
    auto stored = get("/incomeExpenses/list")["results"][0];
    EXPECT_EQ(stored["transaction_date"], "2025-12-31T21:30:00.000Z");
    EXPECT_EQ(stored["price"], 75);
    EXPECT_EQ(stored["type_infos"]["type"], "Gelir");

    // It falls in the report of 1 January, not of 31 December.
    auto report = [&](const char* day) {
        // The answer is an array, and the report is its first element. Start and end are the same
        // day, which shows that both ends of the range are included.
        return post("/payments/end-of-day-report", {{"start_date", day}, {"end_date", day}})[0];
    };
    EXPECT_EQ(report("2026-01-01")["incomeReport"].size(), 1u);
    EXPECT_EQ(report("2025-12-31")["incomeReport"].size(), 0u);

    // A save without edits sends the stored time plus three hours without a zone: the instant stays.
    auto unedited = stored;
    // Reading this text as UTC would push the entry three hours later with every save.
    unedited["transaction_date"] = "2026-01-01T00:30:00.000";
    unedited["cash_bank"] = "cash";
    unedited["id"] = id;
    post("/incomeExpenses/update", unedited);
    EXPECT_EQ(get("/incomeExpenses/list")["results"][0]["transaction_date"], "2025-12-31T21:30:00.000Z");

    // The date filters are Turkish days too.
    EXPECT_EQ(get("/incomeExpenses/list?start_date=2026-01-01&end_date=2026-01-01")["totalResults"], 1);
    // The stored text begins with 2025-12-31, so a filter that compared UTC dates would find the
    // entry here.
    EXPECT_EQ(get("/incomeExpenses/list?end_date=2025-12-31")["totalResults"], 0);

    // Switching from cash to bank moves the money.
    auto to_bank = unedited;
    // The old account is emptied and the new one filled in the same update, as only the account
    // that matches cash_bank may stay on the entry. The 7500 kuruş leave the register and appear
    // in the bank.
    to_bank["cash_bank"] = "bank";
    to_bank["cash_id"] = "";
    to_bank["bank_id"] = m_bank;
    post("/incomeExpenses/update", to_bank);
    EXPECT_EQ(balance(m_cash), 0);
    EXPECT_EQ(balance(m_bank), 7500);
    auto moved = get("/incomeExpenses/list")["results"][0];
    EXPECT_TRUE(moved["cash_id"].is_null());
    EXPECT_EQ(moved["bank_id"], m_bank);
}

// The entries list: filters by type and by Turkish day, pages, newest first unless asked otherwise, and
// refuses a filter it cannot read.
TEST_F(LedgerTest, EntryListFiltersPagesAndSorts) {
    // Kept in order of creation, which is also the order of the dates. The third entry, at 01:00
    // on 11 March in Türkiye, is still 10 March in UTC, so it tells Turkish days from UTC days.
    std::vector<std::int64_t> ids;
    for (auto [type, when] :
         {std::pair{m_income, "2026-03-09T10:00"}, std::pair{m_expense, "2026-03-10T10:00"},
          std::pair{m_income, "2026-03-11T01:00"}}) {
        auto body = entry_body(type, m_cash, "5");
        body["transaction_date"] = when;
        ids.push_back(post("/incomeExpenses/create", body)["id"].get<std::int64_t>());
    }
    auto income = std::to_string(m_income);
    struct Case {
        std::string query;
        std::vector<std::int64_t> expected;
        // Counts all entries that pass the filter, not just those on the page: limit=1 with page=2
        // returns one row and a total of 3.
        std::int64_t total;
    };
    // An end_date with a time counts as the day written in it. The third entry lies at 22:00 UTC
    // on 10 March, before the 23:59 UTC given, yet it is left out because its Turkish day is the
    // 11th. The "+" decodes to a blank, which means no type filter. A limit and page of 0 act like
    // 1, giving the newest entry alone.
    const std::vector<Case> cases = {
        {"", {ids[2], ids[1], ids[0]}, 3},
        {"sortBy=asc", {ids[0], ids[1], ids[2]}, 3},
        {"type_id=" + income, {ids[2], ids[0]}, 2},
        {"type_id=" + income + "&sortBy=asc", {ids[0], ids[2]}, 2},
        {"type_id=+", {ids[2], ids[1], ids[0]}, 3},
        {"start_date=2026-03-10", {ids[2], ids[1]}, 2},
        {"end_date=2026-03-10T23:59:00.000Z", {ids[1], ids[0]}, 2},
        {"start_date=2026-03-10&end_date=2026-03-10", {ids[1]}, 1},
        {"type_id=" + income + "&start_date=2026-03-10", {ids[2]}, 1},
        {"limit=1&page=2", {ids[1]}, 3},
        {"limit=2&page=2&sortBy=asc", {ids[2]}, 3},
        {"limit=0&page=0", {ids[2]}, 3},
    };
    for (const auto& c : cases) {
        auto page = get("/incomeExpenses/list?" + c.query);
        std::vector<std::int64_t> got;
        for (const auto& row : page["results"]) got.push_back(row["id"].get<std::int64_t>());
        EXPECT_EQ(got, c.expected) << c.query;
        EXPECT_EQ(page["totalResults"], c.total) << c.query;
    }
    for (auto [query, message] : {std::pair{"type_id=gelir", "Gelir/Gider tipi geçersiz."},
                                  std::pair{"start_date=2026-02-30", "Tarih geçersiz."},
                                  std::pair{"end_date=yarin", "Tarih geçersiz."}}) {
        // The status and the message are both needed, so the request is built by hand. An
        // unreadable filter must be refused, since ignoring it would return a longer list that
        // looks filtered.
        auto response = send("GET", std::string{"/v1/incomeExpenses/list?company_id="} +
                                        std::to_string(m_company) + "&" + query);
        EXPECT_EQ(response.status, 400) << query;
        EXPECT_EQ(nlohmann::json::parse(response.body, nullptr, false).value("message", ""), message)
            << query;
    }
}

// Changing the kind of a used type would turn booked income into expense without touching the
// entries. Renaming stays allowed, deleting does not, and the 7500 kuruş must survive all three
// calls.
TEST_F(LedgerTest, TypesInUseKeepTheirKind) {
    post("/incomeExpenses/create", entry_body(m_income, m_cash, "75"));
    auto refused = post("/incomeExpenses/type/update",
                        {{"id", m_income}, {"type", "Gider"}, {"type_name", "Kantin"}}, 400);
    EXPECT_EQ(refused["message"], "Kayıtlarda kullanılan bir gelir/gider tipinin türü değiştirilemez.");
    post("/incomeExpenses/type/update",
         {{"id", m_income}, {"type", "Gelir"}, {"type_name", "Kantin Satışı"}});
    post("/incomeExpenses/type/delete", {{"id", m_income}}, 400);
    EXPECT_EQ(balance(m_cash), 7500);
    // An unused type may change and go.
    post("/incomeExpenses/type/update", {{"id", m_expense}, {"type", "Gelir"}, {"type_name", "Bağış"}});
    post("/incomeExpenses/type/delete", {{"id", m_expense}});
}

// Checks one report with an opening balance, one income, one expense and a transfer. The register
// closes at 1000 + 200.10 - 250.50 = 949.60 and the bank at 250.50 - 50.05 = 200.45.
TEST_F(LedgerTest, EndOfDayReport) {
    // Shortens the entries below to what matters for the report: type, account, amount and time.
    auto entry = [&](std::int64_t type, const std::string& account, const char* price, const char* when) {
        auto body = entry_body(type, account, price);
        body["transaction_date"] = when;
        post("/incomeExpenses/create", body);
    };
    entry(m_income, m_cash, "1000", "2026-05-01T09:00");  // before the range: the opening balance
    entry(m_income, m_cash, "200.10", "2026-05-02T09:00");
    entry(m_expense, m_bank, "50.05", "2026-05-03T23:59");
    post("/transfers/create", transfer_body(m_cash, m_bank, "250.50"));  // today
    // The transfer carries no date of its own, so the range has to reach the current Turkish day
    // to include it.
    auto today = app::day_text(app::local_today());
    auto report =
        post("/payments/end-of-day-report", {{"start_date", "2026-05-02"}, {"end_date", json(today)}})[0];
    EXPECT_EQ(report["incomeReport"].size(), 1u);
    EXPECT_EQ(report["expenseReport"].size(), 1u);
    // The transfer moves money between our own accounts: not an income or expense of the institution.
    EXPECT_EQ(report["totalIncome"], 200.1);
    EXPECT_EQ(report["totalExpense"], 50.05);
    EXPECT_EQ(report["incomeReport"][0]["method"], m_cash + " - Deneme Kasası");
    // Gives null JSON when no row has the key, so a missing account fails the comparisons below.
    auto find = [](const json& list, const std::string& key) {
        for (const auto& row : list) {
            if (row["unique_id"] == key) return row;
        }
        return json();
    };
    auto cash = find(report["cashesReport"], m_cash)["cash_infos"][0];
    auto bank = find(report["banksReport"], m_bank)["bank_infos"][0];
    // Opening + income - expense = closing, with the transfer in each account's own figures.
    EXPECT_EQ(cash["income"], 200.1);
    // The register had no expense entry at all; this figure is the outgoing transfer, which the
    // institution's totals above leave out.
    EXPECT_EQ(cash["expense"], 250.5);
    EXPECT_EQ(cash["balance"], 949.6);
    EXPECT_EQ(bank["income"], 250.5);
    EXPECT_EQ(bank["expense"], 50.05);
    EXPECT_EQ(bank["balance"], 200.45);
    // Every register and bank account has its row, with or without movements.
    EXPECT_EQ(report["cashesReport"].size(), get("/cashes/list").size());
    EXPECT_EQ(report["banksReport"].size(), get("/banks/list").size());
    EXPECT_EQ(report["totalCashBalance"], 949.6);
    // The demo's card payments sit in its POS account: the total is every account's closing balance.
    std::int64_t banks_kurus = 0;
    // Each lira figure is rounded to whole kuruş before adding, because sums of decimal fractions
    // in a double need not compare equal.
    for (const auto& row : get("/banks/list")) banks_kurus += std::llround(row["bakiye"].get<double>() * 100);
    EXPECT_EQ(std::llround(report["totalBankBalance"].get<double>() * 100), banks_kurus);
    EXPECT_EQ(
        std::llround(find(report["banksReport"], m_bank)["bank_infos"][0]["balance"].get<double>() * 100),
        20045);

    // A reversed range is an error, not an empty report.
    auto refused =
        post("/payments/end-of-day-report", {{"start_date", "2026-05-03"}, {"end_date", "2026-05-02"}}, 400);
    EXPECT_EQ(refused["message"], "Başlangıç tarihi, bitiş tarihinden büyük olamaz");
}

// The ledgers of a detail page and its cards are the same sums as the balance.
TEST_F(LedgerTest, DetailLedgersAddUpToTheBalance) {
    // The register takes in 500 + 20 = 520 and pays out 120.40 + 250.50 = 370.90, which leaves
    // 149.10. The cards and the ledgers must both arrive at these numbers.
    post("/incomeExpenses/create", entry_body(m_income, m_cash, "500"));
    post("/incomeExpenses/create", entry_body(m_expense, m_cash, "120.40"));
    post("/transfers/create", transfer_body(m_cash, m_bank, "250.50"));
    post("/transfers/create", transfer_body(m_bank, m_cash, "20"));
    std::int64_t id = 0;
    for (const auto& row : get("/cashes/list")) {
        if (row["unique_id"] == m_cash) id = row["id"];
    }
    auto detail = get("/cashes/detail?id=" + std::to_string(id));
    EXPECT_EQ(detail["cash_info"]["unique_id"], m_cash);
    EXPECT_EQ(detail["balance_info"]["bakiye"], 149.1);
    EXPECT_EQ(detail["balance_info"]["gelir"], 520);
    EXPECT_EQ(detail["balance_info"]["gider"], 370.9);
    // Adds the totals of the four ledgers. Entries net 379.60 and transfers -230.50, together
    // 149.10, so a movement that was counted in two ledgers or in none would break the sum.
    ledger::Kurus sum = 0;
    for (const char* kind :
         {"cash-transaction", "income-expenses", "currentaccount_activities", "transfers"}) {
        auto page = get(std::string{"/cashes/"} + kind + "/detail?page=1&limit=5&id=" + std::to_string(id));
        sum += std::llround(page["totalBalance"].get<double>() * 100);
    }
    EXPECT_EQ(sum, 14910);
    auto transfers = get("/cashes/transfers/detail?page=1&limit=5&id=" + std::to_string(id));
    ASSERT_EQ(transfers["results"].size(), 2u);
    // The type is seen from this register: the same kind of record is "Gelir" when money comes in
    // and "Gider" when it goes out.
    EXPECT_EQ(transfers["results"][0]["type"], "Gelir");  // the newest: from the bank into the register
    EXPECT_EQ(transfers["results"][1]["type"], "Gider");
    EXPECT_EQ(transfers["results"][1]["target_bank_info"]["account_name"], "Deneme Hesabı");
    EXPECT_EQ(transfers["totalIncome"], 20);
    EXPECT_EQ(transfers["totalExpense"], 250.5);
}

// A transfer made from a payment locks it in the same transaction: a repeated call moves nothing.
TEST_F(LedgerTest, TransferFromAPaymentLocksIt) {
    std::int64_t payment = 0;
    {
        // The payment is written straight to the database. The inner scope ends the transaction
        // after its commit, before the HTTP calls below need the database.
        auto tx = m_temp->database->transaction();
        // A payment taken into the register posts its money as every payment does.
        auto record =
            db::records::insert(tx, "payments", m_company,
                                {{"cash_id", m_cash}, {"price", 250.5}, {"transaction_date", "2026-03-02"}});
        // Books the payment's movement. Inserting the record alone would leave a payment in the
        // register without its money in the journal.
        api::payments::settle_new(tx, m_company, record);
        payment = record["id"];
        tx.commit();
    }
    auto body = transfer_body(m_cash, m_bank, 250.5);
    body["payment_id"] = payment;
    auto transfer = post("/transfers/create", body)["id"];
    // The second call is a conflict because the first one already locked the payment. Asking for
    // the lock again is accepted but has no further effect: the bank holds 25050 kuruş, not twice
    // that, and there is one transfer.
    post("/transfers/create", body, 409);
    post("/transfers/locking", {{"id", payment}});
    EXPECT_EQ(balance(m_bank), 25050);
    EXPECT_EQ(get("/transfers/list")["totalResults"], 1);
    // A transfer that came from a payment cannot be edited to another amount, since it would no
    // longer match the payment. Deleting it is allowed and must release the payment as well as
    // return the money.
    auto changed = transfer_body(m_cash, m_bank, 100);
    changed["id"] = transfer;
    post("/transfers/update", changed, 400);
    post("/transfers/delete", {{"id", transfer}});
    auto session = m_temp->database->reader();
    auto stored = db::records::find(session, "payments", m_company, payment);
    EXPECT_EQ((*stored)["is_transfered"], false);
    EXPECT_EQ(balance(m_bank), 0);
}

// The money routes check the caller's permission ids, not only the sign-in.
TEST_F(LedgerTest, PermissionsPerRoute) {
    {
        auto tx = m_temp->database->transaction();
        // The role gets two permission ids, enough to list the registers but for none of the
        // routes tried further down.
        tx.prepare("INSERT INTO roles (group_id, name, keys) VALUES (?, 'Kasa izleyici', ?)")
            .bind_all(m_company, json::array({"ROLE_FINANCE", "ROLE_FINANCE_CASH"}).dump())
            .run();
        // Read at once, because the next insert replaces the value. The user's own id is taken the
        // same way for the branch row.
        auto role = tx.last_insert_id();
        auto now = db::now_iso();
        tx.prepare(
              "INSERT INTO users (company_id, email, password_hash, name, surname, role_id, created_at, "
              "updated_at) VALUES (?, 'izleyici@demo.kelvora.test', ?, 'Ece', 'Sarı', ?, ?, ?)")
            .bind_all(m_company, auth::hash_password("Izleyici-2026!"), role, now, now)
            .run();
        tx.prepare("INSERT INTO user_branches (user_id, company_id) VALUES (?, ?)")
            .bind_all(tx.last_insert_id(), m_company)
            .run();
        tx.commit();
    }
    // The database holds only the password's hash, and sign_in is given just the email, so the
    // plain password has to be among the known accounts first.
    m_seed.accounts.push_back({"izleyici@demo.kelvora.test", "Izleyici-2026!", "izleyici"});
    sign_in("izleyici@demo.kelvora.test");
    auto rows = journal_rows();
    get("/cashes/list");
    struct Refused {
        const char* path;
        json body;
    };
    // Creating a register is refused too, although this role may list them: reading and writing
    // are separate permissions. The bodies need not be complete, as the bank one shows with its
    // single field; the answer must be 403, not a complaint about the form.
    const std::vector<Refused> refused = {
        {"/cashes/create", {{"name", "Yetkisiz"}}},
        {"/banks/create", {{"account_name", "Yetkisiz"}}},
        {"/transfers/create", transfer_body(m_cash, m_bank, "10")},
        {"/incomeExpenses/create", entry_body(m_income, m_cash, "10")},
        {"/incomeExpenses/type/create", {{"type", "Gelir"}, {"type_name", "Yetkisiz"}}},
        {"/payments/end-of-day-report", {{"start_date", "2026-01-01"}, {"end_date", "2026-01-02"}}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        post(r.path, r.body, 403);
    }
    for (const char* path : {"/transfers/list", "/incomeExpenses/list", "/banks/detail?id=1"}) {
        // One of the paths already has a query, so the company id is joined with "&" there and
        // with "?" elsewhere.
        auto target = std::string{"/v1"} + path +
                      (std::string{path}.find('?') == std::string::npos ? "?" : "&") +
                      "company_id=" + std::to_string(m_company);
        EXPECT_EQ(send("GET", target).status, 403) << path;
    }
    // A 403 alone would not prove that the call stopped before booking something.
    EXPECT_EQ(journal_rows(), rows);
    EXPECT_EQ(get("/cashes/list").size(), 3u);  // the two seeded and the one of this test
}

}  // namespace
}  // namespace kelvora::testing
