/*
 * Handles the staff list of a company and the branches of study its staff teach. A write checks
 * the body, applies it inside one transaction and commits just before answering, so a check that
 * throws leaves nothing stored. Employee rows carry copies of their job name and major name next
 * to the ids, which lets a list be shown without lookups. The copied major name is why renaming a
 * major also rewrites employees, and why a major still in use cannot be deleted. Jobs are a fixed
 * table in the code, while majors are records of the company.
 */
#include "api/lessons_common.h"
#include "app/app_context.h"
#include "auth/identity_number.h"

#include <array>

namespace kelvora::api {

namespace {

constexpr std::string_view k_employees = "employees";
constexpr std::string_view k_majors = "majors";

// A duty that can be given to an employee. Both the id and the name are written into the employee
// row, so changing an entry here does not alter rows already saved.
struct Job {
    std::int64_t id;
    const char* name;
};
// Duty 1 is the teacher: the timetable offers only those for lessons.
constexpr std::array<Job, 6> k_jobs{{{1, "Öğretmen"},
                                     {2, "Müdür"},
                                     {3, "Müdür Yardımcısı"},
                                     {4, "İdari Personel"},
                                     {5, "Muhasebe"},
                                     {6, "Destek Personeli"}}};

// Scans the fixed table. An absent id matches nothing and gives nullptr, just as an unknown one
// does, so callers need one test for both. The pointer refers to static storage and stays valid.
const Job* job_of(std::optional<std::int64_t> id) {
    for (const auto& job : k_jobs) {
        if (id && job.id == *id) return &job;
    }
    return nullptr;
}

// An absent field becomes an empty string, so the callers' empty checks cover missing and blank
// input alike.
std::string text_of(const nlohmann::json& body, std::string_view key) {
    return trim(text_field(body, key).value_or(""));
}

// Keeps ASCII digits only, so spaces, brackets and a plus sign vanish: "0500 000 00 01" becomes
// "05000000001".
std::string digits_of(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') out.push_back(c);
    }
    return out;
}

// The caller supplies the message for an empty value, since name and surname word it differently.
// The limits are inclusive, 2 to 50, and use utf8_length rather than size() because Turkish
// letters take more than one byte.
void check_name(const std::string& text, const char* missing) {
    if (text.empty()) bad_request(missing);
    if (utf8_length(text) < 2) bad_request("Minimum 2 karakter girin");
    if (utf8_length(text) > 50) bad_request("Maksimum 50 karakter girin");
}

// The employee fields of a create or update body, checked.
nlohmann::json employee_fields(db::Session& session, std::int64_t company_id, const nlohmann::json& body) {
    // The checks run in form order and the first failure ends the request, so a user sees one
    // message at a time.
    auto name = text_of(body, "name");
    check_name(name, "Lütfen adı belirtin.");
    auto surname = text_of(body, "surname");
    check_name(surname, "Lütfen soyadı belirtin.");
    auto identity = text_of(body, "identity");
    if (identity.empty()) bad_request("T.C Kimlik numarası zorunludur.");
    if (!auth::is_valid_identity_number(identity)) bad_request("Geçerli bir T.C. kimlik numarası girin.");
    auto phone = digits_of(text_of(body, "phone"));
    // Numbers are stored as ten digits without the leading zero: "05000000001" has 11 digits and
    // becomes "5000000001". With a country code, as in "905000000001", there are 12 digits;
    // nothing is stripped and the size check refuses it.
    if (phone.size() == 11 && phone[0] == '0') phone.erase(0, 1);
    if (phone.size() != 10) bad_request("Lütfen geçerli bir telefon numarası girin.");
    auto email = text_of(body, "email");
    if (!email.empty() && !looks_like_email(email)) bad_request("Geçersiz email adresi girdiniz");
    // The null test must stay ahead of the use of job below, where its id and name are copied into
    // the row.
    const Job* job = job_of(positive_id(body, "job_id"));
    if (!job) bad_request("Lütfen görev seçin.");
    // The major starts out as null with an empty name, so a body without a major clears the one an
    // employee had when it is used for an update.
    nlohmann::json fields{
        {"name", name},         {"surname", surname},    {"name_lastname", name + " " + surname},
        {"identity", identity}, {"phone", phone},        {"email", email},
        {"job_id", job->id},    {"job_name", job->name}, {"major_id", nullptr},
        {"major_name", ""}};
    // The name is read from the stored major, not from the body, so id and name agree. The lookup
    // is by company, so an id that is not among this company's majors is refused.
    if (auto major_id = positive_id(body, "major_id")) {
        auto major = db::records::find(session, k_majors, company_id, *major_id);
        if (!major) bad_request("Branş bulunamadı.");
        fields["major_id"] = *major_id;
        fields["major_name"] = (*major)["name"];
    }
    // Copied only when it is a real boolean. Otherwise the key stays out, which lets create put in
    // its own default and keeps an update from sending a value for it.
    if (body.contains("is_active") && body["is_active"].is_boolean()) fields["is_active"] = body["is_active"];
    return fields;
}

// Refuses an identity number held by another employee of the company. There is no filter on
// is_active, so a deactivated employee still holds their number. The row named by except_id is
// passed over: employee 7 saved again with an unchanged number finds only itself and is accepted.
// Call it in the transaction that does the write.
void check_unique_identity(db::Session& session, std::int64_t company_id, const std::string& identity,
                           std::int64_t except_id) {
    db::ListQuery query;
    query.filters.emplace_back("identity", identity);
    for (const auto& row : db::records::list(session, k_employees, company_id, query).results) {
        if (row["id"] != except_id) bad_request("Bu T.C. kimlik numarasıyla kayıtlı bir personel zaten var.");
    }
}

// A body without a usable id gets the same 404 as an id that is not found. Throws before anything
// is written, and otherwise returns the current row.
nlohmann::json employee_or_404(db::Session& session, std::int64_t company_id, const nlohmann::json& body) {
    auto id = positive_id(body, "id");
    auto row = id ? db::records::find(session, k_employees, company_id, *id) : std::nullopt;
    if (!row) throw http::ApiError(http::ApiErrorCode::NotFound, "Personel bulunamadı.");
    return *row;
}

// The whole staff list as a bare array: the timetable builder and the finance
// lookups read it so.
http::Response employees_list(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    return http::Response::json(200, db::records::all(session, k_employees, company_id));
}

// Stores a new employee in two steps, because the staff number is built from the id that the
// insert hands out. For id 42 the second step writes "PRS42". Both steps share the transaction, so
// no committed row lacks its number.
http::Response employee_create(http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    auto fields = employee_fields(tx, company_id, call.body());
    // Ids in use are positive, so 0 exempts no row.
    check_unique_identity(tx, company_id, fields["identity"], 0);
    if (!fields.contains("is_active")) fields["is_active"] = true;
    auto created = db::records::insert(tx, k_employees, company_id, fields);
    auto id = created["id"].get<std::int64_t>();
    created =
        *db::records::update(tx, k_employees, company_id, id, {{"unique_id", "PRS" + std::to_string(id)}});
    tx.commit();
    return http::Response::json(200, created);
}

// The employee is looked up before the fields are checked, so an unknown id answers 404 even when
// the rest of the body is bad. The body must carry the full set of required fields, not just the
// changed ones.
http::Response employee_update(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto tx = call.app.db().transaction();
    auto current = employee_or_404(tx, company_id, body);
    auto id = current["id"].get<std::int64_t>();
    auto fields = employee_fields(tx, company_id, body);
    check_unique_identity(tx, company_id, fields["identity"], id);
    auto updated = db::records::update(tx, k_employees, company_id, id, fields);
    tx.commit();
    return http::Response::json(200, *updated);
}

// Staff are never removed: timetables and grades keep naming them.
http::Response employee_deactivate(http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    auto current = employee_or_404(tx, company_id, call.body());
    // Only the flag is sent. The way back is an update whose body has is_active set to true.
    auto updated = db::records::update(tx, k_employees, company_id, current["id"].get<std::int64_t>(),
                                       {{"is_active", false}});
    tx.commit();
    return http::Response::json(200, *updated);
}

// Built from the fixed table without touching the database, so each company gets the same list in
// the same order.
http::Response jobs_list(http::Call& call) {
    (void)call.company_id();
    auto list = nlohmann::json::array();
    for (const auto& job : k_jobs) list.push_back({{"id", job.id}, {"name", job.name}});
    return http::Response::json(200, list);
}

// --- majors (branches of study) ---

std::string major_name(const nlohmann::json& body) {
    auto name = text_of(body, "name");
    if (name.empty()) bad_request("Branş adı belirtin.");
    if (utf8_length(name) > 100) bad_request("En fazla 100 karakter belirtebilirsiniz.");
    return name;
}

// Works as employee_or_404 does, for majors. Update and delete call it inside their own
// transaction, so the row they go on to change is the one that was found.
nlohmann::json major_or_404(db::Session& session, std::int64_t company_id, const nlohmann::json& body) {
    auto id = positive_id(body, "id");
    auto row = id ? db::records::find(session, k_majors, company_id, *id) : std::nullopt;
    if (!row) throw http::ApiError(http::ApiErrorCode::NotFound, "Branş bulunamadı.");
    return *row;
}

http::Response majors_list(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    return http::Response::json(200, db::records::all(session, k_majors, company_id));
}

// The name is checked before the transaction is opened, so a bad name costs no database work.
http::Response major_create(http::Call& call) {
    auto company_id = call.company_id();
    auto name = major_name(call.body());
    auto tx = call.app.db().transaction();
    auto created = db::records::insert(tx, k_majors, company_id, {{"name", name}});
    tx.commit();
    return http::Response::json(200, created);
}

// Renames a major and carries the new name into the employees that point to it. Both belong in one
// transaction, or a failure halfway would leave staff showing the old name.
http::Response major_update(http::Call& call) {
    auto company_id = call.company_id();
    auto name = major_name(call.body());
    auto tx = call.app.db().transaction();
    auto current = major_or_404(tx, company_id, call.body());
    auto id = current["id"].get<std::int64_t>();
    auto updated = db::records::update(tx, k_majors, company_id, id, {{"name", name}});
    db::ListQuery query;
    query.limit = 5000;
    // Matches on the id and not on the old name, so another major that happens to share the name
    // is left alone.
    query.filters.emplace_back("major_id", std::to_string(id));
    for (const auto& employee : db::records::list(tx, k_employees, company_id, query).results)
        db::records::update(tx, k_employees, company_id, employee["id"].get<std::int64_t>(),
                            {{"major_name", name}});
    tx.commit();
    return http::Response::json(200, *updated);
}

// Deletes a major only when no employee refers to it. With 3 linked employees the request fails
// with a message naming the major and the count, and the row stays.
http::Response major_delete(http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    auto current = major_or_404(tx, company_id, call.body());
    auto id = current["id"].get<std::int64_t>();
    // Counted in the same transaction as the removal. Without this test employees would keep a
    // major_id that leads nowhere.
    if (auto used = count_linked(tx, k_employees, company_id, "major_id", id); used > 0)
        bad_request("\"" + current.value("name", "") + "\" branşı silinemez: " + std::to_string(used) +
                    " personel bağlı. Önce personelin branşını değiştirin.");
    db::records::remove(tx, k_majors, company_id, id);
    tx.commit();
    return http::Response::json(200, {{"success", true}});
}

}  // namespace

// Reading the lists asks only for a signed-in user, while writes need the matching action on the
// role. Deactivating counts as the Delete action, although the row remains.
void register_employees(http::Router& router) {
    using http::Access;
    using http::Action;
    using http::needs;
    router.get("/employees/list", Access::Authenticated, employees_list);
    router.post("/employees/create", needs("ROLE_EMPLOYEES", Action::Create), employee_create);
    router.post("/employees/update", needs("ROLE_EMPLOYEES", Action::Edit), employee_update);
    router.post("/employees/deactivate", needs("ROLE_EMPLOYEES", Action::Delete), employee_deactivate);
    router.get("/employees/jobs", Access::Authenticated, jobs_list);
    router.get("/majors/list", Access::Authenticated, majors_list);
    router.post("/majors/create", needs("ROLE_MAJORS", Action::Create), major_create);
    router.post("/majors/update", needs("ROLE_MAJORS", Action::Edit), major_update);
    router.post("/majors/delete", needs("ROLE_MAJORS", Action::Delete), major_delete);
}

}  // namespace kelvora::api
