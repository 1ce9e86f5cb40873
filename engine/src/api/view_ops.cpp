/*
 * Answers JSON requests that read without changing: weeks of a teacher or room, room use, teacher
 * loads, plan status, readings of a stored document, and Turkish sorting and normal forms of text.
 * Most operations take the model from the request, call one view function and rename its fields
 * for the answer. op_stored works on the request's raw document instead and picks its reading by
 * name. The operations share no state, so they can be called in any order.
 */
#include "convert.h"
#include "json_read.h"
#include "ops.h"
#include "stored_reading.h"
#include "text.h"
#include "views.h"

#include <algorithm>

namespace kelvora::engine::api {

namespace {

using json_read::member;

// Slots without lessons stay in the answer with an empty list, so the caller gets the same slots
// as the view function gave.
json week_json(std::vector<ViewSlot> const& week) {
    json out = json::array();
    for (auto const& slot : week) {
        json lessons = json::array();
        for (auto const& lesson : slot.lessons) {
            json item = {{"sections", lesson.section_keys},
                         {"subject", lesson.subject},
                         {"teacherIds", lesson.teacher_ids}};
            // roomId and sharedId are left out when unset, unlike the optional numbers of a
            // teacher's load, which are written as null.
            if (lesson.room_id) item["roomId"] = *lesson.room_id;
            if (lesson.shared_id) item["sharedId"] = *lesson.shared_id;
            lessons.push_back(std::move(item));
        }
        out.push_back(
            {{"day", slot.slot.day}, {"period", slot.slot.period}, {"lessons", std::move(lessons)}});
    }
    return out;
}

// An absent number becomes null so that the member is there in both cases. Both branches build a
// json because the conditional operator needs a common type.
json optional_int(std::optional<int> value) {
    return value ? json(*value) : json(nullptr);
}

json load_json(TeacherLoad const& load) {
    return {{"teacherId", load.teacher_id},
            {"taughtSlots", load.taught_slots},
            {"plannedHours", load.planned_hours},
            {"weeklyLimit", optional_int(load.weekly_limit)},
            {"maxDaily", optional_int(load.max_daily)},
            {"perDay", load.per_day},
            {"unavailableSlots", load.unavailable_slots},
            {"availableSlots", load.available_slots},
            {"overLimit", load.over_limit},
            {"sections", load.section_keys}};
}

// The document is copied, and a request without one gives json null, which the stored readings
// then receive in its place.
json document_of(json const& request) {
    auto const* document = member(request, "document");
    return document ? *document : json();
}

}  // namespace

// A missing teacherId is not refused: teacher_week is asked with an empty id.
json op_teacher_week(json const& request) {
    return {{"slots", week_json(teacher_week(*shared_request_model(request),
                                             json_read::text_or_empty(member(request, "teacherId"))))}};
}

json op_room_week(json const& request) {
    return {{"slots", week_json(room_week(*shared_request_model(request),
                                          json_read::text_or_empty(member(request, "roomId"))))}};
}

json op_room_use(json const& request) {
    json out = json::array();
    for (auto const& use : room_use(*shared_request_model(request))) {
        out.push_back({{"roomId", use.room_id},
                       {"usedSlots", use.used_slots},
                       {"plannedHours", use.planned_hours},
                       {"planRows", use.plan_rows},
                       {"capacity", use.capacity},
                       {"overCapacity", use.over_capacity}});
    }
    return {{"rooms", std::move(out)}};
}

json op_teacher_loads(json const& request) {
    json out = json::array();
    for (auto const& load : teacher_loads(*shared_request_model(request))) out.push_back(load_json(load));
    return {{"teachers", std::move(out)}};
}

namespace {

// Serves both forms of op_plan_status, so a single answer and an entry under statuses have the
// same members.
json plan_status_json(PlanStatus const& status) {
    json rows = json::array();
    for (auto const& row : status.rows)
        rows.push_back({{"rowId", row.row_id},
                        {"placed", row.placed},
                        {"target", row.target},
                        {"missing", row.missing},
                        {"extra", row.extra}});
    json off_plan = json::array();
    for (auto const& lesson : status.off_plan) {
        json slots = json::array();
        for (auto const slot : lesson.slots) slots.push_back(to_json(slot));
        off_plan.push_back(
            {{"subject", lesson.subject}, {"teacherId", lesson.teacher_id}, {"slots", std::move(slots)}});
    }
    return {{"rows", std::move(rows)},
            {"offPlan", std::move(off_plan)},
            {"placed", status.placed},
            {"target", status.target},
            {"missing", status.missing},
            {"extra", status.extra},
            {"offPlanHours", status.off_plan_hours},
            {"complete", status.complete}};
}

}  // namespace

// One section's status, or with "sections": [keys] {"statuses": {key: status}}.
json op_plan_status(json const& request) {
    auto const model = shared_request_model(request);
    // A list, even an empty one, picks the form with several sections; section is then ignored.
    if (auto const* list = member(request, "sections"); list && list->is_array()) {
        std::vector<std::string> keys;
        for (auto const& key : *list) {
            // Keys that are not text are dropped before the call, which keeps keys and statuses in
            // step: the loop below pairs them by index.
            if (auto text = json_read::text(&key)) keys.push_back(*text);
        }
        auto const statuses = plan_statuses(*model, keys);
        // Starts as an object so that an empty list answers {} and not null. A key named twice is
        // written twice to the same member.
        json out = json::object();
        for (size_t i = 0; i < keys.size(); ++i) out[keys[i]] = plan_status_json(statuses[i]);
        return {{"statuses", std::move(out)}};
    }
    return plan_status_json(plan_status(*model, json_read::text_or_empty(member(request, "section"))));
}

// Each known reading returns from its own branch, so reaching the end means an unknown name, which
// is repeated in the failure.
json op_stored(json const& request) {
    auto const what = json_read::text_or_empty(member(request, "what"));
    json const document = document_of(request);
    // Used by the two lesson readings; a missing day counts as day 0.
    int const day = json_read::integer(member(request, "day")).value_or(0);
    if (what == "weekday") {
        auto year = json_read::integer(member(request, "year"));
        auto month = json_read::integer(member(request, "month"));
        auto date = json_read::integer(member(request, "date"));
        // The ranges are checked before weekday_of is called. Month 0, date 32 or a missing year
        // gives the failure.
        if (!year || !month || !date || *month < 1 || *month > 12 || *date < 1 || *date > 31)
            return failure("bad-request", "Geçersiz tarih.");
        return {{"weekday", weekday_of(*year, *month, *date)}};
    }
    // Both readings start from the same hours, so these are read once ahead of the split.
    if (what == "classHours" || what == "periodAt") {
        auto const hours = stored_class_hours(document);
        if (what == "periodAt") {
            // A missing minute becomes -1, which no minute of a day equals. No period found is
            // answered as null, so it cannot be taken for a period number.
            auto const period = period_at(hours, json_read::integer(member(request, "minute")).value_or(-1));
            return {{"period", period ? json(*period) : json(nullptr)}};
        }
        json out = json::array();
        for (auto const& hour : hours)
            out.push_back({{"period", hour.period}, {"start", hour.start}, {"end", hour.end}});
        return {{"classHours", std::move(out)}};
    }
    if (what == "sectionLessons") {
        json out = json::array();
        for (auto const& lesson :
             section_lessons(document, json_read::text_or_empty(member(request, "classId")),
                             json_read::text_or_empty(member(request, "sectionId")), day)) {
            json parts = json::array();
            for (auto const& part : lesson.parts)
                parts.push_back({{"subject", part.subject}, {"teacherId", part.teacher_id}});
            out.push_back({{"period", lesson.period},
                           {"start", optional_int(lesson.start)},
                           {"end", optional_int(lesson.end)},
                           {"subject", lesson.subject},
                           {"teacherIds", lesson.teacher_ids},
                           {"parts", std::move(parts)}});
        }
        return {{"lessons", std::move(out)}};
    }
    if (what == "teacherLessons") {
        json out = json::array();
        for (auto const& lesson :
             teacher_lessons(document, json_read::text_or_empty(member(request, "teacherId")), day)) {
            json sections = json::array();
            for (auto const& [class_id, section_id] : lesson.sections)
                sections.push_back({{"classId", class_id}, {"sectionId", section_id}});
            out.push_back({{"period", lesson.period},
                           {"subjects", lesson.subjects},
                           {"sections", std::move(sections)},
                           {"roomName", lesson.room_name ? json(*lesson.room_name) : json(nullptr)}});
        }
        return {{"lessons", std::move(out)}};
    }
    if (what == "workDays") {
        std::vector<int> extra;
        if (auto const* list = member(request, "extra"); list && list->is_array()) {
            for (auto const& item : *list) {
                // Entries that cannot be read as integers are skipped; one bad entry does not fail
                // the reading.
                if (auto value = json_read::integer(&item)) extra.push_back(*value);
            }
        }
        return {{"workDays", stored_work_days(document, extra)}};
    }
    return failure("bad-request", "Bilinmeyen okuma: " + what);
}

json op_text(json const& request) {
    if (auto const* list = member(request, "sort"); list && list->is_array()) {
        std::vector<std::string> names;
        for (auto const& item : *list) {
            // Items that are not text are dropped, so the sorted list can be shorter than the
            // request's.
            if (auto value = json_read::text(&item)) names.push_back(*value);
        }
        // A result below 0 means that a comes before b, which gives the strict order that sorting
        // needs. The stable sort keeps names that compare equal in the order of the request.
        std::stable_sort(names.begin(), names.end(), [](std::string const& a, std::string const& b) {
            return turkish_compare(a, b) < 0;
        });
        return {{"sorted", names}};
    }
    return {{"normal", normal_form(json_read::text_or_empty(member(request, "text")))}};
}

}  // namespace kelvora::engine::api
