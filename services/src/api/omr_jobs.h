#pragma once

// Reading jobs: an exam's sheets are read on a pool of worker threads of its
// own (never on the I/O threads); a job shares its sheets out over as many
// threads as the pool has workers. A job keeps its progress in the database,
// so one that a restart interrupted resumes where it stopped.

#include "app/app_context.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kelvora::api {

class OmrJobRunner {
public:
    OmrJobRunner(app::AppContext& app, unsigned workers);
    ~OmrJobRunner();
    OmrJobRunner(const OmrJobRunner&) = delete;
    OmrJobRunner& operator=(const OmrJobRunner&) = delete;

    // Takes up the jobs a previous run left queued or running; fails, with a
    // reason, the exams left "İşleniyor" without a job to finish them.
    void resume();
    void enqueue(std::int64_t job_id);
    // Finishes the sheet in hand, then stops.
    void stop();
    // Waits until no job is queued or running (tests and benchmarks).
    void wait_idle();

private:
    void work();
    void run(std::int64_t job_id);

    app::AppContext& m_app;
    unsigned m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::int64_t> m_queue;
    unsigned m_busy = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The runner of this process; none in tests that route calls without one
// (jobs then stay queued until a runner takes them up).
void set_omr_job_runner(OmrJobRunner* runner);
OmrJobRunner* omr_job_runner();

// The exam state texts.
inline constexpr const char* k_exam_reading = "İşleniyor";
inline constexpr const char* k_exam_done = "Tamamlandı";

// Reads one exam sheet: result, identity, name, booklet, net and score (no rank).
struct SheetOutcome {
    std::string result;  // JSON text, form order
    std::string tc, name, booklet;
    std::string unique_id;                        // a DAT row's student number
    std::optional<std::int64_t> registration_id;  // the matched student
    std::vector<std::int64_t> candidates;         // students the name may belong to
    double net = 0, score = 0;
    std::string overlay_path;
    std::string error;
};

}  // namespace kelvora::api
