#pragma once

#include "api/fields.h"
#include "db/record_store.h"
#include "http/router.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::api {

inline constexpr std::string_view k_classes = "classes";
inline constexpr std::string_view k_class_branches = "class_branches";
inline constexpr std::string_view k_lessons = "lessons";
inline constexpr std::string_view k_homeworks = "homeworks";

// A positive id given as number or numeric text under key; nullopt otherwise.
std::optional<std::int64_t> positive_id(const nlohmann::json& body, std::string_view key);

// The branch of the institution named by the body's key, or 400 with "Şube bulunamadı.".
nlohmann::json branch_of(db::Session& session, std::int64_t company_id, const nlohmann::json& body,
                         std::string_view key = "classes_branch");

// How many records of a collection hold value in field; registrations that
// were deleted are not counted.
std::int64_t count_linked(db::Session& session, std::string_view collection, std::int64_t company_id,
                          std::string_view field, std::int64_t value);

// What of the timetables still names a branch: the stored weekly timetable
// (a section of that branch, with or without lessons, plan or locks) and the
// uploaded timetable documents of the branch.
struct TimetableUse {
    bool in_week = false;
    std::int64_t documents = 0;
};
TimetableUse timetable_use_of_branch(db::Session& session, std::int64_t company_id, std::int64_t branch_id);

}  // namespace kelvora::api
