/*
 * Builds the demo institution group in one transaction. seed_demo_data creates the companies,
 * roles and users first, then gives each branch its lookups, people and applications, and finally
 * calls the seeders that build on those rows. One number generator and one identity counter run
 * through the three branches, so a change in how many values one branch draws alters the people
 * generated after it. Ids returned by earlier inserts link the later records, which fixes the
 * order of the steps.
 */
#include "seed/seed.h"

#include "api/online_payments.h"
#include "ledger/ledger.h"

#include "auth/passwords.h"
#include "auth/roles.h"
#include "db/record_store.h"
#include "devices/devices.h"
#include "seed/frame_seed.h"
#include "seed/lessons_seed.h"
#include "seed/permissions.h"
#include "seed/turkish_names.h"

#include <cstdio>

namespace kelvora::seed {

namespace {

// splitmix64: the same sequence on every platform, unlike std distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    // The state moves by a fixed step and a copy of it is scrambled for the result. The arithmetic
    // relies on unsigned 64-bit wrap-around, which is well defined.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must not be 0, since the remainder would be undefined.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // The span must not be empty. The reference points into the caller's storage, so it lives as
    // long as that list does.
    template <typename T>
    const T& pick(std::span<const T> items) {
        return items[below(items.size())];
    }

private:
    std::uint64_t m_state;
};

// Returned as text because leading zeros count; a count of 0 gives an empty string.
std::string digits(Random& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<char>('0' + random.below(10)));
    return out;
}

// Three prefix digits and seven random ones make ten, with no leading 0 or country code. One call
// uses eight draws.
std::string mobile_phone(Random& random) {
    static constexpr std::array<std::string_view, 6> prefixes{"530", "532", "535", "542", "505", "555"};
    return std::string{prefixes[random.below(prefixes.size())]} + digits(random, 7);
}

// The company row to fill and how many students and employees to generate for it.
struct Branch {
    std::int64_t id;
    int students;
    int staff;
};

// The new id is read from the same session straight after the insert; another insert in between
// would change what last_insert_id returns.
std::int64_t insert_company(db::Session& s, std::int64_t group_id, const nlohmann::json& data) {
    auto now = db::now_iso();
    s.prepare("INSERT INTO companies (group_id, data, created_at, updated_at) VALUES (?, ?, ?, ?)")
        .bind_all(group_id, data.dump(), now, now)
        .run();
    return s.last_insert_id();
}

// The permission keys are stored as JSON text in a single column.
std::int64_t insert_role(db::Session& s, std::int64_t group_id, std::string_view name,
                         const nlohmann::json& keys) {
    s.prepare("INSERT INTO roles (group_id, name, keys) VALUES (?, ?, ?)")
        .bind_all(group_id, name, keys.dump())
        .run();
    return s.last_insert_id();
}

// Takes the plain password and stores its hash alone, so the caller must keep the plain text if it
// is to be shown. company_id is the user's home institution, while `branches` adds a user_branches
// row for each institution listed.
std::int64_t insert_user(db::Session& s, std::int64_t company_id, std::string_view email,
                         std::string_view password, std::string_view name, std::string_view surname,
                         std::int64_t role_id, bool two_factor, const std::vector<std::int64_t>& branches) {
    auto now = db::now_iso();
    s.prepare(
         "INSERT INTO users (company_id, email, password_hash, name, surname, phone, role_id, is_two_factor, "
         "created_at, updated_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(company_id, email, auth::hash_password(password), name, surname, "5320000000", role_id,
                  two_factor, now, now)
        .run();
    auto id = s.last_insert_id();
    for (auto branch : branches)
        s.prepare("INSERT INTO user_branches (user_id, company_id) VALUES (?, ?)").bind_all(id, branch).run();
    return id;
}

// Creates the choice lists of one institution and appends the inserted classes, sections and
// periods to the caller's vectors. seed_people and seed_exam_applications take their ids and names
// from there, so the vectors should start empty for each institution.
void seed_lookups(db::Session& s, std::int64_t company, std::vector<nlohmann::json>& classes,
                  std::vector<nlohmann::json>& branches, std::vector<nlohmann::json>& periods) {
    // Four grades with three sections each give 4 classes and 12 sections. A section points to its
    // class through classes_id, so the class has to be inserted first.
    for (int grade = 9; grade <= 12; ++grade) {
        auto cls = db::records::insert(s, "classes", company, {{"name", std::to_string(grade) + ". Sınıf"}});
        classes.push_back(cls);
        for (char letter : std::string_view{"ABC"}) {
            branches.push_back(db::records::insert(
                s, "class_branches", company,
                {{"name", std::string{std::to_string(grade)} + "-" + letter}, {"classes_id", cls["id"]}}));
        }
    }
    // The order matters: seed_people takes index 0 as the past period and index 1 as the active
    // one.
    periods.push_back(db::records::insert(s, "periods", company,
                                          {{"name", "2024-2025 Eğitim Öğretim Yılı"}, {"is_active", false}}));
    periods.push_back(db::records::insert(s, "periods", company,
                                          {{"name", "2025-2026 Eğitim Öğretim Yılı"}, {"is_active", true}}));
    // Which account a method's money goes into: a register (is_cash) or a bank account (is_bank).
    for (auto [method, bank] :
         {std::pair{"Nakit", false}, std::pair{"Kredi Kartı", true}, std::pair{"Havale/EFT", true},
          std::pair{"Çek", true}, std::pair{"Senet", false}})
        db::records::insert(s, "payment_methods", company,
                            {{"name", method}, {"is_bank", bank}, {"is_cash", !bank}});
    for (int count : {1, 2, 3, 4, 6, 8, 9, 10, 12})
        db::records::insert(s, "payment_installments", company,
                            {{"number_of_installments", count}, {"name", std::to_string(count) + " Taksit"}});
    struct BankRow {
        std::int64_t directory_id;
        std::string_view account_name;
        std::string_view code;
        std::string_view branch;
    };
    // Starts from the company id so that account numbers differ between institutions. The counter
    // is raised before use: company 2 gets 2001, 2002 and 2003.
    std::uint64_t account = static_cast<std::uint64_t>(company) * 1000;
    for (auto [directory_id, name, code, branch] :
         {BankRow{1, "Ziraat Tahsilat Hesabı", "00010", "Üsküdar Şubesi"},
          BankRow{4, "İş Bankası Maaş Hesabı", "00064", "Kadıköy Şubesi"},
          BankRow{5, "Garanti POS Hesabı", "00062", "Ataşehir Şubesi"}}) {
        ++account;
        // Just the row with directory id 5 is a POS account; it gets a blockage_day of 30 and the
        // others get null.
        bool pos = directory_id == 5;
        db::records::insert(s, "banks", company,
                            {{"unique_id", ledger::next_account_key(s, company, ledger::AccountType::Bank)},
                             {"bank_id", directory_id},
                             {"account_name", name},
                             {"account_no", std::to_string(account)},
                             {"bank_branch", branch},
                             {"iban", turkish_iban(code, account)},
                             {"is_pos", pos},
                             {"blockage_day", pos ? nlohmann::json(30) : nlohmann::json(nullptr)}});
    }
    for (std::string_view cash : {"Merkez Kasa", "Muhasebe Kasası"})
        db::records::insert(s, "cashes", company,
                            {{"unique_id", ledger::next_account_key(s, company, ledger::AccountType::Cash)},
                             {"name", cash},
                             {"description", ""}});
    // Here `type` is the direction, income (Gelir) or expense (Gider), and type_name is the entry
    // under it.
    for (auto [type, name] : {std::pair{"Gelir", "Kantin Geliri"}, std::pair{"Gelir", "Kira Geliri"},
                              std::pair{"Gider", "Kira Gideri"}, std::pair{"Gider", "Personel Maaşı"},
                              std::pair{"Gider", "Kırtasiye"}})
        db::records::insert(s, "income_expense_types", company, {{"type", type}, {"type_name", name}});
}

// Exam sessions with a few applications, candidates and other applications,
// as they arrive from the institution's public site.
void seed_exam_applications(db::Session& s, std::int64_t company,
                            const std::vector<nlohmann::json>& classes) {
    // The inserted record is kept because the applications below refer to its id. The second
    // session is created without applications.
    auto first = db::records::insert(
        s, "exam_sessions", company,
        {{"name", "Bursluluk Sınavı"}, {"exam_at", "2027-06-13"}, {"exam_hour", "10:00"}});
    db::records::insert(s, "exam_sessions", company,
                        {{"name", "Giriş Sınavı"}, {"exam_at", "2027-06-20"}, {"exam_hour", "13:30"}});
    const char* names[] = {"Elif Kaya", "Mehmet Demir", "Zeynep Çelik", "Mustafa Şahin"};
    for (int i = 0; i < 4; ++i) {
        // Wraps round the class list, which must not be empty; with four classes each applicant
        // gets a different one.
        const auto& cls = classes[static_cast<std::size_t>(i) % classes.size()];
        // The class is stored both as an id and as a small copy with its name. The copy does not
        // follow a later renaming of the class.
        nlohmann::json application{{"name_lastname", names[i]},
                                   {"parent_phone", "53212345" + std::to_string(10 + i)},
                                   {"classes_id", cls["id"]},
                                   {"exam_class_detail", {{"id", cls["id"]}, {"name", cls["name"]}}}};
        // The last applicant is left without a session, so the demo data also holds an application
        // that is not yet assigned to an exam.
        if (i != 3) {
            application["exam_session_id"] = first["id"];
            application["exam_session_detail"] = {{"id", first["id"]},
                                                  {"name", first["name"]},
                                                  {"exam_at", first["exam_at"]},
                                                  {"exam_hour", first["exam_hour"]}};
        }
        db::records::insert(s, "exam_applications", company, application);
        // Eleven digits, distinct per institution and applicant: company 2 with i = 3 gives
        // 10000002006. The LL suffix keeps the sum in 64 bits, as the base does not fit in 32.
        auto identity = std::to_string(10000000000LL + company * 1000 + i * 2);
        db::records::insert(s, "exam_records", company,
                            {{"name_lastname", names[i]},
                             {"identity", identity},
                             {"phone", "54298765" + std::to_string(10 + i)}});
        db::records::insert(s, "other_applications", company,
                            {{"name_lastname", names[i]},
                             {"phone", "55511122" + std::to_string(10 + i)},
                             {"classes_id", cls["id"]},
                             {"class_detail", {{"id", cls["id"]}, {"name", cls["name"]}}}});
    }
}

// Generates the students and then the employees of one branch. `random` and `identity_counter` are
// references shared with the other branches, which keeps identity numbers from repeating between
// them. Adding, removing or moving a draw changes the people generated afterwards.
void seed_people(db::Session& s, Random& random, const Branch& branch,
                 const std::vector<nlohmann::json>& classes,
                 const std::vector<nlohmann::json>& class_branches,
                 const std::vector<nlohmann::json>& periods, std::uint64_t& identity_counter) {
    for (int i = 0; i < branch.students; ++i) {
        // Decides both the list the first name comes from and the stored gender, so the two agree.
        bool female = random.below(2) == 0;
        std::string name{female ? random.pick(female_names()) : random.pick(male_names())};
        std::string surname{random.pick(surnames())};
        std::string parent{random.below(2) ? random.pick(female_names()) : random.pick(male_names())};
        // The section is drawn first and its class is then found through classes_id, so a student
        // cannot land in a section of another grade.
        const auto& class_branch = class_branches[random.below(class_branches.size())];
        nlohmann::json cls;
        for (const auto& c : classes) {
            if (c["id"] == class_branch["classes_id"]) cls = c;
        }
        // Every tenth student (i = 0, 10, 20) belongs to the past period. The states below follow
        // the position too: 5, 17 and 29 are "pre", 7, 47 and 87 are "deleted", and the two
        // patterns never meet.
        const auto& period = periods[i % 10 == 0 ? 0 : 1];
        // Mostly definite registrations; some pre-registrations and a few deleted.
        std::string state = i % 12 == 5 ? "pre" : (i % 40 == 7 ? "deleted" : "certain");
        // Years run from 2008 to 2011. Days stop at 28 so that the date exists in any month,
        // February included.
        int year = 2008 + static_cast<int>(random.below(4));
        char birth[48];
        std::snprintf(birth, sizeof birth, "%04d-%02zu-%02zu", year, 1 + random.below(12),
                      1 + random.below(28));
        // Class, section and period are written as ids under two sets of keys and again as nested
        // copies with names, so a change to one form has to be made to the others. The running
        // number leaves room for 99999 students per branch: branch 2 starts at OGR200001. Fees go
        // from 45000 to 65000 in steps of 2500.
        db::records::insert(
            s, "registrations", branch.id,
            {{"state", state},
             {"unique_id", "OGR" + std::to_string(branch.id * 100000 + i + 1)},
             {"name", name},
             {"surname", surname},
             {"name_lastname", name + " " + surname},
             {"identity", identity_number(++identity_counter)},
             {"gender", female ? "Kız" : "Erkek"},
             {"date_of_birth", birth},
             {"phone", mobile_phone(random)},
             {"parent_name_lastname", parent + " " + surname},
             {"parent_phone", mobile_phone(random)},
             {"class_id", cls["id"]},
             {"class_branch_id", class_branch["id"]},
             {"period_id", period["id"]},
             {"class", cls["id"]},
             {"class_branch", class_branch["id"]},
             {"active_period", period["id"]},
             {"email", "ogrenci" + std::to_string(branch.id * 100000 + i + 1) + "@ornek.com.tr"},
             {"registration_date", db::now_iso().substr(0, 10)},
             {"notification_permission", true},
             {"classes", {{"id", cls["id"]}, {"name", cls["name"]}}},
             {"classes_branch", {{"id", class_branch["id"]}, {"name", class_branch["name"]}}},
             {"period", {{"id", period["id"]}, {"name", period["name"]}}},
             {"registration_fee", 45000 + 2500 * static_cast<int>(random.below(9))}});
    }
    // Employees continue the same draws and identity counter as the students. Their job and major
    // fields are filled in later by seed_lessons_and_staff.
    for (int i = 0; i < branch.staff; ++i) {
        bool female = random.below(2) == 0;
        std::string name{female ? random.pick(female_names()) : random.pick(male_names())};
        std::string surname{random.pick(surnames())};
        db::records::insert(s, "employees", branch.id,
                            {{"name", name},
                             {"surname", surname},
                             {"name_lastname", name + " " + surname},
                             {"identity", identity_number(++identity_counter)},
                             {"title", std::string{random.pick(staff_titles())}},
                             {"phone", mobile_phone(random)},
                             {"is_active", true}});
    }
}

}  // namespace

// Spreads the counter over nine digits and appends two check digits. 7919 shares no factor with
// 900000000, so successive counters give different numbers. For n = 1 the nine digits are
// 100007919, the sums are odd 19 and even 8, the tenth digit is (133 - 8) % 10 = 5 and the last is
// 32 % 10 = 2, giving 10000791952.
std::string identity_number(std::uint64_t n) {
    std::string d = std::to_string(100000000 + (n * 7919) % 900000000);  // nine digits, first not 0
    int odd = 0, even = 0;
    // "Odd" and "even" count places from 1, so index 0 belongs to the odd sum.
    for (int i = 0; i < 9; ++i) (i % 2 == 0 ? odd : even) += d[static_cast<std::size_t>(i)] - '0';
    // In C++ the remainder of a negative number is negative, hence the + 10: sums of 1 and 36 give
    // -29, then -9, then 1.
    int tenth = ((odd * 7 - even) % 10 + 10) % 10;
    d.push_back(static_cast<char>('0' + tenth));
    // The last digit covers the first ten, so the tenth must already be appended.
    int sum = 0;
    for (char c : d) sum += c - '0';
    d.push_back(static_cast<char>('0' + sum % 10));
    return d;
}

// Expects a bank code of five decimal digits. With the "0" and sixteen account digits this makes
// 22 characters, and 26 with the country code and check digits.
std::string turkish_iban(std::string_view bank_code, std::uint64_t account) {
    char account_digits[32];
    // The account is padded with zeros to 16 digits; the remainder cuts off higher digits that
    // would make the IBAN too long.
    std::snprintf(account_digits, sizeof account_digits, "%016llu",
                  static_cast<unsigned long long>(account % 10000000000000000ULL));
    std::string bban = std::string{bank_code} + "0" + account_digits;
    // Check digits: bban, then "TR00" as numbers (T=29, R=27), mod 97.
    std::string numeric = bban + "292700";
    // The 28-digit number does not fit in 64 bits, so the remainder is carried along digit by
    // digit.
    int remainder = 0;
    for (char c : numeric) remainder = (remainder * 10 + (c - '0')) % 97;
    // Lies between 2 and 98, and small values are padded to two digits below. Bank 00010 with
    // account 2001 leaves 27, so the check digits are 71.
    int check = 98 - remainder;
    char check_digits[12];
    std::snprintf(check_digits, sizeof check_digits, "%02d", check);
    return "TR" + std::string{check_digits} + bban;
}

// Starts as an explicit array, so an empty list becomes [] and not null. The output holds the
// passwords in plain text.
nlohmann::json accounts_json(const std::vector<SeedAccount>& accounts) {
    auto list = nlohmann::json::array();
    for (const auto& account : accounts)
        list.push_back({{"email", account.email}, {"password", account.password}, {"role", account.role}});
    return list;
}

// Nothing is committed before the last step. The result carries the plain passwords, of which the
// database receives just the hashes, so this is the one chance to pass them on.
SeedResult seed_demo_data(db::Database& database, int main_branch_students) {
    SeedResult result;
    auto tx = database.transaction();
    auto company = [](std::string_view name, std::string_view district, bool maintenance) {
        return nlohmann::json{
            {"company_name", name}, {"is_maintance", maintenance},   {"web_site", "demo.kelvora.test"},
            {"stamp", ""},          {"tax_number", "1234567890"},    {"city", "İstanbul"},
            {"district", district}, {"contact_phone", "2165550000"}, {"is_specialized_academy", false}};
    };
    // The first institution heads its own group, but its id is not known until it is inserted. It
    // therefore starts with group 0 and is updated at once, before the other two join the group.
    auto main_id = insert_company(tx, 0, company("Kelvora Demo Koleji - Merkez Şube", "Üsküdar", false));
    tx.prepare("UPDATE companies SET group_id = ? WHERE id = ?").bind_all(main_id, main_id).run();
    auto second_id =
        insert_company(tx, main_id, company("Kelvora Demo Koleji - Kadıköy Şubesi", "Kadıköy", false));
    auto maintenance_id =
        insert_company(tx, main_id, company("Kelvora Demo Koleji - Ataşehir Şubesi", "Ataşehir", true));

    // Prefixes take in whole families of finance permissions, while the exact comparisons add
    // single ones. ROLE_REPORTS is compared exactly so that the other report permissions stay out.
    nlohmann::json finance_keys = nlohmann::json::array();
    for (auto key : k_all_permission_ids) {
        if (key.starts_with("ROLE_FINANCE") || key.starts_with("ROLE_CURRENT_ACCOUNTS") ||
            key.starts_with("ROLE_BALANCE_TRANSFER") || key == "ROLE_DASHBOARD" || key == "ROLE_REPORTS" ||
            key == "ROLE_REPORTS_FINANCE_REPORT" || key == "ROLE_ACCOUNT_SETTINGS")
            finance_keys.push_back(std::string{key});
    }
    auto admin_role = auth::ensure_builtin_roles(tx, main_id);
    auto finance_role = insert_role(tx, main_id, "Muhasebe", finance_keys);

    // `home` becomes the user's company_id and `branches` the user_branches rows. role_label is
    // for the returned account list; the permissions come from `role`.
    struct AccountSpec {
        std::string_view email, name, surname, role_label;
        std::int64_t role, home;
        bool two_factor;
        std::vector<std::int64_t> branches;
    };
    const AccountSpec specs[] = {
        {"yonetici@demo.kelvora.test",
         "Selin",
         "Aydemir",
         "Yönetici (tam yetki)",
         admin_role,
         main_id,
         false,
         {main_id, second_id, maintenance_id}},
        {"iki.adim@demo.kelvora.test",
         "Kaan",
         "Erdem",
         "Yönetici (iki adımlı giriş)",
         admin_role,
         main_id,
         true,
         {main_id, second_id}},
        {"muhasebe@demo.kelvora.test",
         "Derya",
         "Koç",
         "Muhasebe (yalnızca finans)",
         finance_role,
         main_id,
         false,
         {main_id}},
        {"bakim@demo.kelvora.test",
         "Tolga",
         "Uçar",
         "Bakımdaki şube kullanıcısı",
         admin_role,
         maintenance_id,
         false,
         {maintenance_id}},
    };
    for (const auto& spec : specs) {
        auto password = auth::random_password();
        insert_user(tx, spec.home, spec.email, password, spec.name, spec.surname, spec.role, spec.two_factor,
                    spec.branches);
        result.accounts.push_back({std::string{spec.email}, password, std::string{spec.role_label}});
    }
    result.invitation_code = auth::random_code(10, auth::CodeAlphabet::LettersAndDigits);
    tx.prepare("INSERT INTO invitation_codes (code) VALUES (?)").bind_all(result.invitation_code).run();

    // The fixed seed makes the random draws repeat from run to run. Both objects stay outside the
    // loop so that the branches do not start over with the same people and identity numbers.
    Random random{20261221};
    std::uint64_t identity_counter = 0;
    for (const Branch& branch : {Branch{main_id, main_branch_students, 60}, Branch{second_id, 240, 40},
                                 Branch{maintenance_id, 30, 8}}) {
        // Fresh vectors per branch keep students and applications tied to the classes and periods
        // of their own institution.
        std::vector<nlohmann::json> classes, class_branches, periods;
        seed_lookups(tx, branch.id, classes, class_branches, periods);
        seed_people(tx, random, branch, classes, class_branches, periods, identity_counter);
        seed_exam_applications(tx, branch.id, classes);
    }
    api::online_payments::seed(tx, main_id);
    seed_frame_data(tx, main_id, second_id);
    devices::seed_devices(tx, main_id, second_id);
    // Has to follow the branch loop, because it updates the employees and registrations inserted
    // there.
    result.student_password = seed_lessons_and_staff(tx, {main_id, second_id, maintenance_id});
    tx.commit();
    return result;
}

}  // namespace kelvora::seed
