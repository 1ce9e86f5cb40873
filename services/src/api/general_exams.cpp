// Written exams of a branch or of chosen students, their documents, and the
// grade and written evaluation each student gets (parents read them in the
// mobile application as soon as they are saved).

#include "api/homework_files.h"
#include "api/lessons_common.h"
#include "api/registrations_common.h"
#include "api/registry.h"
#include "app/app_context.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace kelvora::api {

namespace {

constexpr std::string_view k_exams = "general_exams";
constexpr std::string_view k_evaluations = "general_exam_evaluations";
// In bytes and with the markup included, since it is compared with size(); the evaluation limit
// below is in characters.
constexpr std::size_t k_max_description = 200000;
constexpr std::size_t k_max_evaluation = 5000;

// Decides for the helpers below whether the request is read as a form or as JSON.
bool is_multipart(const http::Call& call) {
    return call.request.header("content-type").starts_with("multipart/");
}

// A form field of a multipart body, or a JSON member, as text.
std::string field(const http::Call& call, std::string_view key) {
    // Absent, null and empty all come back as "", so callers cannot tell them apart and treat each
    // as not given.
    if (is_multipart(call)) return call.multipart().field(key).value_or("");
    const auto& body = call.body();
    if (!body.is_object() || !body.contains(key) || body[key].is_null()) return "";
    if (body[key].is_string()) return body[key].get<std::string>();
    if (body[key].is_boolean()) return body[key].get<bool>() ? "true" : "false";
    // Numbers, lists and objects become their JSON text: 45 gives "45" and [3,5] gives "[3,5]".
    // That lets the same parsing serve a form field and a JSON member, as chosen_students does.
    return body[key].dump();
}

// Zero, negative numbers and text that is no number all give nullopt, leaving the choice of error
// to the caller.
std::optional<std::int64_t> id_field(const http::Call& call, std::string_view key) {
    auto value = http::parse_integer(trim(field(call, key)));
    if (!value || *value <= 0) return std::nullopt;
    return value;
}

// Counts the characters outside tags after trimming: "<p>ab</p>" gives 2 and "<p> <br></p>" gives
// 0. This is how an editor's empty markup is told from a real description.
std::size_t visible_length(const std::string& html) {
    std::string text;
    bool in_tag = false;
    for (char c : html) {
        if (c == '<')
            in_tag = true;
        else if (c == '>')
            in_tag = false;
        else if (!in_tag)
            text.push_back(c);
    }
    return utf8_length(trim(text));
}

// The exam's date and time as the panel sends it (wall-clock time written as
// UTC), stored in one form: "2026-12-21T10:00:00.000Z".
std::optional<std::string> exam_date(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // sscanf returns how many numbers it read, and five are enough, so the seconds may be missing
    // and stay 0. "2026-12-21 10:00" stops the first pattern at the T after three numbers and is
    // then read by the second. Text after the matched part is not looked at, so no time zone shift
    // is applied.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) < 5 &&
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d", &y, &mo, &d, &h, &mi) < 5)
        return std::nullopt;
    // The month is tested before days_in_month is called with it, and || stops at the first
    // failure, so that call gets a month from 1 to 12. February 30 is refused here.
    if (y < 2000 || y > 2200 || mo < 1 || mo > 12 || d < 1 || d > plan::days_in_month(y, mo) || h < 0 ||
        h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    char stored[32];
    // After the range check the remainders change no value; they bound the width of each number.
    // The result is 24 characters plus the terminator, which fits the buffer.
    std::snprintf(stored, sizeof stored, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", y % 10000, mo % 100, d % 100,
                  h % 100, mi % 100, s % 100);
    return std::string{stored};
}

// A missing or malformed id and an id not found for this company end in the same 404. It takes a
// reader session as well as an open transaction.
nlohmann::json exam_or_404(db::Session& session, std::int64_t company_id, std::optional<std::int64_t> id) {
    auto exam = id ? db::records::find(session, k_exams, company_id, *id) : std::nullopt;
    if (!exam) throw http::ApiError(http::ApiErrorCode::NotFound, "Sınav bulunamadı.");
    return *exam;
}

// The chosen students of an individual exam: a JSON list of ids (or of
// {value} options), each a definite registration of the institution.
std::vector<std::int64_t> chosen_students(db::Session& session, std::int64_t company_id,
                                          const std::string& text) {
    if (trim(text).empty()) bad_request("Bireysel atama için kayıt ID gereklidir.");
    // With exceptions turned off, malformed text gives a discarded value, which is not an array
    // and so falls under the next check.
    auto chosen = nlohmann::json::parse(text, nullptr, false);
    if (!chosen.is_array()) bad_request("Bireysel atama için kayıt ID gereklidir.");
    std::vector<std::int64_t> ids;
    for (const auto& entry : chosen) {
        // Both forms may be mixed in one list: [12, {"value": 12}] passes and yields the single id
        // 12.
        auto id = entry.is_object() ? http::json_integer(entry.value("value", nlohmann::json()))
                                    : http::json_integer(entry);
        if (!id) bad_request("En az bir kayıt ID belirtmelisiniz.");
        auto student = db::records::find(session, k_registrations, company_id, *id);
        // Stricter than exam_students, which later drops just deleted registrations: a student
        // must be definite when chosen, but may change state afterwards and still stay on the
        // exam.
        if (!student || student->value("state", "") != "certain")
            bad_request(std::to_string(*id) + " numaralı kesin kayıtlı öğrenci bulunamadı.");
        // Duplicates are dropped and the order sent is kept.
        if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    }
    // Reached with "[]". An empty list must not be stored for an individual exam, because
    // exam_students reads an empty list as "go by the branch".
    if (ids.empty()) bad_request("En az bir kayıt ID belirtmelisiniz.");
    return ids;
}

// Name, description, date, duration and who the exam is for, checked, into record.
void apply_fields(const http::Call& call, db::Session& session, std::int64_t company_id,
                  nlohmann::json& record) {
    // Create passes a new record and update an empty set of changes. Each of these fields is
    // written on success, so an update must send them all again, not just the changed ones. A
    // refusal partway leaves nothing but the caller's in-memory object half filled.
    auto name = trim(field(call, "exam_name"));
    if (name.empty()) bad_request("Sınav adı belirtin.");
    if (utf8_length(name) > 250) bad_request("Sınav adı en fazla 250 karakter olabilir.");
    record["exam_name"] = name;
    auto description = field(call, "exam_description");
    // A description may be nothing but a picture: it has no visible text, yet the image tag lets
    // it through.
    if (visible_length(description) < 3 && description.find("<img") == std::string::npos)
        bad_request("Sınav açıklaması belirtin.");
    if (description.size() > k_max_description) bad_request("Sınav açıklaması çok uzun.");
    record["exam_description"] = description;
    auto date_text = trim(field(call, "exam_date"));
    if (date_text.empty()) bad_request("Lütfen sınav tarihini belirtin.");
    auto date = exam_date(date_text);
    if (!date) bad_request("Sınav tarihi geçersiz.");
    record["exam_date"] = *date;
    auto duration_text = trim(field(call, "duration_minutes"));
    // A JSON null already arrives as "", but a form can carry the word "null"; both mean an exam
    // without a set duration.
    if (duration_text.empty() || duration_text == "null") {
        record["duration_minutes"] = nullptr;
    } else {
        auto minutes = http::parse_integer(duration_text);
        // From one minute up to a full day, 1440 minutes.
        if (!minutes || *minutes < 1 || *minutes > 24 * 60) bad_request("Süre belirtin.");
        record["duration_minutes"] = *minutes;
    }
    // A JSON true and the form text "true" both arrive as "true". Anything else, a missing field
    // included, makes it a branch exam.
    bool individual = trim(field(call, "individual_assignment")) == "true";
    record["individual_assignment"] = individual;
    if (individual) {
        record["registration_id"] = chosen_students(session, company_id, field(call, "registration_id"));
        // Written out as nulls so that an update turning a branch exam into an individual one also
        // overwrites the old class and branch.
        record["class_id"] = nullptr;
        record["branch_id"] = nullptr;
        record["class"] = nullptr;
        record["branch"] = nullptr;
        return;
    }
    auto class_id = id_field(call, "class_id");
    auto cls = class_id ? db::records::find(session, k_classes, company_id, *class_id) : std::nullopt;
    if (!cls) bad_request("Sınıf belirtin.");
    auto branch_id = id_field(call, "branch_id");
    auto branch =
        branch_id ? db::records::find(session, k_class_branches, company_id, *branch_id) : std::nullopt;
    // The branch must belong to the class sent with it: branch 7 of class 3 is refused when class
    // 4 is named. By this point class_id is known to hold a value, since a missing class was
    // refused above.
    if (!branch || http::json_integer(branch->value("classes_id", nlohmann::json())) != *class_id)
        bad_request("Şube belirtin.");
    record["class_id"] = *class_id;
    record["branch_id"] = *branch_id;
    // The names are copied into the exam as they are at the time of saving.
    record["class"] = {{"id", *class_id}, {"name", cls->value("name", "")}};
    record["branch"] = {{"id", *branch_id}, {"name", branch->value("name", "")}};
    // The empty list replaces students chosen earlier and makes exam_students take the branch
    // path.
    record["registration_id"] = nlohmann::json::array();
}

// A JSON request gives an empty list, so an exam can be created without documents. The result
// holds pointers to the parts, not copies, for use while the request is being handled.
std::vector<const http::MultipartPart*> sent_files(const http::Call& call) {
    return is_multipart(call) ? call.multipart().files("documents")
                              : std::vector<const http::MultipartPart*>{};
}

// The students an exam is for: the chosen ones, or the branch's definite
// registrations in the institution's active period.
nlohmann::json exam_students(db::Session& session, std::int64_t company_id, const nlohmann::json& exam) {
    auto list = nlohmann::json::array();
    auto ids = exam.value("registration_id", nlohmann::json::array());
    // The stored list decides the path, not the individual_assignment flag.
    if (ids.is_array() && !ids.empty()) {
        for (const auto& id : ids) {
            auto key = http::json_integer(id);
            auto student = key ? db::records::find(session, k_registrations, company_id, *key) : std::nullopt;
            // Registrations that no longer exist or are marked deleted are left out silently, so
            // the result can be shorter than the stored list.
            if (student && student->value("state", "") != "deleted") list.push_back(*student);
        }
        return list;
    }
    auto branch = http::json_integer(exam.value("branch_id", nlohmann::json()));
    // With neither students nor a branch there is nobody to list.
    if (!branch) return list;
    db::ListQuery query;
    query.limit = db::records::k_max_page_size;
    query.order = db::SortOrder::Ascending;
    query.filters = {{"state", "certain"}, {"class_branch", std::to_string(*branch)}};
    // The period is looked up on each call instead of being stored with the exam, so a branch
    // exam's students follow the active period. When no period is active, no period filter is
    // added.
    for (const auto& period : db::records::all(session, "periods", company_id))
        if (period.value("is_active", false)) query.filters.emplace_back("period_id", period["id"].dump());
    return db::records::list_every(session, k_registrations, company_id, query);
}

// Keyed by registration id for lookup per student. Rows without a usable id are skipped, and if a
// student had two rows the later one read would win; evaluation_save keeps to one by refusing a
// second create.
std::map<std::int64_t, nlohmann::json> evaluations_by_student(db::Session& session, std::int64_t company_id,
                                                              std::int64_t exam_id) {
    std::map<std::int64_t, nlohmann::json> out;
    for (auto& row : records_where(session, k_evaluations, company_id, "exam_id", std::to_string(exam_id)))
        if (auto who = http::json_integer(row.value("registration_id", nlohmann::json())))
            out[*who] = std::move(row);
    return out;
}

// Gives null when the user's row is gone, so an old evaluation can still be listed.
nlohmann::json evaluator_of(db::Session& session, std::int64_t user_id) {
    auto row = session.prepare("SELECT name, surname FROM users WHERE id = ?");
    row.bind_all(user_id);
    if (!row.step()) return nullptr;
    return {{"name", row.text(0)}, {"surname", row.text(1)}};
}

// --- exams ---

http::Response exam_list(http::Call& call) {
    auto company_id = call.company_id();
    db::ListQuery query;
    // A page or limit outside its range is ignored and the query's default stays. A limit above
    // 1000 is cut to 1000 rather than refused.
    if (auto page = call.query.integer("page"); page && *page > 0 && *page < 1'000'000) query.page = *page;
    if (auto limit = call.query.integer("limit"); limit && *limit > 0)
        query.limit = std::min<std::int64_t>(*limit, 1000);
    // Descending unless exactly "asc" is asked for.
    query.order =
        call.query.get("sortBy").value_or("") == "asc" ? db::SortOrder::Ascending : db::SortOrder::Descending;
    auto session = call.app.db().reader();
    http::Response response;
    // The page is put into the body as text directly, without building a JSON object for each
    // exam.
    response.body = db::records::list_text(session, k_exams, company_id, query).envelope();
    return response;
}

http::Response exam_create(http::Call& call) {
    auto company_id = call.company_id();
    nlohmann::json record{{"created_by", call.identity().user_id}};
    // Opened before the checks because apply_fields looks up students, classes and branches
    // through it.
    auto tx = call.app.db().transaction();
    apply_fields(call, tx, company_id, record);
    // Placed after apply_fields so that a form refused for its fields stores no documents.
    auto addresses =
        homework_files::store(call, company_id, sent_files(call), homework_files::Kinds::Documents);
    record["documents"] = addresses;
    auto created = db::records::insert(tx, k_exams, company_id, record);
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"data", created}});
}

http::Response exam_update(http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    // The exam is looked up before the fields are checked, so an unknown id answers 404 whatever
    // else was sent.
    auto current = exam_or_404(tx, company_id, id_field(call, "id"));
    nlohmann::json changes = nlohmann::json::object();
    apply_fields(call, tx, company_id, changes);
    // Only addresses this service gave out for the institution: a document
    // list naming anything else could point parents at any page or file.
    nlohmann::json documents = nlohmann::json::array();
    // The list sent replaces the stored one. In JSON, leaving it out or sending null saves the
    // exam with no documents, so a client must send back the addresses it wants to keep. A form
    // without the field is refused instead, because empty text does not parse to a list.
    auto sent = is_multipart(call) ? nlohmann::json::parse(field(call, "documents"), nullptr, false)
                                   : call.body().value("documents", nlohmann::json::array());
    if (sent.is_null()) sent = nlohmann::json::array();
    if (!sent.is_array()) bad_request("Doküman listesi geçersiz.");
    for (const auto& address : sent) {
        // The type is tested first, since get<std::string>() throws on a value that is not a
        // string.
        if (!address.is_string() ||
            !homework_files::is_own_address(call, company_id, address.get<std::string>()))
            bad_request("Doküman adresi bu kuruma ait değil.");
        documents.push_back(address);
    }
    changes["documents"] = documents;
    auto updated = db::records::update(tx, k_exams, company_id, current["id"].get<std::int64_t>(), changes);
    tx.commit();
    return http::Response::json(200, {{"success", true}, {"data", *updated}});
}

// Stores files and returns the result without touching an exam. The addresses become part of one
// when the client sends them in the document list of exam_update, which checks them again.
http::Response documents_upload(http::Call& call) {
    auto company_id = call.company_id();
    auto files = sent_files(call);
    if (files.empty()) bad_request("Doküman ekleyin.");
    return http::Response::json(
        200, homework_files::store(call, company_id, files, homework_files::Kinds::Documents));
}

http::Response exam_delete(http::Call& call) {
    auto company_id = call.company_id();
    // The evaluations and the exam go in one transaction, so neither removal is committed without
    // the other.
    auto tx = call.app.db().transaction();
    auto exam = exam_or_404(tx, company_id, positive_id(call.body(), "id"));
    auto id = exam["id"].get<std::int64_t>();
    // Parents stop seeing the evaluations with the exam.
    for (const auto& row : records_where(tx, k_evaluations, company_id, "exam_id", std::to_string(id)))
        db::records::remove(tx, k_evaluations, company_id, row["id"].get<std::int64_t>());
    db::records::remove(tx, k_exams, company_id, id);
    tx.commit();
    return http::Response::json(200, {{"success", true}});
}

// --- evaluations ---

http::Response evaluation_list(http::Call& call) {
    // The call names only the exam: the institution is the caller's own.
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto exam = exam_or_404(session, company_id, call.query.integer("exam_id"));
    // Read once for the whole exam and then matched in memory, instead of one query per student.
    auto evaluations = evaluations_by_student(session, company_id, exam["id"].get<std::int64_t>());
    // Remembers evaluators for this response: thirty students graded by one teacher cost a single
    // user query.
    std::map<std::int64_t, nlohmann::json> evaluators;
    auto students = nlohmann::json::array();
    // The student list leads, so an evaluation whose student is no longer among the exam's
    // students does not appear.
    for (const auto& student : exam_students(session, company_id, exam)) {
        auto sid = student["id"].get<std::int64_t>();
        nlohmann::json evaluation = nullptr;
        if (auto found = evaluations.find(sid); found != evaluations.end()) {
            auto row = found->second;
            if (auto who = http::json_integer(row.value("evaluator_id", nlohmann::json()))) {
                // try_emplace adds a null entry and reports whether it was new, so the query runs
                // on the first meeting only. A user that isn't found stays cached as null and is
                // not asked for again.
                auto [cached, fresh] = evaluators.try_emplace(*who);
                if (fresh) cached->second = evaluator_of(session, *who);
                row["evaluator"] = cached->second;
            }
            // A student's evaluation is sent as a list of one, or as null when there is none.
            evaluation = nlohmann::json::array({row});
        }
        students.push_back({{"id", sid},
                            {"unique_id", student.value("unique_id", nlohmann::json())},
                            {"name_lastname", student.value("name_lastname", "")},
                            {"evaluation", evaluation}});
    }
    exam["students"] = students;
    return http::Response::json(200, exam);
}

// A grade: a number above 0 and at most 100, with at most ten decimals. The
// parents' application reads 0 as "not graded", so 0 is refused.
double checked_note(const nlohmann::json& body) {
    auto value = body.is_object() ? body.value("evaluation_note", nlohmann::json()) : nlohmann::json();
    // A JSON number is turned back into text so that numbers and strings go through the same digit
    // check: 85.5 and "85,5" both end as 85.5. A number that prints with an exponent is refused at
    // the letter.
    std::string text =
        value.is_number() ? value.dump() : trim(text_field(body, "evaluation_note").value_or(""));
    if (value.is_string()) text = trim(value.get<std::string>());
    if (text.empty()) bad_request("Lütfen not ve değerlendirme alanlarını doldurunuz.");
    // The minus sign is stepped over so that "-5" reaches the message about being below 0 instead
    // of the one about not being a number.
    std::size_t i = text[0] == '-' ? 1 : 0;
    std::size_t digits = 0, decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            (point ? decimals : digits) += 1;
        else if ((c == '.' || c == ',') && !point)
            point = true;
        else
            bad_request("Not bir sayı olmalıdır.");
    }
    // Digits are needed before the point, and after it if there is one: ".5" and "85." are both
    // refused, as are seven digits before the point.
    if (digits == 0 || digits > 6 || decimals > 10 || (point && decimals == 0))
        bad_request("Not bir sayı olmalıdır.");
    // The decimal comma was accepted above but strtod would stop at it, reading "85,5" as 85.
    std::replace(text.begin(), text.end(), ',', '.');
    double note = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(note)) bad_request("Not bir sayı olmalıdır.");
    if (note < 0) bad_request("Not 0'dan küçük olamaz");
    if (note > 100) bad_request("Not 100'den büyük olamaz");
    // Also catches "0,00" and "-0", which compare equal to zero.
    if (note == 0) bad_request("Not 0 olamaz; lütfen 0'dan büyük bir not girin.");
    return note;
}

// Accepts true, a whole number other than 0, and the texts "true" and "1". Null, fractions, lists
// and other texts count as false.
bool truthy(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<std::int64_t>() != 0;
    if (value.is_string()) return value.get<std::string>() == "true" || value.get<std::string>() == "1";
    return false;
}

// Builds the handler for both saving routes. The checks of grade, text, exam and student are
// shared, and the captured flag decides at the end between inserting a new row and changing the
// stored one.
http::Handler evaluation_save(bool update) {
    return [update](http::Call& call) {
        auto company_id = call.company_id();
        const auto& body = call.body();
        auto note = checked_note(body);
        auto description = trim(text_field(body, "evaluation_description").value_or(""));
        if (description.empty()) bad_request("Lütfen not ve değerlendirme alanlarını doldurunuz.");
        if (utf8_length(description) > k_max_evaluation)
            bad_request("Değerlendirme en fazla 5000 karakter olabilir.");
        // Leaving the field out finalises the evaluation, which locks it; a draft must send false.
        // An explicit null counts as false.
        bool finalized = !body.contains("is_finalized") || truthy(body["is_finalized"]);
        auto tx = call.app.db().transaction();
        auto exam = exam_or_404(tx, company_id, positive_id(body, "exam_id"));
        auto exam_id = exam["id"].get<std::int64_t>();
        auto student = positive_id(body, "registration_id");
        // Taken from the same function the evaluation list uses, so a student can be graded
        // exactly when the page shows them.
        std::set<std::int64_t> allowed;
        for (const auto& s : exam_students(tx, company_id, exam)) allowed.insert(s["id"].get<std::int64_t>());
        if (!student || !allowed.contains(*student))
            bad_request("Öğrenci bu sınavın öğrencileri arasında değil.");
        // Looked up by exam and student rather than by the id sent: create uses the result to
        // refuse a second evaluation, update to make sure the id belongs to this very student and
        // exam.
        auto existing = evaluations_by_student(tx, company_id, exam_id);
        auto stored = existing.find(*student);
        // The evaluator is whoever is signed in; what the request names is not trusted.
        nlohmann::json fields{{"exam_id", exam_id},
                              {"registration_id", *student},
                              {"company_id", company_id},
                              {"evaluation_note", note},
                              {"evaluation_description", description},
                              {"evaluator_id", call.identity().user_id},
                              {"is_finalized", finalized}};
        nlohmann::json saved;
        if (!update) {
            if (stored != existing.end()) bad_request("Bu öğrencinin değerlendirmesi zaten kayıtlı.");
            saved = db::records::insert(tx, k_evaluations, company_id, fields);
        } else {
            auto id = positive_id(body, "id");
            // The order matters: the row and the id are dereferenced only after both are known to
            // exist. An id of another student's evaluation answers 404.
            if (stored == existing.end() || !id || stored->second["id"].get<std::int64_t>() != *id)
                throw http::ApiError(http::ApiErrorCode::NotFound, "Değerlendirme bulunamadı.");
            const auto& row = stored->second;
            // Tests the stored state, not the one sent, so a request with is_finalized false
            // cannot reopen a locked evaluation.
            if (truthy(row.value("is_finalized", nlohmann::json(false)))) {
                // A finalised evaluation is locked: saving it again as it is changes
                // nothing (and keeps who graded it); a different grade or text is refused.
                bool same = std::abs(row.value("evaluation_note", 0.0) - note) < 1e-9 &&
                            row.value("evaluation_description", "") == description;
                // The grades are compared with a small tolerance because they are floating-point
                // numbers. The text must match exactly, after the trimming done above.
                if (!same) bad_request("Tamamlanmış bir değerlendirme değiştirilemez.");
                tx.commit();
                return http::Response::json(200, {{"success", true}, {"data", row}});
            }
            // The fields include the evaluator, so a draft passes to whoever saved it last. It
            // becomes locked if this save finalises it.
            saved = *db::records::update(tx, k_evaluations, company_id, *id, fields);
        }
        tx.commit();
        return http::Response::json(200, {{"success", true}, {"data", saved}});
    };
}

}  // namespace

void register_general_exams(http::Router& router) {
    using http::Action;
    using http::needs;
    constexpr std::string_view area = "ROLE_EXAMS";
    router.get("/exam/general/list", needs(area), exam_list);
    // The form carries the documents themselves, hence the upload limit. The update route below
    // does without it because it takes addresses of documents stored earlier.
    router.post("/exam/general/create", needs(area, Action::Create), exam_create, http::k_upload_body_limit);
    router.post("/exam/general/update", needs(area, Action::Edit), exam_update);
    router.post("/exam/general/documents/update", http::needs_any({"ROLE_EXAMS_CREATE", "ROLE_EXAMS_EDIT"}),
                documents_upload, http::k_upload_body_limit);
    router.post("/exam/general/delete", needs(area, Action::Delete), exam_delete);
    // These are the two routes that store uploaded files.
    router.on_work_pool("POST", "/exam/general/create");
    router.on_work_pool("POST", "/exam/general/documents/update");
    // The evaluation page has a right of its own.
    router.get("/exam/general/evaluation/list", needs("ROLE_EXAMS_GENERAL"), evaluation_list);
    // Both routes need the same right and share one handler builder; the flag alone tells them
    // apart.
    router.post("/exam/general/evaluation/create", needs("ROLE_EXAMS_GENERAL"), evaluation_save(false));
    router.post("/exam/general/evaluation/update", needs("ROLE_EXAMS_GENERAL"), evaluation_save(true));
}

}  // namespace kelvora::api
