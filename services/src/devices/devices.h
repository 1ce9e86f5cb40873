#pragma once

#include "db/database.h"

#include <cstdint>
#include <string>

namespace kelvora::devices {

// How long a device stays in card definition mode after the panel asks for it.
constexpr std::int64_t k_definition_window_ms = 30 * 1000;

// Two card readers at the main branch's doors and one at the second branch,
// with a few defined cards and their readings.
void seed_devices(db::Session& s, std::int64_t main_id, std::int64_t second_id);

// Records one reading of a defined card on a device; answers the reading's id.
std::int64_t record_reading(db::Session& s, std::int64_t company_id, std::int64_t device_id,
                            std::int64_t card_id, std::int64_t epoch_ms);

std::int64_t now_ms();
// ISO-8601 UTC with milliseconds for a moment.
std::string iso_from_ms(std::int64_t epoch_ms);

}  // namespace kelvora::devices
