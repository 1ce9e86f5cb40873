// Generation over built instances: the time to a complete timetable (the end
// of repair), the time to the end of every phase with the default limits,
// steps per second per phase and the final score. The result is checked
// before its time counts.

#include "generator/generator.h"
#include "generator/instance_builder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <string>

namespace kelvora::engine::generator {
namespace {

InstanceShape shape_of(int size) {
    InstanceShape shape;
    switch (size) {
        case 0:  // small
            shape.sections = 10;
            shape.teachers = 20;
            shape.rooms = 2;
            break;
        case 1:  // medium: about 1,200 hours
            shape.sections = 40;
            shape.teachers = 70;
            shape.rooms = 4;
            break;
        case 2:  // large: about 3,600 hours
            shape.sections = 120;
            shape.teachers = 200;
            shape.rooms = 8;
            break;
        default:  // every period filled: 30 branches × 40 hours, 62 teachers
            shape.sections = 30;
            shape.teachers = 62;
            shape.rooms = 3;
            shape.hours_per_section = 40;
            break;
    }
    shape.shared_pairs = shape.sections / 8;
    shape.split_rows = shape.sections / 8;
    return shape;
}

// The process's peak resident memory in megabytes (Linux), 0 elsewhere.
double peak_resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void BM_generate(benchmark::State& state) {
    auto const instance = build_instance(shape_of(static_cast<int>(state.range(0))));
    using clock = std::chrono::steady_clock;
    double to_complete = 0;
    double whole = 0;
    std::array<double, 3> phase_seconds{};
    std::array<std::int64_t, 3> phase_steps{};
    GenerateResult last;
    for (auto _ : state) {
        auto const start = clock::now();
        auto generator = Generator::start(instance.model, instance.directory, {});
        if (!generator) {
            state.SkipWithError("the instance did not set up");
            return;
        }
        auto& run = *generator.value();
        auto mark = start;
        Phase phase = Phase::Construct;
        std::int64_t steps_before = 0;
        while (true) {
            // Small batches while placing, so phase times are not blurred.
            auto const progress = run.run(phase <= Phase::Repair ? 50 : 2000);
            auto const now = clock::now();
            if (progress.phase != phase || progress.done) {
                // The batch that crossed a phase boundary is booked to the
                // phase it started in; batches are small against the phases.
                if (phase <= Phase::Improve) {
                    phase_seconds[static_cast<size_t>(phase)] +=
                        std::chrono::duration<double>(now - mark).count();
                    phase_steps[static_cast<size_t>(phase)] += progress.steps - steps_before;
                }
                if (phase <= Phase::Repair && progress.phase > Phase::Repair)
                    to_complete += std::chrono::duration<double>(now - start).count();
                mark = now;
                steps_before = progress.steps;
                phase = progress.phase;
            }
            if (progress.done) break;
        }
        last = run.result();
        whole += std::chrono::duration<double>(clock::now() - start).count();
        if (!last.stats.complete) {
            state.SkipWithError("the timetable is not complete");
            return;
        }
    }
    auto const iterations = static_cast<double>(state.iterations());
    state.counters["hours"] = last.stats.total_hours;
    state.counters["to_complete_ms"] = 1000 * to_complete / iterations;
    state.counters["all_phases_ms"] = 1000 * whole / iterations;
    state.counters["score"] = last.score.total;
    state.counters["construct_steps_per_s"] = phase_seconds[0] > 0 ? phase_steps[0] / phase_seconds[0] : 0;
    state.counters["repair_steps"] = static_cast<double>(last.stats.repair_steps);
    state.counters["repair_steps_per_s"] = phase_seconds[1] > 0 ? phase_steps[1] / phase_seconds[1] : 0;
    state.counters["peak_rss_mb"] = peak_resident_mb();
    state.counters["improve_steps_per_s"] = phase_seconds[2] > 0 ? phase_steps[2] / phase_seconds[2] : 0;
}
BENCHMARK(BM_generate)
    ->ArgName("instance")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace kelvora::engine::generator
