/*
 * Gathers the four finance ledger sources into one list, by value, in fixed order.
 */
#include "api/finance_common.h"
#include "api/payments.h"

namespace kelvora::api::finance {

std::vector<ledger::Source> ledger_sources() {
    return {transfer_source(), income_expense_source(), payments::journal_source(), current_account_source()};
}

}  // namespace kelvora::api::finance
