#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvora::engine::generator {

inline constexpr int week_days = 7;
inline constexpr int no_daily_cap = 32767;

// Why a unit is never tried.
enum class UnitBlock : std::uint8_t {
    None,
    TeacherMissing,
    TeacherInactive,
    SharedMismatch,
    SharedBlocked,
};

enum class ResourceKind : std::uint8_t {
    Teacher,
    Room,
};

// A teacher or a room: one lesson at a time.
struct Resource {
    ResourceKind kind = ResourceKind::Teacher;
    std::string id;
    int daily_cap = no_daily_cap;
    int consecutive_limit = 0;     // 0: none
    std::vector<int> unavailable;  // slot indices
};

// What is placed at one slot in one go: a lesson of one branch, or a shared
// lesson across all its branches.
struct Unit {
    std::vector<int> sections;   // the first one decides block runs
    std::vector<int> resources;  // teachers and rooms, each once
    int max_per_day = 1;
    bool block = true;
    int hours = 0;
    UnitBlock blocked = UnitBlock::None;
};

// One fixed lesson of a section's slot.
struct FixedLesson {
    int section = 0;
    int slot = 0;
    int unit = -1;               // the unit it counts for, or -1
    std::vector<int> resources;  // busy here when it counts for no unit
};

// The search's whole input in flat form: sections, resources and units by
// index, slots as day × width + period.
struct Problem {
    int periods = 0;  // P
    int width = 0;    // W: P or the widest grid row if wider
    std::array<bool, week_days> work_days{};
    std::vector<bool> chosen;  // per section: generated in this run
    std::vector<Resource> resources;
    std::vector<Unit> units;
    // Per section × slot: the slot is fixed (a kept lesson, or locked and empty).
    std::vector<std::uint8_t> fixed;
    std::vector<FixedLesson> fixed_lessons;

    int section_count() const { return static_cast<int>(chosen.size()); }
    int slot_count() const { return week_days * width; }
    int day_of(int slot) const { return slot / width; }
    int period_of(int slot) const { return slot % width; }
    bool is_valid(int slot) const {
        return work_days[static_cast<size_t>(day_of(slot))] && period_of(slot) < periods;
    }
};

}  // namespace kelvora::engine::generator
