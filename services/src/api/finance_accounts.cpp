// Cash registers and bank accounts: lists, forms, detail with the balance summary, and the four ledgers of
// each account, all summed from the money journal.
#include "api/finance_common.h"
#include "api/list_params.h"
#include "api/money.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "ledger/turkish_time.h"

#include <array>

namespace kelvora::api {

namespace {

using ledger::Kind;
using nlohmann::json;

// The names point at string literals, which lets the whole table be constexpr.
struct BankDirectoryRow {
    int id;
    const char* name;
};

// The bank directory the account form picks from.
constexpr std::array k_bank_directory = {
    BankDirectoryRow{1, "T.C. Ziraat Bankası"},
    BankDirectoryRow{2, "Türkiye Halk Bankası"},
    BankDirectoryRow{3, "Türkiye Vakıflar Bankası"},
    BankDirectoryRow{4, "Türkiye İş Bankası"},
    BankDirectoryRow{5, "Garanti BBVA"},
    BankDirectoryRow{6, "Yapı ve Kredi Bankası"},
    BankDirectoryRow{7, "Akbank"},
    BankDirectoryRow{8, "QNB Bank"},
    BankDirectoryRow{9, "DenizBank"},
    BankDirectoryRow{10, "Türk Ekonomi Bankası"},
    BankDirectoryRow{11, "ING Bank"},
    BankDirectoryRow{12, "HSBC Bank"},
    BankDirectoryRow{13, "Şekerbank"},
    BankDirectoryRow{14, "Kuveyt Türk Katılım Bankası"},
    BankDirectoryRow{15, "Albaraka Türk Katılım Bankası"},
    BankDirectoryRow{16, "Türkiye Finans Katılım Bankası"},
    BankDirectoryRow{17, "Ziraat Katılım Bankası"},
    BankDirectoryRow{18, "Vakıf Katılım Bankası"},
    BankDirectoryRow{19, "Odeabank"},
    BankDirectoryRow{20, "Fibabanka"},
};

// Returns a pointer into the constant table, valid for the life of the program, or nullptr for an
// unknown id. The parameter is 64 bits wide so that a large number from a request is compared
// whole, not cut down to an int that might match.
const BankDirectoryRow* bank_in_directory(std::int64_t id) {
    for (const auto& row : k_bank_directory) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// An IBAN of Turkey: "TR", 24 digits, and the ISO 13616 check (mod 97 of the rearranged number is 1).
bool valid_turkish_iban(const std::string& iban) {
    // The length is tested first so that the indexing and the substr calls below stay inside the
    // text.
    if (iban.size() != 26 || iban[0] != 'T' || iban[1] != 'R') return false;
    for (std::size_t i = 2; i < iban.size(); ++i) {
        if (iban[i] < '0' || iban[i] > '9') return false;
    }
    // The first four characters move to the end with the letters written as numbers: TR12 and 22
    // more digits become those 22 digits, then 2927, then 12, which makes 28 digits.
    std::string rearranged = iban.substr(4) + "2927" + iban.substr(2, 2);  // T = 29, R = 27
    int remainder = 0;
    // Reducing after each digit keeps the value small: the remainder is at most 96, so no step
    // exceeds 96 * 10 + 9 = 969, while the full 28-digit number would overflow 64 bits.
    for (char c : rearranged) remainder = (remainder * 10 + (c - '0')) % 97;
    return remainder == 1;
}

// Also raises a-z to capitals, 32 being the distance between the two ASCII cases: "tr12 34"
// becomes "TR1234". The IBAN check accepts only a capital TR and no blanks, so it has to run on
// this result.
std::string without_spaces(std::string text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t') out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    return out;
}

// Reads a flag sent as a boolean, an integer or text: true, any nonzero integer, "true" and "1"
// count as set. A missing member, null, a fraction or text such as "TRUE" gives false, not an
// error.
bool truthy(const json& body, const char* key) {
    // The member must be known to exist, because operator[] on a const object is undefined for a
    // missing key.
    if (!body.contains(key)) return false;
    const auto& v = body[key];
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return v.get<std::int64_t>() != 0;
    if (v.is_string()) return v == "true" || v == "1";
    return false;
}

// Copies named members only, so anything else in the body never reaches the stored record. The
// name is tested after trimming, which refuses one made of blanks; a missing description becomes
// empty text.
json cash_fields(const json& body) {
    auto name = trim(text_field(body, "name").value_or(""));
    if (name.empty()) bad_request("Kasa adı belirtin.");
    return {{"name", name}, {"description", trim(text_field(body, "description").value_or(""))}};
}

// The checks run in sequence and the first failure throws, so a request gets one message at a time
// and the result is built only when every field has passed.
json bank_fields(const json& body) {
    auto bank_id = body.contains("bank_id") ? http::json_integer(body["bank_id"]) : std::nullopt;
    if (!bank_id || !bank_in_directory(*bank_id)) bad_request("Banka seçin.");
    auto account_name = trim(text_field(body, "account_name").value_or(""));
    if (account_name.empty()) bad_request("Hesap adı belirtin.");
    auto account_no = trim(text_field(body, "account_no").value_or(""));
    if (account_no.empty() || !all_digits(account_no)) bad_request("Hesap numarası belirtin.");
    // Bytes equal characters here because only digits get this far; the branch below may hold
    // Turkish letters and is measured with utf8_length.
    if (account_no.size() < 3) bad_request("Hesap numarası en az 3 karakter olarak belirtin.");
    auto branch = trim(text_field(body, "bank_branch").value_or(""));
    if (branch.empty()) bad_request("Hesap banka şubesini belirtin.");
    if (utf8_length(branch) < 3) bad_request("Hesap banka şubesini en az 3 karakter belirtin.");
    // The normalised text is both checked and returned, so an IBAN typed in groups of four is kept
    // without its blanks.
    auto iban = without_spaces(text_field(body, "iban").value_or(""));
    if (!valid_turkish_iban(iban)) bad_request("Lütfen geçerli bir iban belirtin.");
    bool is_pos = truthy(body, "is_pos");
    // Stays null unless is_pos is set, and a blockage_day sent without the flag is ignored, not
    // checked. With the flag the number of days is required and must be 1 to 365.
    json blockage = nullptr;
    if (is_pos) {
        auto days = body.contains("blockage_day") ? http::json_integer(body["blockage_day"]) : std::nullopt;
        if (!days || *days < 1 || *days > 365) bad_request("Geçersiz gün sayısı girdiniz.");
        blockage = *days;
    }
    return {{"bank_id", *bank_id},
            {"account_name", account_name},
            {"account_no", account_no},
            {"bank_branch", branch},
            {"iban", iban},
            {"is_pos", is_pos},
            {"blockage_day", blockage}};
}

std::string_view collection_of(ledger::AccountType type) {
    return type == ledger::AccountType::Bank ? ledger::k_bank_collection : ledger::k_cash_collection;
}

// Like the other handler factories here, it captures type by value, so the handler does not depend
// on the loop variable it was registered with.
http::Handler list_accounts(ledger::AccountType type) {
    return [type](http::Call& call) {
        // Registers and accounts are also the pickers of every money form.
        auto company_id = call.company_id();
        auto session = call.app.db().reader();
        auto list = json::array();
        for (auto account : db::records::all(session, collection_of(type), company_id)) {
            // Each view sums the journal for its own account, so the work of a list grows with the
            // number of accounts.
            auto view = finance::account_view(session, account);
            list.push_back(std::move(view));
        }
        return http::Response::json(200, list);
    };
}

// A missing id, one that cannot be read as a number and one the lookup does not find all give
// nullopt, so callers cannot tell these cases apart.
std::optional<json> account_by_id(db::Session& session, ledger::AccountType type, std::int64_t company_id,
                                  const std::optional<std::string>& id_text) {
    auto id = id_text ? http::parse_integer(*id_text) : std::nullopt;
    if (!id) return std::nullopt;
    return db::records::find(session, collection_of(type), company_id, *id);
}

http::Handler account_detail(ledger::AccountType type) {
    return [type](http::Call& call) {
        auto company_id = call.company_id();
        auto session = call.app.db().reader();
        auto account = account_by_id(session, type, company_id, call.query.get("id"));
        const char* info_key = type == ledger::AccountType::Bank ? "bank_info" : "cash_info";
        // An unknown account is answered with status 200 and empty objects under the usual keys,
        // unlike update and delete, which throw NotFound.
        if (!account)
            return http::Response::json(200, {{info_key, json::object()}, {"balance_info", json::object()}});
        // No kind is passed, unlike in account_ledger, so the balance is not narrowed to one sort
        // of movement.
        auto sums = ledger::sums(session, company_id, ledger::account_range(account->value("unique_id", "")));
        return http::Response::json(200, {{info_key, finance::account_view(session, *account)},
                                          {"balance_info",
                                           {{"bakiye", money::lira(sums.balance())},
                                            {"gelir", money::lira(sums.income)},
                                            {"gider", money::lira(sums.expense)}}}});
    };
}

// A ledger row: the source record as its resource shows it, with the movement's own amount.
json ledger_row(db::Session& session, std::int64_t company_id, const ledger::Movement& movement) {
    json row;
    // The movement's kind decides where its source record is looked up; a kind other than the
    // three named ones goes to current_account_activities.
    auto collection = movement.kind == Kind::Transfer        ? finance::k_transfers
                      : movement.kind == Kind::IncomeExpense ? finance::k_income_expenses
                      : movement.kind == Kind::Payment       ? finance::k_payments
                                                             : std::string_view{"current_account_activities"};
    // A movement whose source record is not found still gets a row, with the source id and the
    // fields set below, so it does not vanish from the page.
    if (auto record = db::records::find(session, collection, company_id, movement.source_id))
        row = *record;
    else
        row = {{"id", movement.source_id}};
    // Must come after the record is copied into row, or the copy would replace this amount.
    row["price"] = money::lira(movement.posting.amount);
    auto key = movement.posting.account_key;
    bool bank = ledger::account_type_of(key) == ledger::AccountType::Bank;
    if (movement.kind == Kind::Transfer) {
        // The direction belongs to this posting, not to the transfer as a whole: the same transfer
        // can read Gelir in one account's ledger and Gider in the other's.
        row["type"] = movement.posting.direction == ledger::k_in ? "Gelir" : "Gider";
        // Each side is described by its own account type: a transfer from a register to a bank
        // account gets source_cash_info and target_bank_info. A side whose account is not found
        // gets neither.
        for (const char* side : {"source", "target"}) {
            auto side_key = row.value(side, "");
            auto account = ledger::find_account(session, company_id, side_key);
            bool side_bank = ledger::account_type_of(side_key) == ledger::AccountType::Bank;
            std::string prefix = side;
            if (!account) continue;
            if (side_bank)
                row[prefix + "_bank_info"] = {{"account_name", account->value("account_name", "")}};
            else
                row[prefix + "_cash_info"] = {{"name", account->value("name", "")}};
        }
    } else if (movement.kind == Kind::IncomeExpense) {
        // Swaps the record's type for an object with the type and its name. If the type record is
        // not found, the row keeps what it had.
        if (auto type = db::records::find(session, finance::k_income_expense_types, company_id,
                                          row.value("type_id", std::int64_t{0})))
            row["type"] = {{"type", type->value("type", "")}, {"type_name", type->value("type_name", "")}};
    }
    // A transfer names its accounts as source and target, so the row is given the key of the
    // account whose ledger this is. A value the record already carries is kept, while an explicit
    // null counts as absent.
    if (!row.contains(bank ? "bank_id" : "cash_id") || row[bank ? "bank_id" : "cash_id"].is_null())
        row[bank ? "bank_id" : "cash_id"] = key;
    return row;
}

// The rows are one page, but the three totals are summed over the whole range: with 12 movements
// and a limit of 5, the first page shows 5 rows and totals for all 12.
http::Handler account_ledger(ledger::AccountType type, Kind kind) {
    return [type, kind](http::Call& call) {
        auto company_id = call.company_id();
        auto session = call.app.db().reader();
        auto account = account_by_id(session, type, company_id, call.query.get("id"));
        auto page = call.query.integer("page").value_or(1);
        auto limit = call.query.integer("limit").value_or(5);
        if (page < 1) page = 1;
        // A limit out of range falls back to the default and is not clamped: 2000 gives 5, not
        // 1000.
        if (limit < 1 || limit > 1000) limit = 5;
        db::Page answer;
        answer.page = page;
        answer.limit = limit;
        ledger::Sums sums;
        // Without an account this block is skipped and the body goes out in the same shape with no
        // rows added, so the client sees an empty ledger and not an error.
        if (account) {
            auto range = ledger::account_range(account->value("unique_id", ""), kind);
            for (const auto& movement :
                 ledger::movements(session, company_id, range, page, limit, &answer.total))
                answer.results.push_back(ledger_row(session, company_id, movement));
            sums = ledger::sums(session, company_id, range);
        }
        auto body = answer.envelope();
        body["totalIncome"] = money::lira(sums.income);
        body["totalExpense"] = money::lira(sums.expense);
        body["totalBalance"] = money::lira(sums.balance());
        return http::Response::json(200, body);
    };
}

http::Handler create_account(ledger::AccountType type) {
    return [type](http::Call& call) {
        bool bank = type == ledger::AccountType::Bank;
        auto company_id = call.company_id();
        // The form is checked before the transaction opens, so a refused request never starts one.
        auto fields = bank ? bank_fields(call.body()) : cash_fields(call.body());
        auto tx = call.app.db().transaction();
        // The key is drawn in the transaction that inserts the record, so both depend on the same
        // commit. It is set on the server after the form fields are built and cannot come from the
        // body.
        fields["unique_id"] = ledger::next_account_key(tx, company_id, type);
        auto record = db::records::insert(tx, collection_of(type), company_id, fields);
        tx.commit();
        return http::Response::json(
            200, {{"success", true},
                  {"message", bank ? "Banka başarıyla oluşturuldu." : "Kasa başarıyla oluşturuldu."},
                  {"id", record["id"]},
                  {"unique_id", record["unique_id"]}});
    };
}

http::Handler update_account(ledger::AccountType type) {
    return [type](http::Call& call) {
        bool bank = type == ledger::AccountType::Bank;
        auto company_id = call.company_id();
        const auto& body = call.body();
        // The id is checked before the fields, so a request wrong in both gets the not-found
        // message. A missing id is passed on as JSON null.
        auto id = finance::id_of(body.value("id", json()), bank ? "Banka bulunamadı." : "Kasa bulunamadı.");
        // Only the form's fields change; the key, the balance and the times stay the server's.
        auto fields = bank ? bank_fields(body) : cash_fields(body);
        auto tx = call.app.db().transaction();
        // A well-formed id that matches nothing ends as NotFound here, while id_of refuses a
        // malformed one as a bad request with the same text. Either way commit is not reached.
        if (!db::records::update(tx, collection_of(type), company_id, id, fields))
            throw http::ApiError(http::ApiErrorCode::NotFound,
                                 bank ? "Banka bulunamadı." : "Kasa bulunamadı.");
        tx.commit();
        return http::Response::json(
            200, {{"success", true},
                  {"message", bank ? "Banka başarıyla güncellendi." : "Kasa başarıyla güncellendi."}});
    };
}

// Whether any record of the institution still points at the key (payments, entries, transfers…).
bool account_referenced(db::Session& session, std::int64_t company_id, const std::string& key) {
    // Cash and bank records are left out because they are the accounts themselves; the bank_id of
    // a bank record is its number in the bank directory, not an account key. LIMIT 1 is enough, as
    // only existence matters.
    auto statement = session.prepare(
        "SELECT 1 FROM record_fields WHERE company_id = ? AND name IN ('cash_id', 'bank_id', 'source', "
        "'target') "
        "AND value = ? AND collection NOT IN ('cashes', 'banks') LIMIT 1");
    statement.bind_all(company_id, key);
    return statement.step();
}

http::Handler delete_account(ledger::AccountType type) {
    return [type](http::Call& call) {
        bool bank = type == ledger::AccountType::Bank;
        auto company_id = call.company_id();
        auto id =
            finance::id_of(call.body().value("id", json()), bank ? "Banka bulunamadı." : "Kasa bulunamadı.");
        // The lookup, both usage checks and the removal share one transaction, and a refusal
        // throws before the commit.
        auto tx = call.app.db().transaction();
        auto account = db::records::find(tx, collection_of(type), company_id, id);
        if (!account)
            throw http::ApiError(http::ApiErrorCode::NotFound,
                                 bank ? "Banka bulunamadı." : "Kasa bulunamadı.");
        // Movements and other records point at the account by this key, while find and remove go
        // by the numeric id, so deletion needs both.
        auto key = account->value("unique_id", "");
        // Two checks are needed because a stored record can name the account without being found
        // among its movements; either one is enough to refuse.
        if (ledger::has_movements(tx, company_id, key) || account_referenced(tx, company_id, key))
            bad_request(bank ? "Hareket görmüş ya da bir kayıtta kullanılan banka hesabı silinemez."
                             : "Hareket görmüş ya da bir kayıtta kullanılan kasa silinemez.");
        db::records::remove(tx, collection_of(type), company_id, id);
        tx.commit();
        return http::Response::json(
            200,
            {{"success", true}, {"message", bank ? "Banka başarıyla silindi." : "Kasa başarıyla silindi."}});
    };
}

// Answers from the constant table without opening a database session; its ids are the ones
// bank_fields accepts as bank_id.
http::Response bank_directory(http::Call& call) {
    (void)call.identity();
    auto list = json::array();
    for (const auto& row : k_bank_directory)
        list.push_back({{"id", row.id}, {"name", row.name}, {"logo", ""}});
    return http::Response::json(200, list);
}

}  // namespace

namespace finance {

// Works on a copy and adds the balance, summed from the journal at each call. The company and the
// account type are taken from the record, the type by way of its key, so a record passed in must
// carry company_id and unique_id.
json account_view(db::Session& session, const json& account) {
    json view = account;
    auto company_id = account.value("company_id", std::int64_t{0});
    auto key = account.value("unique_id", "");
    auto sums = ledger::sums(session, company_id, ledger::account_range(key));
    view["bakiye"] = money::lira(sums.balance());
    if (ledger::account_type_of(key) == ledger::AccountType::Bank) {
        // A bank_id outside the directory does not fail: the name falls back to "Banka" and the
        // stored number is still shown.
        auto bank = bank_in_directory(account.value("bank_id", std::int64_t{0}));
        view["bank_info"] = {
            {"id", account.value("bank_id", json())}, {"name", bank ? bank->name : "Banka"}, {"logo", ""}};
    }
    return view;
}

// The key tells which member holds the name: account_name for a bank account, name for a register.
// A missing name leaves the key and the dash.
std::string account_label(const json& account) {
    auto key = account.value("unique_id", "");
    bool bank = ledger::account_type_of(key) == ledger::AccountType::Bank;
    return key + " - " + account.value(bank ? "account_name" : "name", "");
}

}  // namespace finance

// Registers the same routes for registers and bank accounts, each with a handler bound to its
// type. The bank directory stands outside the loop because it exists once and asks only for an
// authenticated caller.
void register_finance_accounts(http::Router& router) {
    using http::Action;
    using http::needs;
    using ledger::AccountType;
    router.get("/banks/all-list", http::Access::Authenticated, bank_directory);
    for (auto type : {AccountType::Cash, AccountType::Bank}) {
        bool bank = type == AccountType::Bank;
        // Each type has its own role for everything but the list; create, update and delete also
        // name an action.
        const char* area = bank ? "ROLE_FINANCE_BANK" : "ROLE_FINANCE_CASH";
        std::string base = bank ? "/banks" : "/cashes";
        // This path repeats the type, giving /cashes/cash-transaction/detail and
        // /banks/bank-transaction/detail, so it cannot be a shared suffix like the other ledger
        // paths.
        std::string payments = bank ? "/bank-transaction/detail" : "/cash-transaction/detail";
        // Registers and accounts are the pickers of every money form as well.
        router.get(base + "/list",
                   http::needs_any({"ROLE_FINANCE", "ROLE_FINANCE_CASH", "ROLE_FINANCE_BANK",
                                    "ROLE_FINANCE_PAYMENT", "ROLE_FINANCE_INCOME_EXPENSES",
                                    "ROLE_BALANCE_TRANSFER", "ROLE_CURRENT_ACCOUNTS"}),
                   list_accounts(type));
        router.get(base + "/detail", needs(area), account_detail(type));
        router.get(base + payments, needs(area), account_ledger(type, Kind::Payment));
        router.get(base + "/income-expenses/detail", needs(area), account_ledger(type, Kind::IncomeExpense));
        router.get(base + "/currentaccount_activities/detail", needs(area),
                   account_ledger(type, Kind::CurrentAccount));
        router.get(base + "/transfers/detail", needs(area), account_ledger(type, Kind::Transfer));
        router.post(base + "/create", needs(area, Action::Create), create_account(type));
        router.post(base + "/update", needs(area, Action::Edit), update_account(type));
        router.post(base + "/delete", needs(area, Action::Delete), delete_account(type));
    }
}

}  // namespace kelvora::api
