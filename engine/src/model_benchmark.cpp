// The model's hot paths on a school of 40 branches × 8 periods × 5 days with
// 70 teachers, 6 rooms, shared and split lessons. Each benchmark checks its
// answer once before the timing counts.

#include "document.h"
#include "instances.h"
#include "placement.h"
#include "plan_check.h"
#include "schedule_check.h"

#include <benchmark/benchmark.h>
#include <algorithm>

namespace kelvora::engine {
namespace {

testing::Instance const& school() {
    static auto const instance = testing::school_instance();
    return instance;
}

void BM_read_write(benchmark::State& state) {
    auto const document = write_document(school().model);
    if (!(read_document(document).model == school().model))
        state.SkipWithError("the instance does not read back as written");
    for (auto _ : state) benchmark::DoNotOptimize(write_document(read_document(document).model));
}
BENCHMARK(BM_read_write)->Unit(benchmark::kMicrosecond);

// The same with the text in and out, as a caller of the entry point pays it.
void BM_read_write_text(benchmark::State& state) {
    auto const text = write_document(school().model).dump();
    for (auto _ : state) {
        auto const document = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(write_document(read_document(document).model).dump());
    }
}
BENCHMARK(BM_read_write_text)->Unit(benchmark::kMicrosecond);

void BM_read(benchmark::State& state) {
    auto const document = write_document(school().model);
    for (auto _ : state) benchmark::DoNotOptimize(read_document(document));
}
BENCHMARK(BM_read)->Unit(benchmark::kMicrosecond);

void BM_write(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(write_document(school().model));
}
BENCHMARK(BM_write)->Unit(benchmark::kMicrosecond);

void BM_plan_check(benchmark::State& state) {
    auto const keys = planned_sections(school().model);
    // The school's plans are sound: the check must find nothing.
    if (keys.size() != 40 || !plan_check(school().model, school().directory, keys).empty())
        state.SkipWithError("unexpected plan check answer");
    for (auto _ : state) benchmark::DoNotOptimize(plan_check(school().model, school().directory, keys));
}
BENCHMARK(BM_plan_check)->Unit(benchmark::kMicrosecond);

void BM_schedule_check(benchmark::State& state) {
    // Placed without clashes; a few block lessons fall apart over the days.
    auto const findings = schedule_check(school().model, school().directory);
    bool const only_warnings = std::all_of(findings.begin(), findings.end(),
                                           [](Finding const& f) { return f.severity == Severity::Warning; });
    if (findings.empty() || !only_warnings) state.SkipWithError("unexpected schedule check answer");
    for (auto _ : state) benchmark::DoNotOptimize(schedule_check(school().model, school().directory));
}
BENCHMARK(BM_schedule_check)->Unit(benchmark::kMicrosecond);

// Drag feedback: every slot of the week for one lesson of the plan (the
// shared one, so partner branches are evaluated too) and for one placed cell.
void BM_feasibility_row(benchmark::State& state) {
    auto const& key = school().model.sections[10].key;
    if (row_feasibility(school().model, school().directory, key, "p10").size() != 56)
        state.SkipWithError("expected one answer per slot");
    for (auto _ : state)
        benchmark::DoNotOptimize(row_feasibility(school().model, school().directory, key, "p10"));
}
BENCHMARK(BM_feasibility_row)->Unit(benchmark::kMicrosecond);

void BM_feasibility_move(benchmark::State& state) {
    SectionSlot const from{school().model.sections[10].key, {2, 3}};
    if (move_feasibility(school().model, school().directory, from).size() != 56)
        state.SkipWithError("expected one answer per slot");
    for (auto _ : state) benchmark::DoNotOptimize(move_feasibility(school().model, school().directory, from));
}
BENCHMARK(BM_feasibility_move)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvora::engine
