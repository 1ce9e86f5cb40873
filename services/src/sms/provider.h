#pragma once

#include "db/database.h"
#include "sms/text.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::secrets {
class SecretBox;
}

namespace kelvora::sms {

// The SMS provider as the institution sees it: integration types, the sealed
// configuration, the credit account, packages of messages and their delivery
// reports. Delivery outcomes follow a fixed rule on the recipient's number, so
// a report read at the same provider time always gives the same counts.

struct IntegrationType {
    std::int64_t id;
    const char* name;
    const char* description;
    std::vector<std::string> required_fields;
};
const std::vector<IntegrationType>& integration_types();
const IntegrationType* find_type(std::int64_t id);

// The provider's clock: real time plus an offset that only the local test
// plumbing moves, so delivery reports can be followed through hours.
std::int64_t provider_now_ms();
void advance_provider_clock(std::int64_t milliseconds);

// "yyyy-MM-dd HH:mm:ss" in Turkish time (UTC+3 all year) for a moment.
std::string turkish_wall_clock(std::int64_t epoch_ms);

// Credit every newly configured institution starts with.
constexpr std::int64_t k_opening_credit = 1000;

std::int64_t credit_balance(db::Session& session, std::int64_t company_id, std::int64_t now_ms);
void set_loaded_credit(db::Session& session, std::int64_t company_id, std::int64_t credit);

// One message to one number, already personalised.
struct Outgoing {
    std::string phone_text;  // as stored on the record
    std::string text;
};

struct SendResult {
    std::int64_t package_id = 0;
    std::int64_t total = 0;
    std::int64_t accepted = 0;  // with a valid mobile number
    std::int64_t skipped = 0;   // without one, counted as failed
    std::int64_t parts = 0;     // credit charged
};

// Charges the institution one credit per part and queues every message in the
// outbox under one package, inside the caller's transaction. Throws ApiError
// (and queues nothing) when the credit cannot cover the send.
// The code values of one registration record at a moment (Turkish time).
CodeValues code_values(const nlohmann::json& registration, std::int64_t now_ms);

// One personalised message per student and/or per parent, in the order of
// the students; codes always speak of the student.
std::vector<Outgoing> personalise(const std::string& message, const std::vector<nlohmann::json>& students,
                                  bool to_students, bool to_parents, std::int64_t now_ms);

SendResult send_package(db::Session& session, std::int64_t company_id, const std::string& title,
                        const std::string& message, const std::vector<Outgoing>& messages);

// The delivery report of every package sent between two wall-clock times
// ("yyyy-MM-dd HH:mm:ss", Turkish time), newest first, as the provider words it.
nlohmann::json reports(db::Session& session, std::int64_t company_id, const std::string& start,
                       const std::string& end, std::int64_t now_ms);

}  // namespace kelvora::sms
