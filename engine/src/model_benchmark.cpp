#include "document.h"
#include "instances.h"

#include <benchmark/benchmark.h>

namespace kelvora::engine {
namespace {

void BM_read_write(benchmark::State& state)
{
    auto const document = write_document(testing::school_instance().model);
    for (auto _ : state)
        benchmark::DoNotOptimize(write_document(read_document(document).model));
}
BENCHMARK(BM_read_write)->Unit(benchmark::kMicrosecond);

}
}
