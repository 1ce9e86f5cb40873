#pragma once

#include "directory.h"
#include "generator/options.h"
#include "generator/problem.h"
#include "kelvora/result.h"
#include "model.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora::engine::generator {

// What a unit stands for in the model.
struct UnitOrigin {
    std::vector<int> rows;      // per section of the unit: the (first) plan row
    std::vector<Cell> lessons;  // per section of the unit: the lesson written there
    std::optional<std::string> shared_id;
    // Every branch of the shared lesson the unit belongs to (also those of a
    // lesson whose definition differs between branches); empty otherwise.
    std::vector<int> shared_sections;
};

// The model turned into the search's flat problem, with the way back.
struct Setup {
    Problem problem;
    std::vector<UnitOrigin> origins;  // per unit
    std::vector<int> section_of;      // problem section → model section position
    // Per section × slot: the lesson the slot kept (fixed slots only).
    std::vector<std::optional<Cell>> kept;
};

// Builds units, resources and fixed slots. Every model section takes part
// (unchosen ones only as fixed lessons); unknown keys in the options are an
// error.
Result<Setup> build_setup(Model const& model, Directory const& directory, GenerateOptions const& options);

// The keys given plus every branch reachable from them through shared lessons,
// in model order.
std::vector<std::string> widen_section_choice(Model const& model, std::vector<std::string> const& keys);

}  // namespace kelvora::engine::generator
