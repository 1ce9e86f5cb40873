// Scoring one read sheet against its exam's answer key. The panel scores the
// same way (panel/modules/optical/api/exam-scoring.ts); both run the shared
// vectors in omr/tests/vectors/scoring.json, and the floating-point steps go
// in the same order so that ranks and shown scores agree to the last digit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "omr/form.h"

namespace kelvora::omr {

struct LessonResult {
    std::string name;
    double coefficient = 1;
    int correct = 0;
    int incorrect = 0;
    int blank = 0;
    double net = 0;
};

struct SheetScore {
    std::vector<LessonResult> lessons;
    int total_correct = 0;
    int total_incorrect = 0;
    int total_blank = 0;
    double total_net = 0;
    std::optional<std::string> booklet;
    std::string booklet_source;  // "read", "single", "best-match" or "unknown"
    Json to_json() const;
};

// 1/v for "v wrong answers cancel one correct"; 0 when none is set.
double wrong_answer_factor(const Json& value);
// Trimmed, "_" as a space, upper-cased the Turkish way.
std::string normalize_booklet(const Json& booklet);
// `record`: `result` (question key → marks), `answer_key`, `correct_delete_count`
// and `omr_forms` with `exam_type` and `template_json.fieldBlocks`.
SheetScore score_sheet(const Json& record);
// 194.78 (lgs) or 100 (yks) plus Σ net × coefficient; 0 for other types.
double lessons_score(const std::vector<LessonResult>& lessons, const Json& exam_type);

}  // namespace kelvora::omr

namespace kelvora::omr {

// "AYSE YILMAZ" and "Ayşe Yılmaz" alike: Turkish upper case, the six Turkish
// capitals as ASCII, only A–Z and 0–9 kept.
std::string normalize_name(std::string_view name);
// How well a name read from a sheet fits a student's name, from 0 to 1:
// 0.6 × the read letters found in order of search, 0.2 × the length ratio,
// 0.2 × the letters found exactly where expected.
double name_similarity(std::string_view read, std::string_view student);
// The same for names already normalized with `normalize_name`.
double normalized_name_similarity(std::string_view a, std::string_view b);

}  // namespace kelvora::omr
