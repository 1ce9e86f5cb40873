#pragma once

// JSON forms of the engine's values, shared by the entry point and the tool.

#include "directory.h"
#include "document.h"
#include "finding.h"
#include "model.h"
#include "placement.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace kelvora::engine::api {

// `teachers`: list of `id`, `name`, `active`; `sections`: list of `key`, `name`.
Directory read_directory(nlohmann::json const& stored);

nlohmann::json to_json(Note const& note);
nlohmann::json to_json(Finding const& finding);
nlohmann::json to_json(std::vector<Finding> const& findings);
nlohmann::json to_json(Violation const& violation);
nlohmann::json to_json(SectionSlot const& slot);
nlohmann::json to_json(Slot slot);

std::optional<Slot> read_slot(nlohmann::json const* stored);
std::optional<SectionSlot> read_section_slot(nlohmann::json const* stored);
std::optional<Cell> read_cell(nlohmann::json const* stored);
std::optional<PlanItem> read_plan_item(nlohmann::json const* stored);
nlohmann::json to_json(Cell const& cell);
nlohmann::json to_json(PlanItem const& row);

// The model a request carries in `document` (the stored form, read silently)
// or names by `handle` (a model opened earlier).
Model request_model(nlohmann::json const& request);
// The same without a copy when the request names an open model.
std::shared_ptr<Model const> shared_request_model(nlohmann::json const& request);
Directory request_directory(nlohmann::json const& request);

}  // namespace kelvora::engine::api
