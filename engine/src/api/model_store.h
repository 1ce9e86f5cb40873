#pragma once

// Models opened through the entry point and kept between calls, so that a
// caller dragging a lesson asks for feasibility maps without sending the whole
// document each time. The WebAssembly instance is single-threaded, and the
// store is its only state besides the generator's runs.

#include "model.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace kelvora::engine::api {

int open_model(Model model);
std::shared_ptr<Model const> open_model(int handle);
// The open model a request's `handle` member names; null when it is not an
// integer or names no open model.
std::shared_ptr<Model const> open_model(nlohmann::json const& handle);
bool close_model(int handle);
// How many models are open (for tests and leak checks).
std::size_t open_model_count();

}  // namespace kelvora::engine::api
