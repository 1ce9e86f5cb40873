// `generate FILE [--directory FILE] [--seed N] [--mode fill|rebuild]
// [--sections KEY,…] [--max-improve-steps N] [--max-repair-steps N]
// [--repair-stagnation N] [--time-budget-ms N]`: reads a
// stored timetable as `check` does, fills the chosen branches and prints
// {grids, unplaced, score, stats} as one JSON object.

#include "commands.h"
#include "document.h"
#include "generator/generate_json.h"
#include "input.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace kelvora::tools {

namespace {

constexpr char const* generate_usage =
    "Kullanım: kelvora-timetable generate FILE [--directory FILE] [--seed N] [--mode fill|rebuild] "
    "[--sections KEY,…] [--max-improve-steps N] [--max-repair-steps N] [--repair-stagnation N] "
    "[--time-budget-ms N]\n";

// Accepts text only if strtoll consumes all of it, so "12" gives 12 while "12x" and "" give
// nullopt. A sign is allowed, so "-3" gives -3 and the caller decides whether negatives are
// acceptable.
std::optional<long long> whole_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t used = 0;
    // strtoll reads up to a NUL, which a string_view does not promise, hence the copy.
    std::string const copy(text);
    char* end = nullptr;
    long long const value = std::strtoll(copy.c_str(), &end, 10);
    used = static_cast<size_t>(end - copy.c_str());
    if (used != copy.size()) return std::nullopt;
    return value;
}

}  // namespace

// Collects the options as a JSON object that read_options then checks as a whole. Arguments are
// parsed before any input is read, so a bad option ends the run without touching a file. Every
// failure returns 2 with its message on standard error; standard output receives nothing but the
// finished result.
int run_generate(std::span<char const* const> arguments) {
    std::optional<std::string> file;
    std::optional<std::string> directory_file;
    nlohmann::json options = nlohmann::json::object();
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view const argument = arguments[i];
        // An option given last has no value, so its branch does not match and it ends in the final
        // else: "generate a.json --seed" is refused as an unrecognised option.
        bool const has_value = i + 1 < arguments.size();
        if (argument == "--directory" && has_value) {
            directory_file = arguments[++i];
        } else if (argument == "--mode" && has_value) {
            std::string_view const mode = arguments[++i];
            if (mode != "fill" && mode != "rebuild") {
                std::fprintf(stderr, "Geçersiz yöntem: %s (fill ya da rebuild)\n", arguments[i]);
                return 2;
            }
            options["mode"] = mode;
        } else if (argument == "--sections" && has_value) {
            nlohmann::json keys = nlohmann::json::array();
            std::string_view list = arguments[++i];
            // Cuts one key off the front per pass and skips empty pieces: "9A,,9B," gives
            // ["9A","9B"]. A list of only commas still sets "sections", to an empty array.
            while (!list.empty()) {
                auto const comma = list.find(',');
                auto const key = list.substr(0, comma);
                if (!key.empty()) keys.push_back(key);
                list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
            }
            options["sections"] = std::move(keys);
        } else if ((argument == "--seed" || argument == "--max-improve-steps" ||
                    argument == "--max-repair-steps" || argument == "--repair-stagnation" ||
                    argument == "--time-budget-ms") &&
                   has_value) {
            auto const value = whole_number(arguments[++i]);
            // The seed may be negative, step counts start at 0 and the time budget must be at
            // least 1.
            if (!value || (argument != "--seed" && *value < 0) ||
                (argument == "--time-budget-ms" && *value <= 0)) {
                // The index already points at the value here, so the option's name is one place
                // back.
                std::fprintf(stderr, "Geçersiz sayı: %s %s\n", arguments[i - 1], arguments[i]);
                return 2;
            }
            char const* name = argument == "--seed"                ? "seed"
                               : argument == "--max-improve-steps" ? "maxImproveSteps"
                               : argument == "--max-repair-steps"  ? "maxRepairSteps"
                               : argument == "--repair-stagnation" ? "repairStagnation"
                                                                   : "timeBudgetMs";
            options[name] = *value;
        } else if (!file && (argument == "-" || !argument.starts_with("--"))) {
            // Only the first such argument is taken; a second one falls through to the error. A
            // single dash means standard input, and a name like "-x" counts as a file because only
            // "--" marks an option.
            file = std::string(argument);
        } else {
            std::fprintf(stderr, "Tanınmayan seçenek: %s\n%s", arguments[i], generate_usage);
            return 2;
        }
    }
    if (!file) {
        std::fputs(generate_usage, stderr);
        return 2;
    }
    auto document = read_json(*file, "Ders programı dosyası");
    if (!document) return 2;
    // Leaving out --directory yields an empty directory, so nullopt here means that a named file
    // failed to load.
    auto const directory = read_directory_file(directory_file);
    if (!directory) return 2;
    auto read_options = engine::generator::read_options(options);
    if (!read_options) {
        std::fprintf(stderr, "%s\n", read_options.error().message.c_str());
        return 2;
    }
    auto const model = engine::read_document(*document).model;
    // Without step limits the run takes its time budget on the steady clock.
    auto result = engine::generator::generate(model, *directory, read_options.value(),
                                              engine::generator::steady_run_clock());
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().message.c_str());
        return 2;
    }
    // The replace handler writes invalid UTF-8 from the input as U+FFFD, where the default handler
    // would throw in the middle of printing.
    std::cout << engine::generator::to_json(result.value())
                     .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
              << '\n';
    return 0;
}

}  // namespace kelvora::tools
