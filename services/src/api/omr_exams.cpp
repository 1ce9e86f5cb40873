// Optical exams: a first-sheet check, starting a reading (a job on the OMR
// worker pool), the list of readings and deleting an exam.

#include "api/omr_jobs.h"
#include "api/omr_results.h"
#include "api/omr_store.h"
#include "api/registry.h"
#include "auth/passwords.h"
#include "db/record_store.h"
#include "http/api_error.h"

#include <omr/dat.h>
#include <omr/text.h>

#include <algorithm>
#include <functional>
#include <set>

namespace kelvora::api {

namespace {

namespace omr = kelvora::omr;
using omr_store::Json;
using omr_store::ordered;

// The refusal in start_reading spells this number out in its text, so the two must change
// together.
constexpr std::size_t k_max_sheets = 2000;

// An empty body is read as {}, which lets each handler answer with its own message for the first
// missing field. Parsing runs with exceptions turned off, so bad JSON comes back as a discarded
// value and is answered as InvalidJson, as is valid JSON that is no object.
Json body_of(const http::Call& call) {
    auto parsed = Json::parse(call.request.body.empty() ? "{}" : call.request.body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) throw http::ApiError(http::ApiErrorCode::InvalidJson);
    return parsed;
}

// Both 7 and "7" are accepted; null, fractions and other types give nullopt. Whether the id exists
// is left to the caller's lookup, which also includes the company id.
std::optional<std::int64_t> id_of(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) return http::parse_integer(value.get<std::string>());
    return std::nullopt;
}

// The common gate of preview and start_reading. Archived is checked before the status, so an
// archived form is answered as not found whatever its status, and any status other than
// "calibrated" is refused.
omr_store::FormRow readable_form(db::Session& session, std::int64_t company_id, const Json& id) {
    auto form_id = id_of(id);
    if (!form_id) throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen sınav formunu seçin");
    auto form = omr_store::load_form(session, company_id, *form_id);
    if (form.archived) throw http::ApiError(http::ApiErrorCode::NotFound, "Optik form bulunamadı.");
    if (form.status != "calibrated")
        throw http::ApiError(http::ApiErrorCode::BadRequest,
                             "Bu form henüz yayınlanmadı; sınav okumada kullanılamaz.");
    return form;
}

// Applies to student rows after answer key rows have been skipped. The refusal in
// start_dat_reading repeats the number in its text.
constexpr std::size_t k_max_dat_rows = 10000;

// What the two ways of starting a reading hand to queue_exam. A DAT exam leaves form_id and
// form_name empty and brings a layout built from its columns in template_json. The handlers have
// already checked correct_delete_count to be one digit from 0 to 5.
struct NewExam {
    std::string name;
    std::string source;
    std::optional<std::int64_t> form_id;
    std::optional<std::string> form_name;
    std::optional<std::string> exam_type;
    Json template_json;
    Json answer_key;
    std::string correct_delete_count;
};

// Creates the exam "İşleniyor" under a code of its own, with the job that reads its sheets.
http::Response queue_exam(http::Call& call, db::Transaction& tx, std::int64_t company_id, const NewExam& exam,
                          const Json& sheets) {
    const auto now = db::now_iso();
    // Company 7 gets "7-" followed by up to 12 characters of a random token. delete_exam removes
    // rows by this code, so exams that share a code within a company are deleted together.
    const auto code = std::to_string(company_id) + "-" + auth::random_token().substr(0, 12);
    // The values are bound by position and must keep the order of the column list. created_at and
    // updated_at come from different helpers, so do not assume that they can be compared;
    // exam_list sorts by id instead.
    tx.prepare(
          "INSERT INTO omr_exams (company_id, exam_code, name, source, form_id, form_name, exam_type, "
          "template_json, answer_key, correct_delete_count, exam_state, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(company_id, code, exam.name, exam.source, exam.form_id, exam.form_name, exam.exam_type,
                  exam.template_json.dump(), exam.answer_key.dump(), exam.correct_delete_count,
                  std::string(k_exam_reading), omr_results::turkish_now(), now)
        .run();
    // Must be read before the job is inserted, because that insert replaces the last id.
    const auto exam_id = tx.last_insert_id();
    // total is fixed here as the number of sheets; exam_list later divides done by it to show
    // progress.
    tx.prepare(
          "INSERT INTO omr_jobs (exam_id, company_id, state, sheets, total, created_at, updated_at) "
          "VALUES (?, ?, 'queued', ?, ?, ?, ?)")
        .bind_all(exam_id, company_id, sheets.dump(), static_cast<std::int64_t>(sheets.size()), now, now)
        .run();
    const auto job_id = tx.last_insert_id();
    // This ends the caller's transaction, so a caller must not write through tx afterwards. The
    // commit also has to come before enqueue, or a worker could look for a job row that is not
    // visible to it yet.
    tx.commit();
    (void)call;
    // Without a runner the job simply stays stored as 'queued', and the request still succeeds.
    if (auto* runner = omr_job_runner()) runner->enqueue(job_id);
    return ordered(200, {{"success", true}, {"exam_id", exam_id}, {"exam_code", code}});
}

// Reads one sheet while the request waits and creates neither an exam nor a job. It still needs a
// transaction, because the overlay image is stored as an upload.
http::Response preview(http::Call& call) {
    auto company_id = call.company_id();
    const auto body = body_of(call);
    auto tx = call.app.db().transaction();
    auto form = readable_form(tx, company_id, body.value("form_id", Json()));
    // The type is tested through value() first, because operator[] on a const object must not be
    // used with an absent key. The same pattern recurs in the checks below.
    const auto path =
        body.value("optical_form", Json()).is_string() ? body["optical_form"].get<std::string>() : "";
    const auto image = omr_store::decode_upload(omr_store::read_upload(call.app, tx, company_id, path));
    const auto layout = omr_store::form_template(form);
    const auto read = omr::read_sheet(image, layout);
    // Thrown before store_image is reached, so a sheet that cannot be read leaves no overlay
    // behind.
    if (!read.error.empty()) throw http::ApiError(http::ApiErrorCode::BadRequest, read.error);
    const auto overlay = omr_store::store_image(call.app, tx, company_id,
                                                omr::encode_jpeg(omr::overlay(read, layout), 80), "jpg");
    const auto student = omr_store::student_by_identity(tx, company_id, read.tc);
    tx.commit();
    auto reading = read.to_json();
    return ordered(200, {{"answeredCount", read.answered},
                         {"multiMarked", read.multi_marked},
                         {"tc", read.tc},
                         {"name", read.name},
                         {"booklet", read.booklet},
                         {"student", student},
                         {"overlay", omr_store::upload_uri(overlay)},
                         {"readings", reading["readings"]},
                         {"quality", reading["quality"]}});
}

// Checks the plain body fields first and opens the transaction only for the form and the upload
// paths. queue_exam makes the first insert after all checks have passed, so a refused request
// leaves no exam and no job.
http::Response start_reading(http::Call& call) {
    auto company_id = call.company_id();
    const auto body = body_of(call);
    const auto name =
        std::string(omr::trim(body.value("name", Json()).is_string() ? body["name"].get<std::string>() : ""));
    if (name.empty()) throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen sınav adını belirtin");
    const auto delete_count = body.value("correct_delete_count", Json());
    // The digit may come as text or as a number: "4" and 4 both become "4". A fraction, null or
    // any other type becomes empty text, which the next check refuses.
    const std::string delete_text = delete_count.is_string()           ? delete_count.get<std::string>()
                                    : delete_count.is_number_integer() ? delete_count.dump()
                                                                       : std::string();
    // The length test comes first, so the index is valid and "10", "04" and "-1" are refused along
    // with "6".
    if (delete_text.size() != 1 || delete_text[0] < '0' || delete_text[0] > '5')
        throw http::ApiError(http::ApiErrorCode::BadRequest,
                             "Kaç yanlışın bir doğruyu götüreceğini 0 ile 5 arasında seçin.");
    const auto key = body.value("answer_key_and_achievements", Json::array());
    if (!key.is_array() || key.empty())
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen cevap anahtarını doldurun.");
    // One bad entry refuses the whole request. The order of the conditions matters: value() throws
    // on anything but an object, and the booklet text is read only after its type is known.
    for (const auto& entry : key)
        if (!entry.is_object() || !entry.value("booklet", Json()).is_string() ||
            entry["booklet"].get<std::string>().empty() ||
            !entry.value("answer_key_and_achievements", Json()).is_object())
            throw http::ApiError(http::ApiErrorCode::BadRequest, "Kitapçık türü boş olamaz.");
    const auto sheets = body.value("opticalForms", Json::array());
    if (!sheets.is_array() || sheets.empty())
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen en az 1 optik yükleyin.");
    if (sheets.size() > k_max_sheets)
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Bir sınavda en fazla 2000 optik okunabilir.");

    auto tx = call.app.db().transaction();
    auto form = readable_form(tx, company_id, body.value("form_id", Json()));
    Json paths = Json::array();
    for (const auto& sheet : sheets) {
        // An entry that is no object, or has no text under "path", becomes an empty path and is
        // refused below like an unknown upload.
        const auto path = sheet.is_object() && sheet.value("path", Json()).is_string()
                              ? sheet["path"].get<std::string>()
                              : "";
        // The path has to be registered for this company, so an upload of another institution is
        // answered as not found.
        auto known = tx.prepare("SELECT 1 FROM uploads WHERE company_id = ? AND path = ?");
        known.bind_all(company_id, path);
        if (path.empty() || !known.step())
            throw http::ApiError(http::ApiErrorCode::BadRequest,
                                 "Optik görsellerinden biri bulunamadı; yeniden yükleyin.");
        paths.push_back(path);
    }
    // The initialisers follow the declaration order of NewExam. The form's template goes into the
    // exam's own row, so that row keeps the layout as it was when the reading started.
    NewExam exam{name, "optical", form.id, form.name, form.exam_type, form.template_json, key, delete_text};
    return queue_exam(call, tx, company_id, exam, paths);
}

// Reads what a DAT file's rows need from a column whose name (lower-cased, transliterated) passes `wanted`.
std::string column_text(const Json& row, const std::function<bool(const std::string&)>& wanted) {
    // The search does not end at a matching column that is blank: if two columns match and the
    // first holds spaces, the second one answers. Values that are not text are passed over.
    for (const auto& [column, value] : row.items())
        if (value.is_string() && wanted(omr::transliterate(column)))
            if (const std::string text(omr::trim(value.get<std::string>())); !text.empty()) return text;
    return "";
}

// A full-name column wins over separate columns. Otherwise the two parts are joined with a space,
// and the trim removes that space again when one part is missing. The names compared here are
// plain lower-case letters because column_text transliterates the column first.
std::string row_name(const Json& row) {
    auto full = column_text(row, [](const std::string& c) { return c == "adi soyadi" || c == "ad soyad"; });
    if (!full.empty()) return full;
    const auto first = column_text(row, [](const std::string& c) { return c == "adi" || c == "ad"; });
    const auto last = column_text(row, [](const std::string& c) { return c == "soyadi" || c == "soyad"; });
    return std::string(omr::trim(first + " " + last));
}

// The reading of a DAT file: every student row becomes a sheet, scored on the
// job pool like a photographed one. A DAT exam has no form, so the score type
// ("lgs", "yks" or none) is chosen here; without one the score stays 0.
http::Response start_dat_reading(http::Call& call) {
    auto company_id = call.company_id();
    const auto& form = call.multipart();
    const auto name = std::string(omr::trim(form.field("name").value_or("")));
    if (name.empty()) throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen sınav adını belirtin");
    const auto dat = form.files("dat_file");
    const auto fmt = form.files("fmt_file");
    if (dat.size() != 1) throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen dat dosyası seçin");
    if (fmt.size() != 1) throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen fmt dosyası seçin");
    // An absent count means "4" here, whereas start_reading refuses a request without one.
    const auto delete_text = form.field("correct_delete_count").value_or("4");
    if (delete_text.size() != 1 || delete_text[0] < '0' || delete_text[0] > '5')
        throw http::ApiError(http::ApiErrorCode::BadRequest,
                             "Kaç yanlışın bir doğruyu götüreceğini 0 ile 5 arasında seçin.");
    const auto score_type = form.field("score_type").value_or("");
    if (score_type != "" && score_type != "lgs" && score_type != "yks")
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Puan türü geçersiz.");
    // Both files are parsed within the request, before a transaction is opened. The job therefore
    // receives finished rows and needs neither file.
    const auto parsed = omr::parse_dat_fmt(dat[0]->data, fmt[0]->data);
    if (!parsed.error.empty()) throw http::ApiError(http::ApiErrorCode::BadRequest, parsed.error);
    const auto blocks = omr::dat_lesson_blocks(parsed.rows, parsed.fmt);
    if (blocks.empty())
        throw http::ApiError(http::ApiErrorCode::BadRequest, "DAT dosyasında ders sütunu bulunamadı.");
    // An absent field counts as an empty list and leads to the key rows of the file. Text that is
    // not a JSON array is refused instead, so a damaged key is not silently replaced by the one in
    // the file.
    auto key = Json::parse(form.field("answer_key_and_achievements").value_or("[]"), nullptr, false);
    if (key.is_discarded() || !key.is_array())
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Cevap anahtarı okunamadı.");
    // Without a key from the page, the key rows of the file itself.
    if (key.empty()) key = omr::dat_answer_key(parsed.rows, parsed.fmt);
    if (key.empty())
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen cevap anahtarını doldurun.");
    // Runs after the fallback, so a key taken from the file has to meet the same conditions as one
    // sent by the page.
    for (const auto& entry : key)
        if (!entry.is_object() || !entry.value("booklet", Json()).is_string() ||
            entry["booklet"].get<std::string>().empty() ||
            !entry.value("answer_key_and_achievements", Json()).is_object())
            throw http::ApiError(http::ApiErrorCode::BadRequest, "Kitapçık türü boş olamaz.");

    // Builds a layout with one question area per lesson block, to fill the place that a form's
    // template takes in a photographed exam.
    Json blocks_json = Json::object();
    for (const auto& block : blocks) {
        // The prefix is what stands before the question range: "mat1..20" gives "mat". A label
        // without "1.." is kept whole, since find then returns npos and substr runs to the end.
        const auto prefix = block.first_label.substr(0, block.first_label.find("1.."));
        Json values = Json::array();
        std::vector<char32_t> letters;
        // The values are split by code point and not by byte, so a letter such as "Ç" stays in one
        // piece: "ABCD" becomes the four values "A", "B", "C" and "D".
        omr::decode_utf8(block.bubble_values, letters);
        for (char32_t letter : letters) {
            std::string one;
            omr::append_utf8(one, letter);
            values.push_back(one);
        }
        blocks_json[prefix] = {{"type", "question_area"},
                               {"label", block.label},
                               {"fieldLabels", Json::array({block.first_label})},
                               {"bubbleValues", values}};
    }
    const Json layout = {{"fieldBlocks", blocks_json}};
    Json sheets = Json::array();
    for (const auto& row : parsed.rows) {
        // Answer key rows describe the exam and not a student; left in, they would be scored as
        // sheets of their own.
        if (!row.is_object() || omr::is_answer_key_row(row)) continue;
        auto result = omr::dat_row_result(row, blocks);
        const auto student = row_name(row);
        std::vector<char32_t> letters;
        omr::decode_utf8(student, letters);
        // The name is spread over numbered fields, one code point each, with a space stored as
        // empty text: "Ad Soy" gives adisoyadi1 "A", adisoyadi2 "d", adisoyadi3 empty and
        // adisoyadi4 "S". Fields stop at 30, while "name" below keeps the full text.
        for (std::size_t i = 0; i < letters.size() && i < 30; ++i) {
            std::string one;
            omr::append_utf8(one, letters[i]);
            result["adisoyadi" + std::to_string(i + 1)] = one == " " ? "" : one;
        }
        // Accepts "tc", "tc no", "t.c. no" and any column containing "kimlik". The space after
        // "tc" keeps out other words that merely begin with these letters.
        const auto tc = column_text(row, [](const std::string& c) {
            return c == "tc" || c.starts_with("tc ") || c.starts_with("t.c") ||
                   c.find("kimlik") != std::string::npos;
        });
        if (!tc.empty()) result["tc"] = tc;
        // A sheet is an object with its result here, but a plain path string in start_reading, so
        // the job's sheets column has two shapes. They go with the exam source: "dat-fmt" for
        // objects, "optical" for paths.
        sheets.push_back({{"result", result},
                          {"name", student},
                          {"tc", tc},
                          {"booklet", result.value("kitapcik1", "")},
                          {"unique_id", column_text(row, [](const std::string& c) {
                               return c == "no" || c == "numara" || c == "ogrenci no" ||
                                      c == "ogrenci numarasi" || c == "okul no";
                           })}});
    }
    if (sheets.empty())
        throw http::ApiError(http::ApiErrorCode::BadRequest, "DAT dosyasında öğrenci satırı bulunamadı.");
    if (sheets.size() > k_max_dat_rows)
        throw http::ApiError(http::ApiErrorCode::BadRequest,
                             "Bir DAT dosyasında en fazla 10000 öğrenci okunabilir.");
    // Opened only now, so that parsing a large file does not hold a transaction.
    auto tx = call.app.db().transaction();
    // The two empty values are form_id and form_name. An empty score type is stored as null and
    // not as empty text, and the layout built above takes the place of a form's template.
    NewExam exam{name,
                 "dat-fmt",
                 std::nullopt,
                 std::nullopt,
                 score_type.empty() ? std::optional<std::string>() : std::optional(score_type),
                 layout,
                 key,
                 delete_text};
    return queue_exam(call, tx, company_id, exam, sheets);
}

// Lists each booklet once, in order of first appearance: entries A, B, A give "A, B". A stored key
// that cannot be parsed gives empty text, so one such exam does not fail the whole list.
std::string booklets_of(const std::string& answer_key) {
    const auto key = Json::parse(answer_key, nullptr, false);
    std::vector<std::string> seen;
    if (key.is_array())
        for (const auto& entry : key)
            if (entry.is_object() && entry.value("booklet", Json()).is_string()) {
                const auto b = entry["booklet"].get<std::string>();
                if (std::find(seen.begin(), seen.end(), b) == seen.end()) seen.push_back(b);
            }
    std::string out;
    for (const auto& b : seen) out += (out.empty() ? "" : ", ") + b;
    return out;
}

http::Response exam_list(http::Call& call) {
    auto company_id = call.company_id();
    const auto page = std::max<std::int64_t>(1, call.query.integer("page").value_or(1));
    // The lower bound of 1 also protects the division that computes the number of pages.
    const auto limit = std::clamp<std::int64_t>(call.query.integer("limit").value_or(10), 1, 100);
    const auto name = call.query.get("exam_name").value_or("");
    // The count and the page query below use the same pattern and company, so totalResults refers
    // to the same selection as the rows.
    const auto pattern = "%" + db::like_pattern(name) + "%";
    auto session = call.app.db().reader();
    auto count =
        session.prepare("SELECT COUNT(*) FROM omr_exams WHERE company_id = ? AND name LIKE ? ESCAPE '\\'");
    count.bind_all(company_id, pattern);
    // COUNT(*) yields one row even when nothing matches, so the result of step needs no check.
    count.step();
    const auto total = count.int64(0);
    // The LEFT JOIN keeps an exam without a job in the list, with done and total null. The
    // subquery counts only results linked to a registration, which is the match_count of the
    // answer. Columns are read by position below, so a new one belongs at the end.
    auto rows = session.prepare(
        "SELECT e.id, e.name, e.answer_key, e.is_published, e.exam_state, e.created_at, e.exam_code, "
        "e.form_id, "
        "(SELECT COUNT(*) FROM omr_results r WHERE r.exam_id = e.id AND r.registration_id IS NOT NULL), "
        "j.done, j.total FROM omr_exams e LEFT JOIN omr_jobs j ON j.exam_id = e.id "
        "WHERE e.company_id = ? AND e.name LIKE ? ESCAPE '\\' ORDER BY e.id DESC LIMIT ? OFFSET ?");
    rows.bind_all(company_id, pattern, limit, (page - 1) * limit);
    Json results = Json::array();
    while (rows.step()) {
        // Progress as a share of the sheets, never outside 0–100.
        const auto done = rows.is_null(9) ? 0 : rows.int64(9);
        const auto all = rows.is_null(10) ? 0 : rows.int64(10);
        // Whole percent, rounded down: 37 of 120 sheets give 3700 / 120 = 30. An exam without a
        // job or without sheets shows 0 and avoids a division by zero.
        const auto progress = all > 0 ? std::clamp<std::int64_t>(done * 100 / all, 0, 100) : 0;
        results.push_back({{"id", rows.int64(0)},
                           {"name", rows.text(1)},
                           {"booklet", booklets_of(rows.text(2))},
                           {"match_count", rows.int64(8)},
                           {"is_published", rows.int64(3) != 0},
                           {"exam_state", rows.text(4)},
                           {"created_at", rows.text(5)},
                           {"exam_code", rows.text(6)},
                           {"form_id", rows.is_null(7) ? Json() : Json(rows.int64(7))},
                           {"progress", progress}});
    }
    // Rounds up: 21 exams at 10 per page give (21 + 9) / 10 = 3 pages, and no exams give 0.
    const auto pages = (total + limit - 1) / limit;
    return ordered(200, {{"results", results},
                         {"page", page},
                         {"limit", limit},
                         {"totalResults", total},
                         {"totalPages", pages}});
}

// Takes one exam id but deletes by exam code, all within one transaction, so a failure halfway
// leaves the exam as it was.
http::Response delete_exam(http::Call& call) {
    auto company_id = call.company_id();
    const auto body = body_of(call);
    const auto exam_id = id_of(body.value("exam_id", Json()));
    if (!exam_id) throw http::ApiError(http::ApiErrorCode::BadRequest, "Sınav belirtilmedi.");
    auto tx = call.app.db().transaction();
    // The company id is part of the lookup, so an exam of another institution is answered as not
    // found.
    auto exam = tx.prepare("SELECT exam_code, exam_state FROM omr_exams WHERE id = ? AND company_id = ?");
    exam.bind_all(*exam_id, company_id);
    if (!exam.step()) throw http::ApiError(http::ApiErrorCode::NotFound, "Sınav bulunamadı.");
    // Deleting now would remove the exam and its job from under a reading in progress. The state
    // is read in the same transaction that deletes.
    if (exam.text(1) == k_exam_reading)
        throw http::ApiError(http::ApiErrorCode::BadRequest, "Okuması süren bir sınav silinemez.");
    const auto code = exam.text(0);
    // The whole exam code goes: its sheets, its job and the exam.
    const char* const statements[] = {
        "DELETE FROM omr_results WHERE exam_id IN (SELECT id FROM omr_exams WHERE exam_code = ? AND "
        "company_id = ?)",
        "DELETE FROM omr_jobs WHERE exam_id IN (SELECT id FROM omr_exams WHERE exam_code = ? AND company_id "
        "= ?)",
        "DELETE FROM omr_exams WHERE exam_code = ? AND company_id = ?"};
    // The order of the statements matters: the first two find their rows through omr_exams, so
    // removing the exam first would leave its results and job behind. All three take the code and
    // then the company id.
    for (const char* sql : statements) tx.prepare(sql).bind_all(code, company_id).run();
    tx.commit();
    return ordered(200, {{"success", true}});
}

// Parses a DAT file with its FMT layout and answers the rows; stores nothing.
http::Response parse_dat_fmt(http::Call& call) {
    (void)call.company_id();
    // Makes the same file checks and uses the same parser as start_dat_reading, but returns the
    // rows as parsed, with answer key rows still among them.
    const auto& form = call.multipart();
    const auto dat = form.files("dat_file");
    const auto fmt = form.files("fmt_file");
    if (dat.size() != 1) throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen dat dosyası seçin");
    if (fmt.size() != 1) throw http::ApiError(http::ApiErrorCode::BadRequest, "Lütfen fmt dosyası seçin");
    const auto parsed = omr::parse_dat_fmt(dat[0]->data, fmt[0]->data);
    if (!parsed.error.empty()) throw http::ApiError(http::ApiErrorCode::BadRequest, parsed.error);
    return ordered(200, {{"datResult", parsed.rows}, {"fmtResult", {{"fmt", parsed.fmt}}}});
}

}  // namespace

// Starting a reading, the sheet preview and the DAT parse ask for Create, deleting asks for Edit,
// and the list names no action. The two DAT routes carry the files themselves and therefore get
// the upload body limit; preview and start_reading receive only paths of earlier uploads.
void register_omr_exams(http::Router& router) {
    using http::Action;
    using http::needs;
    router.post("/omr/exam/preview", needs("ROLE_OPTICAL_EXAMS", Action::Create), preview);
    router.post("/omr/form/exam/reading", needs("ROLE_OPTICAL_EXAMS", Action::Create), start_reading);
    router.post("/omr/form/exam/dat-fmt/reading", needs("ROLE_OPTICAL_EXAMS", Action::Create),
                start_dat_reading, http::k_upload_body_limit);
    router.get("/omr/exams/list", needs("ROLE_OPTICAL_EXAMS"), exam_list);
    router.post("/omr/exams/dat-fmt/result", needs("ROLE_OPTICAL_EXAMS", Action::Create), parse_dat_fmt,
                http::k_upload_body_limit);
    router.post("/omr/exams/delete", needs("ROLE_OPTICAL_EXAMS", Action::Edit), delete_exam);
}

}  // namespace kelvora::api
