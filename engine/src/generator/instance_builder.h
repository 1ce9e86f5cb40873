#pragma once

#include "directory.h"
#include "model.h"

#include <cstdint>

namespace kelvora::engine::generator {

struct InstanceShape {
    int sections = 10;
    int teachers = 20;
    int rooms = 2;
    int periods = 8;
    int work_days = 5;
    int hours_per_section = 30;       // at most periods × work days
    int shared_pairs = 2;             // pairs of branches with one shared lesson
    int split_rows = 2;               // split lessons with two groups
    int unavailable_per_teacher = 3;  // slots
    std::uint32_t seed = 1;
};

struct Instance {
    Model model;
    Directory directory;
};

// A timetable that is feasible by construction: every hour is first placed
// clash-free (teachers, rooms, unavailability, daily maxima), then the plans
// are read off it and the grids emptied, so a complete timetable exists. Used
// by tests and benchmarks.
Instance build_instance(InstanceShape const& shape);

}  // namespace kelvora::engine::generator
