#pragma once

// The report pages' side of the OMR API: a sheet's analysis against its
// exam's and its class's averages, the summary text of a student's exams,
// and the practice-exam library.

#include "app/app_context.h"
#include "db/database.h"

#include <omr/form.h>

#include <cstdint>
#include <string>

namespace kelvora::api::omr_reports {

using Json = kelvora::omr::Json;

// The analysis of one result record: per lesson counts, nets and success
// rates, the score, and the averages of the exam code and of the student's class.
Json analyse(db::Session& session, std::int64_t company_id, const Json& record);

// Numbered sections ("1. Genel Durum:" and "- " lines) over a student's
// result records, oldest first; empty without results.
std::string student_summary(const Json& results);

// The practice-exam folders of every institution, with real files, once.
void seed_essays(app::AppContext& app);

}  // namespace kelvora::api::omr_reports
