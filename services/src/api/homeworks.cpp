/*
 * Carries a homework from creation through students' uploads to grading, and lists it with figures
 * computed on each read. Homeworks, submissions and grades are separate JSON collections tied
 * together by homework_id and registration_id, and looked up within one company. Changes to them
 * run in a transaction that is committed last, after the input checks. Staff handlers rely on the
 * role named at registration, while the student handlers first turn a bearer token into a
 * registration. On both sides a homework belongs to its chosen registrations if it has any,
 * otherwise to its branch.
 */
#include "api/homework_files.h"
#include "api/lessons_common.h"
#include "api/notices.h"
#include "api/registrations_common.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "app/turkish_time.h"
#include "auth/passwords.h"
#include "auth/tokens.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

namespace kelvora::api {

namespace {

constexpr std::string_view k_submissions = "homework_submissions";
constexpr std::string_view k_grades = "homework_grades";
// Compared with the byte size of the HTML, markup included, unlike the minimum length, which looks
// at visible text.
constexpr std::size_t k_max_details = 200000;

// Turkey keeps UTC+3 all year.
constexpr std::int64_t k_turkey_offset_seconds = 3 * 3600;

std::string turkish_today() {
    // Shifting the clock and then formatting it as UTC makes the result independent of the
    // server's time zone. At 22:30 UTC on 1 March this gives 2 March.
    auto now =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) + k_turkey_offset_seconds;
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

// A deadline as the panel sends it: the wall-clock date and time written as
// UTC ("2026-12-21T10:00:00.000Z" is 10:00 on the school's clock), so its day
// is the calendar day the "not in the past" rule compares with today in Turkey.
struct Deadline {
    std::string stored;
    // The first ten characters of stored. Year, month and day have fixed widths, so comparing two
    // of these as text orders them by date.
    std::string day;
};

std::optional<Deadline> parse_deadline(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Five numbers are enough, so seconds may be missing and stay 0: "2026-12-21T10:00" is read as
    // 10:00:00. A text with a space instead of T stops the first pattern after three numbers and
    // is taken by the second. A fraction or zone suffix is not read.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) < 5 &&
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d", &y, &mo, &d, &h, &mi) < 5)
        return std::nullopt;
    // The conditions run left to right, so days_in_month() is asked only about a month already
    // known to be 1..12. A date such as 2026-02-30 is refused here.
    if (y < 2000 || y > 2200 || mo < 1 || mo > 12 || d < 1 || d > plan::days_in_month(y, mo) || h < 0 ||
        h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    char stored[32];
    // After the range check the remainders change no value; they only bound the width of each
    // number. The text is 24 characters long and fits the buffer.
    std::snprintf(stored, sizeof stored, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", y % 10000, mo % 100, d % 100,
                  h % 100, mi % 100, s % 100);
    return Deadline{stored, std::string{stored, 10}};
}

// "21.12.2026 10:00" for messages.
std::string display_deadline(const std::string& stored) {
    // The cuts below need the text up to the minutes, which is 16 characters; anything shorter is
    // returned unchanged.
    if (stored.size() < 16) return stored;
    return stored.substr(8, 2) + "." + stored.substr(5, 2) + "." + stored.substr(0, 4) + " " +
           stored.substr(11, 5);
}

// The visible text of rich text, for the length rule.
std::size_t visible_length(const std::string& html) {
    // Characters between < and > are dropped, so "<p>ok</p>" counts as 2 and fails the minimum of
    // 3 in apply_assignment().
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

// Lets a description that is only a picture pass apply_assignment(), where its visible length
// would be 0.
bool has_image(const std::string& html) {
    return html.find("<img") != std::string::npos;
}

// Form fields of a multipart body, JSON members otherwise, as text.
std::string field(const http::Call& call, std::string_view key) {
    // A missing form field, a missing JSON member and a JSON null all come back as empty text, so
    // callers test for one case only.
    if (call.request.header("content-type").starts_with("multipart/"))
        return call.multipart().field(key).value_or("");
    const auto& body = call.body();
    if (!body.is_object() || !body.contains(key) || body[key].is_null()) return "";
    if (body[key].is_string()) return body[key].get<std::string>();
    // Gives a JSON true the same text as a form's "true", which is what homework_create() compares
    // with.
    if (body[key].is_boolean()) return body[key].get<bool>() ? "true" : "false";
    // Numbers and arrays come back as JSON text: 7 becomes "7" for id_field(), and a list of ids
    // becomes text that homework_create() parses again.
    return body[key].dump();
}

std::optional<std::int64_t> id_field(const http::Call& call, std::string_view key) {
    auto value = http::parse_integer(trim(field(call, key)));
    // Zero and negative ids are treated like missing ones, so callers need a single error for all
    // of them.
    if (!value || *value <= 0) return std::nullopt;
    return value;
}

nlohmann::json brief(const nlohmann::json& row) {
    // This small copy is saved inside the homework, so that readers can show the name without
    // another lookup.
    return {{"id", row["id"]}, {"name", row.value("name", "")}};
}

// The definite students a homework is for: the chosen ones, or the branch's.
nlohmann::json homework_students(db::Session& session, std::int64_t company_id,
                                 const nlohmann::json& homework) {
    auto list = nlohmann::json::array();
    auto ids = homework.value("registration_ids", nlohmann::json::array());
    // A non-empty list decides alone and the branch is not consulted. Ids that are malformed, not
    // found or deleted are skipped, so the result can be shorter than the list.
    if (ids.is_array() && !ids.empty()) {
        for (const auto& id : ids) {
            auto key = http::json_integer(id);
            auto registration =
                key ? db::records::find(session, k_registrations, company_id, *key) : std::nullopt;
            if (registration && registration->value("state", "") != "deleted") list.push_back(*registration);
        }
        return list;
    }
    auto branch = http::json_integer(homework.value("classes_branch_id", nlohmann::json()));
    // A homework with neither chosen ids nor a branch has no students; the callers then get an
    // empty list instead of an error.
    if (!branch) return list;
    db::ListQuery query;
    // Asks for the branch in one large page, because the callers need all its students at once
    // rather than a screenful.
    query.limit = 5000;
    query.order = db::SortOrder::Ascending;
    query.filters = {{"state", "certain"}, {"class_branch", std::to_string(*branch)}};
    return db::records::list(session, k_registrations, company_id, query).results;
}

nlohmann::json submissions_of(db::Session& session, std::int64_t company_id, std::int64_t homework_id) {
    return records_where(session, k_submissions, company_id, "homework_id", std::to_string(homework_id));
}

// Participation and the mean grade, computed from what is stored.
void add_figures(db::Session& session, std::int64_t company_id, nlohmann::json& homework) {
    // Needs a homework that already has its id. The figures are set only on the JSON in hand and
    // are not written back, so they follow later submissions and grades.
    auto id = homework["id"].get<std::int64_t>();
    auto students = homework_students(session, company_id, homework);
    std::set<std::int64_t> assigned;
    for (const auto& student : students) assigned.insert(student["id"].get<std::int64_t>());
    std::set<std::int64_t> sent;
    for (const auto& submission : submissions_of(session, company_id, id)) {
        auto who = http::json_integer(submission.value("registration_id", nlohmann::json()));
        // The set counts a student once however many submissions exist, and senders who are no
        // longer assigned are left out. The share therefore cannot pass 100: three senders among
        // four assigned students give 75.
        if (who && assigned.contains(*who)) sent.insert(*who);
    }
    homework["join_percentage"] =
        assigned.empty() ? 0.0
                         : 100.0 * static_cast<double>(sent.size()) / static_cast<double>(assigned.size());
    double sum = 0;
    int graded = 0;
    for (const auto& grade :
         records_where(session, k_grades, company_id, "homework_id", std::to_string(id))) {
        auto text = grade.value("homework_grade", "");
        // An empty grade means evaluated without a mark, so it enters neither the sum nor the
        // count. Grades "80", "" and "90" average 85.
        if (text.empty()) continue;
        // std::stod throws on text that is not a number. evaluate_complete() runs is_grade_text()
        // on each grade before storing it, and other writers of grades would have to do the same.
        sum += std::stod(text);
        ++graded;
    }
    // Null tells "nothing graded yet" apart from a real average of 0.
    homework["evaluated_average"] = graded ? nlohmann::json(sum / graded) : nlohmann::json(nullptr);
}

nlohmann::json homework_or_404(db::Session& session, std::int64_t company_id,
                               std::optional<std::int64_t> id) {
    // A missing id and an unknown one end in the same 404. Later code may use the id once this has
    // returned.
    auto homework = id ? db::records::find(session, k_homeworks, company_id, *id) : std::nullopt;
    if (!homework) throw http::ApiError(http::ApiErrorCode::NotFound, "Ödev bulunamadı.");
    return *homework;
}

// Class, branch, lesson, description and deadline of a create or update, checked.
void apply_assignment(const http::Call& call, db::Session& session, std::int64_t company_id, bool individual,
                      nlohmann::json& record) {
    // Shared by create and update. It only fills the given record and stores nothing, so the
    // caller decides whether that is a whole homework or a set of changes.
    auto lesson_id = id_field(call, "lessons_id");
    auto lesson = lesson_id ? db::records::find(session, k_lessons, company_id, *lesson_id) : std::nullopt;
    if (!lesson) bad_request("Ders belirtin.");
    record["lessons_id"] = *lesson_id;
    record["lessons"] = brief(*lesson);
    // For an individual homework the class and branch keys are left as the caller set them, even
    // if the request carries them.
    if (!individual) {
        auto class_id = id_field(call, "classes_id");
        auto cls = class_id ? db::records::find(session, k_classes, company_id, *class_id) : std::nullopt;
        if (!cls) bad_request("Sınıf belirtin.");
        auto branch_id = id_field(call, "classes_branch_id");
        auto branch =
            branch_id ? db::records::find(session, k_class_branches, company_id, *branch_id) : std::nullopt;
        // The branch must belong to the class just checked: a branch of class 4 sent with class 3
        // is refused. A branch without a class compares as unequal and is refused too.
        if (!branch || http::json_integer(branch->value("classes_id", nlohmann::json())) != *class_id)
            bad_request("Şube belirtin.");
        record["classes_id"] = *class_id;
        record["classes"] = brief(*cls);
        record["classes_branch_id"] = *branch_id;
        record["classes_branch"] = brief(*branch);
    }
    auto details = field(call, "homework_details");
    // Either three visible characters or an image is enough.
    if (visible_length(details) < 3 && !has_image(details)) bad_request("Ödev açıklaması belirtin.");
    if (details.size() > k_max_details) bad_request("Ödev açıklaması çok uzun.");
    record["homework_details"] = details;
    auto time_text = trim(field(call, "homework_time"));
    if (time_text.empty()) bad_request("Lütfen ödev bitiş tarihini belirtin.");
    auto deadline = parse_deadline(time_text);
    if (!deadline) bad_request("Ödev bitiş tarihi geçersiz.");
    // Compares days, not times, so a deadline earlier today is still accepted.
    if (deadline->day < turkish_today()) bad_request("Ödev bitiş tarihini geçmiş bir tarih belirtemezsiniz.");
    record["homework_time"] = deadline->stored;
}

// A notice to a student's parent, and to the student when asked: the mobile
// application when its token is known, else SMS to the stored phone.
void notify(Notices& notices, const nlohmann::json& student, const std::string& text, bool student_too) {
    auto token = student.value("parent_notification_token", nlohmann::json());
    if (token.is_string() && !token.get<std::string>().empty())
        notices.push(token.get<std::string>(), text);
    else if (auto phone = student.value("parent_phone", ""); !phone.empty())
        notices.sms(phone, text);
    if (student_too) {
        if (auto phone = student.value("phone", ""); !phone.empty()) notices.sms(phone, text);
    }
}

// --- lists ---

struct ListArgs {
    std::int64_t page = 1, limit = 10;
    bool ascending = false;
};

ListArgs list_args(const http::Call& call) {
    ListArgs args;
    // Unusable values fall back to the defaults instead of raising an error: limit=0 gives 10,
    // while limit=5000 is cut to 1000. The two bounds together keep the offset computed from them
    // below one billion.
    if (auto page = call.query.integer("page"); page && *page > 0 && *page < 1'000'000) args.page = *page;
    if (auto limit = call.query.integer("limit"); limit && *limit > 0)
        args.limit = std::min<std::int64_t>(*limit, 1000);
    args.ascending = call.query.get("sortBy").value_or("") == "asc";
    return args;
}

http::Response homework_list(http::Call& call) {
    auto company_id = call.company_id();
    auto args = list_args(call);
    db::ListQuery query;
    query.page = args.page;
    query.limit = args.limit;
    query.order = args.ascending ? db::SortOrder::Ascending : db::SortOrder::Descending;
    auto session = call.app.db().reader();
    http::Response response;
    // The stored list goes out as text and carries no participation or average; those figures are
    // added by the open and closed lists.
    response.body = db::records::list_text(session, k_homeworks, company_id, query).envelope();
    return response;
}

// Open (not yet graded) or closed homework, with the evaluation page's filters.
http::Handler homework_state_list(bool evaluated) {
    // The flag is captured when the route is registered, so one body serves both the open and the
    // closed list.
    return [evaluated](http::Call& call) {
        auto company_id = call.company_id();
        auto args = list_args(call);
        std::string where =
            " FROM records WHERE collection = 'homeworks' AND company_id = ? AND "
            "coalesce(json_extract(data, '$.is_evaluated'), 0) = ?";
        // Values stand in the order of the placeholders in where. Each filter below has to add its
        // condition and its value together, or the bindings shift. SQLite reads a JSON true as 1,
        // and a homework without the flag counts as open.
        std::vector<db::Value> values{company_id, evaluated ? 1 : 0};
        if (auto cls = call.query.integer("classes"); cls && *cls > 0) {
            where += " AND json_extract(data, '$.classes_id') = ?";
            values.emplace_back(*cls);
        }
        if (auto branch = call.query.integer("classes_branch"); branch && *branch > 0) {
            where += " AND json_extract(data, '$.classes_branch_id') = ?";
            values.emplace_back(*branch);
        }
        // Only the first ten characters of the deadline are compared, so both ends are inclusive
        // by day. A deadline at 10:00 on 2026-12-21 still matches an end_date of 2026-12-21.
        for (auto [key, op] : {std::pair{"start_date", ">="}, std::pair{"end_date", "<="}}) {
            auto text = trim(call.query.get(key).value_or(""));
            if (text.empty()) continue;
            auto date = plan::parse_date(text);
            if (!date) bad_request("Geçerli bir tarih belirtin.");
            where += std::string{" AND substr(json_extract(data, '$.homework_time'), 1, 10) "} + op + " ?";
            values.emplace_back(plan::format_date(*date));
        }
        auto session = call.app.db().reader();
        // Uses the same conditions and values as the page query, so the total fits the filters.
        auto count = session.prepare("SELECT COUNT(*)" + where);
        for (std::size_t i = 0; i < values.size(); ++i) count.bind(static_cast<int>(i + 1), values[i]);
        count.step();
        auto total = count.int64(0);
        auto rows = session.prepare("SELECT id" + where + " ORDER BY id " +
                                    (args.ascending ? "ASC" : "DESC") + " LIMIT ? OFFSET ?");
        // Kept outside the loop because the page bounds follow the filter values. With four
        // values, LIMIT becomes parameter 5 and OFFSET parameter 6.
        std::size_t index = 0;
        for (; index < values.size(); ++index) rows.bind(static_cast<int>(index + 1), values[index]);
        rows.bind(static_cast<int>(++index), args.limit);
        rows.bind(static_cast<int>(++index), (args.page - 1) * args.limit);
        // The ids are read to the end before the loop below runs further queries on the same
        // session.
        std::vector<std::int64_t> ids;
        while (rows.step()) ids.push_back(rows.int64(0));
        auto results = nlohmann::json::array();
        for (auto id : ids) {
            auto homework = *db::records::find(session, k_homeworks, company_id, id);
            add_figures(session, company_id, homework);
            results.push_back(std::move(homework));
        }
        // The page count rounds up: 21 rows at 10 a page give (21 + 9) / 10 = 3, and no rows give
        // 0.
        return http::Response::json(200, {{"results", results},
                                          {"page", args.page},
                                          {"limit", args.limit},
                                          {"totalResults", total},
                                          {"totalPages", (total + args.limit - 1) / args.limit}});
    };
}

nlohmann::json sent_work(db::Session& session, std::int64_t company_id, std::int64_t homework_id) {
    auto list = nlohmann::json::array();
    for (auto& submission : submissions_of(session, company_id, homework_id)) {
        auto who = http::json_integer(submission.value("registration_id", nlohmann::json()));
        // A submission stays in the list even when its registration cannot be found; it then has
        // an empty name and a null unique_id, and its documents remain reachable.
        auto student = who ? db::records::find(session, k_registrations, company_id, *who) : std::nullopt;
        list.push_back(
            {{"id", submission["id"]},
             {"user_info",
              {{"id", who.value_or(0)},
               {"unique_id", student ? student->value("unique_id", nlohmann::json()) : nlohmann::json()},
               {"name_lastname", student ? student->value("name_lastname", "") : ""}}},
             {"updated_at", submission["updated_at"]},
             {"documents", submission.value("documents", nlohmann::json::array())}});
    }
    return list;
}

http::Response homework_detail(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto id = call.query.integer("id");
    auto homework = id ? db::records::find(session, k_homeworks, company_id, *id) : std::nullopt;
    // An absent or unknown id answers 200 with empty parts here, whereas students_to_grade()
    // answers 404.
    if (!homework)
        return http::Response::json(
            200, {{"homework_info", nullptr}, {"evaluation_info", nlohmann::json::array()}});
    add_figures(session, company_id, *homework);
    return http::Response::json(
        200, {{"homework_info", *homework}, {"evaluation_info", sent_work(session, company_id, *id)}});
}

http::Response students_to_grade(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto homework = homework_or_404(session, company_id, call.query.integer("id"));
    auto id = homework["id"].get<std::int64_t>();
    // Keyed by registration id, so the loop over students can look up each one's documents
    // directly.
    std::map<std::int64_t, nlohmann::json> documents;
    for (const auto& submission : submissions_of(session, company_id, id)) {
        if (auto who = http::json_integer(submission.value("registration_id", nlohmann::json())))
            documents[*who] = submission.value("documents", nlohmann::json::array());
    }
    auto students = nlohmann::json::array();
    // Walks the assigned students, not the submissions, so those who sent nothing also appear,
    // with an empty document list, and can be graded.
    for (const auto& student : homework_students(session, company_id, homework)) {
        auto sid = student["id"].get<std::int64_t>();
        auto sent = documents.find(sid);
        students.push_back({{"id", sid},
                            {"unique_id", student.value("unique_id", nlohmann::json())},
                            {"name_lastname", student.value("name_lastname", "")},
                            {"documents", sent == documents.end() ? nlohmann::json::array() : sent->second}});
    }
    add_figures(session, company_id, homework);
    return http::Response::json(200, {{"students", students}, {"homework_info", homework}});
}

// --- changes ---

http::Response homework_create(http::Call& call) {
    auto company_id = call.company_id();
    bool individual = trim(field(call, "individual_assignment")) == "true";
    // The class fields start as null so that an individual homework has the same keys as a class
    // one; apply_assignment() fills them for the latter.
    nlohmann::json record{{"is_evaluated", false},
                          {"individual_assignment", individual},
                          {"classes_id", nullptr},
                          {"classes_branch_id", nullptr},
                          {"classes", nullptr},
                          {"classes_branch", nullptr},
                          {"registration_ids", nlohmann::json::array()},
                          {"registration_info", nullptr},
                          {"created_by", call.identity().user_id}};
    auto tx = call.app.db().transaction();
    apply_assignment(call, tx, company_id, individual, record);
    if (individual) {
        // Parsing without exceptions turns bad text into a value that is not an array. It then
        // reaches the empty-list error below like a missing field.
        auto chosen = nlohmann::json::parse(field(call, "registration_ids"), nullptr, false);
        std::vector<std::int64_t> ids;
        std::string names;
        if (chosen.is_array()) {
            for (const auto& entry : chosen) {
                // Entries may be plain ids or objects with a "value" member, so [12, {"value":
                // 15}] is accepted.
                auto id = entry.is_object() ? http::json_integer(entry.value("value", nlohmann::json()))
                                            : http::json_integer(entry);
                if (!id) bad_request("En az bir kayıt ID belirtmelisiniz.");
                auto student = db::records::find(tx, k_registrations, company_id, *id);
                if (!student || student->value("state", "") != "certain")
                    bad_request(std::to_string(*id) + " numaralı kesin kayıtlı öğrenci bulunamadı.");
                // Repeats are skipped before the name is added, so [5, 5] stores one id and one
                // name.
                if (std::find(ids.begin(), ids.end(), *id) != ids.end()) continue;
                ids.push_back(*id);
                names += (names.empty() ? "" : ", ") + student->value("name_lastname", "");
            }
        }
        if (ids.empty()) bad_request("En az bir kayıt ID belirtmelisiniz.");
        record["registration_ids"] = ids;
        record["registration_info"] = {{"name_lastname", names}};
    }
    auto files = call.request.header("content-type").starts_with("multipart/")
                     ? call.multipart().files("documents")
                     : std::vector<const http::MultipartPart*>{};
    // Runs after the form checks, so a refused form writes no file, and before the insert, because
    // the record has to hold the addresses.
    auto addresses = homework_files::store(call, company_id, files, homework_files::Kinds::Documents);
    record["documents"] = addresses.empty() ? nlohmann::json(nullptr) : nlohmann::json(addresses);
    auto created = db::records::insert(tx, k_homeworks, company_id, record);
    auto text = "Yeni ödev: " + record["lessons"].value("name", "") + " dersi için " +
                display_deadline(record["homework_time"]) +
                " tarihine kadar teslim edilecek bir ödeviniz var.";
    Notices notices("Ödev bildirimi");
    for (const auto& student : homework_students(tx, company_id, created)) {
        // The permission flag filters only class-wide homework; individually chosen students are
        // notified whatever it says. A missing flag counts as permission.
        if (individual || student.value("notification_permission", true) != false)
            notify(notices, student, text, true);
    }
    // What comes back is a warning, not a failure: the homework is committed all the same and the
    // text is passed on in the answer.
    auto warning = notices.send(tx, call.app, company_id);
    tx.commit();
    if (!warning.empty()) created["notice_warning"] = warning;
    return http::Response::json(200, created);
}

http::Response homework_update(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    auto tx = call.app.db().transaction();
    auto current = homework_or_404(tx, company_id, positive_id(body, "id"));
    // The kind comes from the stored homework, not from the request. An update therefore cannot
    // turn an individual homework into a class one, and the chosen students are not changed here.
    bool individual = current.value("registration_ids", nlohmann::json::array()).size() > 0;
    nlohmann::json changes = nlohmann::json::object();
    apply_assignment(call, tx, company_id, individual, changes);
    auto documents = body.value("documents", nlohmann::json());
    if (!documents.is_null()) {
        if (!documents.is_array()) bad_request("Doküman listesi geçersiz.");
        for (const auto& address : documents) {
            // The type is tested first because get() would throw on an entry that is not a string.
            // One address that is refused stops the whole update.
            if (!address.is_string() ||
                !homework_files::is_own_address(call, company_id, address.get<std::string>()))
                bad_request("Doküman adresi bu kuruma ait değil.");
        }
        // An empty list keeps null when the homework had no documents before, and becomes an empty
        // array when it had some.
        changes["documents"] = documents.empty() && current.value("documents", nlohmann::json()).is_null()
                                   ? nlohmann::json(nullptr)
                                   : documents;
    } else {
        // Leaving documents out clears them, so a client must send the full list with each update,
        // unchanged addresses included.
        changes["documents"] = nullptr;
    }
    auto updated =
        db::records::update(tx, k_homeworks, company_id, current["id"].get<std::int64_t>(), changes);
    tx.commit();
    return http::Response::json(200, *updated);
}

http::Response documents_upload(http::Call& call) {
    auto company_id = call.company_id();
    auto files = call.multipart().files("documents");
    if (files.empty()) bad_request("Doküman ekleyin.");
    // Nothing is attached yet. The caller gets addresses and has to send them to the update route,
    // which checks them with is_own_address().
    auto addresses = homework_files::store(call, company_id, files, homework_files::Kinds::Documents);
    return http::Response::json(200, addresses);
}

http::Response homework_delete(http::Call& call) {
    auto company_id = call.company_id();
    auto tx = call.app.db().transaction();
    auto homework = homework_or_404(tx, company_id, positive_id(call.body(), "id"));
    auto id = homework["id"].get<std::int64_t>();
    // Submissions and grades go in the same transaction as their homework, so no row is left
    // pointing at one that is gone.
    for (auto collection : {k_submissions, k_grades}) {
        for (const auto& row : records_where(tx, collection, company_id, "homework_id", std::to_string(id)))
            db::records::remove(tx, collection, company_id, row["id"].get<std::int64_t>());
    }
    db::records::remove(tx, k_homeworks, company_id, id);
    tx.commit();
    return http::Response::json(200, {{"success", true}});
}

// A grade as typed: empty, or a number with an optional sign and at most ten decimals.
bool is_grade_text(const std::string& text) {
    if (text.empty()) return true;
    // Only a minus sign is stepped over; a plus sign reaches the loop and is refused.
    std::size_t i = text[0] == '-' ? 1 : 0;
    std::size_t digits = 0, decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            (point ? decimals : digits) += 1;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // A point needs digits on both sides, so "87.5" and "-5" pass while ".5", "5." and "-" do not.
    // At most 12 digits may stand before the point.
    return digits > 0 && decimals <= 10 && (!point || decimals > 0) && digits <= 12;
}

http::Response evaluate_complete(http::Call& call) {
    auto company_id = call.company_id();
    const auto& body = call.body();
    // value() throws on JSON that is not an object, hence the test. Once the array check below has
    // passed, body is known to be an object and can be read freely.
    auto rows = body.is_object() ? body.value("data", nlohmann::json()) : nlohmann::json();
    if (!rows.is_array() || rows.empty()) bad_request("Değerlendirilecek öğrenci bulunamadı.");
    bool send = body.value("notify", false) == true;
    Notices notices("Ödev değerlendirme bildirimi");
    auto tx = call.app.db().transaction();
    std::optional<std::int64_t> homework_id;
    // A separate pass before any write: rows for homeworks 4, 4 and 7 are refused as a whole.
    for (const auto& row : rows) {
        auto id = positive_id(row, "homework_id");
        if (!id || (homework_id && *homework_id != *id))
            bad_request("Değerlendirme tek bir ödev için gönderilir.");
        homework_id = id;
    }
    auto homework = homework_or_404(tx, company_id, homework_id);
    // Serves both as the lookup for names and phones and as the list of who may be graded.
    std::map<std::int64_t, nlohmann::json> students;
    for (auto& student : homework_students(tx, company_id, homework))
        students[student["id"].get<std::int64_t>()] = student;
    // Grades already stored, by registration, so that grading again updates a student's row
    // instead of adding a second one.
    std::map<std::int64_t, nlohmann::json> existing;
    for (auto& grade : records_where(tx, k_grades, company_id, "homework_id", std::to_string(*homework_id))) {
        if (auto who = http::json_integer(grade.value("registration_id", nlohmann::json())))
            existing[*who] = grade;
    }
    auto lesson = homework.value("lessons", nlohmann::json::object()).value("name", "");
    for (const auto& row : rows) {
        auto who = positive_id(row, "user_id");
        // contains() has to come first, because operator[] on the map would silently create an
        // entry for an unknown student.
        if (!who || !students.contains(*who)) bad_request("Öğrenci bu ödevin öğrencileri arasında değil.");
        const auto& student = students[*who];
        // A JSON number is turned into its text, 87.5 into "87.5", so that typed and numeric
        // grades pass the same check and are stored alike.
        auto grade = row.contains("homework_grade") && row["homework_grade"].is_number()
                         ? row["homework_grade"].dump()
                         : trim(text_field(row, "homework_grade").value_or(""));
        if (!is_grade_text(grade))
            bad_request(student.value("name_lastname", "Öğrenci") +
                        " için not bir sayı olmalıdır (en fazla 10 ondalık basamak).");
        auto explanation = trim(text_field(row, "explanation").value_or(""));
        if (utf8_length(explanation) > 2000) bad_request("Açıklama en fazla 2000 karakter olabilir.");
        nlohmann::json fields{{"homework_id", *homework_id},
                              {"registration_id", *who},
                              {"homework_grade", grade},
                              {"explanation", explanation},
                              {"evaluator_id", call.identity().user_id}};
        if (auto found = existing.find(*who); found != existing.end())
            db::records::update(tx, k_grades, company_id, found->second["id"].get<std::int64_t>(), fields);
        else
            db::records::insert(tx, k_grades, company_id, fields);
        if (send) {
            auto text = "Sayın Veli, öğrenciniz " + student.value("name_lastname", "") + " " + lesson +
                        " ödevinden " +
                        (grade.empty() ? std::string{"değerlendirildi"} : grade + " notunu aldı") +
                        (explanation.empty() ? "." : ". Açıklama: " + explanation);
            // Passing false leaves the student out: evaluation notices go to the parent's contact
            // only.
            notify(notices, student, text, false);
        }
    }
    // Moves the homework from the open list to the closed one, and student_send() refuses further
    // uploads from then on. It is set even when the grades are empty texts.
    db::records::update(tx, k_homeworks, company_id, *homework_id,
                        {{"is_evaluated", true}, {"evaluator_id", call.identity().user_id}});
    auto warning = notices.send(tx, call.app, company_id);
    tx.commit();
    nlohmann::json answer{{"success", true}};
    if (!warning.empty()) answer["notice_warning"] = warning;
    return http::Response::json(200, answer);
}

http::Response homework_lessons(http::Call& call) {
    auto company_id = call.company_id();
    auto session = call.app.db().reader();
    auto list = nlohmann::json::array();
    for (const auto& lesson : db::records::all(session, k_lessons, company_id)) list.push_back(brief(lesson));
    return http::Response::json(200, list);
}

// --- the student application ---

constexpr std::int64_t k_student_token_seconds = 12 * 3600;

struct Student {
    // Both ids come from the token row, so the student handlers take the company from here and not
    // from the request.
    std::int64_t id, company_id;
};

Student signed_in_student(const http::Call& call) {
    auto header = call.request.header("authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (!header.starts_with(prefix)) throw http::ApiError(http::ApiErrorCode::Unauthorized);
    // The table holds hashes, so the presented token is hashed the way student_login() hashed it
    // before storing.
    auto hash = auth::sha256_hex(header.substr(prefix.size()));
    auto session = call.app.db().reader();
    auto row = session.prepare(
        "SELECT registration_id, company_id FROM student_tokens WHERE hash = ? AND expires_at > ?");
    // Expiry is part of the lookup, which makes an expired token and an unknown one end in the
    // same Unauthorized error.
    row.bind_all(hash, auth::epoch_seconds());
    if (!row.step()) throw http::ApiError(http::ApiErrorCode::Unauthorized);
    return {row.int64(0), row.int64(1)};
}

const std::string& student_decoy_hash() {
    // A static local is initialised once, on first use, even when several requests arrive
    // together; later calls reuse the hash.
    static const std::string hash = auth::hash_password(auth::random_token());
    return hash;
}

http::Response student_login(http::Call& call) {
    const auto& body = call.body();
    auto identity = trim(text_field(body, "identity").value_or(""));
    auto password = text_field(body, "password").value_or("");
    if (identity.empty() || password.empty()) bad_request("T.C. kimlik numarası ve şifre zorunludur.");
    std::optional<std::pair<std::int64_t, std::int64_t>> account;
    // Replaced only when an account is found. An unknown identity is thus checked against the
    // decoy and costs a password verification as well, so timing says less about which identities
    // exist.
    std::string hash = student_decoy_hash();
    {
        // The inner block ends this reader session before the password check and the write
        // transaction start.
        auto session = call.app.db().reader();
        auto row = session.prepare(
            "SELECT registration_id, company_id, password_hash FROM student_accounts WHERE identity = ?");
        row.bind_all(identity);
        if (row.step()) {
            account = {row.int64(0), row.int64(1)};
            hash = row.text(2);
        }
    }
    // Verification stands first on purpose: with the account test in front, short-circuiting would
    // skip the work for unknown identities.
    if (!auth::verify_password(hash, password) || !account)
        throw http::ApiError(http::ApiErrorCode::Unauthorized, "T.C. kimlik numarası veya şifre hatalı.");
    auto token = auth::random_token();
    auto tx = call.app.db().transaction();
    auto student = live_registration(tx, account->second, account->first);
    tx.prepare(
          "INSERT INTO student_tokens (hash, registration_id, company_id, expires_at) VALUES (?, ?, ?, ?)")
        .bind_all(auth::sha256_hex(token), account->first, account->second,
                  auth::epoch_seconds() + k_student_token_seconds)
        .run();
    tx.commit();
    return http::Response::json(200, {{"token", token},
                                      {"student",
                                       {{"id", account->first},
                                        {"company_id", account->second},
                                        {"name_lastname", student.value("name_lastname", "")}}}});
}

bool assigned_to(const nlohmann::json& homework, const nlohmann::json& student) {
    auto ids = homework.value("registration_ids", nlohmann::json::array());
    // Makes the same choice as homework_students(), seen from one student: a non-empty id list
    // decides alone, otherwise the branches are compared.
    if (ids.is_array() && !ids.empty()) {
        for (const auto& id : ids) {
            if (http::json_integer(id) == student["id"].get<std::int64_t>()) return true;
        }
        return false;
    }
    return http::json_integer(homework.value("classes_branch_id", nlohmann::json())) ==
           http::json_integer(student.value("class_branch", nlohmann::json()));
}

http::Response student_homeworks(http::Call& call) {
    auto who = signed_in_student(call);
    auto session = call.app.db().reader();
    auto student = live_registration(session, who.company_id, who.id);
    auto list = nlohmann::json::array();
    // Ownership depends on either the id list or the branch, so all homeworks of the company are
    // read and filtered here.
    for (auto& homework : db::records::all(session, k_homeworks, who.company_id)) {
        if (assigned_to(homework, student)) list.push_back(std::move(homework));
    }
    return http::Response::json(200, list);
}

http::Response student_send(http::Call& call) {
    auto who = signed_in_student(call);
    const auto& form = call.multipart();
    auto homework_id = http::parse_integer(form.field("homework_id").value_or(""));
    auto files = form.files("documents");
    if (files.empty()) bad_request("Gönderilecek doküman ekleyin.");
    auto tx = call.app.db().transaction();
    auto student = live_registration(tx, who.company_id, who.id);
    auto homework = homework_or_404(tx, who.company_id, homework_id);
    // Uses the same error as a homework that does not exist, so the answer does not tell the two
    // apart.
    if (!assigned_to(homework, student))
        throw http::ApiError(http::ApiErrorCode::NotFound, "Ödev bulunamadı.");
    if (homework.value("is_evaluated", false) == true)
        bad_request("Değerlendirilmiş bir ödeve gönderim yapılamaz.");
    // Files are written only once the homework is known to be this student's and still open.
    auto addresses =
        homework_files::store(call, who.company_id, files, homework_files::Kinds::DocumentsAndImages);
    auto existing =
        records_where(tx, k_submissions, who.company_id, "homework_id", std::to_string(*homework_id));
    nlohmann::json saved;
    for (const auto& submission : existing) {
        if (http::json_integer(submission.value("registration_id", nlohmann::json())) != who.id) continue;
        auto documents = submission.value("documents", nlohmann::json::array());
        // New addresses are added behind the earlier ones: sending a third file after two leaves
        // three, and nothing sent before is replaced.
        for (const auto& address : addresses) documents.push_back(address);
        saved = *db::records::update(tx, k_submissions, who.company_id, submission["id"].get<std::int64_t>(),
                                     {{"documents", documents}});
    }
    // Still null only when no submission of this student was found, so the first send creates the
    // row and later ones extend it.
    if (saved.is_null())
        saved = db::records::insert(
            tx, k_submissions, who.company_id,
            {{"homework_id", *homework_id}, {"registration_id", who.id}, {"documents", addresses}});
    tx.commit();
    return http::Response::json(200, saved);
}

}  // namespace

void register_homeworks(http::Router& router) {
    using http::Access;
    using http::Action;
    using http::needs;
    using http::needs_any;
    constexpr std::string_view area = "ROLE_HOMEWORKS";
    router.get("/homeworks/list", needs(area), homework_list);
    router.get("/homeworks/list/open", needs("ROLE_HOMEWORKS_EVALUATION"), homework_state_list(false));
    router.get("/homeworks/list/closed", needs("ROLE_HOMEWORKS_EVALUATION"), homework_state_list(true));
    router.get("/homeworks/detail/open", needs_any({"ROLE_HOMEWORKS", "ROLE_HOMEWORKS_EVALUATION"}),
               homework_detail);
    router.get("/homeworks/list/students", needs_any({"ROLE_HOMEWORKS", "ROLE_HOMEWORKS_EVALUATION"}),
               students_to_grade);
    // Routes that take uploaded files ask for the larger body limit; the update route receives
    // addresses instead and goes without it.
    router.post("/homeworks/create", needs(area, Action::Create), homework_create, http::k_upload_body_limit);
    router.post("/homeworks/update", needs(area, Action::Edit), homework_update);
    router.post("/homeworks/documents/update",
                needs_any({"ROLE_HOMEWORKS_CREATE", "ROLE_HOMEWORKS_EDIT"}, Action::Edit), documents_upload,
                http::k_upload_body_limit);
    router.post("/homeworks/delete", needs(area, Action::Delete), homework_delete);
    router.post("/homeworks/evaluate/complete", needs_any({"ROLE_HOMEWORKS_EVALUATION_EDIT"}, Action::Edit),
                evaluate_complete);
    router.get("/homeworks/lessons", Access::Authenticated, homework_lessons);
    homework_files::register_routes(router);
}

// Student routes sign in with their own tokens, not the staff's.
void register_student_app(http::Router& router) {
    using http::Access;
    // Public here only means that no staff sign-in is asked for. The two homework handlers call
    // signed_in_student() first, and a new route of this kind has to do so as well.
    router.post("/student-app/login", Access::Public, student_login);
    router.get("/student-app/homeworks", Access::Public, student_homeworks);
    router.post("/student-app/homeworks/send", Access::Public, student_send, http::k_upload_body_limit);
}

}  // namespace kelvora::api
