// kelvora-omr-bench: reading speed of one 1600-pixel sheet photo (decode, find
// the page, warp, read) on one core and on every core, and the memory one
// reading takes. Prints one JSON object.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include <opencv2/core/utility.hpp>

#include "omr/omr.h"

namespace omr = kelvora::omr;

namespace {

// ru_maxrss is the peak of the whole process, in KiB on Linux. It never falls, so the difference
// of two calls shows how far the peak rose, not what is still in use.
long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int read_one(const std::string& photo, const omr::Template& form) {
    omr::DecodeLimits limits;
    limits.prefer_side = 1600;
    const auto decoded = omr::decode_image(photo, limits);
    const auto reading = omr::read_sheet(decoded.gray, form);
    return reading.answered;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    // One reading, one thread: the figures are per core.
    cv::setNumThreads(1);
    omr::FormError error;
    const auto form = omr::template_from_design(omr::Json::parse(omr::builtin_forms()[1].design), error);
    if (!form) return 1;
    omr::Answers answers;
    // Marks one bubble per field, stepping through the block's values: with 5 bubbles, fields 0 to
    // 6 take values 0, 1, 2, 3, 4, 0, 1.
    for (const auto& block : form->blocks)
        for (int f = 0; f < block.field_count; ++f)
            answers[block.field_name(f)] = block.bubble_values[f % block.bubble_count];
    auto degradation = *omr::degradation_named("rotate3");
    const auto bytes = omr::photograph(omr::render_sheet(*form, answers), degradation);
    const std::string photo(bytes.begin(), bytes.end());

    // The memory figure has to be taken before run(), whose threads would already have raised the
    // peak. The same reading checks the set-up: a count other than 120 ends the program with
    // status 1, so no speed is printed for a misread sheet.
    const long before = peak_kib();
    if (read_one(photo, *form) != 120) return 1;
    const long one_reading_kib = peak_kib() - before;

    const auto run = [&](unsigned threads) {
        std::atomic<long> count{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> workers;
        const auto start = std::chrono::steady_clock::now();
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                while (!stop) {
                    read_one(photo, *form);
                    ++count;
                }
            });
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        stop = true;
        for (auto& w : workers) w.join();
        // The clock stops after the joins, because a worker that sees stop late still finishes and
        // counts the reading it is in.
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return count / elapsed;
    };
    // hardware_concurrency may return 0, and run(0) would start no worker and count nothing.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double single = run(1);
    const double all = run(cores);
    std::cout << omr::Json{{"photo_bytes", photo.size()},
                           {"sheets_per_second_one_core", std::round(single * 10) / 10},
                           {"ms_per_sheet", std::round(10000 / single) / 10},
                           {"cores", cores},
                           {"sheets_per_second_all_cores", std::round(all * 10) / 10},
                           {"peak_memory_of_one_reading_kib", one_reading_kib}}
                     .dump()
              << "\n";
    return 0;
}
