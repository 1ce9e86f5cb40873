#pragma once

// Models opened through the entry point and kept between calls, so that a
// caller dragging a lesson asks for feasibility maps without sending the whole
// document each time. The WebAssembly instance is single-threaded, and the
// store is its only state besides the generator's runs.

#include "model.h"

#include <memory>

namespace kelvora::engine::api {

int open_model(Model model);
std::shared_ptr<Model const> open_model(int handle);
bool close_model(int handle);

}  // namespace kelvora::engine::api
