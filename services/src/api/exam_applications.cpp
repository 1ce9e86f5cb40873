/*
 * Serves the exam application pages: exam records, exam sessions, applications and the analysis of
 * a student's optical exams. The plain list and delete routes come from two factories that build a
 * handler for a given collection, while creating and updating have their own handlers built on
 * shared field checks. Writes run in a transaction committed last, so a thrown error leaves the
 * data as it was. Applications hold a copy of their session's details, which a session update
 * refreshes. The analysis is read-only and is put together from stored results on each request.
 */
#include "api/fields.h"
#include "api/list_params.h"
#include "api/omr_reports.h"
#include "api/omr_results.h"
#include "api/omr_store.h"
#include "api/registrations_plan.h"
#include "api/registry.h"
#include "app/app_context.h"
#include "app/turkish_time.h"
#include "db/record_store.h"

#include <chrono>

namespace kelvora::api {

namespace {

// Collection names in the record store. They are views, so the routes below turn them into
// std::string for handlers that keep their own copy.
constexpr std::string_view k_records = "exam_records";
constexpr std::string_view k_applications = "exam_applications";
constexpr std::string_view k_sessions = "exam_sessions";
constexpr std::string_view k_other = "other_applications";

http::Response ok() {
    return http::Response::json(200, {{"success", true}});
}

// Refuses a missing, non-integer, zero or negative id. The object test comes first because the
// body may be some other JSON value, such as an array.
std::int64_t id_in(const nlohmann::json& body) {
    auto id = body.is_object() && body.contains("id") ? http::json_integer(body["id"]) : std::nullopt;
    if (!id || *id <= 0) bad_request("Kayıt numarası eksik.");
    return *id;
}

// A paged list with a name search and the given exact filters; the
// institution travels as "id".
http::Handler paged_list(std::string collection, std::vector<std::string> exact,
                         std::string name_field = "name_lastname") {
    // Captures by value because the handler is stored by the router and runs long after this
    // function has returned; references to the parameters would dangle.
    return [=](http::Call& call) {
        auto company_id = call.company_id("id");
        auto query = list_query(call);
        // A blank name counts as no search, so clearing the search box brings back the full list.
        if (auto name = call.query.get("name"); name && !trim(*name).empty()) {
            query.search = trim(*name);
            query.search_fields = {name_field};
        }
        // Only keys given at registration become filters; other query parameters are not turned
        // into filters here. Blank values are skipped too, so "identity=" does not look for rows
        // with an empty identity.
        for (const auto& key : exact) {
            if (auto value = call.query.get(key); value && !trim(*value).empty())
                query.filters.emplace_back(key, trim(*value));
        }
        auto session = call.app.db().reader();
        http::Response response;
        // The store hands over the finished page as text, which becomes the body directly instead
        // of being parsed and written again. Status and headers are left at the Response defaults.
        response.body = db::records::list_text(session, collection, company_id, query).envelope();
        return response;
    };
}

// Builds a delete handler for one collection. The company_key says under which name the request
// carries the company, as the pages differ in this. When nothing was removed it throws ahead of
// the commit and the caller gets a 404.
http::Handler remove_by_id(std::string collection, std::string company_key) {
    return [=](http::Call& call) {
        auto company_id = call.company_id(company_key);
        auto id = id_in(call.body());
        auto tx = call.app.db().transaction();
        if (!db::records::remove(tx, collection, company_id, id))
            throw http::ApiError(http::ApiErrorCode::NotFound, "Kayıt bulunamadı.");
        tx.commit();
        return ok();
    };
}

// Checks the form shared by create and update. The identity must be exactly 11 digits: 10
// characters give the minimum message, 12 the maximum one, and 11 with a letter the digits one.
// Unlike name and identity, the phone is optional and may end up empty.
nlohmann::json exam_record_fields(const nlohmann::json& body) {
    auto name = trim(text_field(body, "name_lastname").value_or(""));
    if (name.empty()) bad_request("Adı Soyadı bilgisi zorunludur");
    auto identity = trim(text_field(body, "identity").value_or(""));
    if (identity.empty()) bad_request("T.C Kimlik numarası zorunludur.");
    if (identity.size() < 11) bad_request("Minimum 11 karakter girin");
    if (identity.size() > 11) bad_request("Maksimum 11 karakter girin");
    if (!all_digits(identity)) bad_request("T.C. kimlik numarası yalnızca rakamlardan oluşmalıdır.");
    std::string phone;
    for (char c : text_field(body, "phone").value_or(""))
        if (c >= '0' && c <= '9' && phone.size() < 10) phone.push_back(c);
    return {{"name_lastname", name}, {"identity", identity}, {"phone", phone}};
}

http::Response record_create(http::Call& call) {
    auto company_id = call.company_id();
    auto fields = exam_record_fields(call.body());
    auto tx = call.app.db().transaction();
    auto created = db::records::insert(tx, k_records, company_id, fields);
    tx.commit();
    return http::Response::json(200, created);
}

// Does not read the row first: an empty result from the update itself means there is no such
// record, and the throw then skips the commit.
http::Response record_update(http::Call& call) {
    auto company_id = call.company_id();
    auto id = id_in(call.body());
    auto fields = exam_record_fields(call.body());
    auto tx = call.app.db().transaction();
    auto updated = db::records::update(tx, k_records, company_id, id, fields);
    if (!updated) throw http::ApiError(http::ApiErrorCode::NotFound, "Sınav kaydı bulunamadı.");
    tx.commit();
    return http::Response::json(200, *updated);
}

// Today by the app's local calendar, in the text form that session dates are compared with.
std::string today_text() {
    return app::day_text(app::local_today());
}

// Checks a session for both create and update. The date is parsed and written back in one fixed
// form, while the hour is kept as typed and only has to be non-empty. Since updates pass through
// here too, a session whose day has gone by can be saved only with a date of today or later.
nlohmann::json session_fields(const nlohmann::json& body) {
    auto name = trim(text_field(body, "name").value_or(""));
    if (name.empty()) bad_request("Lütfen oturum adını belirtin.");
    if (utf8_length(name) < 2) bad_request("Oturum adını en az 2 karakter belirtin.");
    auto at = trim(text_field(body, "exam_at").value_or(""));
    if (at.empty()) bad_request("Lütfen oturum tarihini belirtin.");
    auto date = plan::parse_date(at);
    if (!date) bad_request("Oturum tarihi geçersiz.");
    // A text comparison, which orders dates correctly only while both sides share a year-first,
    // zero-padded form: "2024-05-09" sorts before "2024-05-10". Today itself is accepted.
    if (plan::format_date(*date) < today_text())
        bad_request("Oturum tarihini geçmiş bir tarih belirtemezsiniz.");
    auto hour = trim(text_field(body, "exam_hour").value_or(""));
    if (hour.empty()) bad_request("Lütfen oturum saatini belirtin.");
    return {{"name", name}, {"exam_at", plan::format_date(*date)}, {"exam_hour", hour}};
}

// The company is read from the key "exam_session_id" here, not from the default one.
http::Response session_create(http::Call& call) {
    auto company_id = call.company_id("exam_session_id");
    auto fields = session_fields(call.body());
    auto tx = call.app.db().transaction();
    auto created = db::records::insert(tx, k_sessions, company_id, fields);
    tx.commit();
    return http::Response::json(200, created);
}

// Saves the session and then rewrites the copy of its details in each application that points to
// it. One transaction holds both, so applications are not left showing a name or time that the
// session no longer has.
http::Response session_update(http::Call& call) {
    auto company_id = call.company_id("exam_session_id");
    // The session's own id is in "id"; the key "exam_session_id" on the line above carries the
    // company.
    auto id = id_in(call.body());
    auto fields = session_fields(call.body());
    auto tx = call.app.db().transaction();
    auto updated = db::records::update(tx, k_sessions, company_id, id, fields);
    if (!updated) throw http::ApiError(http::ApiErrorCode::NotFound, "Sınav oturumu bulunamadı.");
    // Applications show the session as it is now.
    db::ListQuery query;
    query.filters.emplace_back("exam_session_id", std::to_string(id));
    // Uses list_every instead of a paged list, since an application left out would go on showing
    // the old details. The detail object is written with its four keys together, from the checked
    // fields and not from the raw body.
    for (const auto& application : db::records::list_every(tx, k_applications, company_id, query))
        db::records::update(tx, k_applications, company_id, application["id"].get<std::int64_t>(),
                            {{"exam_session_detail",
                              {{"id", id},
                               {"name", fields["name"]},
                               {"exam_at", fields["exam_at"]},
                               {"exam_hour", fields["exam_hour"]}}}});
    tx.commit();
    return http::Response::json(200, *updated);
}

// The results of a student's optical exams, read from the exam sheets matched to the student.
http::Response exam_analysis(http::Call& call) {
    // Answers the exams, a summary of them and how fresh the stored analyses are. It uses a reader
    // session and stores nothing, so calling it again does not change the age it reports.
    auto company_id = call.company_id();
    auto student = call.query.integer("student_id");
    if (!student || *student <= 0) bad_request("Öğrenci numarası eksik ya da geçersiz.");
    auto session = call.app.db().reader();
    // The sheets matched to the student, with what the page scores them from (in form order).
    const auto exams = omr_results::student_results(session, company_id, *student);
    // The summary is made from the results as they are now; it counts as cached when every
    // sheet has its own stored analysis, and its age is that of the newest one.
    bool cached = !exams.empty();
    // Stays empty until a sheet with a dated analysis is met. The latest is found by comparing
    // texts, which works as long as the timestamps share one sortable form.
    std::string newest;
    for (const auto& exam : exams) {
        const auto& analysis = exam["analysis"];
        // One sheet without an analysis is enough to make the whole answer uncached, but the loop
        // goes on so that the newest date among the others is still found.
        if (!analysis.is_object()) {
            cached = false;
            continue;
        }
        newest = std::max(newest, analysis.value("analyzed_at", std::string()));
    }
    // Whole days from the newest analysis to today: analysed on 2024-05-01 and read on 2024-05-04
    // gives 3. It stays 0 when there is no analysis or its date cannot be parsed, and the lower
    // bound of 0 covers a date later than today.
    std::int64_t age_days = 0;
    // The first ten characters are taken as the date part, so the length is tested before cutting.
    if (newest.size() >= 10) {
        if (auto day = plan::parse_date(newest.substr(0, 10)))
            age_days = std::max<std::int64_t>(
                0,
                plan::days_between(*day, plan::parse_date(app::day_text(app::local_today())).value_or(*day)));
    }
    // The timestamp goes out as null rather than an empty text when no analysis has a date. A
    // student with no matched exams still gets a 200, with a total of 0 and is_cached false.
    return omr_store::ordered(
        200, {{"student_exams", exams},
              {"total_exams", exams.size()},
              {"cache_age_days", age_days},
              {"is_cached", cached},
              {"ai_analysis",
               {{"analysis", omr_reports::student_summary(exams)},
                {"analysis_timestamp", newest.empty() ? omr_store::Json() : omr_store::Json(newest)}}}});
}

}  // namespace

// Ties each collection to its routes, giving the factories the filters and the company key that
// the page uses. The company key differs between routes, for instance "exam_application_id" for
// deleting applications and "company_id" for exam records, so it has to be changed together with
// the page that sends it.
void register_exam_applications(http::Router& router) {
    using http::Action;
    using http::needs;
    // The exam pages have no create or edit ids of their own: seeing them allows both.
    constexpr std::string_view exam = "ROLE_APPLICATIONS_EXAM";
    // Sessions have a role of their own with separate create, edit and delete actions, unlike the
    // exam records above, where only deleting needs an action.
    constexpr std::string_view sessions = "ROLE_APPLICATIONS_EXAM_SESSIONS";
    router.get("/exam/records/list", needs(exam), paged_list(std::string{k_records}, {"identity"}));
    router.post("/exam/records/create", needs(exam), record_create);
    router.post("/exam/records/update", needs(exam), record_update);
    router.post("/exam/records/delete", needs(exam, Action::Delete),
                remove_by_id(std::string{k_records}, "company_id"));
    router.get("/exam/list", needs(exam), paged_list(std::string{k_applications}, {"classes_id"}));
    router.post("/exam/delete", needs(exam, Action::Delete),
                remove_by_id(std::string{k_applications}, "exam_application_id"));
    // The exam records page picks sessions too.
    router.get("/examsessions/list", http::needs_any({sessions, exam}),
               paged_list(std::string{k_sessions}, {"exam_at"}, "name"));
    router.post("/examsessions/create", needs(sessions, Action::Create), session_create);
    router.post("/examsessions/update", needs(sessions, Action::Edit), session_update);
    router.post("/examsessions/delete", needs(sessions, Action::Delete),
                remove_by_id(std::string{k_sessions}, "exam_session_id"));
    router.get("/other/list", needs(exam), paged_list(std::string{k_other}, {"classes_id"}));
    router.post("/other/delete", needs(exam, Action::Delete),
                remove_by_id(std::string{k_other}, "company_id"));
}

// Registered apart from the routes above because it sits under the optical exam paths and accepts
// either of two roles, so users of both pages can open it.
void register_exam_analysis(http::Router& router) {
    // The registration detail's exam tab and the optical exam pages.
    router.get("/omr/exams/result/detail/all-exams-analysis",
               http::needs_any({"ROLE_APPLICATIONS", "ROLE_OPTICAL_EXAMS"}), exam_analysis);
}

}  // namespace kelvora::api
