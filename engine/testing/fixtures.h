#pragma once

// Small hand-made timetables for tests: a few branches, named teachers and
// terse builders for rows and cells.

#include "directory.h"
#include "finding.h"
#include "model.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace kelvora::engine::testing {

// Eight periods from 08:30, Monday to Friday, the given branches ("1-A" …)
// with empty grids and plans.
Model school(std::initializer_list<char const*> section_keys);

// Teachers "t1" … "t9" named "Ayşe Yılmaz", "Mehmet Demir", …, all active;
// branches named "5 / A" for "5-A".
Directory staff(Model const& model);

PlanItem row(std::string id, std::string subject, std::string teacher, int weekly_hours = 2,
             int max_per_day = 2);
// A row of the shared lesson with the given id.
PlanItem shared_row(std::string id, std::string subject, std::string teacher, std::string shared_id,
                    int weekly_hours = 2);
Cell lesson(std::string subject, std::string teacher);

Section& section(Model& model, std::string const& key);
void put(Model& model, std::string const& key, Slot slot, Cell cell);

// The messages of the findings with the code, in order.
std::vector<std::string> messages_of(std::vector<Finding> const& findings, std::string const& code);

}  // namespace kelvora::engine::testing
