// Results of an exam code: the ranked list of every sheet with the unmatched
// ones apart, matching a sheet to a student, publishing to parents, and
// editing the answer key, which scores and ranks the whole code again.

#include "api/omr_results.h"

#include "api/omr_jobs.h"
#include "api/omr_store.h"
#include "api/registry.h"
#include "app/turkish_time.h"
#include "db/record_store.h"
#include "http/api_error.h"

#include <omr/scoring.h>
#include <omr/text.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace kelvora::api::omr_results {

namespace omr = kelvora::omr;

// The text has seconds but no zone offset, so whoever reads it back must already know which zone
// it is in.
std::string turkish_now() {
    return app::turkish_time_text(std::chrono::system_clock::now(), "%Y-%m-%dT%H:%M:%S");
}

// Loads the "certain" registrations of one company, highest id first. That order decides matches:
// match_sheet takes the first student whose identity or code fits, so among duplicates the newest
// id wins, and equally similar names keep this order too. A NULL field becomes an empty string,
// which match_sheet does not accept as a match.
std::vector<Student> load_students(db::Session& session, std::int64_t company_id) {
    auto rows = session.prepare(
        "SELECT id, json_extract(data, '$.name_lastname'), json_extract(data, '$.identity'), "
        "json_extract(data, '$.unique_id') FROM records WHERE collection = 'registrations' AND "
        "company_id = ? AND json_extract(data, '$.state') = 'certain' ORDER BY id DESC");
    rows.bind_all(company_id);
    std::vector<Student> out;
    while (rows.step()) {
        Student s;
        s.id = rows.int64(0);
        s.name = rows.optional_text(1).value_or("");
        // Normalized once per student here, because match_sheet compares this form against each
        // sheet's name without normalizing it again.
        s.normalized_name = omr::normalize_name(s.name);
        s.identity = rows.optional_text(2).value_or("");
        s.unique_id = rows.optional_text(3).value_or("");
        out.push_back(std::move(s));
    }
    return out;
}

// Tries the identity number, then the unique id, then the name, and stops at the first that
// settles it. The result holds either an id with no candidates, or no id and two or three
// candidates, or neither.
Match match_sheet(const std::vector<Student>& students, const std::string& tc, const std::string& unique_id,
                  const std::string& name) {
    Match out;
    const std::string number(omr::trim(tc));
    // A number that is not exactly 11 characters after trimming is ignored and the next key is
    // tried. This also keeps an empty number from matching a student whose identity is empty.
    if (number.size() == 11)
        for (const auto& s : students)
            if (s.identity == number) {
                out.id = s.id;
                return out;
            }
    const std::string code(omr::trim(unique_id));
    // Both sides must be non-empty, or a sheet without a code would match the first student
    // without one. Case is folded on both sides, but only the sheet's code is trimmed.
    if (!code.empty())
        for (const auto& s : students)
            if (!s.unique_id.empty() && omr::turkish_upper(s.unique_id) == omr::turkish_upper(code)) {
                out.id = s.id;
                return out;
            }
    const auto read = omr::normalize_name(name);
    // With no readable name there is nothing to compare, so the sheet stays without an id and
    // without candidates.
    if (read.empty()) return out;
    std::optional<std::int64_t> same;
    int same_count = 0;
    std::vector<std::pair<double, std::int64_t>> scored;
    // The loop does not stop at the first equal name, since a name counts as a match only when
    // exactly one student has it. The same pass gathers the similar names in case it does not.
    for (const auto& s : students) {
        if (s.normalized_name == read) {
            same = s.id;
            ++same_count;
        }
        const auto similarity = omr::normalized_name_similarity(read, s.normalized_name);
        if (similarity > 0.35) scored.emplace_back(similarity, s.id);
    }
    // Two namesakes give same_count 2, so neither is chosen here; they stay in the scored list and
    // can become candidates for a person to decide between.
    if (same_count == 1) {
        out.id = same;
        return out;
    }
    // Best similarity first. The stable sort leaves equal similarities in the order the students
    // were passed, and only the first three go on.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < scored.size() && i < 3; ++i) out.candidates.push_back(scored[i].second);
    // One id alone would read as a match; a single candidate is left to the panel's suggestions.
    if (out.candidates.size() == 1) out.candidates.clear();
    return out;
}

namespace {

using omr_store::ordered;

// Decides which column ranks a sheet: the score for these two types, the net for others. An exam
// without a type compares unequal to both and so is ranked by net.
bool scored_type(const std::optional<std::string>& type) {
    return type == "lgs" || type == "yks";
}

// One exam row of a code. Several rows can share a code, and ranking and rescoring treat their
// sheets as one group.
struct CodeExam {
    std::int64_t id = 0;
    std::optional<std::string> exam_type;
    Json template_json;
    Json answer_key;
    std::string correct_delete_count;
};

// Ordered by id because rank_code collects sheets in this order, which then settles the order of
// sheets with equal values.
std::vector<CodeExam> exams_of_code(db::Session& session, std::int64_t company_id, const std::string& code) {
    auto rows = session.prepare(
        "SELECT id, exam_type, template_json, answer_key, correct_delete_count FROM omr_exams "
        "WHERE company_id = ? AND exam_code = ? ORDER BY id");
    rows.bind_all(company_id, code);
    std::vector<CodeExam> out;
    while (rows.step()) {
        CodeExam e;
        e.id = rows.int64(0);
        e.exam_type = rows.optional_text(1);
        // Parsing runs without exceptions, so malformed text gives a discarded value instead of
        // ending the whole operation. A NULL template becomes JSON null.
        e.template_json = Json::parse(rows.optional_text(2).value_or("null"), nullptr, false);
        e.answer_key = Json::parse(rows.text(3), nullptr, false);
        e.correct_delete_count = rows.text(4);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

// Puts the error-free sheets of every exam under the code into one list and gives them competition
// ranks: values 80, 80, 75 get ranks 1, 1, 3. Sheets with an error are not read or written, so
// their rank column keeps what it had.
void rank_code(db::Session& session, std::int64_t company_id, const std::string& code) {
    struct Sheet {
        std::int64_t id;
        double value;
    };
    std::vector<Sheet> sheets;
    for (const auto& exam : exams_of_code(session, company_id, code)) {
        // The column is chosen per exam, not per code. A NULL value is ranked as 0, and the
        // position order carries over to ties through the stable sort.
        auto rows = session.prepare(
            std::string("SELECT id, ") + (scored_type(exam.exam_type) ? "score" : "net_score") +
            " FROM omr_results WHERE exam_id = ? AND error IS NULL ORDER BY position");
        rows.bind_all(exam.id);
        while (rows.step()) sheets.push_back({rows.int64(0), rows.is_null(1) ? 0.0 : rows.real(1)});
    }
    // Values less than 1e-9 apart count as equal, so rounding noise from floating-point sums
    // cannot split a tie. The ranking loop below has to use the same tolerance.
    std::stable_sort(sheets.begin(), sheets.end(), [](const Sheet& a, const Sheet& b) {
        return a.value > b.value && std::abs(a.value - b.value) >= 1e-9;
    });
    std::int64_t rank = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // The rank moves to i + 1 only when the value differs from the one before. For 90, 85, 85,
        // 70 the third sheet keeps rank 2 and the fourth gets 4.
        if (i == 0 || std::abs(sheets[i].value - sheets[i - 1].value) >= 1e-9)
            rank = static_cast<std::int64_t>(i) + 1;
        session.prepare("UPDATE omr_results SET rank = ? WHERE id = ?").bind_all(rank, sheets[i].id).run();
    }
}

// Works out net and score again from each sheet's stored marks and the exam rows as they are now,
// then ranks the code. Call it after the new key has been written, through the same session, or it
// scores against the old key. Sheets with an error are left alone.
void rescore_code(db::Session& session, std::int64_t company_id, const std::string& code) {
    for (const auto& exam : exams_of_code(session, company_id, code)) {
        // Built once per exam with the field names the scorer reads, the same ones exam_shared
        // uses for whole records.
        const Json forms = {{"exam_type", exam.exam_type ? Json(*exam.exam_type) : Json()},
                            {"template_json", exam.template_json}};
        auto rows = session.prepare("SELECT id, result FROM omr_results WHERE exam_id = ? AND error IS NULL");
        rows.bind_all(exam.id);
        // Scores are gathered first and written after the SELECT has finished, so the table is not
        // changed while its rows are still being stepped through.
        std::vector<std::tuple<std::int64_t, double, double>> scores;
        while (rows.step()) {
            const Json record = {{"result", Json::parse(rows.text(1), nullptr, false)},
                                 {"answer_key", exam.answer_key},
                                 {"correct_delete_count", exam.correct_delete_count},
                                 {"omr_forms", forms}};
            const auto score = omr::score_sheet(record);
            scores.emplace_back(rows.int64(0), score.total_net,
                                omr::lessons_score(score.lessons, forms["exam_type"]));
        }
        // The stored analysis was made from the old scores, so it is cleared together with the
        // update.
        for (const auto& [id, net, score] : scores)
            session.prepare("UPDATE omr_results SET net_score = ?, score = ?, analysis = NULL WHERE id = ?")
                .bind_all(net, score, id)
                .run();
    }
    // Ranking waits until every exam of the code is rescored, because it compares sheets across
    // all of them.
    rank_code(session, company_id, code);
}

namespace {

// An empty body counts as an empty object, so the handler can answer with its own message about
// the missing field. Malformed text, arrays and scalars are refused here, which lets callers use
// value() on the result without checking its kind.
Json parse_body(const http::Call& call) {
    auto parsed = Json::parse(call.request.body.empty() ? "{}" : call.request.body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) throw http::ApiError(http::ApiErrorCode::InvalidJson);
    return parsed;
}

// Accepts an id as a number or as text, 12 or "12". Null, fractions and other kinds give nullopt,
// and the caller turns that into its own error message.
std::optional<std::int64_t> id_of(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) return http::parse_integer(value.get<std::string>());
    return std::nullopt;
}

// What a handler needs after naming one exam: the code, to reach all exams that share it, and the
// state, to refuse changes while sheets are being read.
struct ExamRef {
    std::int64_t id = 0;
    std::string code;
    std::string state;
};

// The company is part of the lookup, so another company's exam gives the same NotFound as one that
// does not exist. A missing or unreadable id is a BadRequest instead.
ExamRef exam_of(db::Session& session, std::int64_t company_id, const std::optional<std::int64_t>& exam_id) {
    if (!exam_id) throw http::ApiError(http::ApiErrorCode::BadRequest, "Sınav belirtilmedi.");
    auto row =
        session.prepare("SELECT id, exam_code, exam_state FROM omr_exams WHERE id = ? AND company_id = ?");
    row.bind_all(*exam_id, company_id);
    if (!row.step()) throw http::ApiError(http::ApiErrorCode::NotFound, "Sınav bulunamadı.");
    return {row.int64(0), row.text(1), row.text(2)};
}

// The matched student as the pages show it: a registration or an exam-application record,
// with the class and branch a registration is in (the group ranks read them).
Json student_of(db::Session& session, std::int64_t company_id, const std::optional<std::string>& source,
                std::int64_t id) {
    // A missing source means a registration, the same reading the SQL in this file gives with
    // COALESCE.
    const std::string collection = source == "exam_record" ? "exam_records" : "registrations";
    auto row = session.prepare(
        "SELECT json_extract(data, '$.name_lastname'), json_extract(data, '$.classes.id'), "
        "json_extract(data, '$.classes.name'), json_extract(data, '$.classes_branch.id'), "
        "json_extract(data, '$.classes_branch.name') FROM records WHERE collection = ? AND company_id = ? "
        "AND id = ?");
    row.bind_all(collection, company_id, id);
    // Null when the record is gone. match_student uses this as its existence test, and in the
    // result list such a sheet counts as unmatched although its registration_id still carries the
    // id.
    if (!row.step()) return nullptr;
    Json student = {{"id", id},
                    {"name_lastname", row.optional_text(0).value_or("")},
                    {"source", source.value_or("registration")}};
    // Class and branch are left out entirely when their id is NULL, and group_ranks skips a
    // student without them.
    if (!row.is_null(1))
        student["class"] = {{"id", row.int64(1)}, {"name", row.optional_text(2).value_or("")}};
    if (!row.is_null(3))
        student["branch"] = {{"id", row.int64(3)}, {"name", row.optional_text(4).value_or("")}};
    return student;
}

// record_of reads these columns by number, 0 to 26, so a new column belongs at the end and a
// reordering must be carried through there. The text ends in a space because each caller appends
// its own WHERE.
constexpr const char* k_record_columns =
    "SELECT r.id, r.result, r.registration_id, r.registration_source, r.candidates, r.net_score, r.score, "
    "r.rank, r.created_at, r.sheet_path, r.overlay_path, r.error, r.tc, r.name_lastname, r.booklet, "
    "e.id, e.name, e.is_published, e.created_at, e.answer_key, e.correct_delete_count, e.exam_type, "
    "e.template_json, e.exam_code, e.form_id, r.position, r.analysis FROM omr_results r JOIN omr_exams e ON "
    "e.id = r.exam_id ";

// What every sheet of one exam shares: its key, wrong-answer rule and form, parsed once.
struct ParsedExam {
    Json answer_key;
    Json template_json;
    // JSON null when the exam has no type, which rank_value then treats as ranked by net.
    Json exam_type;
    Json form_id;
    std::string correct_delete_count;
};
using ExamCache = std::map<std::int64_t, ParsedExam>;
using StudentCache = std::map<std::pair<std::string, std::int64_t>, Json>;

// A sheet record either whole (the key and form inside, as the detail pages read
// it) or without what its exam shares, which the list sends once per exam.
enum class Shape { Whole, Sheet };

// Used both inside a whole record and for the list's `exams`, so a page finds the same field names
// in either place.
Json exam_shared(const ParsedExam& exam) {
    return {{"answer_key", exam.answer_key},
            {"correct_delete_count", exam.correct_delete_count},
            {"omr_forms",
             {{"id", exam.form_id}, {"exam_type", exam.exam_type}, {"template_json", exam.template_json}}}};
}

// Turns the row the statement stands on into a record, without stepping it. The row must come from
// k_record_columns. Both caches belong to the caller and fill as rows arrive, so an exam's JSON is
// parsed once and a student is looked up once, however many sheets refer to them.
Json record_of(db::Session& session, std::int64_t company_id, db::Statement& row, ExamCache& cache,
               StudentCache& students, Shape shape) {
    // The entry is inserted empty, and `fresh` is true only for the first sheet of an exam, which
    // fills it.
    auto [cached, fresh] = cache.try_emplace(row.int64(15));
    if (fresh) {
        cached->second.answer_key = Json::parse(row.text(19), nullptr, false);
        cached->second.template_json = Json::parse(row.optional_text(22).value_or("null"), nullptr, false);
        cached->second.exam_type = row.is_null(21) ? Json() : Json(row.text(21));
        cached->second.form_id = row.is_null(24) ? Json() : Json(row.int64(24));
        cached->second.correct_delete_count = row.text(20);
    }
    const auto& exam = cached->second;
    Json registration = nullptr;
    Json ids = Json::array();
    // registration_id is an array in each case: the one id of a matched sheet, the stored
    // candidates of an unmatched one, or empty when there are none or their text does not parse to
    // an array.
    if (!row.is_null(2)) {
        const auto source = row.optional_text(3);
        // A missing source shares the key "registration" with an explicit one. The source has to
        // be in the key because the two collections can hold the same id. A student who is not
        // found is cached as null and not queried again.
        auto [student, loaded] = students.try_emplace({source.value_or("registration"), row.int64(2)});
        if (loaded) student->second = student_of(session, company_id, source, row.int64(2));
        registration = student->second;
        ids.push_back(row.int64(2));
    } else if (auto candidates = Json::parse(row.optional_text(4).value_or("[]"), nullptr, false);
               candidates.is_array()) {
        ids = candidates;
    }
    // NULL stays null in the answer, so a sheet without a net can be told from one with a net of
    // 0.
    const auto nullable_real = [&](int c) { return row.is_null(c) ? Json() : Json(row.real(c)); };
    const auto image = [&](int c) {
        return row.is_null(c) ? Json() : Json(omr_store::upload_uri(row.text(c)));
    };
    Json record = {{"id", row.int64(0)}};
    // In the Sheet shape the marks are left out as well as the shared parts, since result_list
    // splices the stored marks in as text.
    if (shape == Shape::Whole) {
        record["result"] = Json::parse(row.text(1), nullptr, false);
        record.update(exam_shared(exam));
    }
    record.update({{"registration", registration},
                   {"registration_id", ids},
                   {"exam",
                    {{"id", row.int64(15)},
                     {"name", row.text(16)},
                     {"is_published", row.int64(17) != 0},
                     {"created_at", row.text(18)},
                     {"exam_code", row.text(23)}}},
                   {"exam_id", row.int64(15)},
                   {"rank", row.is_null(7) ? Json() : Json(row.int64(7))},
                   {"net_score", nullable_real(5)},
                   {"score", nullable_real(6)},
                   {"created_at", row.text(8)},
                   {"form_image", image(9)},
                   {"form_image_result", image(10)},
                   {"error", row.is_null(11) ? Json() : Json(row.text(11))},
                   {"tc", row.optional_text(12).value_or("")},
                   {"name_lastname", row.optional_text(13).value_or("")},
                   {"booklet", row.optional_text(14).value_or("")},
                   {"position", row.int64(25)},
                   {"analysis", row.is_null(26) ? Json() : Json::parse(row.text(26), nullptr, false)}});
    return record;
}

// Searches the matched student's name and the name read from the sheet, so a sheet is found by
// either even when they differ. Both sides are normalized before the substring test.
bool name_contains(const Json& record, const std::string& wanted) {
    if (wanted.empty()) return true;
    const auto needle = omr::normalize_name(wanted);
    // A search text that normalizes to nothing filters nothing, the same as no search text.
    if (needle.empty()) return true;
    const auto in = [&](const std::string& text) {
        return omr::normalize_name(text).find(needle) != std::string::npos;
    };
    if (record["registration"].is_object() && in(record["registration"].value("name_lastname", "")))
        return true;
    return in(record.value("name_lastname", ""));
}

// The value a sheet is ranked by: its score, or its net for exam types without a score.
std::optional<double> rank_value(const Json& record, const ParsedExam& exam) {
    // A sheet without a rank has no value, which keeps it out of the group ranks and the averages.
    if (record["rank"].is_null()) return std::nullopt;
    const auto& value =
        record[scored_type(exam.exam_type.is_string() ? std::optional(exam.exam_type.get<std::string>())
                                                      : std::nullopt)
                   ? "score"
                   : "net_score"];
    // A ranked sheet with a null value counts as 0, as it does in rank_code.
    return value.is_number() ? value.get<double>() : 0.0;
}

// Ranks and averages inside the matched students' classes and branches, beside
// the code's own rank (the institution's): competition ranks by the same value
// and tolerance as the code's, over the ranked order the records arrive in.
Json group_ranks(Json& records, const ExamCache& exams) {
    // A member is the sheet's index in `records` with its ranking value. Net and score are running
    // sums, divided by the member count only when the averages are written.
    struct Group {
        Json id;
        std::string name;
        std::vector<std::pair<std::size_t, double>> members;
        double net = 0;
        double score = 0;
    };
    const auto averages = [](const std::vector<Group>& groups) {
        Json out = Json::array();
        for (const auto& g : groups) {
            // Not zero, because `add` creates a group only to put a member in it straight away.
            const auto n = static_cast<double>(g.members.size());
            out.push_back({{"id", g.id},
                           {"name", g.name},
                           {"count", g.members.size()},
                           {"net", g.net / n},
                           {"score", g.score / n}});
        }
        return out;
    };
    std::vector<Group> classes;
    std::vector<Group> branches;
    Group institution;
    // Finds the group by id, or starts one in order of first appearance with the name its first
    // member carries. A student without a class or branch id joins none.
    const auto add = [](std::vector<Group>& groups, const Json& of, std::size_t i, double value, double net,
                        double score) {
        if (!of.is_object() || of.value("id", Json()).is_null()) return;
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.id == of["id"]; });
        if (it == groups.end())
            it = groups.insert(groups.end(), Group{of["id"], of.value("name", ""), {}, 0, 0});
        it->members.emplace_back(i, value);
        it->net += net;
        it->score += score;
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto& record = records[i];
        // The lookup throws if the exam is not in the cache, so `exams` must be the cache that was
        // filled while these records were built.
        const auto value = rank_value(record, exams.at(record["exam_id"].get<std::int64_t>()));
        // These three fields are set before unranked sheets are skipped, so every record has them,
        // null where there is no rank.
        record["institution_rank"] = record["rank"];
        record["class_rank"] = nullptr;
        record["branch_rank"] = nullptr;
        if (!value) continue;
        const double net = record["net_score"].is_number() ? record["net_score"].get<double>() : 0.0;
        const double score = record["score"].is_number() ? record["score"].get<double>() : 0.0;
        // The institution's averages take in every ranked sheet, matched or not, while classes and
        // branches can only count matched ones.
        institution.members.emplace_back(i, *value);
        institution.net += net;
        institution.score += score;
        if (record["registration"].is_object()) {
            add(classes, record["registration"].value("class", Json()), i, *value, net, score);
            add(branches, record["registration"].value("branch", Json()), i, *value, net, score);
        }
    }
    // Sorts each group's members and writes their ranks back into the records through the stored
    // index. The records themselves are not moved.
    const auto rank_within = [&](std::vector<Group>& groups, const char* field) {
        for (auto& g : groups) {
            std::stable_sort(g.members.begin(), g.members.end(), [](const auto& a, const auto& b) {
                return a.second > b.second && std::abs(a.second - b.second) >= 1e-9;
            });
            std::int64_t rank = 0;
            for (std::size_t k = 0; k < g.members.size(); ++k) {
                // Ranks start again at 1 inside each group. Class members with 80, 72 and 72 get
                // 1, 2 and 2, whatever their ranks in the whole code are.
                if (k == 0 || std::abs(g.members[k].second - g.members[k - 1].second) >= 1e-9)
                    rank = static_cast<std::int64_t>(k) + 1;
                records[g.members[k].first][field] = rank;
            }
        }
    };
    rank_within(classes, "class_rank");
    rank_within(branches, "branch_rank");
    // At least 1, so a code with no ranked sheet gives averages of 0 instead of dividing by zero.
    const auto n = static_cast<double>(std::max<std::size_t>(institution.members.size(), 1));
    return {{"institution",
             {{"count", institution.members.size()},
              {"net", institution.net / n},
              {"score", institution.score / n}}},
            {"classes", averages(classes)},
            {"branches", averages(branches)}};
}

// Every sheet of the exam's code, whatever the page size asks: the page ranks,
// counts and exports what it receives. Unmatched sheets also come apart, one
// group each, under `blanks`. What the sheets of one exam share (key, rule,
// form) is sent once under `exams` rather than inside every sheet: with a
// 160-question key that was nine tenths of the answer.
http::Response result_list(http::Call& call) {
    const auto company_id = call.company_id();
    auto session = call.app.db().reader();
    // The exam id only leads to the code; the sheets of every exam sharing that code are listed.
    const auto exam = exam_of(session, company_id, call.query.integer("exam_id"));
    const auto wanted = call.query.get("name_lastname").value_or("");
    // `r.rank IS NULL` is 0 for ranked sheets and 1 for the others, which puts the unranked ones
    // last. Equal ranks are ordered by exam and position, so the list comes out the same each
    // time.
    auto rows = session.prepare(std::string(k_record_columns) +
                                "WHERE e.company_id = ? AND e.exam_code = ? "
                                "ORDER BY r.rank IS NULL, r.rank, e.id, r.position");
    rows.bind_all(company_id, exam.code);
    // Runs parallel to `marks` below: entry i of both belongs to the same sheet, so neither may be
    // filtered or reordered alone.
    Json every = Json::array();
    // Each sheet's marks as stored (ordered JSON text), spliced into the answer as they are:
    // parsing 2,000 of them into ordered objects and writing them again was most of the time.
    std::vector<std::string> marks;
    ExamCache cache;
    StudentCache students;
    while (rows.step()) {
        every.push_back(record_of(session, company_id, rows, cache, students, Shape::Sheet));
        auto text = rows.text(1);
        // Text that is not valid JSON would break the whole answer once spliced in, so it is
        // replaced by an empty object.
        marks.push_back(nlohmann::json::accept(text) ? std::move(text) : std::string("{}"));
    }
    // Done over all sheets before the name filter, so a search changes neither the group ranks nor
    // the averages.
    const auto groups = group_ranks(every, cache);
    // Joins the stored marks with the rest of the record by dropping the record's opening brace:
    // {"id":7} becomes {"result":...,"id":7}. This relies on the record having at least one field,
    // which `id` ensures. Invalid UTF-8 is replaced when writing, where the default would throw.
    const auto sheet_text = [&](std::size_t i) {
        const auto rest = every[i].dump(-1, ' ', false, Json::error_handler_t::replace);
        return "{\"result\":" + marks[i] + "," + rest.substr(1);
    };
    std::string results;
    std::string blanks;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < every.size(); ++i) {
        if (!name_contains(every[i], wanted)) continue;
        const auto text = sheet_text(i);
        // An unmatched sheet is written twice, once here in a group of its own and once in the
        // full results.
        if (every[i]["registration"].is_null()) {
            if (!blanks.empty()) blanks += ',';
            blanks += "{\"empty\":[" + text + "]}";
        }
        if (!results.empty()) results += ',';
        results += text;
        ++total;
    }
    Json exams = Json::array();
    // The cache holds each exam with at least one sheet under the code, including exams whose
    // sheets the name filter hid. An exam without sheets does not appear.
    for (const auto& [id, parsed] : cache) {
        auto shared = exam_shared(parsed);
        shared["id"] = id;
        exams.push_back(std::move(shared));
    }
    // There is one page whatever was asked for, and the limit is kept at 1 or more for an empty
    // result.
    const Json rest = {{"page", 1},
                       {"limit", std::max<std::int64_t>(total, 1)},
                       {"totalResults", total},
                       {"totalPages", 1},
                       {"exams", exams},
                       {"averages", groups}};
    http::Response response;
    response.status = 200;
    // The same splice as for a sheet: the opening brace of `rest` is cut off so that its fields
    // continue the object begun here.
    response.body = "{\"results\":[" + results + "],\"blanks\":[" + blanks + "]," +
                    rest.dump(-1, ' ', false, Json::error_handler_t::replace).substr(1);
    return response;
}

// Ties one sheet to one student after checking that the sheet is the company's, that the student
// exists and that no other sheet of the code has this student. Marks, scores and ranks do not
// depend on who the student is, so nothing is rescored.
http::Response match_student(http::Call& call) {
    const auto company_id = call.company_id();
    const auto body = parse_body(call);
    const auto result_id = id_of(body.value("exam_result_id", Json()));
    const auto student_id = id_of(body.value("registration_id", Json()));
    // A source that is missing or not text is taken as a registration; any other unknown text is
    // refused below.
    const std::string source =
        body.value("source", Json()).is_string() ? body["source"].get<std::string>() : "registration";
    if (!result_id) throw http::ApiError(http::ApiErrorCode::BadRequest, "Sınav sonucu belirtilmedi.");
    if (!student_id) throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen öğrenci seçin.");
    if (source != "registration" && source != "exam_record")
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Eşleştirme kaynağı geçersiz.");
    // The checks and the update share one transaction, and a throw on the way leaves before the
    // commit.
    auto tx = call.app.db().transaction();
    auto sheet = tx.prepare(
        "SELECT e.exam_code FROM omr_results r JOIN omr_exams e ON e.id = r.exam_id WHERE r.id = ? AND "
        "e.company_id = ?");
    sheet.bind_all(*result_id, company_id);
    if (!sheet.step()) throw http::ApiError(http::ApiErrorCode::NotFound, "Sınav sonucu bulunamadı.");
    const auto code = sheet.text(0);
    if (student_of(tx, company_id, source, *student_id).is_null())
        throw http::ApiError(http::ApiErrorCode::NotFound, "Öğrenci bulunamadı.");
    // The limit is one sheet per student across the whole code, not per exam. The sheet itself is
    // excluded so it can be matched to the same student again, and the source is compared because
    // an id alone does not tell the two collections apart.
    auto taken = tx.prepare(
        "SELECT 1 FROM omr_results r JOIN omr_exams e ON e.id = r.exam_id WHERE e.company_id = ? AND "
        "e.exam_code = ? AND r.id <> ? AND r.registration_id = ? AND COALESCE(r.registration_source, "
        "'registration') = ?");
    taken.bind_all(company_id, code, *result_id, *student_id, source);
    if (taken.step())
        throw http::ApiError(http::ApiErrorCode::BadRequest,
                             "Bu öğrenci bu sınavda başka bir optikle eşleştirilmiş.");
    // Candidates are of no use once a student is chosen. The stored analysis is cleared because it
    // holds averages of the student's class, which may now be a different one.
    tx.prepare(
          "UPDATE omr_results SET registration_id = ?, registration_source = ?, candidates = NULL, analysis "
          "= "
          "NULL WHERE id = ?")
        .bind_all(*student_id, source, *result_id)
        .run();
    tx.commit();
    return ordered(200, {{"success", true}, {"message", "Öğrenci eşleştirildi."}});
}

// Publishes every exam of the code, or, when all of them already are, takes them all back.
http::Response publish(http::Call& call) {
    const auto company_id = call.company_id();
    const auto body = parse_body(call);
    auto tx = call.app.db().transaction();
    const auto exam = exam_of(tx, company_id, id_of(body.value("exam_id", Json())));
    if (exam.state == k_exam_reading)
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Okuması süren bir sınav yayınlanamaz.");
    auto state = tx.prepare(
        "SELECT COUNT(*), SUM(is_published) FROM omr_exams WHERE company_id = ? AND exam_code = ?");
    state.bind_all(company_id, exam.code);
    state.step();
    // With three exams and two published this is false and all three get published; with three of
    // three it is true and all are taken back. Exams of one code therefore end in the same state.
    const bool all_published = state.int64(0) > 0 && state.int64(1) == state.int64(0);
    tx.prepare("UPDATE omr_exams SET is_published = ?, updated_at = ? WHERE company_id = ? AND exam_code = ?")
        .bind_all(all_published ? 0 : 1, db::now_iso(), company_id, exam.code)
        .run();
    tx.commit();
    return ordered(
        200, {{"success", true},
              {"is_published", !all_published},
              {"message", all_published ? "Sınav yayından kaldırıldı." : "Sınav başarıyla yayınlandı."}});
}

// Gives the edit page the key and wrong-answer rule as stored. The second query goes by id alone
// because exam_of has already tied the exam to the company.
http::Response key_edit(http::Call& call) {
    const auto company_id = call.company_id();
    auto session = call.app.db().reader();
    const auto exam = exam_of(session, company_id, call.query.integer("exam_id"));
    auto row = session.prepare(
        "SELECT name, answer_key, correct_delete_count, exam_type FROM omr_exams WHERE id = ?");
    row.bind_all(exam.id);
    row.step();
    return ordered(200, {{"id", exam.id},
                         {"name", row.text(0)},
                         {"answer_key", Json::parse(row.text(1), nullptr, false)},
                         {"correct_delete_count", row.text(2)},
                         {"exam_type", row.is_null(3) ? Json() : Json(row.text(3))}});
}

// A key entry: a booklet and exactly one question key with its letter(s), and `gains`.
Json checked_key(const Json& key) {
    // Checks the key and builds a new one from it, so fields not handled below are dropped and do
    // not reach the database.
    if (!key.is_array() || key.empty())
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen cevap anahtarını doldurun.");
    Json out = Json::array();
    for (const auto& entry : key) {
        if (!entry.is_object() || !entry.value("booklet", Json()).is_string() ||
            omr::trim(entry["booklet"].get<std::string>()).empty())
            throw http::ApiError(http::ApiErrorCode::BadRequest, "Kitapçık türü boş olamaz.");
        const auto inner = entry.value("answer_key_and_achievements", Json());
        if (!inner.is_object())
            throw http::ApiError(http::ApiErrorCode::BadRequest, "Cevap anahtarında bir soru eksik.");
        Json cleaned = Json::object();
        // Gains are optional and default to 0. A whole number is kept, numeric text such as "15"
        // is converted, and anything unusable also becomes 0 rather than an error.
        Json gains = 0;
        for (const auto& [name, value] : inner.items()) {
            if (name == "gains") {
                gains = value.is_number_integer() ? value : Json(id_of(value).value_or(0));
                continue;
            }
            // The limit of 8 is in bytes and applies before trimming, while the trimmed text is
            // what gets stored.
            if (!value.is_string() || omr::trim(value.get<std::string>()).empty() ||
                value.get<std::string>().size() > 8)
                throw http::ApiError(http::ApiErrorCode::BadRequest,
                                     "Cevap anahtarındaki her soru için bir cevap harfi seçin.");
            cleaned[name] = std::string(omr::trim(value.get<std::string>()));
        }
        // Gains are not in `cleaned` yet, so this counts questions alone: {"1":"A","gains":15}
        // gives 1 and passes, {"1":"A","2":"B"} gives 2 and fails, and an entry with only gains
        // gives 0 and fails.
        if (cleaned.size() != 1)
            throw http::ApiError(http::ApiErrorCode::BadRequest,
                                 "Cevap anahtarında bir giriş tek soru içermeli.");
        cleaned["gains"] = gains;
        Json kept = {{"booklet", entry["booklet"]}, {"answer_key_and_achievements", cleaned}};
        // A question taken back after the exam; the scorer applies the exam type's rule.
        if (entry.value("cancelled", Json()) == true) kept["cancelled"] = true;
        out.push_back(std::move(kept));
    }
    return out;
}

// Checks the whole input before opening the transaction, then stores the key and rescores the code
// inside it, so the new key and the scores made from it are committed together.
http::Response key_update(http::Call& call) {
    const auto company_id = call.company_id();
    const auto body = parse_body(call);
    const auto key = checked_key(body.value("answer_key", Json()));
    // Stays empty when the request has no value, and the COALESCE in the update then keeps the
    // stored rule.
    std::optional<std::string> delete_count;
    if (const auto v = body.value("correct_delete_count", Json()); !v.is_null()) {
        // Accepts 4 or "4" and keeps it as text. "10" and -1 are two characters long and a
        // fraction such as 4.5 becomes empty text, so the length test refuses all three.
        const auto text = v.is_string()           ? v.get<std::string>()
                          : v.is_number_integer() ? v.dump()
                                                  : std::string();
        if (text.size() != 1 || text[0] < '0' || text[0] > '5')
            throw http::ApiError(http::ApiErrorCode::BadRequest,
                                 "Kaç yanlışın bir doğruyu götüreceğini 0 ile 5 arasında seçin.");
        delete_count = text;
    }
    auto tx = call.app.db().transaction();
    const auto exam = exam_of(tx, company_id, id_of(body.value("exam_id", Json())));
    if (exam.state == k_exam_reading)
        throw http::ApiError(http::ApiErrorCode::BadRequest,
                             "Okuması süren bir sınavın cevap anahtarı değiştirilemez.");
    // The one key goes to every exam of the code, not just the one named in the request.
    tx.prepare(
          "UPDATE omr_exams SET answer_key = ?, correct_delete_count = COALESCE(?, correct_delete_count), "
          "updated_at = ? WHERE company_id = ? AND exam_code = ?")
        .bind_all(key.dump(), delete_count, db::now_iso(), company_id, exam.code)
        .run();
    // Has to follow the update, because it reads the key and the rule back from the exam rows.
    rescore_code(tx, company_id, exam.code);
    tx.commit();
    return ordered(200,
                   {{"success", true}, {"message", "Cevap anahtarı ve kazanımlar başarıyla güncellendi"}});
}

}  // namespace

// Whole records of one registration, ordered by when the exam was created, with the id to settle
// equal times. Sheets matched to an exam_record are excluded since that id belongs to another
// collection. Published and unpublished exams both come back, and each record's exam says which it
// is.
Json student_results(db::Session& session, std::int64_t company_id, std::int64_t registration_id,
                     Order order) {
    auto rows = session.prepare(
        std::string(k_record_columns) +
        "WHERE e.company_id = ? AND r.registration_id = ? AND "
        "COALESCE(r.registration_source, 'registration') = 'registration' AND "
        "r.error IS NULL ORDER BY " +
        (order == Order::OldestFirst ? "e.created_at, e.id" : "e.created_at DESC, e.id DESC"));
    rows.bind_all(company_id, registration_id);
    Json out = Json::array();
    // The caches last for this call only, so a later call sees changed keys and students.
    ExamCache cache;
    StudentCache students;
    while (rows.step()) out.push_back(record_of(session, company_id, rows, cache, students, Shape::Whole));
    return out;
}

// One whole record, or null when the company has no such result. Unlike student_results it also
// returns a sheet that has an error.
Json result_record(db::Session& session, std::int64_t company_id, std::int64_t result_id) {
    auto rows = session.prepare(std::string(k_record_columns) + "WHERE e.company_id = ? AND r.id = ?");
    rows.bind_all(company_id, result_id);
    ExamCache cache;
    StudentCache students;
    if (!rows.step()) return nullptr;
    return record_of(session, company_id, rows, cache, students, Shape::Whole);
}

}  // namespace kelvora::api::omr_results

namespace kelvora::api {

// Each of the five routes asks for the same role and the Edit action, including the two that only
// read.
void register_omr_results(http::Router& router) {
    using http::Action;
    using http::needs;
    using namespace omr_results;
    // The results and answer-key pages are the optical exams' edit pages.
    router.get("/omr/exams/result/list", needs("ROLE_OPTICAL_EXAMS", Action::Edit), result_list);
    router.post("/omr/exams/match/student", needs("ROLE_OPTICAL_EXAMS", Action::Edit), match_student);
    router.post("/omr/exams/publish", needs("ROLE_OPTICAL_EXAMS", Action::Edit), publish);
    router.get("/omr/exams/answer-key-and-achievement-edit", needs("ROLE_OPTICAL_EXAMS", Action::Edit),
               key_edit);
    router.post("/omr/exams/answer-key-and-achievement-update", needs("ROLE_OPTICAL_EXAMS", Action::Edit),
                key_update);
}

}  // namespace kelvora::api
