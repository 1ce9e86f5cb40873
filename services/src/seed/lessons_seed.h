#pragma once

#include "db/database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvora::seed {

// Lessons, majors, the staff's duties and majors, parents who use the mobile
// application, and student-application accounts of the definite students of
// the first institution, all sharing one sign-in password (returned).
std::string seed_lessons_and_staff(db::Session& s, const std::vector<std::int64_t>& companies);

}  // namespace kelvora::seed
