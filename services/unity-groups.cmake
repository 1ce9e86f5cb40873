# Written by services/tools/unity_groups.py; see there.
set(KELVORA_SERVICES_UNITY_GROUPS
  "api/attendance.cpp,api/auth.cpp,api/devices.cpp,api/earchive.cpp,api/homeworks.cpp,api/omr_reports.cpp,api/omr_results.cpp,seed/seed.cpp"
  "api/general_exams.cpp,api/omr_forms.cpp,api/payments.cpp,api/registrations.cpp,api/timetable.cpp,db/migrations.cpp,db/record_store.cpp,ledger/ledger.cpp"
  "api/current_accounts.cpp,api/omr_exams.cpp,api/registrations_details.cpp,api/users.cpp,http/router.cpp,realtime/hub.cpp,sms/provider.cpp,sms/text.cpp"
  "api/bulk_transactions.cpp,api/finance_reports.cpp,api/lessons_catalogue.cpp,api/omr_store.cpp,api/roles.cpp,app/options.cpp,db/database.cpp,secrets/secret_box.cpp"
  "api/employees.cpp,api/exam_applications.cpp,api/finance_accounts.cpp,api/omr_jobs.cpp,api/periods.cpp,api/registrations_file_manager.cpp,ledger/turkish_time.cpp,xlsx/workbook.cpp"
  "api/finance_income_expenses.cpp,api/homework_files.cpp,api/money.cpp,api/omr_uploads.cpp,api/sms.cpp,auth/session_user.cpp,devices/devices.cpp,net/tls.cpp"
  "api/finance_transfers.cpp,api/global_search.cpp,api/omr_gains.cpp,api/registrations_plan.cpp,earchive/amounts.cpp,http/api_error.cpp,http/multipart.cpp,storage/private_file.cpp"
  "api/notifications.cpp,api/registrations_files.cpp,api/student_records.cpp,auth/login_guard.cpp,auth/passwords.cpp,auth/tokens.cpp,earchive/portal_client.cpp,http/query.cpp"
  "api/online_payments.cpp,auth/codes.cpp,devices/card_serial.cpp,net/server.cpp,realtime/socket_io.cpp,seed/lessons_seed.cpp,seed/turkish_names.cpp,site/static_files.cpp"
  "api/filtered_list.cpp,api/lookups.cpp,api/payment_invoices.cpp,api/registry.cpp,auth/roles.cpp,http/cors.cpp,http/message.cpp,seed/frame_seed.cpp"
  "api/finance_common.cpp,api/finance_report.cpp,api/notices.cpp,api/outbox.cpp,api/workplace_inquiry.cpp,app/app_context.cpp,app/turkish_time.cpp,db/turkish_fold.cpp"
  "api/finance_sources.cpp,api/health.cpp,auth/identity_number.cpp,auth/tax_number.cpp,earchive/relay.cpp"
  "api/payment_notices.cpp"
)
