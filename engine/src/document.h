#pragma once

#include "model.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::engine {

// Something a stored document held that could not be read as it was; the
// builder shows these once after loading.
struct Note {
    std::string code;
    std::string message;
    std::optional<std::string> section_key;  // for notes about one section
};

struct ReadResult {
    Model model;
    std::vector<Note> notes;
    std::optional<std::string> revision;
    // False when the answer was not an object: no timetable stored yet. The
    // model is then a new one (class hours computed from the durations).
    bool exists = false;
};

// Never fails: unreadable parts become defaults, with notes where it matters.
ReadResult read_document(nlohmann::json const& document);

// The stored form of a model: `settings` (with `plans` and `locks`),
// `timetables` and `teacher_settings`. Unknown stored members are kept.
nlohmann::json write_document(Model const& model);

// A timetable that nothing was stored for yet.
Model new_model();

}  // namespace kelvora::engine
