#pragma once

// Card payments taken online, and the loopback stand-in of the card provider that takes them.
#include "db/database.h"
#include "http/router.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace kelvora::api::online_payments {

struct Card {
    std::string number;
    bool debit = false;
};

// The provider's answer to a charge: its result object when the card was charged, else why not. Card
// numbers ending 0002 are declined; 0003 and 0004 are charged with fraud grades -1 and 0; cards starting
// with 9 are debit cards.
struct Charge {
    bool charged = false;
    std::string error;
    nlohmann::json details;
};
Charge charge(const Card& card, std::int64_t amount_kurus, std::int64_t provider_id, const std::string& day);

// Stores a charged card payment of a registration into the POS account, posted and allocated.
nlohmann::json store(db::Session& session, std::int64_t company_id, const nlohmann::json& registration,
                     std::int64_t amount_kurus, const std::string& day, const nlohmann::json& marketplace);

// A few definite students of the institution get a four-instalment plan and an online card payment.
void seed(db::Session& session, std::int64_t company_id);

void register_routes(http::Router& router);

}  // namespace kelvora::api::online_payments
