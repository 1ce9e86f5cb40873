#pragma once

// Collections from students: what a payment posts into the journal and how it is spread over the
// registration's instalment plan. The spread is stored in `payment_allocations` and derived again whenever a
// payment or the plan changes, so the plan, the debt inquiry and the finance lists read the same figures.
#include "db/database.h"
#include "http/router.h"
#include "ledger/ledger.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvora::api::payments {

inline constexpr std::string_view k_allocations = "payment_allocations";

// The movement a stored payment implies: its amount into its register or bank account on its transaction
// day. A payment recorded without an account (older bulk imports) implies none.
std::vector<ledger::Posting> postings(db::Session& session, const nlohmann::json& payment);

// Recomputes the allocations of every payment of the registration, oldest payment first: each payment pays
// the instalments it was taken for, in plan order (a shortfall leaves the last of them partly paid), then
// the earliest unpaid instalments; what is left beyond the plan is the student's credit.
void reallocate(db::Session& session, std::int64_t company_id, std::int64_t registration_id);

// A payment record written by another resource (the bulk import): posts it and spreads it.
void settle_new(db::Session& session, std::int64_t company_id, const nlohmann::json& payment);

// What the registration's payments cover of each instalment (by number) and beyond the plan.
struct Coverage {
    std::vector<std::pair<std::int64_t, std::int64_t>> paid_by_instalment;  // number, kuruş
    std::int64_t credit = 0;
};
Coverage coverage(db::Session& session, std::int64_t company_id, std::int64_t registration_id);

ledger::Source journal_source();

// What of a registration's plan is overdue today: the open remainder of every instalment past its date, the
// first such instalment and how many days late it is; with what was ever paid.
struct Overdue {
    std::int64_t amount = 0;
    std::int64_t first_number = 0;
    std::string first_due;
    std::int64_t days_late = 0;
    std::int64_t paid = 0;
};
Overdue overdue_of(db::Session& session, std::int64_t company_id, std::int64_t registration_id);

// Notices to parents of overdue students (payment_notices.cpp) and uploaded invoice files
// (payment_invoices.cpp); register_payments adds both.
void register_notices(http::Router& router);
void register_invoice_files(http::Router& router);

}  // namespace kelvora::api::payments
