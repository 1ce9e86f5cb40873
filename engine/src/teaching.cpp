/*
 * Links timetable cells to plan rows and hands out new ids. Both sides are turned into a teaching
 * key with the same encoding, so finding a cell's row is a plain string comparison, and
 * cell_for_row builds the cell that belongs to a row. The room and teacher lists share one helper
 * that picks between the whole and its parts. The shared-id functions look at the entire model,
 * because such an id only has meaning across sections.
 */
#include "teaching.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <set>

namespace kelvora::engine {

namespace {

// The separators keep field borders visible: subject "ab" with teacher "c" must not give the same
// key as "a" with "bc". Only the subject is normalised; teacher ids must match exactly.
void append_part(std::string& key, std::string_view subject, std::string_view teacher) {
    key += normal_form(subject);
    key += '\x1f';
    key += teacher;
    key += '\x1e';
}

// The view points into the caller's string, so it must not outlive it.
std::string_view id_text(std::string const& id) {
    return id;
}

// A missing id reads as empty text, which distinct_ids then skips.
std::string_view id_text(std::optional<std::string> const& id) {
    return id ? std::string_view(*id) : std::string_view();
}

// The ids a row or cell names: its own, or its parts' when it is split; each
// once, in order, empty ones skipped.
template <typename Whole, typename Part, typename Id>
std::vector<std::string> distinct_ids(Whole const& whole, Id Whole::*own, Id Part::*of_part) {
    std::vector<std::string> ids;
    auto const add = [&](Id const& value) {
        std::string_view const id = id_text(value);
        // The linear search keeps first-seen order; the lists are as short as the number of parts.
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.emplace_back(id);
    };
    if (whole.is_split()) {
        for (auto const& part : whole.groups) add(part.*of_part);
    } else {
        add(whole.*own);
    }
    return ids;
}

// The number after the prefix, when the id is the prefix and digits only.
std::optional<long long> id_number(std::string_view id, char prefix) {
    // At most 14 digits can follow the prefix, so the number below cannot overflow. A bare prefix
    // is refused too.
    if (id.size() < 2 || id.size() > 15 || id[0] != prefix) return std::nullopt;
    long long number = 0;
    for (char c : id.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

// The leading mark keeps a split cell apart from an unsplit one, even if it had just one part with
// the same subject and teacher.
std::string teaching_key(Cell const& cell) {
    std::string key;
    if (cell.is_split()) {
        key += '\x02';
        for (auto const& part : cell.groups) append_part(key, part.subject, part.teacher_id);
    } else {
        key += '\x01';
        append_part(key, cell.subject, cell.teacher_id);
    }
    return key;
}

// Must encode exactly as the cell version does, or matching_row finds nothing. A row without a
// teacher matches a cell whose teacher id is empty.
std::string teaching_key(PlanItem const& row) {
    std::string key;
    if (row.is_split()) {
        key += '\x02';
        for (auto const& part : row.groups) append_part(key, part.subject, part.teacher_id.value_or(""));
    } else {
        key += '\x01';
        append_part(key, row.subject, row.teacher_id.value_or(""));
    }
    return key;
}

std::optional<size_t> matching_row(Section const& section, Cell const& cell) {
    auto const key = teaching_key(cell);
    for (size_t i = 0; i < section.plan.size(); ++i) {
        if (teaching_key(section.plan[i]) == key) return i;
    }
    return std::nullopt;
}

std::string joined_subject(std::vector<std::string> const& subjects) {
    std::string subject;
    std::set<std::string> seen;
    for (auto const& part : subjects) {
        // The first spelling wins: "Fen", "FEN" and "Müzik" give "Fen / Müzik".
        if (!seen.insert(normal_form(part)).second) continue;
        if (!subject.empty()) subject += " / ";
        subject += part;
    }
    return subject;
}

Cell cell_for_row(PlanItem const& row) {
    Cell cell;
    if (!row.is_split()) {
        cell.subject = row.subject;
        cell.teacher_id = row.teacher_id.value_or("");
        return cell;
    }
    std::vector<std::string> subjects;
    for (auto const& part : row.groups) {
        cell.groups.push_back({part.subject, part.teacher_id.value_or("")});
        subjects.push_back(part.subject);
    }
    cell.subject = joined_subject(subjects);
    // The cell as a whole carries the first part's teacher. A split row must therefore have at
    // least one part.
    cell.teacher_id = cell.groups.front().teacher_id;
    return cell;
}

std::string row_subject(PlanItem const& row) {
    std::string subject = row.subject;
    // A split row may leave its own subject blank; the joined subjects of its parts then stand in.
    if (row.is_split() && trim(subject).empty()) subject = cell_for_row(row).subject;
    return trim(subject).empty() ? "(adsız ders)" : subject;
}

std::string cell_subject(Cell const& cell) {
    return trim(cell.subject).empty() ? "(adsız ders)" : cell.subject;
}

std::vector<std::string> row_rooms(PlanItem const& row) {
    return distinct_ids(row, &PlanItem::room_id, &PlanPart::room_id);
}

std::vector<std::string> row_teachers(PlanItem const& row) {
    return distinct_ids(row, &PlanItem::teacher_id, &PlanPart::teacher_id);
}

std::vector<std::string> cell_teachers(Cell const& cell) {
    return distinct_ids(cell, &Cell::teacher_id, &CellPart::teacher_id);
}

void drop_lonely_shared_ids(Model& model) {
    // Holds section positions rather than a row count, so two rows in one section still count as
    // one holder.
    std::map<std::string, std::set<size_t>> holders;
    for (size_t s = 0; s < model.sections.size(); ++s) {
        for (auto const& row : model.sections[s].plan) {
            if (row.shared_id) holders[*row.shared_id].insert(s);
        }
    }
    for (auto& section : model.sections) {
        for (auto& row : section.plan) {
            // The first pass has seen every shared id, so this lookup adds no entries while rows
            // are being reset.
            if (row.shared_id && holders[*row.shared_id].size() < 2) row.shared_id.reset();
        }
    }
}

// Ids of another shape count as 0: with "s2", "s7" and "sx" in use the result is "s8".
std::string next_shared_id(Model const& model) {
    long long largest = 0;
    for (auto const& section : model.sections) {
        for (auto const& row : section.plan) {
            if (row.shared_id) largest = std::max(largest, id_number(*row.shared_id, 's').value_or(0));
        }
    }
    return "s" + std::to_string(largest + 1);
}

// Unique within this section only; another section can hold the same row id.
std::string next_row_id(Section const& section) {
    long long largest = 0;
    for (auto const& row : section.plan) largest = std::max(largest, id_number(row.id, 'p').value_or(0));
    return "p" + std::to_string(largest + 1);
}

// Without any rooms the first id is "r1".
std::string next_room_id(Settings const& settings) {
    long long largest = 0;
    for (auto const& room : settings.rooms) largest = std::max(largest, id_number(room.id, 'r').value_or(0));
    return "r" + std::to_string(largest + 1);
}

}  // namespace kelvora::engine
