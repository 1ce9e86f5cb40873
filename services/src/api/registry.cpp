/*
 * Builds the route tables of two separate APIs. Each function creates a router, passes it to the
 * register functions of its areas, which add their own routes, and returns it by value. An area is
 * reachable through a router only if it is registered there.
 */
#include "api/registry.h"

namespace kelvora::api {

http::Router main_api_router() {
    // list_files writes "/v1" into its download links by hand, so a changed prefix must be changed
    // there too.
    http::Router router{"/v1"};
    register_health(router);
    register_auth(router);
    register_registration(router);
    register_lookups(router);
    register_notifications(router);
    register_global_search(router);
    register_workplace_inquiry(router);
    register_roles(router);
    register_users(router);
    register_periods(router);
    register_exam_applications(router);
    register_bulk_transactions(router);
    register_sms(router);
    register_devices(router);
    register_finance_accounts(router);
    register_finance_transfers(router);
    register_finance_income_expenses(router);
    register_finance_report(router);
    register_payments(router);
    register_current_accounts(router);
    register_finance_reports(router);
    register_earchive(router);
    register_lessons_catalogue(router);
    register_employees(router);
    register_attendance(router);
    register_homeworks(router);
    register_timetable(router);
    register_student_app(router);
    register_general_exams(router);
    register_outbox(router);
    return router;
}

// Shares only the prefix and the health routes with the main router.
http::Router omr_api_router() {
    http::Router router{"/v1"};
    register_health(router);
    register_omr_uploads(router);
    register_omr_forms(router);
    register_omr_exams(router);
    register_omr_results(router);
    register_omr_gains(router);
    register_exam_analysis(router);
    register_omr_reports(router);
    return router;
}

}  // namespace kelvora::api
