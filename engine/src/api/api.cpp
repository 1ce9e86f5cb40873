/*
 * Routes a JSON request to the handler listed under its `op` and passes the answer back, after
 * checking the request's shape, the operation's name and, where the table asks for it, the model
 * handle.
 */
#include "api.h"
#include "model_store.h"

namespace kelvora::engine::api {

using nlohmann::json;

json failure(std::string_view code, std::string_view message) {
    return {{"ok", false}, {"error", {{"code", code}, {"message", message}}}};
}

json call(json const& request) {
    if (!request.is_object()) return failure("bad-request", "İstek bir JSON nesnesi olmalı.");
    auto const op = request.find("op");
    if (op == request.end() || !op->is_string()) return failure("bad-request", "İstekte işlem adı (op) yok.");
    auto const& name = op->get_ref<std::string const&>();
    for (auto const& operation : operations()) {
        if (operation.name == name) {
            // A request without `handle` passes, so the handler can read `document`; a `handle`
            // that is null or text is refused.
            if (operation.reads_model && request.contains("handle") && !open_model(request["handle"]))
                return failure(
                    "unknown-handle",
                    "Ders programı modeli açık değil; sayfayı yeniden açın ya da son kaydı yükleyin.");
            json answer = operation.handler(request);
            // An answer that sets its own `ok`, such as the false from `failure`, is left as it
            // is.
            if (answer.is_object() && !answer.contains("ok")) answer["ok"] = true;
            return answer;
        }
    }
    return failure("unknown-op", "Bilinmeyen işlem: " + name);
}

}  // namespace kelvora::engine::api
