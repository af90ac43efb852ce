#pragma once

#include "platform/firebird/FbDatabase.h"

#include <span>

namespace orkal::db {

// The core tables and procedures a shop's database starts with. The program creates them in a
// new (empty) database; UpgradeSchema then adds everything newer, so a new database and an
// upgraded older one end up the same.
std::span<const char* const> PreparedTables();
std::span<const char* const> PreparedProcedures();

// Runs every statement above in one transaction and commits it. Throws DbError (rolled back).
void CreatePreparedSchema(platform::FbDatabase& database);

} // namespace orkal::db
