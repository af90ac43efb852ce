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

}  // namespace orkal::db
