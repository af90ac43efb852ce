#pragma once

#include "platform/firebird/DbError.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"

namespace orkal::db {

class StatementAccess;

// One database connection with its own transaction and a shared query, as every list and writer
// of the program uses them: close the query, set its text, open or execute, then commit (or
// commit-retaining) a write and roll back (or roll back-retaining) a failure.
//
// The query is reached only by the store functions of db/ (through StatementAccess), so every
// statement of the program lives there, with outside input bound as parameters.
class ConnectionSet {
public:
    platform::FbDatabase database;

    void SetParams(const platform::FbConnectParams& params) { database.SetParams(params); }

private:
    friend class StatementAccess;
    platform::FbQuery m_query{database};
};

} // namespace orkal::db
