// Splitting personalised messages into network parts: plain GSM text, Turkish
// text that needs the single-shift table, and text that falls back to UCS-2.
#include "sms/text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Plain ASCII, without a single Turkish letter.
const std::string k_plain =
    "Sayin velimiz, Elif Kaya icin 9-B sinifi veli toplantisi 21.12.2026 tarihinde saat 14:30'da "
    "yapilacaktir. "
    "Katiliminizi rica ederiz.";
// The same notice with its Turkish letters and one sentence more, so it is longer as well as
// different in alphabet.
const std::string k_turkish =
    "Sayın velimiz, Elif Kaya için 9-B sınıfı veli toplantısı 21.12.2026 tarihinde saat 14:30'da "
    "yapılacaktır. "
    "Katılımınızı rica ederiz. Öğrencimizin karnesi de o gün dağıtılacaktır.";
// The emoji are in no GSM table and lie outside the basic Unicode plane, so each takes two UTF-16
// units.
const std::string k_emoji =
    "Sayın velimiz, yarınki gezimiz için hazırız 🚌 Elif Kaya'nın çantası hazır olsun 🎒";

// One item is one whole message, not one part. Bytes are counted in UTF-8, where a Turkish letter
// takes two, so byte rates of different texts are not rates per character.
void segment_text(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto parts = kelvora::sms::segment(text);
        benchmark::DoNotOptimize(parts);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Asks for the number of parts alone; compare it with segment_text on the same text to see what
// building the parts costs.
void count_parts(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(kelvora::sms::part_count(text));
    state.SetItemsProcessed(state.iterations());
}

void personalise(benchmark::State& state) {
    // The values are matched by position, so they must follow the order of the members of
    // CodeValues.
    kelvora::sms::CodeValues values{"Elif Kaya", "Elif",      "Kaya",         "10000000146", "532 111 2233",
                                    "9. Sınıf",  "Ayşe Kaya", "555 444 3322", "21.12.2026",  "14:30"};
    const std::string message = "Sayın {VELI_ADI}, {AD_SOYAD} ({SINIF}) için toplantı {TARIH} {SAAT}.";
    // Message and values are built once, outside the loop; the timing covers substitution and part
    // counting together.
    for (auto _ : state) {
        auto text = kelvora::sms::substitute(message, values);
        benchmark::DoNotOptimize(kelvora::sms::part_count(text));
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// The second argument becomes part of the benchmark's name, here segment_text/plain.
BENCHMARK_CAPTURE(segment_text, plain, k_plain);
BENCHMARK_CAPTURE(segment_text, turkish_shift, k_turkish);
BENCHMARK_CAPTURE(segment_text, ucs2, k_emoji);
BENCHMARK_CAPTURE(count_parts, turkish_shift, k_turkish);
BENCHMARK(personalise);
