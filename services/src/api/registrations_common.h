#pragma once

#include "api/fields.h"
#include "api/money.h"
#include "api/registrations_plan.h"
#include "db/record_store.h"
#include "http/router.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::api {

inline constexpr std::string_view k_registrations = "registrations";
inline constexpr std::string_view k_installments = "installments";
inline constexpr std::string_view k_payments = "payments";
// The permission area of the registration pages.
inline constexpr std::string_view k_registrations_area = "ROLE_APPLICATIONS";

// The student id of a call (query on GET, body otherwise); 400 when missing.
std::int64_t student_id_of(const http::Call& call, std::string_view key = "student_id");

// A registration of the institution that is not deleted; 404 otherwise.
nlohmann::json live_registration(db::Session& session, std::int64_t company_id, std::int64_t student_id);

// All records of a collection whose field equals value, oldest first.
nlohmann::json records_where(db::Session& session, std::string_view collection, std::int64_t company_id,
                             std::string_view field, std::string_view value);

// Today's date in Turkey (app::local_today()).
plan::Date today();

// Rebuilds the instalment rows of a definite registration from its fee and
// terms; the number of instalments comes from the chosen option.
void replace_plan(db::Session& session, std::int64_t company_id, const nlohmann::json& registration);

// The instalment rows with what the payments so far cover of each, in plan order.
nlohmann::json instalment_rows(db::Session& session, std::int64_t company_id, std::int64_t registration_id);
// Fee, paid, remaining and instalment totals of a registration.
nlohmann::json debt_summary(db::Session& session, std::int64_t company_id,
                            const nlohmann::json& registration);

void register_registration_details(http::Router& router);
void register_registration_files(http::Router& router);

}  // namespace kelvora::api
