/*
 * Answers JSON requests that place, clear or move lessons, tell where a lesson may be dropped, and
 * check or compute class hours. The change operations first read their target and answer a
 * bad-request failure if it cannot be read. They then take the model and directory from the
 * request, run the placement function and hand its Change to one shared writer. A refused change
 * is an ordinary answer with its violations, not a failure.
 */
#include "class_hours.h"
#include "convert.h"
#include "json_read.h"
#include "model_store.h"
#include "model_view.h"
#include "ops.h"
#include "placement.h"

namespace kelvora::engine::api {

namespace {

using json_read::member;

// A change on an open model keeps the result open under a new handle and
// answers the changed parts of the written document; on a document it
// answers the whole new document.
json change_json(Change const& change, json const& request) {
    // The lists start as arrays because an untouched json value is null; with nothing to report
    // the caller still gets [].
    json violations = json::array();
    for (auto const& violation : change.violations) violations.push_back(to_json(violation));
    json changed = json::array();
    for (auto const& slot : change.changed) changed.push_back(to_json(slot));
    json out = {
        {"applied", change.applied}, {"violations", std::move(violations)}, {"changed", std::move(changed)}};
    // A refused change ends here: no new handle is opened and no document is written.
    if (!change.applied) return out;
    if (auto const* handle = member(request, "handle")) {
        auto const base = open_model(*handle);
        out.update(open_changed(handle->get<int>(), *base, change.model));
    } else {
        out["document"] = write_document(change.model);
    }
    return out;
}

char const* drop_name(Drop drop) {
    switch (drop) {
        case Drop::Allowed:
            return "allowed";
        case Drop::Swaps:
            return "swaps";
        case Drop::Unchanged:
            return "unchanged";
        case Drop::Refused:
            break;
    }
    return "refused";
}

}  // namespace

json op_place(json const& request) {
    auto const slot = read_slot(&request);
    auto const key = json_read::text(member(request, "section"));
    if (!slot || !key) return failure("bad-request", "Şube ve ders saati belirtilmeli.");
    // The pointer is kept in a local because model refers into it and is used until the return.
    auto const shared = shared_request_model(request);
    auto const& model = *shared;
    auto const directory = request_directory(request);
    // A readable rowId wins over a cell: with both in the request, the cell is ignored.
    if (auto row = json_read::text(member(request, "rowId")))
        return change_json(place_row(model, directory, *key, *slot, *row), request);
    auto cell = read_cell(member(request, "cell"));
    if (!cell) return failure("bad-request", "Yerleştirilecek ders belirtilmeli.");
    return change_json(place_cell(model, directory, *key, *slot, std::move(*cell)), request);
}

json op_clear(json const& request) {
    auto const slot = read_slot(&request);
    auto const key = json_read::text(member(request, "section"));
    if (!slot || !key) return failure("bad-request", "Şube ve ders saati belirtilmeli.");
    return change_json(clear_slot(*shared_request_model(request), request_directory(request), *key, *slot),
                       request);
}

json op_move(json const& request) {
    auto const from = read_section_slot(member(request, "from"));
    auto const to = read_section_slot(member(request, "to"));
    if (!from || !to) return failure("bad-request", "Taşınacak hücre ve hedef belirtilmeli.");
    return change_json(move_cell(*shared_request_model(request), request_directory(request), *from, *to),
                       request);
}

json op_feasibility(json const& request) {
    auto const shared = shared_request_model(request);
    auto const& model = *shared;
    auto const directory = request_directory(request);
    std::vector<SlotFeasibility> map;
    // A readable from asks about moving a placed cell, and section and rowId are then ignored;
    // otherwise both of these are needed.
    if (auto from = read_section_slot(member(request, "from"))) {
        map = move_feasibility(model, directory, *from);
    } else {
        auto const key = json_read::text(member(request, "section"));
        auto const row = json_read::text(member(request, "rowId"));
        if (!key || !row)
            return failure("bad-request", "Şube ve plan satırı ya da taşınacak hücre belirtilmeli.");
        map = row_feasibility(model, directory, *key, *row);
    }
    json slots = json::array();
    for (auto const& entry : map) {
        json item = {{"day", entry.slot.day}, {"period", entry.slot.period}, {"drop", drop_name(entry.drop)}};
        // reason and partners are left out when empty, so the caller has to test for them.
        if (!entry.reason.empty()) item["reason"] = entry.reason;
        if (!entry.partners.empty()) {
            json partners = json::array();
            for (auto const& partner : entry.partners) partners.push_back(to_json(partner));
            item["partners"] = std::move(partners);
        }
        slots.push_back(std::move(item));
    }
    return {{"slots", std::move(slots)}};
}

json op_class_hours(json const& request) {
    json out = json::object();
    if (auto const* table = member(request, "classHours"); table && table->is_array()) {
        std::vector<ClassHour> hours;
        // An entry is kept even when its times cannot be read, since the problem texts number the
        // lessons by position.
        for (auto const& entry : *table)
            hours.push_back({json_read::text_or_empty(member(entry, "startTime")),
                             json_read::text_or_empty(member(entry, "endTime"))});
        out["problems"] = class_hour_problems(hours);
    }
    if (auto count = json_read::integer(member(request, "count"))) {
        // The settings are copied because the pointer they come from ends with this statement.
        Settings settings = shared_request_model(request)->settings;
        // count is clamped to 0 to 16, so 20 answers 16 periods; 0 answers an empty table and the
        // day end from the settings.
        auto computed = compute_class_hours(settings, *count);
        json hours = json::array();
        for (auto const& hour : computed.hours)
            hours.push_back({{"startTime", hour.start_time}, {"endTime", hour.end_time}});
        out["classHours"] = std::move(hours);
        out["dayEndTime"] = computed.day_end_time;
    }
    return out;
}

}  // namespace kelvora::engine::api
