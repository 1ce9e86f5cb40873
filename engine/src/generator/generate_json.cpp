/*
 * Converts between JSON and the generator's structs, in both directions. read_options starts from
 * a default GenerateOptions, overrides a field only where the stored object has a usable member
 * for it, and stops at the first value it rejects. The outgoing side is built bottom up: the
 * GenerateResult overload calls grid_json, which calls place_json for every cell, and adds the
 * entries, score and stats from their own overloads. Nothing is kept between calls, so the
 * functions can be used in any order.
 */
#include "generator/generate_json.h"

#include "api/convert.h"
#include "json_read.h"
#include "slot.h"

#include <cmath>

namespace kelvora::engine::generator {

using nlohmann::json;

namespace {

// Two decimals, with halves going away from zero: 3.14159 becomes 314.159, then 314, then 3.14.
double rounded(double value) {
    return std::round(value * 100.0) / 100.0;
}

json place_json(Place const& place) {
    // An empty place still has both keys, so a reader need not test for them. Returning here also
    // keeps the dereferences below off an empty place.
    if (!place) return {{"subject", ""}, {"teacher", ""}};
    json out = {{"subject", place->subject}, {"teacher", place->teacher_id}};
    if (place->is_split()) {
        json groups = json::array();
        for (auto const& part : place->groups)
            groups.push_back({{"subject", part.subject}, {"teacher", part.teacher_id}});
        out["groups"] = std::move(groups);
    }
    return out;
}

// All rejections share one code; only the message tells which option was bad, with weights in
// dotted form such as weights.lateStart.
Error bad_option(std::string const& name) {
    return {"bad-option", "Geçersiz üretim seçeneği: " + name};
}

// Ties a JSON name to a pointer to member, so that one loop in read_options can check and store
// every weight the same way.
struct WeightName {
    char const* name;
    double CostWeights::*field;
};

// A weight without a row here cannot be set from JSON and keeps its default. Several names differ
// from the score's output keys by a plural only (sectionGap here, sectionGaps there), so the two
// sets are not interchangeable.
constexpr WeightName weight_names[]{
    {"sectionGap", &CostWeights::section_gap},
    {"lateStart", &CostWeights::late_start},
    {"dailyBalance", &CostWeights::daily_balance},
    {"blockSplit", &CostWeights::block_split},
    {"scatter", &CostWeights::scatter},
    {"adjacentDays", &CostWeights::adjacent_days},
    {"teacherGap", &CostWeights::teacher_gap},
    {"consecutive", &CostWeights::consecutive},
};

}  // namespace

std::optional<std::uint32_t> read_seed(json const* value) {
    auto const number = json_read::number(value);
    // A fraction such as 1.5 is refused rather than truncated.
    if (!number || std::trunc(*number) != *number) return std::nullopt;
    // fmod keeps the sign of its first operand, so a negative seed leaves a negative remainder
    // that needs 2^32 added: -1 becomes 4294967295, while 4294967301 becomes 5. After that the
    // value fits 32 bits and the casts lose nothing.
    double const wrapped = std::fmod(*number, 4294967296.0);
    return static_cast<std::uint32_t>(
        static_cast<std::int64_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
}

Result<GenerateOptions> read_options(json const& stored) {
    GenerateOptions options;
    // Anything but an object, null included, counts as no options at all and gives the defaults
    // without an error.
    if (!stored.is_object()) return options;
    using json_read::member;
    if (auto const* seed = member(stored, "seed"); seed && !seed->is_null()) {
        auto value = read_seed(seed);
        if (!value) return bad_option("seed");
        options.seed = *value;
    }
    // A mode that is not a string is passed over and the default stays, where a bad seed or
    // section list would be an error.
    if (auto const* mode = member(stored, "mode"); mode && mode->is_string())
        options.mode = mode->get_ref<std::string const&>() == "fill" ? Mode::Fill : Mode::Rebuild;
    if (auto const* sections = member(stored, "sections"); sections && !sections->is_null()) {
        if (!sections->is_array()) return bad_option("sections");
        // The keys are gathered aside and moved into the options only once the whole list has been
        // read; one unreadable key rejects the list.
        std::vector<std::string> keys;
        for (auto const& key : *sections) {
            auto text = json_read::text(&key);
            if (!text) return bad_option("sections");
            keys.push_back(*text);
        }
        // An empty choice means every branch.
        if (!keys.empty()) options.section_keys = std::move(keys);
    }
    // Weights that are not an object are ignored, but a bad number inside the object is an error.
    if (auto const* weights = member(stored, "weights"); weights && weights->is_object()) {
        for (auto const& weight : weight_names) {
            auto const* value = member(*weights, weight.name);
            if (!value) continue;
            auto number = json_read::number(value);
            if (!number || *number < 0) return bad_option(std::string("weights.") + weight.name);
            // Member access binds tighter than the pointer-to-member operator, so this reads as
            // (options.weights).*(weight.field).
            options.weights.*weight.field = *number;
        }
    }
    // The same pointer technique for the whole-number limits. The fields are optional, so an
    // absent or null limit leaves the field as GenerateOptions sets it.
    struct Limit {
        char const* name;
        std::optional<std::int64_t> GenerateOptions::*field;
    };
    for (auto const& limit : {Limit{"maxRepairSteps", &GenerateOptions::max_repair_steps},
                              Limit{"repairStagnation", &GenerateOptions::repair_stagnation},
                              Limit{"maxImproveSteps", &GenerateOptions::max_improve_steps},
                              Limit{"improveStagnation", &GenerateOptions::improve_stagnation}}) {
        auto const* value = member(stored, limit.name);
        if (!value || value->is_null()) continue;
        auto number = json_read::number(value);
        // Zero is allowed, fractions are not. The upper bound keeps the cast to 64 bits in range
        // and stays below 2^53, up to which a double holds every integer exactly.
        if (!number || *number < 0 || std::trunc(*number) != *number || *number > 1e15)
            return bad_option(limit.name);
        options.*limit.field = static_cast<std::int64_t>(*number);
    }
    if (auto const* budget = member(stored, "timeBudgetMs"); budget && !budget->is_null()) {
        auto number = json_read::number(budget);
        // The budget must be above zero and at most 86400000 ms, which is 24 hours; fractions of a
        // millisecond are accepted.
        if (!number || *number <= 0 || *number > 86400000) return bad_option("timeBudgetMs");
        options.time_budget_ms = *number;
    }
    if (auto const* temperature = member(stored, "temperature"); temperature && !temperature->is_null()) {
        auto number = json_read::number(temperature);
        // Zero is accepted, and so are fractions; there is no upper bound.
        if (!number || *number < 0) return bad_option("temperature");
        options.temperature = *number;
    }
    return options;
}

// The outer index is the day and the inner one the period. Each row has grid.width() entries, so
// days without lessons still appear, filled with empty places.
json grid_json(Grid const& grid) {
    json rows = json::array();
    for (int day = 0; day < days_in_week; ++day) {
        json row = json::array();
        for (int period = 0; period < grid.width(); ++period)
            row.push_back(place_json(grid.at({day, period})));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Only the total and the daily imbalance are rounded; the other fields go out as they are.
json to_json(ScoreBreakdown const& score) {
    return {
        {"total", rounded(score.total)},
        {"sectionGaps", score.section_gaps},
        {"lateStarts", score.late_starts},
        {"dailyImbalance", rounded(score.daily_imbalance)},
        {"blockSplits", score.block_splits},
        {"scatter", score.scatter},
        {"adjacentDays", score.adjacent_days},
        {"teacherGaps", score.teacher_gaps},
        {"consecutiveOver", score.consecutive_over},
    };
}

json to_json(GenerateStats const& stats) {
    return {
        {"seed", stats.seed},
        {"sections", stats.sections},
        {"totalHours", stats.total_hours},
        {"placedHours", stats.placed_hours},
        {"unplacedHours", stats.unplaced_hours},
        {"fixedHours", stats.fixed_hours},
        {"constructSteps", stats.construct_steps},
        {"repairSteps", stats.repair_steps},
        {"improveSteps", stats.improve_steps},
        {"steps", stats.steps},
        {"complete", stats.complete},
        {"cancelled", stats.cancelled},
    };
}

json to_json(UnplacedEntry const& entry) {
    json causes = json::array();
    for (auto const& cause : entry.causes) {
        json out = {{"code", cause.code}, {"slots", cause.slots}, {"days", cause.days}};
        // The lists and the limit are written only when the cause has them, while code, slots and
        // days are always there.
        if (!cause.teacher_ids.empty()) out["teachers"] = cause.teacher_ids;
        if (!cause.room_ids.empty()) out["rooms"] = cause.room_ids;
        if (!cause.section_keys.empty()) out["sections"] = cause.section_keys;
        if (cause.limit) out["limit"] = *cause.limit;
        causes.push_back(std::move(out));
    }
    // Here a missing teacher or an unshared lesson is written as null instead of being left out,
    // so an entry always has the same keys.
    return {
        {"section", entry.section_key},
        {"planId", entry.plan_id},
        {"subject", entry.subject},
        {"teacher", entry.teacher_id ? json(*entry.teacher_id) : json(nullptr)},
        {"hours", entry.hours},
        {"shared", entry.shared_sections.empty() ? json(nullptr) : json(entry.shared_sections)},
        {"kind", entry.kind},
        {"reason", entry.reason},
        {"causes", std::move(causes)},
    };
}

json to_json(Progress const& progress) {
    json out = {
        {"phase", phase_name(progress.phase)},  {"steps", progress.steps},
        {"placedHours", progress.placed_hours}, {"totalHours", progress.total_hours},
        {"score", rounded(progress.score)},     {"done", progress.done},
    };
    // An unset effort leaves the key out altogether. A set one keeps three decimals: 0.12345
    // becomes 0.123.
    if (progress.effort) out["effort"] = std::round(*progress.effort * 1000.0) / 1000.0;
    return out;
}

json to_json(GenerateResult const& result) {
    json grids = json::object();
    // The grids become an object keyed by section. nlohmann's default object sorts its keys, so
    // the order of result.grids is not kept in the output.
    for (auto const& grid : result.grids) grids[grid.section_key] = grid_json(grid.grid);
    json unplaced = json::array();
    for (auto const& entry : result.unplaced) unplaced.push_back(to_json(entry));
    json root_causes = json::array();
    for (auto const& finding : result.root_causes) root_causes.push_back(api::to_json(finding));
    return {
        {"grids", std::move(grids)},       {"rootCauses", std::move(root_causes)},
        {"unplaced", std::move(unplaced)}, {"score", to_json(result.score)},
        {"stats", to_json(result.stats)},
    };
}

}  // namespace kelvora::engine::generator
