#pragma once

#include "db/database.h"

#include <cstdint>

namespace kelvora::seed {

// Notifications, unread private messages of the administrator, a few current
// accounts and one branch's payment workplace record, for the page frame.
void seed_frame_data(db::Session& s, std::int64_t main_id, std::int64_t second_id);

}  // namespace kelvora::seed
