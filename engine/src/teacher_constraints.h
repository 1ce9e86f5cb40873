#pragma once

#include "slot.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace kelvora::engine {

struct TeacherConstraints {
    std::vector<Slot> unavailable;           // sorted, no repeats
    std::optional<int> max_daily;            // hard rule
    std::optional<int> weekly_hours;         // only warns
    std::optional<int> consecutive_lessons;  // soft rule
    // Stored members the engine does not know; always an object.
    nlohmann::json unknown = nlohmann::json::object();

    bool is_unavailable(Slot slot) const;
    bool operator==(TeacherConstraints const&) const = default;
};

}  // namespace kelvora::engine
