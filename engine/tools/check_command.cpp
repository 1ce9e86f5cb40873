// `check FILE [--directory FILE]`: reads a stored timetable (FILE "-" for
// standard input), runs the plan check on every branch with a plan and the
// schedule check on all, and prints {notes, plan, schedule} as one JSON object.

#include "api/convert.h"
#include "commands.h"
#include "document.h"
#include "input.h"
#include "plan_check.h"
#include "schedule_check.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace kelvora::tools {

int run_check(std::span<char const* const> arguments) {
    std::optional<std::string> file;
    std::optional<std::string> directory_file;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view const argument = arguments[i];
        if (argument == "--directory" && i + 1 < arguments.size()) {
            directory_file = arguments[++i];
        } else if (!file && (argument == "-" || !argument.starts_with("--"))) {
            file = std::string(argument);
        } else {
            std::fprintf(
                stderr, "Tanınmayan seçenek: %s\nKullanım: kelvora-timetable check FILE [--directory FILE]\n",
                arguments[i]);
            return 2;
        }
    }
    if (!file) {
        std::fputs("Kullanım: kelvora-timetable check FILE [--directory FILE]\n", stderr);
        return 2;
    }
    auto document = read_json(*file, "Ders programı dosyası");
    if (!document) return 2;
    auto const directory = read_directory_file(directory_file);
    if (!directory) return 2;

    auto const read = engine::read_document(*document);
    nlohmann::json notes = nlohmann::json::array();
    for (auto const& note : read.notes) notes.push_back(engine::api::to_json(note));
    auto const planned = engine::planned_sections(read.model);
    nlohmann::json const out = {
        {"notes", std::move(notes)},
        {"plan", engine::api::to_json(engine::plan_check(read.model, *directory, planned))},
        {"schedule", engine::api::to_json(engine::schedule_check(read.model, *directory))},
    };
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
}

}  // namespace kelvora::tools
