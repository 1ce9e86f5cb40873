/*
 * Reads or scores the sheets of queued exam jobs on a pool of threads and stores one result row
 * for each sheet. A job id comes in through enqueue, or through resume after a restart; a worker
 * takes it from the queue, and run loads the exam, shares its sheets out, ranks the results and
 * writes the closing state with a notification. Queue, busy count and stop flag are shared under
 * one mutex, while lasting progress is kept in the database. Results are stored by exam and
 * position, which lets an interrupted job go on where it stopped. The app context has to outlive
 * the threads.
 */
#include "api/omr_jobs.h"

#include "api/omr_results.h"
#include "api/omr_store.h"
#include "db/record_store.h"
#include "http/api_error.h"

#include <omr/scoring.h>

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>
#include <iostream>

namespace kelvora::api {

namespace {

namespace omr = kelvora::omr;
using omr_store::Json;

// Not owned. It is null until set_omr_job_runner has been called, so users of omr_job_runner have
// to expect null.
std::atomic<OmrJobRunner*> g_runner{nullptr};

// The exam as it stood when the job began; the reading threads share it and do not change it.
struct Exam {
    std::int64_t id = 0;
    std::int64_t company_id = 0;
    std::string name;
    std::optional<std::string> exam_type;
    // The exam's own copy of the form template: JSON null when the column is NULL, a discarded
    // value when its text cannot be parsed.
    Json template_json;
    Json answer_key;
    std::string correct_delete_count;
    // "dat-fmt" marks an exam whose sheets are rows of a DAT file and not images.
    std::string source;
    std::string code;
};

Exam load_exam(db::Session& session, std::int64_t exam_id) {
    auto statement = session.prepare(
        "SELECT id, company_id, name, exam_type, template_json, answer_key, correct_delete_count, source, "
        "exam_code FROM "
        "omr_exams "
        "WHERE id = ?");
    statement.bind_all(exam_id);
    // The exception travels up through run to work, which logs it and goes on with the next job.
    if (!statement.step()) throw std::runtime_error("exam gone");
    Exam exam;
    exam.id = statement.int64(0);
    exam.company_id = statement.int64(1);
    exam.name = statement.text(2);
    exam.exam_type = statement.optional_text(3);
    exam.template_json = Json::parse(statement.optional_text(4).value_or("null"), nullptr, false);
    exam.answer_key = Json::parse(statement.text(5), nullptr, false);
    exam.correct_delete_count = statement.text(6);
    exam.source = statement.text(7);
    exam.code = statement.text(8);
    return exam;
}

// Updates job and exam through the caller's session, so both change together when the caller
// commits. An empty error is stored as NULL.
void set_state(db::Session& session, std::int64_t job_id, std::int64_t exam_id, const std::string& job_state,
               const std::string& exam_state, const std::string& error) {
    const auto now = db::now_iso();
    session.prepare("UPDATE omr_jobs SET state = ?, error = ?, updated_at = ? WHERE id = ?")
        .bind_all(job_state, error.empty() ? std::optional<std::string>() : std::optional(error), now, job_id)
        .run();
    session.prepare("UPDATE omr_exams SET exam_state = ?, updated_at = ? WHERE id = ?")
        .bind_all(exam_state, now, exam_id)
        .run();
}

Json scoring_record(const Exam& exam, const Json& result) {
    return {{"result", result},
            {"answer_key", exam.answer_key},
            {"correct_delete_count", exam.correct_delete_count},
            {"omr_forms",
             {{"exam_type", exam.exam_type ? Json(*exam.exam_type) : Json()},
              {"template_json", exam.template_json}}}};
}

void score_into(const Exam& exam, const Json& result, SheetOutcome& out) {
    // Kept in a local because the exam type is read from it again for the lessons score.
    const auto record = scoring_record(exam, result);
    const auto score = omr::score_sheet(record);
    out.net = score.total_net;
    out.score = omr::lessons_score(score.lessons, record["omr_forms"]["exam_type"]);
}

// Turns one image into an outcome. An ApiError does not end the job: its text becomes the sheet's
// error and run stores a row for it like for any other sheet.
SheetOutcome read_one(app::AppContext& app, const Exam& exam, const omr::Template& form,
                      const std::vector<omr_results::Student>& students, const std::string& path) {
    SheetOutcome out;
    try {
        std::string bytes;
        {
            // The reader lives only in this block, so it is not held during the slow decoding and
            // reading that follow.
            auto session = app.db().reader();
            bytes = omr_store::read_upload(app, session, exam.company_id, path);
        }
        const auto image = omr_store::decode_upload(bytes);
        const auto read = omr::read_sheet(image, form);
        if (!read.error.empty()) {
            // The result stays empty here; run stores it as "{}".
            out.error = read.error;
            return out;
        }
        const auto reading = read.to_json();
        score_into(exam, reading["readings"], out);
        out.result = reading["readings"].dump();
        out.tc = read.tc;
        out.name = read.name;
        out.booklet = read.booklet;
        // A scanned sheet has no unique id to match by, so that argument is empty; DAT rows can
        // supply one.
        const auto match = omr_results::match_sheet(students, read.tc, "", read.name);
        out.registration_id = match.id;
        out.candidates = match.candidates;
        const auto overlay = omr::encode_jpeg(omr::overlay(read, form), 75);
        // A short transaction for the overlay alone. The result row that names its path is written
        // later by run.
        auto tx = app.db().transaction();
        out.overlay_path = omr_store::store_image(app, tx, exam.company_id, overlay, "jpg");
        tx.commit();
    } catch (const http::ApiError& error) {
        // If storing the overlay fails, the result is already filled in, but the error makes run
        // write net and score as NULL.
        out.error = error.what();
    }
    return out;
}

// A student row of a DAT file, turned into a sheet when the reading started.
SheetOutcome score_row(const Exam& exam, const std::vector<omr_results::Student>& students, const Json& row) {
    SheetOutcome out;
    // A malformed row still yields an outcome with an error, so it keeps its position and is
    // counted among the failed ones.
    if (!row.is_object() || !row.value("result", Json()).is_object()) {
        out.error = "DAT satırı okunamadı.";
        return out;
    }
    const auto text = [&](const char* name) {
        return row.value(name, Json()).is_string() ? row[name].get<std::string>() : std::string();
    };
    score_into(exam, row["result"], out);
    out.result = row["result"].dump();
    out.tc = text("tc");
    out.name = text("name");
    out.booklet = text("booklet");
    out.unique_id = text("unique_id");
    const auto match = omr_results::match_sheet(students, out.tc, out.unique_id, out.name);
    out.registration_id = match.id;
    out.candidates = match.candidates;
    return out;
}

}  // namespace

// The caller keeps ownership and has to clear or replace the pointer before the runner is
// destroyed.
void set_omr_job_runner(OmrJobRunner* runner) {
    g_runner.store(runner);
}
OmrJobRunner* omr_job_runner() {
    return g_runner.load();
}

OmrJobRunner::OmrJobRunner(app::AppContext& app, unsigned workers)
    : m_app(app), m_workers(std::max(1u, workers)) {
    // Each worker reads one sheet on one thread: the pool, not OpenCV, decides the parallelism.
    cv::setNumThreads(1);
    // At least one thread is started even for 0 workers; without it, queued jobs would never be
    // taken.
    for (unsigned i = 0; i < std::max(1u, workers); ++i) m_threads.emplace_back([this] { work(); });
}

// Destroying a std::thread that is still joinable ends the program, so the threads are joined
// first.
OmrJobRunner::~OmrJobRunner() {
    stop();
}

// Waits for the sheets in hand, not for whole jobs: readers look at the flag before each sheet. A
// second call finds no threads and does nothing more, so the destructor may follow an explicit
// stop.
void OmrJobRunner::stop() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so a worker cannot miss the change between testing its condition
        // and going to sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        if (thread.joinable()) thread.join();
    m_threads.clear();
}

void OmrJobRunner::enqueue(std::int64_t job_id) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(job_id);
    }
    m_wake.notify_one();
}

// An empty queue is not enough, because a job that was taken off it may still be running; m_busy
// covers that time.
void OmrJobRunner::wait_idle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_busy == 0; });
}

// Puts jobs left 'queued' or 'running' back in the queue. The ids are handed out only after the
// commit, since run ignores a job whose row is not 'queued'.
void OmrJobRunner::resume() {
    std::vector<std::int64_t> pending;
    {
        auto tx = m_app.db().transaction();
        auto jobs = tx.prepare(
            "SELECT id, exam_id, done FROM omr_jobs WHERE state IN ('queued', 'running') ORDER BY id");
        // The rows are collected first, so the cursor is finished before the same table is
        // updated.
        std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> rows;
        while (jobs.step()) rows.emplace_back(jobs.int64(0), jobs.int64(1), jobs.int64(2));
        for (const auto& [job, exam, done] : rows) {
            // Every stored sheet was committed whole; the rest are read again.
            (void)exam;
            (void)done;
            tx.prepare("UPDATE omr_jobs SET state = 'queued' WHERE id = ?").bind_all(job).run();
            pending.push_back(job);
        }
        // Runs after the loop above has set the unfinished jobs to 'queued', so it reaches only
        // exams that claim to be reading but have no job left to finish them.
        tx.prepare(
              "UPDATE omr_exams SET exam_state = 'Okuma yarıda kesildi; sınavı yeniden başlatın.', "
              "updated_at = ? "
              "WHERE exam_state = ? AND id NOT IN (SELECT exam_id FROM omr_jobs WHERE state = 'queued')")
            .bind_all(db::now_iso(), std::string(k_exam_reading))
            .run();
        tx.commit();
    }
    for (auto job : pending) enqueue(job);
}

void OmrJobRunner::work() {
    while (true) {
        std::int64_t job = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping comes before waiting jobs: they are not started, and their 'queued' rows
            // are found by resume.
            if (m_stopping) return;
            job = m_queue.front();
            m_queue.pop_front();
            // Raised under the same lock that removes the job, so wait_idle never sees an empty
            // queue and no busy worker in between.
            ++m_busy;
        }
        try {
            // Exceptions are caught here so that one bad job does not take the worker thread with
            // it, and m_busy is lowered in either case.
            run(job);
        } catch (const std::exception& error) {
            std::cerr << "omr job " << job << ": " << error.what() << std::endl;
        }
        {
            std::lock_guard lock(m_mutex);
            --m_busy;
        }
        m_idle.notify_all();
    }
}

void OmrJobRunner::run(std::int64_t job_id) {
    std::int64_t exam_id = 0;
    std::int64_t done = 0;
    Json sheets;
    {
        auto session = m_app.db().reader();
        auto statement =
            session.prepare("SELECT exam_id, done, sheets FROM omr_jobs WHERE id = ? AND state = 'queued'");
        statement.bind_all(job_id);
        // An id that was queued twice is dropped here once its job is no longer 'queued'.
        if (!statement.step()) return;
        exam_id = statement.int64(0);
        done = statement.int64(1);
        sheets = Json::parse(statement.text(2), nullptr, false);
    }
    Exam exam;
    {
        auto session = m_app.db().reader();
        exam = load_exam(session, exam_id);
    }
    {
        // Committed on its own, so others can see the job running while the sheets are still being
        // read.
        auto tx = m_app.db().transaction();
        tx.prepare("UPDATE omr_jobs SET state = 'running', updated_at = ? WHERE id = ?")
            .bind_all(db::now_iso(), job_id)
            .run();
        tx.commit();
    }
    const bool from_dat = exam.source == "dat-fmt";
    omr::FormError error;
    std::optional<omr::Template> form;
    // DAT rows arrive already read, so only image exams need a usable template.
    if (!from_dat) form = omr::template_from_json(exam.template_json, error);
    if ((!from_dat && !form) || !sheets.is_array()) {
        auto tx = m_app.db().transaction();
        set_state(tx, job_id, exam_id, "failed", "Okunamadı: " + error.message, error.message);
        tx.commit();
        return;
    }
    // Sheets already stored (a job resumed after a restart) are not read again.
    std::vector<char> stored(sheets.size(), 0);
    {
        auto session = m_app.db().reader();
        auto positions = session.prepare("SELECT position FROM omr_results WHERE exam_id = ?");
        positions.bind_all(exam_id);
        while (positions.step()) {
            const auto at = positions.int64(0);
            if (at >= 0 && static_cast<std::size_t>(at) < stored.size())
                stored[static_cast<std::size_t>(at)] = 1;
        }
    }
    (void)done;
    std::vector<omr_results::Student> students;
    {
        auto session = m_app.db().reader();
        students = omr_results::load_students(session, exam.company_id);
    }
    // The job's sheets are shared out over as many threads as the pool has workers.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> interrupted{false};
    // Counts the stored rows instead of adding to the old number, so the figure stays right with
    // several threads and after a restart.
    const auto count_done = [&](db::Session& tx) {
        tx.prepare(
              "UPDATE omr_jobs SET done = (SELECT COUNT(*) FROM omr_results WHERE exam_id = ?), "
              "updated_at = ? WHERE id = ?")
            .bind_all(exam_id, db::now_iso(), job_id)
            .run();
    };
    // DAT rows cost no reading: one thread stores them a batch per transaction.
    constexpr std::size_t k_dat_batch = 200;
    // Run by each reading thread with its own batch; the threads share the counter, the flag and
    // the loaded data.
    const auto read_sheets = [&] {
        std::optional<db::Transaction> batch;
        std::size_t in_batch = 0;
        for (auto i = next++; i < sheets.size(); i = next++) {
            if (stored[i]) continue;
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping) {
                    interrupted = true;  // left "running": the next start resumes it
                    // Rows already in the open batch are committed before leaving, so they need
                    // not be scored again.
                    if (batch) {
                        count_done(*batch);
                        batch->commit();
                    }
                    return;
                }
            }
            // A DAT row is no string, so its path stays empty and is stored as NULL.
            const auto path = sheets[i].is_string() ? sheets[i].get<std::string>() : std::string();
            // Done before an image's transaction is opened, so the slow reading does not hold one.
            const auto outcome = from_dat ? score_row(exam, students, sheets[i])
                                          : read_one(m_app, exam, *form, students, path);
            if (!batch) batch.emplace(m_app.db());
            auto& tx = *batch;
            const auto optional = [](const std::string& s) {
                return s.empty() ? std::optional<std::string>() : std::optional(s);
            };
            // A row that clashes with a stored one on a unique key is ignored and the first stays.
            // Failed sheets get NULL for net and score, so they cannot be mistaken for a real
            // zero.
            tx.prepare(
                  "INSERT OR IGNORE INTO omr_results (exam_id, company_id, position, sheet_path, "
                  "overlay_path, "
                  "result, tc, name_lastname, booklet, net_score, score, error, created_at, registration_id, "
                  "registration_source, candidates, unique_id) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .bind_all(exam_id, exam.company_id, static_cast<std::int64_t>(i), optional(path),
                          optional(outcome.overlay_path),
                          outcome.result.empty() ? std::string("{}") : outcome.result, optional(outcome.tc),
                          optional(outcome.name), optional(outcome.booklet),
                          outcome.error.empty() ? std::optional(outcome.net) : std::nullopt,
                          outcome.error.empty() ? std::optional(outcome.score) : std::nullopt,
                          optional(outcome.error), omr_results::turkish_now(), outcome.registration_id,
                          outcome.registration_id ? std::optional<std::string>("registration") : std::nullopt,
                          outcome.candidates.empty() ? std::optional<std::string>()
                                                     : std::optional(Json(outcome.candidates).dump()),
                          optional(outcome.unique_id))
                .run();
            // The job row holds every sheet (a DAT job, all its rows): its count moves once per commit.
            if (!from_dat || ++in_batch == k_dat_batch) {
                // An image is committed after each sheet, DAT rows after every 200. For 450 new
                // rows that means commits at 200 and 400, and the last 50 are committed after the
                // loop.
                count_done(*batch);
                batch->commit();
                batch.reset();
                in_batch = 0;
            }
        }
        if (batch) {
            count_done(*batch);
            batch->commit();
        }
    };
    {
        std::vector<std::thread> helpers;
        // No more threads than sheets: 4 workers and 3 sheets give 3. An empty list gives 0, so no
        // helper starts and the call below returns at once.
        const auto count =
            from_dat ? 1 : std::min<std::size_t>(std::max<std::size_t>(1, m_workers), sheets.size());
        // Starts at 1 because the current thread takes a share itself.
        for (std::size_t t = 1; t < count; ++t) helpers.emplace_back(read_sheets);
        read_sheets();
        // The helpers use locals of this function by reference, so they have to end before it goes
        // on.
        for (auto& helper : helpers) helper.join();
    }
    // Without this the exam would be ranked and closed with sheets still unread.
    if (interrupted) return;
    auto tx = m_app.db().transaction();
    // COUNT(error) skips NULL, so it gives the number of failed sheets.
    auto counts = tx.prepare("SELECT COUNT(*), COUNT(error) FROM omr_results WHERE exam_id = ?");
    counts.bind_all(exam_id);
    counts.step();
    const auto total = counts.int64(0);
    const auto failed = counts.int64(1);
    omr_results::rank_code(tx, exam.company_id, exam.code);
    // One readable sheet is enough for "done": 30 rows with 4 failed report 26 read. If all
    // failed, or there are no rows, the job ends as "failed".
    const bool any = total > failed;
    set_state(tx, job_id, exam_id, any ? "done" : "failed",
              any ? std::string(k_exam_done) : "Okunamadı: optiklerin hiçbiri okunamadı.", "");
    std::string content = "“" + exam.name +
                          "” sınavının okuması tamamlandı: " + std::to_string(total - failed) +
                          " optik okundu";
    content += failed > 0 ? ", " + std::to_string(failed) + " optik okunamadı." : ".";
    if (!any)
        content = "“" + exam.name + "” sınavının optikleri okunamadı. Görselleri ve formu kontrol edin.";
    // Inserted in the transaction that closes the job, so the notice and the final state appear
    // together.
    db::records::insert(tx, "notifications", exam.company_id,
                        {{"title", any ? "Sınav okuma tamamlandı" : "Sınav okunamadı"},
                         {"content", content},
                         {"exam_id", exam_id}});
    tx.commit();
}

}  // namespace kelvora::api
