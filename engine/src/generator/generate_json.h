#pragma once

// JSON forms of the generator's options, progress and result, shared by the
// command-line tool and the WebAssembly entry point.

#include "generator/generator.h"
#include "kelvora/result.h"

#include <nlohmann/json.hpp>

namespace kelvora::engine::generator {

// The unsigned 32-bit value of a seed as a number or numeric text: integral
// values wrap modulo 2^32, as the panel's `>>> 0` does.
std::optional<std::uint32_t> read_seed(nlohmann::json const* value);

// Reads `seed`, `mode` ("fill" or anything else for a rebuild), `sections`,
// `weights` (by their names), `maxRepairSteps`, `repairStagnation`,
// `maxImproveSteps`, `improveStagnation` and `temperature`. Bad values are an
// error naming the option.
Result<GenerateOptions> read_options(nlohmann::json const& stored);

// Seven rows per grid, each place {subject, teacher} (with `groups` for a
// split lesson), an empty place with both empty.
nlohmann::json grid_json(Grid const& grid);
nlohmann::json to_json(ScoreBreakdown const& score);
nlohmann::json to_json(GenerateStats const& stats);
nlohmann::json to_json(UnplacedEntry const& entry);
nlohmann::json to_json(Progress const& progress);
// {grids: {key: rows}, unplaced, score, stats}.
nlohmann::json to_json(GenerateResult const& result);

}  // namespace kelvora::engine::generator
