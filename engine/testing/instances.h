#pragma once

#include "directory.h"
#include "model.h"

#include <nlohmann/json.hpp>

namespace kelvora::engine::testing {

struct InstanceShape {
    int sections = 40;
    int periods = 8;
    int work_days = 5;
    int teachers = 70;
    int rooms = 6;
};

struct Instance {
    Model model;
    Directory directory;
};

// A school of the given shape: every branch has ten plan rows filling its
// week, pairs of branches share physical education, languages are split into
// two groups, laboratory lessons ask for a room. Every branch is placed with
// the same lesson order shifted per pair of branches, so shared lessons sit
// at the same slots. Deterministic.
Instance school_instance(InstanceShape const& shape = {});

// The directory as the command-line tool reads it: {teachers, sections}.
nlohmann::json directory_json(Directory const& directory);

}  // namespace kelvora::engine::testing
