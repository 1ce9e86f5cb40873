/*
 * Works out which parts of the written document differ between two models, so an edit can answer a
 * small patch. Changed parts are found by comparing models, then written by running
 * `write_document` on small models holding just that part, which keeps them in the same form as
 * the whole document. `open_changed` ties this to the store, and the handlers at the end serve
 * views, whole documents and comparisons.
 */
#include "model_view.h"

#include "convert.h"
#include "document.h"
#include "json_read.h"
#include "model_store.h"
#include "ops.h"

namespace kelvora::engine::api {

namespace {

// Writes a model with this one section, so its plan and its timetable entry are the only ones in
// the output. The real settings are copied in because the written grid depends on the period
// count.
json section_view(Settings const& settings, Section const& section) {
    Model one;
    one.settings = settings;
    one.sections.push_back(section);
    json written = write_document(one);
    auto& stored = written["settings"];
    // The writer may leave out a section without locks, so a missing key becomes an empty array.
    json locks = stored["locks"].contains(section.key) ? stored["locks"][section.key] : json::array();
    return {{"plan", std::move(stored["plans"][section.key])},
            {"locks", std::move(locks)},
            {"entry", std::move(written["timetables"][0])}};
}

// Compares position by position, so the same sections in another order count as different.
bool same_keys(Model const& a, Model const& b) {
    if (a.sections.size() != b.sections.size()) return false;
    for (size_t i = 0; i < a.sections.size(); ++i) {
        if (a.sections[i].key != b.sections[i].key) return false;
    }
    return true;
}

}  // namespace

json view_patch(Model const* base, Model const& next) {
    json out = json::object();
    bool const settings_changed = base == nullptr || !(base->settings == next.settings);
    if (settings_changed) {
        Model settings_only;
        settings_only.settings = next.settings;
        json stored = std::move(write_document(settings_only)["settings"]);
        // Plans and locks belong to the sections and travel there; left in, they would show the
        // empty values of this settings-only model.
        stored.erase("plans");
        stored.erase("locks");
        out["settings"] = std::move(stored);
    }
    if (base == nullptr || base->teachers != next.teachers) {
        Model teachers_only;
        teachers_only.teachers = next.teachers;
        out["teacherSettings"] = std::move(write_document(teachers_only)["teacher_settings"]);
    }
    // Removed sections show up only here. Going from 9-A and 9-B to 9-A alone gives the order
    // ["9-A"] and, if nothing else changed, an empty `sections`, so the caller must drop keys
    // missing from the order.
    if (base == nullptr || !same_keys(*base, next)) {
        json order = json::array();
        for (auto const& section : next.sections) order.push_back(section.key);
        out["order"] = std::move(order);
    }
    // A grid is written as wide as the period count, so a changed count
    // changes every section's written schedule.
    bool const widths_changed =
        base == nullptr || base->settings.period_count() != next.settings.period_count();
    json sections = json::object();
    for (auto const& section : next.sections) {
        // Matched by key, not by position, so a section that only moved is not sent again.
        Section const* before = base ? base->find_section(section.key) : nullptr;
        if (widths_changed || before == nullptr || !(*before == section))
            sections[section.key] = section_view(next.settings, section);
    }
    out["sections"] = std::move(sections);
    return out;
}

json open_changed(int base_handle, Model const& base, Model next) {
    // An edit without effect takes no new handle, so the store does not fill with equal models.
    if (next == base) return {{"handle", base_handle}, {"modified", false}};
    // Built before `next` is moved into the store.
    json view = view_patch(&base, next);
    return {{"handle", open_model(std::move(next))}, {"modified", true}, {"view", std::move(view)}};
}

json op_view(json const& request) {
    auto const model = shared_request_model(request);
    std::shared_ptr<Model const> base;
    // Without `base` the pointer stays null and the patch holds every part. A `base` that names no
    // open model is refused, since answering a full patch would hide the mistake.
    if (auto const* since = json_read::member(request, "base")) {
        base = open_model(*since);
        if (!base) return failure("unknown-handle", "Karşılaştırılacak ders programı modeli açık değil.");
    }
    return {{"view", view_patch(base.get(), *model)}};
}

json op_write(json const& request) {
    return {{"document", write_document(*shared_request_model(request))}};
}

json op_same(json const& request) {
    auto const model = shared_request_model(request);
    auto const* other = json_read::member(request, "other");
    // `other` has to be a handle; a missing one is answered with the same failure as an unknown
    // one.
    auto const compared = other ? open_model(*other) : nullptr;
    if (!compared) return failure("unknown-handle", "Karşılaştırılacak ders programı modeli açık değil.");
    return {{"same", *compared == *model}};
}

}  // namespace kelvora::engine::api
