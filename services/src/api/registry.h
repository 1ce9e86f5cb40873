#pragma once

#include "http/router.h"

namespace kelvora::api {

// Each resource file offers one register function; the two lists below name
// them all. A new resource is a new file in this folder plus one line here.
void register_health(http::Router& router);
void register_outbox(http::Router& router);
void register_auth(http::Router& router);
void register_registration(http::Router& router);
void register_lookups(http::Router& router);
void register_omr_uploads(http::Router& router);
void register_omr_forms(http::Router& router);
void register_omr_exams(http::Router& router);
void register_omr_results(http::Router& router);
void register_omr_gains(http::Router& router);
void register_notifications(http::Router& router);
void register_global_search(http::Router& router);
void register_workplace_inquiry(http::Router& router);
void register_roles(http::Router& router);
void register_users(http::Router& router);
void register_periods(http::Router& router);
void register_exam_applications(http::Router& router);
void register_exam_analysis(http::Router& router);
void register_bulk_transactions(http::Router& router);
void register_sms(http::Router& router);
void register_devices(http::Router& router);
void register_finance_accounts(http::Router& router);
void register_finance_transfers(http::Router& router);
void register_finance_income_expenses(http::Router& router);
void register_finance_report(http::Router& router);
void register_payments(http::Router& router);
void register_current_accounts(http::Router& router);
void register_finance_reports(http::Router& router);
void register_earchive(http::Router& router);
void register_lessons_catalogue(http::Router& router);
void register_employees(http::Router& router);
void register_attendance(http::Router& router);
void register_homeworks(http::Router& router);
void register_timetable(http::Router& router);
void register_student_app(http::Router& router);
void register_general_exams(http::Router& router);
void register_omr_reports(http::Router& router);

http::Router main_api_router();
http::Router omr_api_router();

}  // namespace kelvora::api

#include "db/database.h"

namespace kelvora::api {

// A sheet reference a mobile reader sends, as the panel should see it: only
// an upload of the named institution passes.
std::optional<nlohmann::json> checked_sheet_reference(db::Database& database, const nlohmann::json& reference,
                                                      std::int64_t company_id);

}  // namespace kelvora::api
