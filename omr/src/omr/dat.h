// Files of desk-top optical readers: the FMT layout and the DAT records.
//
// FMT: the first line is a header; every further line describes one field as
// `NAME;START;LENGTH;VALUES` (START counts characters from 1; `,` or a tab
// may separate instead of `;`; VALUES, the letters the field offers, may be
// left out). DAT: one fixed-width record per line. Both are UTF-8, else
// Windows-1254; a byte-order mark and the DOS end-of-file mark are dropped,
// blank lines skipped. Records are cut by characters, short ones padded with
// spaces; values keep their spaces (a blank answer is a space at its
// question's position) and `*` (several marks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "omr/form.h"

namespace kelvora::omr {

struct FmtField {
    std::string name;  // lower-cased the Turkish way: "ADI SOYADI" → "adı soyadı"
    int start = 1;
    int length = 1;
    std::string values;
};

struct DatParse {
    Json rows = Json::array();  // one object per record, keyed by field name in FMT order
    Json fmt = Json::array();   // the header first, then one entry per field
    std::string error;          // Turkish, when nothing could be parsed
};

constexpr std::size_t dat_max_bytes = 20u << 20;

DatParse parse_dat_fmt(std::string_view dat, std::string_view fmt);

// Decodes reader text: UTF-8 when valid, else Windows-1254; without a BOM or 0x1A.
std::string decode_reader_text(std::string_view bytes);

// The lesson table of practice exams, in tie-breaking order.
struct Lesson {
    std::string name;
    std::string key;
};
const std::vector<Lesson>& lessons();

struct LessonBlock {
    std::string key;
    std::string label;
    std::string first_label;  // key prefix + "1.." + question count
    std::string bubble_values;
    std::string column;  // the DAT column it came from
    Json to_json() const;
};

// Lesson blocks of a parsed DAT file, from its first row and the FMT entries.
std::vector<LessonBlock> dat_lesson_blocks(const Json& rows, const Json& fmt);
// The answer key carried by rows without a student.
Json dat_answer_key(const Json& rows, const Json& fmt);
// Whether a row is an answer-key row rather than a student's.
bool is_answer_key_row(const Json& row);
// A student row's marks as a sheet `result`: each lesson block's column, one
// entry per question (prefix + number → the letter, "" for a blank).
Json dat_row_result(const Json& row, const std::vector<LessonBlock>& blocks);

// Levenshtein distance between two texts, counting characters equal when
// `equal` says so.
std::size_t levenshtein(std::string_view a, std::string_view b, bool base_letters);

}  // namespace kelvora::omr
