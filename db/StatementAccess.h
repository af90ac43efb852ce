#pragma once

// Statements on a connection set: for the store functions of db/, and for tests and benchmarks
// that set up or inspect rows directly. Windows, dialogs and tools call store functions and
// never carry SQL of their own.
#include "db/ConnectionSet.h"
#include "platform/firebird/DbError.h"

#include <initializer_list>

namespace orkal::db {

class StatementAccess {
public:
    // The shared query of a connection set.
    static platform::FbQuery& Query(ConnectionSet& set) { return set.m_query; }
};

// Runs the statements in one transaction and commits; on a failure rolls all of them back and
// returns false.
inline bool ExecuteAndCommit(ConnectionSet& set, std::initializer_list<QString> statements) {
    platform::FbQuery& q = StatementAccess::Query(set);
    try {
        for (const QString& sql : statements) {
            q.Close();
            q.SetSql(sql);
            q.Execute();
        }
        set.database.Commit();
        return true;
    } catch (const platform::DbError&) {
        q.Close();
        set.database.RollbackQuietly();
        return false;
    }
}

} // namespace orkal::db
