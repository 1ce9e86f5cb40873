// The generator's operations on the JSON entry point. A run lives between
// generateStart and generateResult (or generateDiscard) under a handle, so
// that a worker can run it in slices, report progress and stop it.

#include "api/api.h"
#include "api/convert.h"
#include "api/ops.h"
#include "document.h"
#include "generator/generate_json.h"
#include "generator/instance_builder.h"
#include "generator/setup.h"
#include "json_read.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace kelvora::engine::api {

namespace {

using generator::Generator;

// A run started with "elapsedMs" follows a time budget on the clock its
// caller reports with every step (the worker has the page's clock; the
// engine reads none).
struct Session {
    // The session owns the run, so erasing the session from the map destroys the run with it.
    std::unique_ptr<Generator> run;
    // Shared with the clock lambda made in op_generate_start: a value written here is what the
    // run's clock returns next. Null when the start request had no usable elapsedMs.
    std::shared_ptr<double> reported_ms;
};

// Handles count up from 1 and are not handed out twice, so an old handle cannot reach a newer run.
// Map nodes stay in place, so a Session pointer survives other runs being added or erased.
struct Sessions {
    std::map<std::int64_t, Session> runs;
    std::int64_t next = 1;
};

Sessions& sessions() {
    static Sessions state;
    return state;
}

json error_json(Error const& error) {
    return failure(error.code, error.message);
}

// A missing "options" member is read as an empty object and gives the defaults. Bad options return
// before the model and directory are read from the request.
Result<std::unique_ptr<Generator>> start_from(json const& request, generator::RunClock clock = {}) {
    auto const* stored_options = json_read::member(request, "options");
    auto options = generator::read_options(stored_options ? *stored_options : json::object());
    if (!options) return options.error();
    return Generator::start(request_model(request), request_directory(request), std::move(options).value(),
                            std::move(clock));
}

std::optional<double> reported_elapsed(json const& request) {
    auto const value = json_read::number(json_read::member(request, "elapsedMs"));
    // Written as a negated comparison so that NaN, which fails every comparison, is turned away
    // together with negative values.
    if (!value || !(*value >= 0)) return std::nullopt;
    return *value;
}

// Only a JSON integer counts as a handle; text such as "3" finds nothing. The pointer returned
// leads into the map and dangles once that session is erased.
Session* find_session(json const& request) {
    auto const* handle = json_read::member(request, "handle");
    if (!handle || !handle->is_number_integer()) return nullptr;
    auto it = sessions().runs.find(handle->get<std::int64_t>());
    return it == sessions().runs.end() ? nullptr : &it->second;
}

Generator* find_run(json const& request) {
    auto* session = find_session(request);
    return session ? session->run.get() : nullptr;
}

json unknown_run() {
    return failure("unknown-run", "Program oluşturma işlemi bulunamadı.");
}

}  // namespace

// Runs everything in one call, with neither a session nor a clock; result() finishes the search
// itself.
json op_generate(json const& request) {
    auto run = start_from(request);
    if (!run) return error_json(run.error());
    return {{"result", generator::to_json(run.value()->result())}};
}

json op_generate_start(json const& request) {
    std::shared_ptr<double> reported;
    generator::RunClock clock;
    if (auto const elapsed = reported_elapsed(request)) {
        reported = std::make_shared<double>(*elapsed);
        // The lambda holds its own shared pointer, so the value outlives whichever of run and
        // session goes first. The clock has to exist before start_from, which hands it to the run.
        clock = [reported] { return *reported; };
    }
    auto run = start_from(request, std::move(clock));
    if (!run) return error_json(run.error());
    auto& state = sessions();
    // A handle is taken only after a successful start, so a refused request does not use one up.
    std::int64_t const handle = state.next++;
    // Read before the run is moved into the session; afterwards run.value() no longer holds it.
    auto progress = run.value()->progress();
    state.runs.emplace(handle, Session{std::move(run).value(), std::move(reported)});
    return {{"handle", handle}, {"progress", generator::to_json(progress)}};
}

json op_generate_step(json const& request) {
    auto* session = find_session(request);
    if (!session) return unknown_run();
    // The run's clock never goes backwards: after a report of 500, a step reporting 300 leaves it
    // at 500. For a run started without elapsedMs the reported time is ignored.
    if (auto const elapsed = reported_elapsed(request); elapsed && session->reported_ms)
        *session->reported_ms = std::max(*session->reported_ms, *elapsed);
    auto const steps = json_read::number(json_read::member(request, "steps"));
    // Anything missing or below 1 counts as one step, and fractions are cut off, so 2.7 runs two.
    // The cap comes before the cast to keep the number in range.
    std::int64_t const count = steps && *steps >= 1 ? static_cast<std::int64_t>(std::min(*steps, 1e9)) : 1;
    return {{"progress", generator::to_json(session->run->run(count))}};
}

// The session stays in the map after a stop, so its result can still be fetched; generateResult or
// generateDiscard removes it.
json op_generate_stop(json const& request) {
    auto* run = find_run(request);
    if (!run) return unknown_run();
    run->stop();
    return {{"progress", generator::to_json(run->progress())}};
}

json op_generate_result(json const& request) {
    auto* run = find_run(request);
    if (!run) return unknown_run();
    json out = {{"result", generator::to_json(run->result())}};
    // Erasing destroys the run, so it has to follow the conversion of the result. The handle needs
    // no further check because find_run has just accepted it. Asking again with the same handle
    // gives the unknown-run failure.
    sessions().runs.erase(json_read::member(request, "handle")->get<std::int64_t>());
    return out;
}

// Repeating a discard, or sending an unknown handle, is not an error: the answer is an empty
// object either way.
json op_generate_discard(json const& request) {
    if (auto const* handle = json_read::member(request, "handle"); handle && handle->is_number_integer())
        sessions().runs.erase(handle->get<std::int64_t>());
    return json::object();
}

json op_widen_sections(json const& request) {
    auto const model = request_model(request);
    std::vector<std::string> keys;
    if (auto const* list = json_read::member(request, "sections"); list && list->is_array()) {
        for (auto const& key : *list) {
            // Unreadable keys are skipped here, whereas read_options rejects the whole list for
            // one of them.
            if (auto text = json_read::text(&key)) keys.push_back(*text);
        }
    }
    auto widened = generator::widen_section_choice(model, keys);
    std::vector<std::string> added;
    for (auto const& key : widened) {
        // Added holds what the widening brought in beyond the request, in the widened order:
        // asking for A and getting A and B back adds B.
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) added.push_back(key);
    }
    return {{"sections", widened}, {"added", added}};
}

json op_sample_timetable(json const& request) {
    // A feasible generated timetable with its directory, for measuring the
    // generator where it runs (the browser worker).
    generator::InstanceShape shape;
    auto const* given = json_read::member(request, "shape");
    // A missing or unreadable member leaves the field at the default from InstanceShape.
    auto read = [&](char const* name, int& field) {
        if (given) {
            if (auto value = json_read::integer(json_read::member(*given, name))) field = *value;
        }
    };
    read("sections", shape.sections);
    read("teachers", shape.teachers);
    read("rooms", shape.rooms);
    read("periods", shape.periods);
    read("workDays", shape.work_days);
    read("hoursPerSection", shape.hours_per_section);
    read("sharedPairs", shape.shared_pairs);
    read("splitRows", shape.split_rows);
    read("unavailablePerTeacher", shape.unavailable_per_teacher);
    // These two bounds limit the size a request can ask for; build_instance itself clamps work
    // days, periods and hours.
    shape.sections = std::clamp(shape.sections, 0, 1000);
    shape.teachers = std::clamp(shape.teachers, 2, 2000);
    auto const instance = generator::build_instance(shape);
    json teachers = json::array();
    for (auto const& teacher : instance.directory.teachers())
        teachers.push_back({{"id", teacher.id}, {"name", teacher.name}, {"active", teacher.active}});
    json sections = json::array();
    for (auto const& section : instance.directory.sections())
        sections.push_back({{"key", section.key}, {"name", section.name}});
    return {{"document", write_document(instance.model)},
            {"directory", {{"teachers", teachers}, {"sections", sections}}}};
}

}  // namespace kelvora::engine::api
