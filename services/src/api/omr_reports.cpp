// What the report pages read: one sheet's record and its analysis, a
// student's sheets newest first, and the practice-exam library of files the
// institution hands out.

#include "api/omr_reports.h"

#include "api/omr_results.h"
#include "api/omr_store.h"
#include "api/registry.h"
#include "auth/passwords.h"
#include "db/record_store.h"
#include "http/api_error.h"
#include "storage/private_file.h"
#include "xlsx/workbook.h"

#include <omr/scoring.h>
#include <omr/text.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace kelvora::api::omr_reports {

namespace omr = kelvora::omr;

namespace {

// Record collection shared by essays_list and seed_essays. Each record is one folder, with its
// files held inline in a "children" array, so a folder and its file list are read and written
// together.
constexpr std::string_view k_essay_folders = "omr_essay_folders";

// For text only; numbers that go out as JSON use round2 instead. 66.666 becomes "66,67" and 5
// becomes "5,00".
std::string two_decimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    // Turkish decimal comma: the analysis text is split at "<number>. ", so no number may end in a dot.
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

// Scales by 100, rounds to the nearest whole number with halves going away from zero, and scales
// back: 66.6667 becomes 6666.67, then 6667, then 66.67.
double round2(double value) {
    return std::round(value * 100.0) / 100.0;
}

// A mean of 0 can be a real result or stand for no rows at all, so callers look at count to tell
// the two apart.
struct Average {
    double score = 0;
    double net = 0;
    std::int64_t count = 0;
};

// Expects one row with the columns in this order: COUNT(*), average score, average net. SQL's AVG
// gives NULL when there is nothing to average, which is read here as 0.
Average average_of(db::Statement& statement) {
    Average out;
    if (!statement.step()) return out;
    out.count = statement.int64(0);
    out.score = statement.is_null(1) ? 0 : statement.real(1);
    out.net = statement.is_null(2) ? 0 : statement.real(2);
    return out;
}

}  // namespace

// Builds the analysis without storing it; detail_analysis does the write. The record must hold
// "omr_forms", "exam" and "registration", because those keys are read without a fallback. Lesson
// counts, nets and the score are worked out again from the record, while the averages come from
// the results stored in the database.
Json analyse(db::Session& session, std::int64_t company_id, const Json& record) {
    const auto score = omr::score_sheet(record);
    const auto exam_type = record["omr_forms"].value("exam_type", Json());
    Json lessons = Json::array();
    for (const auto& lesson : score.lessons) {
        // The question count is the sum of the three outcomes. With 12 correct, 4 incorrect and 4
        // blank it is 20, giving a success rate of 60. A lesson with no questions gets 0, since
        // dividing 0 by 0 would give NaN, which JSON cannot hold.
        const int questions = lesson.correct + lesson.incorrect + lesson.blank;
        lessons.push_back(
            {{"name", lesson.name},
             {"questions", questions},
             {"correct", lesson.correct},
             {"incorrect", lesson.incorrect},
             {"blank", lesson.blank},
             {"net", round2(lesson.net)},
             {"success_rate", questions == 0 ? 0.0 : round2(100.0 * lesson.correct / questions)}});
    }
    const std::string code = record["exam"].value("exam_code", "");
    // Grouping is by exam code within the company, not by exam id, so exams that share a code are
    // averaged together. Sheets with a reading error count neither as participants nor towards the
    // averages.
    auto exam_avg = session.prepare(
        "SELECT COUNT(*), AVG(r.score), AVG(r.net_score) FROM omr_results r JOIN omr_exams e ON e.id = "
        "r.exam_id WHERE e.company_id = ? AND e.exam_code = ? AND r.error IS NULL");
    exam_avg.bind_all(company_id, code);
    const auto exam = average_of(exam_avg);
    // Stays null, rather than an average of 0, when the sheet is not tied to a registration, the
    // registration has no class, or no result of that class qualifies.
    Json class_average = nullptr;
    // The id is looked up among the registrations only when the source says it belongs there;
    // under another source the same number would point to an unrelated record.
    if (record["registration"].is_object() && record["registration"].value("source", "") == "registration") {
        auto cls = session.prepare(
            "SELECT json_extract(data, '$.class_id') FROM records WHERE collection = 'registrations' AND "
            "company_id = ? AND id = ?");
        cls.bind_all(company_id, record["registration"]["id"].get<std::int64_t>());
        if (cls.step() && !cls.is_null(0)) {
            const auto class_id = cls.int64(0);
            // The same average as above, narrowed through the registration record to one class. It
            // uses the student's class as recorded now. Rows with a NULL source count as
            // registrations; other sources are left out, because their ids could coincide with a
            // registration's id.
            auto class_avg = session.prepare(
                "SELECT COUNT(*), AVG(r.score), AVG(r.net_score) FROM omr_results r JOIN omr_exams e ON "
                "e.id = r.exam_id JOIN records g ON g.collection = 'registrations' AND g.company_id = "
                "e.company_id AND g.id = r.registration_id WHERE e.company_id = ? AND e.exam_code = ? AND "
                "r.error IS NULL AND COALESCE(r.registration_source, 'registration') = 'registration' AND "
                "json_extract(g.data, '$.class_id') = ?");
            class_avg.bind_all(company_id, code, class_id);
            const auto in_class = average_of(class_avg);
            if (in_class.count > 0)
                class_average = {{"class_id", class_id},
                                 {"participants", in_class.count},
                                 {"score", round2(in_class.score)},
                                 {"net", round2(in_class.net)}};
        }
    }
    // Values are rounded only here, after all the arithmetic, so rounding errors do not build up.
    // The rank is copied from the record, not computed, and is null when the record has none.
    return {{"analyzed_at", omr_results::turkish_now()},
            {"booklet", score.booklet ? Json(*score.booklet) : Json()},
            {"booklet_source", score.booklet_source},
            {"lessons", lessons},
            {"total_net", round2(score.total_net)},
            {"score", round2(omr::lessons_score(score.lessons, exam_type))},
            {"rank", record.value("rank", Json())},
            {"participants", exam.count},
            {"exam_average", {{"score", round2(exam.score)}, {"net", round2(exam.net)}}},
            {"class_average", class_average}};
}

// Expects the results oldest first: the first element is the baseline for the progress line and
// the last one is reported as the latest exam. Passing the newest-first list that student_report
// answers with would swap the two and reverse the direction of change. Anything but a non-empty
// array gives an empty string, which also keeps the average below from dividing by zero.
std::string student_summary(const Json& results) {
    if (!results.is_array() || results.empty()) return "";
    struct Tally {
        int correct = 0, questions = 0;
    };
    // A vector keeps the lessons in the order they first appear, and the stable sort below relies
    // on that order to settle ties.
    std::vector<std::pair<std::string, Tally>> lessons;
    double score_sum = 0;
    double first_score = 0, last_score = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto score = omr::score_sheet(results[i]);
        const double value =
            omr::lessons_score(score.lessons, results[i]["omr_forms"].value("exam_type", Json()));
        score_sum += value;
        if (i == 0) first_score = value;
        last_score = value;
        for (const auto& lesson : score.lessons) {
            auto found = std::find_if(lessons.begin(), lessons.end(),
                                      [&](const auto& l) { return l.first == lesson.name; });
            // The iterator is taken from insert because growing the vector may move its elements
            // and invalidate the old one.
            if (found == lessons.end()) found = lessons.insert(lessons.end(), {lesson.name, {}});
            found->second.correct += lesson.correct;
            found->second.questions += lesson.correct + lesson.incorrect + lesson.blank;
        }
    }
    // The rate pools the questions of all exams instead of averaging each exam's rate. 10 of 20
    // and then 30 of 40 gives 40 of 60, or 66.67, not the 62.5 that the mean of the two rates
    // would be.
    const auto rate = [](const Tally& t) { return t.questions == 0 ? 0.0 : 100.0 * t.correct / t.questions; };
    std::string text = "1. Genel Durum:\n";
    text += "- Toplam " + std::to_string(results.size()) + " sınavın puan ortalaması " +
            two_decimals(score_sum / static_cast<double>(results.size())) + "\n";
    const auto& last = results.back();
    text += "- Son sınav " + last["exam"].value("name", std::string("-")) + ": " + two_decimals(last_score) +
            " puan\n";
    auto sorted = lessons;
    // Best rate first. The strong list reads from the front and the weak list from the back.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const auto& a, const auto& b) { return rate(a.second) > rate(b.second); });
    if (!sorted.empty()) {
        text += "2. Güçlü Dersler:\n";
        for (std::size_t i = 0; i < sorted.size() && i < 2; ++i)
            text += "- " + omr::turkish_upper(sorted[i].first) + ": yüzde " +
                    two_decimals(rate(sorted[i].second)) + " başarı\n";
        text += "3. Geliştirilmesi Gereken Dersler:\n";
        // Walks back from the worst lesson and stops after two. With five lessons it takes indexes
        // 4 and 3, and at 2 the test 2 + 2 >= 5 fails. The check before the decrement ends the
        // loop at index 0, before the unsigned counter could be used after wrapping. With fewer
        // than four lessons, a lesson can appear in both lists.
        for (std::size_t i = sorted.size(); i-- > 0 && i + 2 >= sorted.size();)
            text += "- " + omr::turkish_upper(sorted[i].first) + ": yüzde " +
                    two_decimals(rate(sorted[i].second)) + " başarı\n";
    }
    // One exam has nothing to be compared with, so the section is left out. The sign is carried by
    // the verb: going from 310.5 to 298.25 prints "12,25 azaldı", and an unchanged score prints
    // "0,00 arttı".
    if (results.size() > 1) {
        const double change = last_score - first_score;
        text += "4. Gelişim:\n- İlk sınava göre puan " + two_decimals(std::abs(change)) +
                (change >= 0 ? " arttı\n" : " azaldı\n");
    }
    return text;
}

namespace {

http::Response detail_list(http::Call& call) {
    const auto company_id = call.company_id();
    const auto id = call.query.integer("exam_result_id");
    if (!id) throw http::ApiError(http::ApiErrorCode::BadRequest, "Sınav sonucu belirtilmedi.");
    auto session = call.app.db().reader();
    auto record = omr_results::result_record(session, company_id, *id);
    // The lookup is given the caller's company along with the id, and a null record is answered as
    // not found.
    if (record.is_null()) throw http::ApiError(http::ApiErrorCode::NotFound, "Sınav sonucu bulunamadı.");
    return omr_store::ordered(200, record);
}

// Analyses a sheet once: a second call answers the stored analysis unchanged.
http::Response detail_analysis(http::Call& call) {
    const auto company_id = call.company_id();
    const auto id = call.query.integer("exam_result_id");
    if (!id) throw http::ApiError(http::ApiErrorCode::BadRequest, "Sınav sonucu belirtilmedi.");
    // One transaction covers the lookup, the averages and the update. The early exits below leave
    // it before anything has been written.
    auto tx = call.app.db().transaction();
    auto record = omr_results::result_record(tx, company_id, *id);
    if (record.is_null()) throw http::ApiError(http::ApiErrorCode::NotFound, "Sınav sonucu bulunamadı.");
    // A sheet with a reading error is refused before scoring, in line with the averages, which
    // also leave such sheets out.
    if (!record["error"].is_null())
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Okunamayan bir optik form analiz edilemez.");
    // The stored averages, rank and participant count are those of the moment of analysis; results
    // added afterwards do not change them.
    if (!record["analysis"].is_null())
        return omr_store::ordered(200, {{"success", true}, {"analysis", record["analysis"]}});
    auto analysis = analyse(tx, company_id, record);
    // The NULL condition repeats the check above inside the statement, so the update itself can
    // never replace an analysis that is already there.
    tx.prepare("UPDATE omr_results SET analysis = ? WHERE id = ? AND analysis IS NULL")
        .bind_all(analysis.dump(), *id)
        .run();
    tx.commit();
    return omr_store::ordered(200, {{"success", true}, {"analysis", analysis}});
}

// Every optical exam of one student, newest first (the history page shows them oldest first).
http::Response student_report(http::Call& call) {
    const auto company_id = call.company_id();
    const auto student = call.query.integer("registration_id");
    if (!student || *student <= 0) throw http::ApiError(http::ApiErrorCode::BadRequest, "Öğrenci seçin.");
    auto session = call.app.db().reader();
    return omr_store::ordered(
        200, omr_results::student_results(session, company_id, *student, omr_results::Order::NewestFirst));
}

// The needle must already be normalized, as essays_list does once for the whole request; only the
// text is normalized here. An empty needle matches everything.
bool matches(const std::string& text, const std::string& needle) {
    return needle.empty() || omr::normalize_name(text).find(needle) != std::string::npos;
}

http::Response essays_list(http::Call& call) {
    const auto company_id = call.company_id();
    const auto needle = omr::normalize_name(call.query.get("search").value_or(""));
    const auto host = std::string{call.request.header("host")};
    auto session = call.app.db().reader();
    Json out = Json::array();
    db::ListQuery query;
    query.order = db::SortOrder::Ascending;
    for (const auto& folder : db::records::list_every(session, k_essay_folders, company_id, query)) {
        // A match on the folder's name keeps all its files. Otherwise only files whose own name
        // matches are kept, and a folder left with none is dropped. Without a search text every
        // folder matches, so empty folders are listed too.
        const bool folder_matches = matches(folder.value("name", ""), needle);
        Json children = Json::array();
        for (const auto& file : folder.value("children", Json::array())) {
            if (!folder_matches && !matches(file.value("file_name", ""), needle)) continue;
            children.push_back(
                {{"file_name", file.value("file_name", "")},
                 {"file_type", file.value("file_type", "")},
                 {"file_url", "https://" + host + omr_store::upload_uri(file.value("path", ""))}});
        }
        if (!folder_matches && children.empty()) continue;
        out.push_back({{"id", folder["id"]}, {"name", folder.value("name", "")}, {"children", children}});
    }
    return omr_store::ordered(200, out);
}

// --- the seeded library ---

std::string pdf_escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Parentheses delimit a PDF string and the backslash is its escape character, so each
        // needs a backslash in front. "1) Soru" becomes "1\) Soru"; left as it is, the parenthesis
        // would end the string early.
        if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// A small but complete PDF: one page per list of lines, Helvetica, with a
// correct cross-reference table, so that any reader opens it.
std::string simple_pdf(const std::vector<std::vector<std::string>>& pages) {
    std::vector<std::string> objects;
    std::string kids;
    // Objects are numbered by their position in the vector, starting at 1: catalog 1, page tree 2,
    // font 3, then a page and its content stream in turn. Two pages are objects 4 and 6, with
    // their contents in 5 and 7. Adding a shared object means changing this start and keeping the
    // push order in step.
    const std::size_t first_page = 4;
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(first_page + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Text starts at height 780 and drops 20 points per line, so the 34 lines that
        // practice_exam_pdf allows end at 780 - 33 * 20 = 120, still on the 842-point page. Longer
        // lists are not wrapped or split here.
        std::string content = "BT /F1 14 Tf 56 780 Td 20 TL\n";
        for (const auto& line : pages[i]) content += "(" + pdf_escaped(line) + ") Tj T*\n";
        content += "ET\n";
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R "
            ">> >> /Contents " +
            std::to_string(first_page + 2 * i + 1) + " 0 R >>");
        // The length counts exactly the bytes between "stream\n" and "endstream", including the
        // newline after ET.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "endstream");
    }
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, because the cross-reference table needs the byte
        // position where "N 0 obj" begins.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const auto xref = out.size();
    // The count is one more than the number of objects, since the table opens with the reserved
    // entry for object 0.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto offset : offsets) {
        char line[24];
        // Each entry must be exactly 20 bytes, because readers find entries by multiplication. The
        // space before the newline makes up the twentieth byte.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// The titles passed in and the fixed text are plain ASCII: the bytes go into the PDF unconverted
// under a single-byte font encoding, where UTF-8 Turkish letters would show as wrong characters.
std::string practice_exam_pdf(const std::string& title, int questions) {
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> page{title, "Deneme sinavi - soru kitapcigi", ""};
    for (int q = 1; q <= questions; ++q) {
        // The first page has three heading lines and so room for 31 questions; later pages repeat
        // only the title and hold 33. 90 questions split into 31, 33 and 26, making three pages.
        if (page.size() >= 34) {
            pages.push_back(std::move(page));
            page = {title};
        }
        page.push_back(std::to_string(q) + ") Soru " + std::to_string(q) + "  A)   B)   C)   D)");
    }
    pages.push_back(std::move(page));
    return simple_pdf(pages);
}

// Returns the path relative to the uploads directory, which is what both the uploads row and the
// folder's "path" hold. The file is written before its row, so a committed row refers to a file
// already written. The caller owns the transaction and must commit it.
std::string store_file(app::AppContext& app, db::Session& session, std::int64_t company_id,
                       const std::string& bytes, const std::string& ext, const std::string& content_type) {
    auto path = std::to_string(company_id) + "/" + auth::random_token() + "." + ext;
    auto file = app.uploads_dir / path;
    std::filesystem::create_directories(file.parent_path());
    storage::write_private_file(file, bytes, {.mode = 0600, .existing = storage::Existing::Keep});
    session
        .prepare(
            "INSERT INTO uploads (company_id, path, content_type, size, created_at) VALUES (?, ?, ?, ?, ?)")
        .bind_all(company_id, path, content_type, static_cast<std::int64_t>(bytes.size()), db::now_iso())
        .run();
    return path;
}

std::string answer_key_workbook() {
    xlsx::Sheet sheet;
    sheet.name = "Cevap Anahtarı";
    sheet.header = {"Soru", "1. Deneme", "2. Deneme"};
    const char letters[] = "ABCD";
    // Fills in sample answers by a fixed pattern. The remainder keeps the index within 0 to 3:
    // questions 1 to 4 give B, C, D, A in the first column and D, C, B, A in the second.
    for (int q = 1; q <= 20; ++q)
        sheet.rows.push_back({xlsx::Cell(static_cast<double>(q)), xlsx::Cell(std::string(1, letters[q % 4])),
                              xlsx::Cell(std::string(1, letters[(q * 3) % 4]))});
    return xlsx::workbook({sheet});
}

}  // namespace

// Can be run repeatedly: a company that already has a folder is skipped whole, so nothing is
// duplicated or topped up. The company ids are collected before the inserts begin.
void seed_essays(app::AppContext& app) {
    auto tx = app.db().transaction();
    std::vector<std::int64_t> companies;
    auto rows = tx.prepare("SELECT id FROM companies ORDER BY id");
    while (rows.step()) companies.push_back(rows.int64(0));
    struct File {
        const char* name;
        const char* title;
        int questions;
    };
    struct Folder {
        const char* name;
        std::vector<File> files;
        bool with_key;
    };
    // The name is what users see and keeps its Turkish letters, while the title is printed in the
    // PDF and has to stay ASCII.
    const std::vector<Folder> library = {
        {"LGS Deneme Sınavları",
         {{"LGS Deneme 1.pdf", "LGS Deneme Sinavi 1", 90}, {"LGS Deneme 2.pdf", "LGS Deneme Sinavi 2", 90}},
         true},
        {"TYT Deneme Sınavları",
         {{"TYT Deneme 1.pdf", "TYT Deneme Sinavi 1", 120}, {"TYT Deneme 2.pdf", "TYT Deneme Sinavi 2", 120}},
         false},
        {"AYT Deneme Sınavları", {}, false},
    };
    for (auto company : companies) {
        if (!db::records::all(tx, k_essay_folders, company).empty()) continue;
        for (const auto& folder : library) {
            Json children = Json::array();
            for (const auto& file : folder.files)
                children.push_back(
                    {{"file_name", file.name},
                     {"file_type", "pdf"},
                     {"path", store_file(app, tx, company, practice_exam_pdf(file.title, file.questions),
                                         "pdf", "application/pdf")}});
            if (folder.with_key)
                children.push_back(
                    {{"file_name", "LGS Cevap Anahtarları.xlsx"},
                     {"file_type", "xlsx"},
                     {"path",
                      store_file(app, tx, company, answer_key_workbook(), "xlsx",
                                 "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")}});
            db::records::insert(tx, k_essay_folders, company,
                                {{"name", folder.name}, {"children", children}});
        }
    }
    // The single commit covers all companies, so a failure part way leaves no company with
    // committed folder or upload rows.
    tx.commit();
}

}  // namespace kelvora::api::omr_reports

namespace kelvora::api {

void register_omr_reports(http::Router& router) {
    using http::Action;
    using http::needs;
    using namespace omr_reports;
    // The sheet report is an edit page of the optical exams; the history and the library are not.
    router.get("/omr/exams/result/detail/list", needs("ROLE_OPTICAL_EXAMS", Action::Edit), detail_list);
    // Although it is a GET, the first call for a sheet writes to the database.
    router.get("/omr/exams/result/detail/analysis", needs("ROLE_OPTICAL_EXAMS", Action::Edit),
               detail_analysis);
    router.get("/omr/exams/report", needs("ROLE_OPTICAL_EXAMS"), student_report);
    router.get("/omr/exams/essays/list", needs("ROLE_OPTICAL_EXAMS"), essays_list);
}

}  // namespace kelvora::api
