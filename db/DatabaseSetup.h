#pragma once

#include "db/ConnectionSet.h"
#include "db/UpgradeSchema.h"

namespace orkal::db {

// True when the database holds no table of its own: freshly created, or never filled.
bool IsEmptyDatabase(ConnectionSet& main);

// Turns an empty database into a current one: the core tables and procedures, the upgrade
// (which adds everything newer and the indexes), then the reference rows. Throws DbError when
// the core schema or the reference rows cannot be written.
UpgradeReport PrepareNewDatabase(ConnectionSet& main);

// Creates the database file at the (file) address with the full schema. The many small DDL
// commits run with asynchronous writes, which are switched back to synchronous at the end; a
// file left half-made by a failure is removed. Throws DbError.
void CreatePreparedDatabase(const platform::FbConnectParams& params);

// Switches the database's forced (synchronous) writes through a short attachment of its own.
void SetForcedWrites(platform::FbConnectParams params, bool on);
bool ForcedWrites(ConnectionSet& set);

} // namespace orkal::db
