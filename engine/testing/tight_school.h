#pragma once

#include "directory.h"
#include "model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvora::engine::testing {

// A school that is hard to fit, built around a timetable that is known to
// exist: every teacher may teach only at the slots of that timetable plus a
// few spare ones, physical education is shared by pairs of branches in one
// gym, languages are split into two groups, some teachers have a daily limit
// that the timetable meets exactly.
struct TightShape {
    int sections = 16;            // pairs share physical education
    int spare_slots = 2;          // available slots per teacher beyond the planted ones
    int overloaded_teachers = 0;  // teachers planned over what their slots allow
    int extra_hours = 2;          // planned hours beyond the slots, per overloaded teacher
    std::uint32_t seed = 1;
};

struct TightSchool {
    Model model;    // plans and teacher constraints, grids empty
    Model planted;  // the same with the known timetable in the grids
    Directory directory;
    // Hours that no timetable can place: the sum over teachers of the planned
    // hours beyond their weekly availability. The planted timetable leaves
    // exactly these unplaced.
    int lower_bound = 0;
    int total_hours = 0;
    std::vector<std::string> overloaded;  // teacher ids, the over-planned ones
};

TightSchool tight_school(TightShape const& shape);

// The availability bound of any model: the sum over teachers of the planned
// hours (a shared lesson once) beyond their weekly availability.
int availability_lower_bound(Model const& model);

}  // namespace kelvora::engine::testing
