#pragma once

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"

namespace orkal::db {

// One database connection with its own transaction and a shared query, as every list and writer
// of the program uses them: close the query, set its text, open or execute, then commit (or
// commit-retaining) a write and roll back (or roll back-retaining) a failure.
struct ConnectionSet {
    platform::FbDatabase database;
    platform::FbQuery query{database};

    void SetParams(const platform::FbConnectParams& params) { database.SetParams(params); }
};

}  // namespace orkal::db
