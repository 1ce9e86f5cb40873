#pragma once

#include "directory.h"
#include "finding.h"
#include "generator/cost_model.h"
#include "generator/options.h"
#include "generator/search.h"
#include "generator/setup.h"
#include "kelvora/result.h"
#include "model.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::engine::generator {

// One reason, in structured form, why free slots could not take a lesson.
struct UnplacedCause {
    // "teacher-unavailable", "teacher-busy", "room-busy", "lesson-daily-max",
    // "teacher-daily-cap" or "search-stopped".
    std::string code;
    int slots = 0;
    std::vector<int> days;
    std::vector<std::string> teacher_ids;   // the teacher causes
    std::vector<std::string> room_ids;      // room-busy
    std::vector<std::string> section_keys;  // teacher-busy: where they teach
    std::optional<int> limit;               // the daily maxima
};

// Hours of one lesson in one branch that found no slot.
struct UnplacedEntry {
    std::string section_key;
    std::string plan_id;
    std::string subject;
    std::optional<std::string> teacher_id;
    int hours = 0;
    std::vector<std::string> shared_sections;  // every branch of a shared lesson; empty otherwise
    // "teacher-missing", "teacher-inactive", "shared-mismatch",
    // "shared-blocked", "shared-cell-taken", "no-free-slot" or "slot-causes".
    std::string kind;
    std::string reason;                 // Turkish, ready to show
    std::vector<UnplacedCause> causes;  // for "slot-causes" only
};

struct GenerateStats {
    std::uint32_t seed = 1;
    int sections = 0;  // chosen branches
    int total_hours = 0;
    int placed_hours = 0;
    int unplaced_hours = 0;
    int fixed_hours = 0;
    std::int64_t construct_steps = 0;
    std::int64_t repair_steps = 0;
    std::int64_t improve_steps = 0;
    std::int64_t steps = 0;
    bool complete = false;
    bool cancelled = false;
};

struct GeneratedGrid {
    std::string section_key;
    Grid grid;
};

struct GenerateResult {
    std::vector<GeneratedGrid> grids;  // the chosen branches, in model order
    // Why hours could not be placed at all, before the reasons per lesson:
    // the plan check's findings of teachers, rooms and branches planned over
    // what their slots allow. Only when hours stayed unplaced.
    std::vector<Finding> root_causes;
    std::vector<UnplacedEntry> unplaced;
    ScoreBreakdown score;
    GenerateStats stats;
};

// One generation run over a copy of the model. Nothing in the model changes:
// the caller applies the result's grids.
class Generator {
public:
    // With a clock the run follows a time budget (GenerateOptions).
    static Result<std::unique_ptr<Generator>> start(Model model, Directory directory, GenerateOptions options,
                                                    RunClock clock = {});

    Progress run(std::int64_t steps) { return m_search->run(steps); }
    void stop() { m_search->stop(); }
    Progress progress() const { return m_search->progress(); }
    // Finishes first unless stopped.
    GenerateResult result();

    Search const& search() const { return *m_search; }
    Setup const& setup() const { return m_setup; }

private:
    Generator(Model model, Directory directory, GenerateOptions options, Setup setup, RunClock clock);
    Grid grid_of(int section) const;
    std::vector<UnplacedEntry> explain() const;

    Model m_model;
    Directory m_directory;
    GenerateOptions m_options;
    Setup m_setup;
    std::unique_ptr<Search> m_search;
};

// Runs a whole generation.
Result<GenerateResult> generate(Model const& model, Directory const& directory,
                                GenerateOptions const& options, RunClock clock = {});

// Milliseconds on the machine's steady clock since the call (native builds).
RunClock steady_run_clock();

}  // namespace kelvora::engine::generator
