#pragma once

#include "model.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora::engine {

enum class Severity {
    Error,
    Warning,
};

char const* severity_name(Severity);

// One problem found by a check. The structured fields say what it is about so
// that a screen can lead the user there; they are filled when they apply.
struct Finding {
    std::string code;
    Severity severity = Severity::Error;
    std::string message;
    std::vector<std::string> section_keys;
    std::vector<SectionSlot> cells;
    std::optional<std::string> row_id;
    std::optional<std::string> teacher_id;
    std::optional<std::string> room_id;
    std::optional<std::string> shared_id;
    bool split = false;
    // Capacity findings: the planned hours beyond what the slots allow.
    std::optional<int> over_hours;
};

// Errors before warnings, each keeping the order in which it was found.
void put_errors_first(std::vector<Finding>& findings);

}  // namespace kelvora::engine
