#pragma once

#include "db/database.h"

namespace kelvora::db {

// Brings the schema up to the newest version, one numbered step at a time
// (PRAGMA user_version holds the step reached). Steps are only ever appended.
void run_migrations(Session& session);

int schema_version(Session& session);

}  // namespace kelvora::db
