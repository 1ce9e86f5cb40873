// The finance report's six views of the institution's collections.
//
// Per-student figures (the general grid, the class and branch summary, the debtors) come from the definite
// registrations and their payments, as the debt inquiry reads them, so a student's paid and remaining
// amounts agree with it to the kuruş. Figures over a range of days (by date, per month, per payment type,
// what a class collected in a range) come from the journal's payment movements, bucketed by Turkish day.
//
// Definitions:
//  - paid: the sum of the student's payments; remaining = fee - paid, never below zero (the debt inquiry's
//    remaining_debt); a debtor is a student whose remaining is above zero;
//  - collection_rate = collected / amount x 100 (0 when the amount is 0);
//  - avgMonthly = the year's total / 12, the twelve months of the chosen year.
#include "api/finance_common.h"
#include "api/money.h"
#include "api/registrations_common.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "ledger/turkish_time.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kelvora::api {

namespace {

using nlohmann::json;

// Serves six read-only views of fees and payments by loading whole sets of records and joining
// them in memory. Students and payments come from the stored records, while views over a range of
// days start from journal rows and reach the student through the payment's id. The handlers check
// their query first, then open one reader session and build maps from ids to rows, so each join is
// a lookup instead of another query. Sums stay in whole kuruş and become lira as the answer is
// written.
constexpr const char* k_report_area = "ROLE_REPORTS_FINANCE_REPORT";
// Indexed from zero, so March, month 3, is at index 2.
constexpr std::array<const char*, 12> k_months = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                                  "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};

// Missing, empty or unreadable text counts as zero, so one bad stored value does not fail a whole
// report.
ledger::Kurus kurus_of_text(const std::optional<std::string>& text) {
    if (!text || text->empty()) return 0;
    auto amount = money::parse(json(*text));
    return amount.ok() ? amount.kurus : 0;
}

// A missing id and a non-numeric one both become nullopt, which matches no id filter.
std::optional<std::int64_t> optional_id(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return http::parse_integer(*text);
}

// One definite registration. students_of fills the fields apart from paid, which the caller adds
// up.
struct Student {
    std::int64_t id = 0;
    std::string name;
    std::string identity;
    std::optional<std::int64_t> class_id, branch_id, period_id;
    std::string class_name, branch_name;
    // Zero both for a fee of zero and for one that is missing or unreadable; has_fee tells whether
    // something was stored.
    ledger::Kurus fee = 0;
    bool has_fee = false;
    // What this covers depends on who fills it: every payment in students_with_paid, but just the
    // chosen days in class_branch_summary. remaining_of follows whichever was used.
    ledger::Kurus paid = 0;
};

// The definite registrations of the institution, oldest first.
std::vector<Student> students_of(db::Session& session, std::int64_t company_id) {
    // The columns are read by position below, so a column added in the middle of this list shifts
    // the later reads. The order by id also decides the paging in general and the order of equal
    // debts in debtor_students.
    auto statement = session.prepare(
        "SELECT id, json_extract(data, '$.name_lastname'), json_extract(data, '$.identity'), "
        "json_extract(data, '$.class'), json_extract(data, '$.classes.name'), "
        "json_extract(data, '$.class_branch'), json_extract(data, '$.classes_branch.name'), "
        "json_extract(data, '$.active_period'), json_extract(data, '$.registration_fee') "
        "FROM records WHERE collection = ? AND company_id = ? AND json_extract(data, '$.state') = 'certain' "
        "ORDER BY id");
    statement.bind_all(std::string{k_registrations}, company_id);
    std::vector<Student> out;
    while (statement.step()) {
        Student student;
        student.id = statement.int64(0);
        student.name = statement.optional_text(1).value_or("");
        student.identity = statement.optional_text(2).value_or("");
        student.class_id = optional_id(statement.optional_text(3));
        student.class_name = statement.optional_text(4).value_or("");
        student.branch_id = optional_id(statement.optional_text(5));
        student.branch_name = statement.optional_text(6).value_or("");
        student.period_id = optional_id(statement.optional_text(7));
        auto fee = statement.optional_text(8);
        // Kept apart from the amount so that general can answer null for a registration without a
        // fee instead of showing zero.
        student.has_fee = fee.has_value() && !fee->empty();
        student.fee = kurus_of_text(fee);
        out.push_back(std::move(student));
    }
    return out;
}

// A payment as its own record states it. The day is the first ten characters of the record's
// transaction_date, whereas JournalPayment carries the journal's Turkish day.
struct PaymentRow {
    std::int64_t id = 0;
    std::int64_t registration_id = 0;
    ledger::Kurus amount = 0;
    std::string day;
    std::string note;
    std::string method;
};

// Every payment of the institution, in the order it was taken (day, then id).
std::vector<PaymentRow> payments_of(db::Session& session, std::int64_t company_id) {
    // Sorting by day and then id gives payments of the same day a fixed order, which general
    // passes on in each student's list.
    auto statement = session.prepare(
        "SELECT id, json_extract(data, '$.registration_id'), json_extract(data, '$.price_kurus'), "
        "json_extract(data, '$.price'), substr(json_extract(data, '$.transaction_date'), 1, 10), "
        "json_extract(data, '$.payment_note'), json_extract(data, '$.payment_method.name') "
        "FROM records WHERE collection = ? AND company_id = ? "
        "ORDER BY substr(json_extract(data, '$.transaction_date'), 1, 10), id");
    statement.bind_all(std::string{k_payments}, company_id);
    std::vector<PaymentRow> out;
    while (statement.step()) {
        PaymentRow row;
        row.id = statement.int64(0);
        row.registration_id = optional_id(statement.optional_text(1)).value_or(0);
        // The whole kuruş amount is preferred; the price text is parsed only when price_kurus is
        // missing or null.
        row.amount = statement.is_null(2) ? kurus_of_text(statement.optional_text(3)) : statement.int64(2);
        row.day = statement.optional_text(4).value_or("");
        row.note = statement.optional_text(5).value_or("");
        row.method = statement.optional_text(6).value_or("");
        out.push_back(std::move(row));
    }
    return out;
}

// Students with what their payments add up to.
std::vector<Student> students_with_paid(db::Session& session, std::int64_t company_id) {
    // The payments are read once and assigned through a map from registration id to position,
    // instead of one query per student. Payments whose registration is not among the definite ones
    // are skipped.
    auto students = students_of(session, company_id);
    std::map<std::int64_t, std::size_t> index;
    for (std::size_t i = 0; i < students.size(); ++i) index[students[i].id] = i;
    for (const auto& payment : payments_of(session, company_id))
        if (auto it = index.find(payment.registration_id); it != index.end())
            students[it->second].paid += payment.amount;
    return students;
}

// An overpayment gives zero, not a negative debt: a fee of 1000 with 1200 paid leaves 0. It
// therefore cannot hide what another student owes when the results are summed.
ledger::Kurus remaining_of(const Student& student) {
    return std::max<ledger::Kurus>(student.fee - student.paid, 0);
}

// A percentage with two decimals as a number (the panel shows one).
json percent(ledger::Kurus part, ledger::Kurus whole) {
    // A whole of zero or less gives 0, which avoids the division. Otherwise the ratio is scaled to
    // hundredths of a percent, rounded and scaled back: 1 of 3 gives 3333.33, then 3333, then
    // 33.33. The result can pass 100 when more was collected than was due.
    if (whole <= 0) return 0;
    return std::round(static_cast<double>(part) * 10000.0 / static_cast<double>(whole)) / 100.0;
}

// Takes the first ten characters as the day, so a value with a time after it is accepted. Either
// missing date gets the message that asks for both.
std::string required_day(const http::Call& call, const char* key) {
    auto text = trim(call.query.get(key).value_or(""));
    if (text.empty()) bad_request("Lütfen başlangıç ve bitiş tarihlerini seçin");
    auto day = text.substr(0, 10);
    if (!ledger::parse_day(day)) bad_request("Tarih geçersiz.");
    return day;
}

// Both days are already valid YYYY-MM-DD here, so comparing them as text gives calendar order. The
// same day twice is a range of one day.
std::pair<std::string, std::string> required_range(const http::Call& call) {
    auto start = required_day(call, "start_date");
    auto end = required_day(call, "end_date");
    if (start > end) bad_request("Başlangıç tarihi, bitiş tarihinden büyük olamaz");
    return {start, end};
}

// nullopt means that the filter was not given; text that is not a number is refused with the
// caller's message rather than ignored.
std::optional<std::int64_t> optional_query_id(const http::Call& call, const char* key, const char* message) {
    auto text = trim(call.query.get(key).value_or(""));
    if (text.empty()) return std::nullopt;
    auto id = http::parse_integer(text);
    if (!id) bad_request(message);
    return id;
}

// The payment movements of the journal in a range of Turkish days, with their payment's id.
struct JournalPayment {
    // The journal's source_id, which is the id of the payment record. It is the one link from a
    // movement to the student, the note and the method.
    std::int64_t payment_id = 0;
    // Signed by the movement's direction, so money going back out lowers the sums it is added to.
    ledger::Kurus amount = 0;
    std::string day;
};

// Both ends of the range are included. Rows are not grouped by payment, so a payment with several
// movements in the range comes back several times.
std::vector<JournalPayment> journal_payments(db::Session& session, std::int64_t company_id,
                                             const std::string& from, const std::string& to) {
    auto statement = session.prepare(
        "SELECT source_id, dir * amount_kurus, tr_day FROM money_movements "
        "WHERE company_id = ? AND kind = 'payment' AND tr_day BETWEEN ? AND ? ORDER BY tr_day, source_id, "
        "id");
    statement.bind_all(company_id, from, to);
    std::vector<JournalPayment> out;
    while (statement.step()) out.push_back({statement.int64(0), statement.int64(1), statement.text(2)});
    return out;
}

// --- the six calls ---

http::Response general(http::Call& call) {
    auto company_id = call.company_id();
    // Out-of-range paging values are pulled into range rather than refused: page 0 becomes 1 and
    // limit 0 becomes 1.
    auto page = std::max<std::int64_t>(call.query.integer("page").value_or(1), 1);
    auto limit = std::clamp<std::int64_t>(call.query.integer("limit").value_or(10), 1, 100000);
    auto period = optional_query_id(call, "periods", "Dönem geçersiz.");
    auto session = call.app.db().reader();
    auto students = students_of(session, company_id);
    // Runs before the paging, so pages are cut from the filtered students. A student without a
    // period is dropped once a period is asked for.
    if (period) std::erase_if(students, [&](const Student& student) { return student.period_id != period; });
    // Both bounds are capped at the number of students. With 25 students and a limit of 10, page 3
    // covers positions 20 to 24, and page 4 starts and ends at 25 and so is empty.
    auto first = std::min<std::size_t>(static_cast<std::size_t>((page - 1) * limit), students.size());
    auto last = std::min<std::size_t>(first + static_cast<std::size_t>(limit), students.size());
    std::map<std::int64_t, json> rows;
    // Seeding the map with this page's students lets the loop below skip other students' payments,
    // and gives a student without payments an empty list.
    for (auto i = first; i < last; ++i) rows[students[i].id] = json::array();
    for (const auto& payment : payments_of(session, company_id)) {
        auto it = rows.find(payment.registration_id);
        if (it == rows.end()) continue;
        it->second.push_back({{"id", payment.id},
                              {"price", money::lira(payment.amount)},
                              {"transaction_date", payment.day},
                              {"payment_note", payment.note}});
    }
    auto out = json::array();
    for (auto i = first; i < last; ++i) {
        const auto& student = students[i];
        // The payment list can be moved out because a registration id occurs once per page. A
        // missing fee is shown as null.
        out.push_back({{"id", student.id},
                       {"name_lastname", student.name},
                       {"registration_fee", student.has_fee ? money::lira(student.fee) : json(nullptr)},
                       {"payments", std::move(rows[student.id])}});
    }
    return http::Response::json(200, out);
}

http::Response by_date(http::Call& call) {
    auto company_id = call.company_id();
    auto [start, end] = required_range(call);
    auto class_id = optional_query_id(call, "class_id", "Sınıf geçersiz.");
    auto branch_id = optional_query_id(call, "branch_id", "Şube geçersiz.");
    auto session = call.app.db().reader();
    std::map<std::int64_t, Student> students;
    // Keyed by id because the loop below starts from the journal and has to find first the
    // payment, then its student.
    for (auto& student : students_of(session, company_id)) students[student.id] = std::move(student);
    std::map<std::int64_t, PaymentRow> payments;
    for (auto& payment : payments_of(session, company_id)) payments[payment.id] = std::move(payment);
    auto out = json::array();
    for (const auto& movement : journal_payments(session, company_id, start, end)) {
        auto payment = payments.find(movement.payment_id);
        // A movement whose payment record is gone, or whose student is not a definite
        // registration, is left out of this view.
        if (payment == payments.end()) continue;
        auto student = students.find(payment->second.registration_id);
        if (student == students.end()) continue;
        // When a class is asked for, a student without one does not match; the branch filter works
        // the same way.
        if (class_id && student->second.class_id != class_id) continue;
        if (branch_id && student->second.branch_id != branch_id) continue;
        // The day and amount come from the journal and the note from the payment record. The id is
        // the payment's, so it repeats if that payment has several movements in the range.
        out.push_back({{"id", movement.payment_id},
                       {"registration_info", {{"name_lastname", student->second.name}}},
                       {"class_info", {{"name", student->second.class_name}}},
                       {"branch_info", {{"name", student->second.branch_name}}},
                       {"transaction_date", movement.day},
                       {"price", money::lira(movement.amount)},
                       {"payment_note", payment->second.note}});
    }
    return http::Response::json(200, out);
}

http::Response class_branch_summary(http::Call& call) {
    auto company_id = call.company_id();
    auto [start, end] = required_range(call);
    auto session = call.app.db().reader();
    auto students = students_of(session, company_id);
    // Holds positions in the vector, so students must not be reordered or resized before the sums
    // below are done.
    std::map<std::int64_t, std::size_t> index;
    for (std::size_t i = 0; i < students.size(); ++i) index[students[i].id] = i;
    // What each student paid within the range, from the journal.
    std::map<std::int64_t, std::int64_t> payment_owner;
    // A journal row knows its payment but not the student, so this map supplies the step from
    // payment to registration.
    for (const auto& payment : payments_of(session, company_id))
        payment_owner[payment.id] = payment.registration_id;
    // Movements that lead to no definite registration add nothing.
    for (const auto& movement : journal_payments(session, company_id, start, end))
        if (auto owner = payment_owner.find(movement.payment_id); owner != payment_owner.end())
            if (auto it = index.find(owner->second); it != index.end())
                students[it->second].paid += movement.amount;

    struct Group {
        std::string class_name, branch_name;
        std::int64_t count = 0;
        ledger::Kurus amount = 0, collected = 0, remaining = 0;
    };
    // The names come first in the key so that the groups are listed by class and branch name, and
    // the ids follow so that two classes with the same name stay apart. Students without a class
    // or branch get an empty name and id 0, and share a group.
    std::map<std::tuple<std::string, std::string, std::int64_t, std::int64_t>, Group> groups;
    for (const auto& student : students) {
        auto& group = groups[{student.class_name, student.branch_name, student.class_id.value_or(0),
                              student.branch_id.value_or(0)}];
        group.class_name = student.class_name;
        group.branch_name = student.branch_name;
        group.count += 1;
        group.amount += student.fee;
        group.collected += student.paid;
        // Remaining amounts are summed student by student, after each is held at zero. With fees
        // of 1000 each and 1200 and 400 paid, the group remains at 600, not the 400 that its
        // amount minus its collected sum would give.
        group.remaining += remaining_of(student);
    }
    auto results = json::array();
    ledger::Kurus amount = 0, collected = 0, remaining = 0;
    for (const auto& [key, group] : groups) {
        amount += group.amount;
        collected += group.collected;
        remaining += group.remaining;
        results.push_back({{"class_name", group.class_name},
                           {"branch_name", group.branch_name},
                           {"student_count", group.count},
                           {"total_amount", money::lira(group.amount)},
                           {"total_collected", money::lira(group.collected)},
                           {"total_remaining", money::lira(group.remaining)},
                           {"collection_rate", percent(group.collected, group.amount)}});
    }
    // The overall rate is worked out from the summed amounts, not as an average of the group
    // rates: groups with 100 of 100 and 0 of 900 give 10, not 50.
    return http::Response::json(200, {{"results", results},
                                      {"summary",
                                       {{"totalAmount", money::lira(amount)},
                                        {"totalCollected", money::lira(collected)},
                                        {"totalRemaining", money::lira(remaining)},
                                        {"overallRate", percent(collected, amount)}}}});
}

http::Response debtor_students(http::Call& call) {
    auto company_id = call.company_id();
    ledger::Kurus min_debt = 0;
    // Left out or blank, the minimum is zero; text that cannot be read as an amount is refused.
    if (auto text = trim(call.query.get("min_debt").value_or("")); !text.empty()) {
        auto amount = money::parse(json(text));
        if (!amount.ok()) bad_request("Minimum borç tutarı geçersiz.");
        min_debt = amount.kurus;
    }
    auto session = call.app.db().reader();
    auto students = students_with_paid(session, company_id);
    // These point into students, which must outlive them and must not be resized while they are in
    // use.
    std::vector<const Student*> debtors;
    for (const auto& student : students) {
        auto remaining = remaining_of(student);
        // The minimum is inclusive. The separate test for above zero keeps out students who owe
        // nothing when the minimum is 0.
        if (remaining > 0 && remaining >= min_debt) debtors.push_back(&student);
    }
    // Largest debt first. The stable sort leaves equal debts in registration order, so repeated
    // calls list them alike.
    std::stable_sort(debtors.begin(), debtors.end(),
                     [](const Student* a, const Student* b) { return remaining_of(*a) > remaining_of(*b); });
    auto results = json::array();
    ledger::Kurus total = 0;
    for (const auto* student : debtors) {
        total += remaining_of(*student);
        results.push_back({{"id", student->id},
                           {"student_name", student->name},
                           {"identity_number", student->identity},
                           {"class_name", student->class_name},
                           {"branch_name", student->branch_name},
                           {"total_fee", money::lira(student->fee)},
                           {"total_paid", money::lira(student->paid)},
                           {"remaining_debt", money::lira(remaining_of(*student))}});
    }
    auto count = static_cast<ledger::Kurus>(debtors.size());
    // Halves up, in whole kuruş.
    auto average = count == 0 ? 0 : (total * 2 + count) / (count * 2);
    return http::Response::json(
        200,
        {{"results", results},
         {"summary",
          {{"totalDebtors", count}, {"totalDebt", money::lira(total)}, {"avgDebt", money::lira(average)}}}});
}

http::Response monthly_collection(http::Call& call) {
    auto company_id = call.company_id();
    auto year_text = trim(call.query.get("year").value_or(""));
    // A blank year means the current one, while unreadable text leaves year empty and is refused
    // below.
    auto year = year_text.empty() ? std::optional<std::int64_t>{static_cast<std::int64_t>(today().year)}
                                  : http::parse_integer(year_text);
    // The limits also keep the year at four digits, which the text comparison of days in
    // journal_payments depends on.
    if (!year || *year < 1900 || *year > 9999) bad_request("Yıl geçersiz.");
    auto session = call.app.db().reader();
    auto prefix = std::to_string(*year);
    std::array<std::int64_t, 12> counts{};
    std::array<ledger::Kurus, 12> amounts{};
    for (const auto& movement : journal_payments(session, company_id, prefix + "-01-01", prefix + "-12-31")) {
        // Takes the two month digits from the day: "2024-03-15" gives "03", then 3, then index 2.
        // The arrays are indexed without a check, so this relies on the journal's days being in
        // that form.
        auto month = std::stoi(movement.day.substr(5, 2)) - 1;
        // Counts movements, so a payment with more than one in the month counts more than once.
        counts[static_cast<std::size_t>(month)] += 1;
        amounts[static_cast<std::size_t>(month)] += movement.amount;
    }
    auto results = json::array();
    std::int64_t count = 0;
    ledger::Kurus total = 0;
    // Months without movements are listed too, with zeros, so the answer has twelve rows for any
    // year.
    for (std::size_t i = 0; i < 12; ++i) {
        count += counts[i];
        total += amounts[i];
        results.push_back({{"month", static_cast<int>(i) + 1},
                           {"month_name", k_months[i]},
                           {"payment_count", counts[i]},
                           {"total_amount", money::lira(amounts[i])}});
    }
    // The average is rounded to the nearest kuruş, halves up, in integers: a total of 30 gives (60
    // + 12) / 24 = 3 for an exact 2.5.
    return http::Response::json(200, {{"results", results},
                                      {"summary",
                                       {{"totalPayments", count},
                                        {"totalAmount", money::lira(total)},
                                        {"avgMonthly", money::lira((total * 2 + 12) / 24)}}}});
}

http::Response payment_types(http::Call& call) {
    auto company_id = call.company_id();
    auto [start, end] = required_range(call);
    auto session = call.app.db().reader();
    std::map<std::int64_t, std::string> method_of;
    // The journal query returns no payment method, so its name is taken from the payment record.
    for (const auto& payment : payments_of(session, company_id)) method_of[payment.id] = payment.method;
    std::map<std::string, std::pair<std::int64_t, ledger::Kurus>> by_type;
    std::int64_t count = 0;
    ledger::Kurus total = 0;
    for (const auto& movement : journal_payments(session, company_id, start, end)) {
        // A movement whose payment is not found gets an empty method name and shares a group with
        // payments that have none. It still counts here, so the total covers the journal's full
        // range, whereas by_date leaves such movements out.
        auto& entry = by_type[method_of[movement.payment_id]];
        entry.first += 1;
        entry.second += movement.amount;
        count += 1;
        total += movement.amount;
    }
    // A map stays ordered by its key, so the groups are copied out to be sorted by amount.
    std::vector<std::pair<std::string, std::pair<std::int64_t, ledger::Kurus>>> sorted(by_type.begin(),
                                                                                       by_type.end());
    // Largest amount first; types with equal amounts keep the map's name order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
    auto results = json::array();
    // Each share is rounded by itself, so they need not add up to 100: three equal types show
    // 33.33 each, 99.99 together.
    for (const auto& [type, figures] : sorted)
        results.push_back({{"payment_type", type},
                           {"payment_count", figures.first},
                           {"total_amount", money::lira(figures.second)},
                           {"percentage", percent(figures.second, total)}});
    return http::Response::json(
        200,
        {{"results", results}, {"summary", {{"totalPayments", count}, {"totalAmount", money::lira(total)}}}});
}

}  // namespace

// The six views share one permission, so access to one means access to the others.
void register_finance_reports(http::Router& router) {
    using http::needs;
    router.get("/report/finance/list", needs(k_report_area), general);
    router.get("/report/payments/by-date", needs(k_report_area), by_date);
    router.get("/report/finance/class-branch-summary", needs(k_report_area), class_branch_summary);
    router.get("/report/finance/debtor-students", needs(k_report_area), debtor_students);
    router.get("/report/finance/monthly-collection", needs(k_report_area), monthly_collection);
    router.get("/report/finance/payment-types", needs(k_report_area), payment_types);
}

}  // namespace kelvora::api
