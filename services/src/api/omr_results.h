#pragma once

// Exam sheets after the reading: matching them to the institution's students,
// scoring and ranking every sheet of an exam code with the shared scorer, and
// the result records the results page, the reports and the registration
// detail's exam tab read.

#include "db/database.h"

#include <omr/form.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::api::omr_results {

using Json = kelvora::omr::Json;

// The definite registrations of an institution, loaded once per reading.
struct Student {
    std::int64_t id = 0;
    std::string name;  // name_lastname
    std::string normalized_name;
    std::string identity;
    std::string unique_id;
};
std::vector<Student> load_students(db::Session& session, std::int64_t company_id);

// A sheet's student: by identity number, then student number, then a name that
// only one student has; else up to three candidates by name similarity.
struct Match {
    std::optional<std::int64_t> id;
    std::vector<std::int64_t> candidates;
};
Match match_sheet(const std::vector<Student>& students, const std::string& tc, const std::string& unique_id,
                  const std::string& name);

// Scores every readable sheet of the exam code again with the exam's key, then ranks them.
void rescore_code(db::Session& session, std::int64_t company_id, const std::string& code);
// Competition ranks (1, 2, 2, 4) over every readable sheet of the code, by score,
// or by net for exam types without a score; ties keep reading order.
void rank_code(db::Session& session, std::int64_t company_id, const std::string& code);

enum class Order { OldestFirst, NewestFirst };
// The result records of a student's matched sheets, by the exams' reading time.
Json student_results(db::Session& session, std::int64_t company_id, std::int64_t registration_id,
                     Order order = Order::OldestFirst);
// One result record of the institution (with its `analysis` once made); null when there is none.
Json result_record(db::Session& session, std::int64_t company_id, std::int64_t result_id);

// The wall-clock time in Turkey, "yyyy-MM-ddTHH:mm:ss", as read times are shown.
std::string turkish_now();

}  // namespace kelvora::api::omr_results
