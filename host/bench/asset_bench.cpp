// Answering asset requests from the embedded table: the start page and the
// largest script chunk, and how much of it is decompression.

#include "assets.h"
#include "security_policy.h"

#include <benchmark/benchmark.h>
#include <embedded_assets.h>
#include <cstdio>

namespace kelvora::host {
namespace {

// Built on first use and then shared, so the benchmarks do not pay for building a table in each
// iteration.
const AssetTable& table() {
    static const AssetTable instance(embedded_assets());
    return instance;
}

const std::string& policy() {
    static const std::string text = content_security_policy(PolicyProfile::Shipped);
    return text;
}

// Compares unpacked sizes, and on a tie the earlier asset stays. The table must hold at least one
// ".js" file, since the result is dereferenced without a fallback.
const EmbeddedAsset& largest_script() {
    const EmbeddedAsset* largest = nullptr;
    for (auto const& asset : embedded_assets()) {
        if (asset.key.ends_with(".js") && (!largest || asset.raw_size > largest->raw_size)) largest = &asset;
    }
    return *largest;
}

// Times the whole answer for one path. The caller passes raw_size because throughput is counted in
// unpacked bytes, the same measure decompress_only uses, which makes the two directly comparable.
void serve(benchmark::State& state, const std::string& path, std::size_t raw_size) {
    for (auto _ : state) {
        auto response = serve_asset(table(), path, policy());
        // Keeps the optimiser from dropping a response that nothing else reads.
        benchmark::DoNotOptimize(response.body.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw_size));
}

void BM_serve_start_page(benchmark::State& state) {
    // The size is looked up once, before the timed loop starts.
    serve(state, "/", table().find("index.html")->raw_size);
}

void BM_serve_largest_script(benchmark::State& state) {
    auto const& script = largest_script();
    // The label shows in the results which script was measured, as the largest one can change with
    // the embedded files.
    state.SetLabel(std::string(script.key));
    serve(state, "/" + std::string(script.key), script.raw_size);
}

// The unpacking share of serve for the same asset; the gap between the two times is the cost of
// lookup, headers and the rest of the answer.
void decompress_only(benchmark::State& state, const EmbeddedAsset& asset) {
    for (auto _ : state) {
        auto body = decompress(asset);
        benchmark::DoNotOptimize(body->data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * asset.raw_size));
}

void BM_decompress_start_page(benchmark::State& state) {
    decompress_only(state, *table().find("index.html"));
}

void BM_decompress_largest_script(benchmark::State& state) {
    decompress_only(state, largest_script());
}

// Times resolving a path on its own, with no call to serve_asset or decompress.
void BM_lookup_only(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(table().resolve("/kayitlar/liste"));
    state.SetItemsProcessed(state.iterations());
}

// Each serve benchmark is registered next to its decompression counterpart, so the pairs appear
// together in the output.
BENCHMARK(BM_serve_start_page);
BENCHMARK(BM_decompress_start_page);
BENCHMARK(BM_serve_largest_script);
BENCHMARK(BM_decompress_largest_script);
BENCHMARK(BM_lookup_only);

}  // namespace
}  // namespace kelvora::host

int main(int argc, char** argv) {
    using namespace kelvora::host;
    // The sizes are printed ahead of the timings to give them context; a table stored in 25 bytes
    // for 100 raw ones would show 25.0 %.
    auto const& script = largest_script();
    std::printf("embedded table: %zu files, %zu bytes raw, %zu bytes stored (%.1f %%)\n",
                embedded_assets().size(), embedded_assets_raw_bytes, embedded_assets_stored_bytes,
                100.0 * static_cast<double>(embedded_assets_stored_bytes) /
                    static_cast<double>(embedded_assets_raw_bytes));
    std::printf("largest script: /%.*s, %zu bytes raw, %zu bytes stored\n",
                static_cast<int>(script.key.size()), script.key.data(), script.raw_size,
                script.stored.size());
    // Removes the library's own flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
