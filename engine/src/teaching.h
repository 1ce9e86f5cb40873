#pragma once

#include "model.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora::engine {

// Teaching key: without parts, the normal subject and the teacher; with parts,
// the (normal subject, teacher) of every part in order. Encoded as one string
// so keys compare and hash cheaply.
std::string teaching_key(Cell const& cell);
std::string teaching_key(PlanItem const& row);

// The first row of the section whose teaching key equals the cell's.
std::optional<size_t> matching_row(Section const& section, Cell const& cell);

// The lesson a plan row puts in the grid.
Cell cell_for_row(PlanItem const& row);

// Subjects joined by " / ", each normal form once.
std::string joined_subject(std::vector<std::string> const& subjects);

// The row's subject, or "(adsız ders)".
std::string row_subject(PlanItem const& row);
// The cell's subject, or "(adsız ders)".
std::string cell_subject(Cell const& cell);

// The rooms a row asks for: its own, or its parts' (each once, in order).
std::vector<std::string> row_rooms(PlanItem const& row);
// The teachers of a row: its own, or its parts' (each once, in order).
std::vector<std::string> row_teachers(PlanItem const& row);
// The teachers of a cell (each once, in order; empty ids skipped).
std::vector<std::string> cell_teachers(Cell const& cell);

// Removes every sharedId that fewer than two branches hold.
void drop_lonely_shared_ids(Model& model);

// "s" + (largest number in use + 1).
std::string next_shared_id(Model const& model);
// "p" + (largest number in the section + 1).
std::string next_row_id(Section const& section);
// "r" + (largest number in use + 1).
std::string next_room_id(Settings const& settings);

}  // namespace kelvora::engine
