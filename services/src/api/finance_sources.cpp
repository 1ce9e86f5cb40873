#include "api/finance_common.h"

namespace kelvora::api::finance {

std::vector<ledger::Source> ledger_sources() {
    return {transfer_source(), income_expense_source()};
}

}  // namespace kelvora::api::finance
