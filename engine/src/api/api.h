#pragma once

// One JSON entry point over the engine: a request {"op": name, …} answers
// {"ok": true, …} or {"ok": false, "error": {"code", "message"}}. The
// WebAssembly module and the tests call it; the panel's typed functions wrap it.

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

namespace kelvora::engine::api {

using Handler = nlohmann::json (*)(nlohmann::json const& request);

struct Operation {
    std::string_view name;
    Handler handler;
    // The request may name an open model by `handle`; a handle that names no
    // open model is refused before the handler runs.
    bool reads_model = false;
};

std::span<Operation const> operations();

nlohmann::json call(nlohmann::json const& request);

// An answer reporting a refused request.
nlohmann::json failure(std::string_view code, std::string_view message);

}  // namespace kelvora::engine::api
