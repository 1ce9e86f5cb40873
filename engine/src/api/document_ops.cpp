/*
 * Handlers that read, open, close and check timetable documents. Reading and opening both pass the
 * stored document through the document reader and report its notes; reading answers the rewritten
 * document, while opening keeps the model in the store and answers a handle. The plan and schedule
 * checks then accept either that handle or a whole document.
 */
#include "convert.h"
#include "json_read.h"
#include "model_store.h"
#include "model_view.h"
#include "ops.h"
#include "plan_check.h"
#include "schedule_check.h"

namespace kelvora::engine::api {

namespace {

json notes_json(std::vector<Note> const& notes) {
    json out = json::array();
    for (auto const& note : notes) out.push_back(to_json(note));
    return out;
}

// Without a `sections` array, every section that `planned_sections` reports is checked. An empty
// array is taken literally and selects none.
std::vector<std::string> requested_sections(json const& request, Model const& model) {
    auto const* keys = json_read::member(request, "sections");
    if (keys == nullptr || !keys->is_array()) return planned_sections(model);
    std::vector<std::string> result;
    for (auto const& key : *keys) {
        if (auto text = json_read::text(&key)) result.push_back(*text);
    }
    return result;
}

}  // namespace

json op_read(json const& request) {
    auto const* document = json_read::member(request, "document");
    auto read = read_document(document ? *document : json());
    json out = {
        {"document", write_document(read.model)}, {"notes", notes_json(read.notes)}, {"exists", read.exists}};
    if (read.revision) out["revision"] = *read.revision;
    return out;
}

json op_open(json const& request) {
    auto const* document = json_read::member(request, "document");
    auto read = read_document(document ? *document : json());
    json out = {{"notes", notes_json(read.notes)}, {"exists", read.exists}};
    if (read.revision) out["revision"] = *read.revision;
    // "view": true also answers the written document in the form of a
    // patch over nothing, as the edits on the handle answer theirs.
    if (auto const* view = json_read::member(request, "view");
        view && view->is_boolean() && view->get<bool>())
        out["view"] = view_patch(nullptr, read.model);
    // Opening moves the model into the store, so the view has to be built from it before this
    // line.
    out["handle"] = open_model(std::move(read.model));
    return out;
}

json op_close(json const& request) {
    auto const handle = json_read::integer(json_read::member(request, "handle"));
    // A handle that is not an integer or is no longer open answers false here, not an error, so
    // closing twice does no harm.
    return {{"closed", handle && close_model(*handle)}};
}

json op_new_model(json const&) {
    return {{"document", write_document(new_model())}};
}

// Runs both checks on one reading of the document and answers the reader's notes beside them; the
// plan check covers the sections `planned_sections` reports.
json op_check(json const& request) {
    auto const* document = json_read::member(request, "document");
    auto read = read_document(document ? *document : json());
    auto const directory = request_directory(request);
    auto const planned = planned_sections(read.model);
    return {
        {"notes", notes_json(read.notes)},
        {"plan", to_json(plan_check(read.model, directory, planned))},
        {"schedule", to_json(schedule_check(read.model, directory))},
    };
}

json op_plan_check(json const& request) {
    // The pointer needs a name of its own because `model` refers into what it owns. For a model
    // read from `document` it is the sole owner, and the reference would dangle without it.
    auto const shared = shared_request_model(request);
    auto const& model = *shared;
    auto const sections = requested_sections(request, model);
    return {{"findings", to_json(plan_check(model, request_directory(request), sections))}};
}

json op_schedule_check(json const& request) {
    return {
        {"findings", to_json(schedule_check(*shared_request_model(request), request_directory(request)))}};
}

}  // namespace kelvora::engine::api
