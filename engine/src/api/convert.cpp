/*
 * Turns stored JSON into engine values and back, and finds the model and directory a request
 * refers to. The readers that take a pointer answer nullopt for a null one, so the result of a
 * member lookup can be passed straight in. Notes, findings and violations leave unset optional
 * fields out instead of writing null. Plan rows go through the document reader and writer, so
 * their JSON form is settled in one place.
 */
#include "convert.h"
#include "json_read.h"
#include "model_store.h"

namespace kelvora::engine::api {

using nlohmann::json;
using namespace json_read;

// Reads leniently: a list that is missing or not an array gives an empty one, and entries without
// a usable id or key are skipped while the rest are kept.
Directory read_directory(json const& stored) {
    std::vector<DirectoryTeacher> teachers;
    std::vector<DirectorySection> sections;
    if (auto const* list = member(stored, "teachers"); list != nullptr && list->is_array()) {
        for (auto const& entry : *list) {
            auto id = text(member(entry, "id"));
            if (!id || id->empty()) continue;
            auto const* active = member(entry, "active");
            // Only an explicit false makes a teacher inactive. A missing `active`, or one that is
            // not a boolean, such as 0, counts as active.
            teachers.push_back({*id, text_or_empty(member(entry, "name")),
                                !(active && active->is_boolean() && !active->get<bool>())});
        }
    }
    if (auto const* list = member(stored, "sections"); list != nullptr && list->is_array()) {
        for (auto const& entry : *list) {
            auto key = text(member(entry, "key"));
            if (!key || key->empty()) continue;
            sections.push_back({*key, text_or_empty(member(entry, "name"))});
        }
    }
    return Directory(std::move(teachers), std::move(sections));
}

json to_json(Slot slot) {
    return {{"day", slot.day}, {"period", slot.period}};
}

json to_json(SectionSlot const& slot) {
    return {{"section", slot.section_key}, {"day", slot.slot.day}, {"period", slot.slot.period}};
}

json to_json(Note const& note) {
    json out = {{"code", note.code}, {"message", note.message}};
    if (note.section_key) out["section"] = *note.section_key;
    return out;
}

// Code, severity and message are written in every case. The other members appear only when they
// hold something, so a reader must take a missing `split` as false and a missing `cells` as none.
json to_json(Finding const& finding) {
    json out = {
        {"code", finding.code}, {"severity", severity_name(finding.severity)}, {"message", finding.message}};
    if (!finding.section_keys.empty()) out["sections"] = finding.section_keys;
    if (!finding.cells.empty()) {
        json cells = json::array();
        for (auto const& cell : finding.cells) cells.push_back(to_json(cell));
        out["cells"] = std::move(cells);
    }
    if (finding.row_id) out["rowId"] = *finding.row_id;
    if (finding.teacher_id) out["teacherId"] = *finding.teacher_id;
    if (finding.room_id) out["roomId"] = *finding.room_id;
    if (finding.shared_id) out["sharedId"] = *finding.shared_id;
    if (finding.split) out["split"] = true;
    if (finding.over_hours) out["overHours"] = *finding.over_hours;
    return out;
}

json to_json(std::vector<Finding> const& findings) {
    json out = json::array();
    for (auto const& finding : findings) out.push_back(to_json(finding));
    return out;
}

json to_json(Violation const& violation) {
    json out = {{"code", violation.code}, {"message", violation.message}};
    if (violation.at) out["at"] = to_json(*violation.at);
    if (violation.teacher_id) out["teacherId"] = *violation.teacher_id;
    if (violation.room_id) out["roomId"] = *violation.room_id;
    return out;
}

// Both numbers must be present as integers, or there is no slot. Their range is not checked here,
// so callers get whatever day and period were sent.
std::optional<Slot> read_slot(json const* stored) {
    if (stored == nullptr) return std::nullopt;
    auto day = integer(member(*stored, "day"));
    auto period = integer(member(*stored, "period"));
    if (!day || !period) return std::nullopt;
    return Slot{*day, *period};
}

// Expects the flat form that the SectionSlot writer produces, with `section`, `day` and `period`
// side by side in one object.
std::optional<SectionSlot> read_section_slot(json const* stored) {
    auto slot = read_slot(stored);
    auto key = stored ? text(member(*stored, "section")) : std::nullopt;
    if (!slot || !key) return std::nullopt;
    return SectionSlot{*key, *slot};
}

// Only a null pointer or a non-object gives nullopt. An object with no known members still gives a
// cell, with empty subject and teacher.
std::optional<Cell> read_cell(json const* stored) {
    if (stored == nullptr || !stored->is_object()) return std::nullopt;
    Cell cell{text_or_empty(member(*stored, "subject")), text_or_empty(member(*stored, "teacherId")), {}};
    if (auto const* groups = member(*stored, "groups"); groups != nullptr && groups->is_array()) {
        for (auto const& part : *groups)
            cell.groups.push_back(
                {text_or_empty(member(part, "subject")), text_or_empty(member(part, "teacherId"))});
        // A split needs at least two parts. With one entry in `groups` the list is emptied and the
        // cell stands on its own subject and teacher; with two, both are kept even if one lacks a
        // teacher.
        if (cell.groups.size() < 2) cell.groups.clear();
    }
    return cell;
}

json to_json(Cell const& cell) {
    json out = {{"subject", cell.subject}, {"teacherId", cell.teacher_id}};
    if (cell.is_split()) {
        json groups = json::array();
        for (auto const& part : cell.groups)
            groups.push_back({{"subject", part.subject}, {"teacherId", part.teacher_id}});
        out["groups"] = std::move(groups);
    }
    return out;
}

std::optional<PlanItem> read_plan_item(json const* stored) {
    if (stored == nullptr || !stored->is_object()) return std::nullopt;
    // The stored form of a plan row and the document reader agree, so the
    // same one-row document reads it.
    json document = {{"settings", {{"plans", {{"x-y", json::array({*stored})}}}}}};
    auto read = read_document(document);
    // The reader may drop the section or the row, so both levels are checked before the row is
    // taken.
    if (read.model.sections.empty() || read.model.sections.front().plan.empty()) return std::nullopt;
    PlanItem row = read.model.sections.front().plan.front();
    // The id is kept only if the stored row itself has a non-empty one. For a row with no id, or
    // with "", the result's id is emptied whatever the reader put there, so callers can tell that
    // none was given.
    if (auto id = text(member(*stored, "id")); !id || id->empty()) row.id.clear();
    return row;
}

// Inverse of `read_plan_item`: wraps the row in a model with one section, writes that as a
// document and picks the row out again. The key "x-y" is just a holder and does not reach the
// result.
json to_json(PlanItem const& row) {
    Model model;
    Section section;
    section.key = "x-y";
    section.plan.push_back(row);
    model.sections.push_back(std::move(section));
    return write_document(model)["settings"]["plans"]["x-y"][0];
}

// An open model named by `handle` wins over `document`. If the handle finds nothing, the document
// is read instead, but for operations marked `reads_model` the entry point has already refused
// such a handle. With neither member, a JSON null is read as the document.
std::shared_ptr<Model const> shared_request_model(json const& request) {
    if (auto handle = integer(member(request, "handle"))) {
        if (auto model = open_model(*handle)) return model;
    }
    auto const* document = member(request, "document");
    return std::make_shared<Model const>(read_document(document ? *document : json()).model);
}

// Copies the model, so the caller may change the result without touching the one kept in the
// store.
Model request_model(json const& request) {
    return *shared_request_model(request);
}

Directory request_directory(json const& request) {
    auto const* directory = member(request, "directory");
    return read_directory(directory ? *directory : json::object());
}

}  // namespace kelvora::engine::api
