#pragma once

#include "platform/firebird/DbError.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"

#include <initializer_list>

namespace orkal::db {

// One database connection with its own transaction and a shared query, as every list and writer
// of the program uses them: close the query, set its text, open or execute, then commit (or
// commit-retaining) a write and roll back (or roll back-retaining) a failure.
struct ConnectionSet {
    platform::FbDatabase database;
    platform::FbQuery query{database};

    void SetParams(const platform::FbConnectParams& params) { database.SetParams(params); }

    // Runs the statements in one transaction and commits; on a failure rolls all of them back
    // and returns false.
    bool ExecuteAndCommit(std::initializer_list<QString> statements) {
        try {
            for (const QString& sql : statements) {
                query.Close();
                query.SetSql(sql);
                query.Execute();
            }
            database.Commit();
            return true;
        } catch (const platform::DbError&) {
            query.Close();
            database.RollbackQuietly();
            return false;
        }
    }
};

} // namespace orkal::db
