#pragma once

// Statements on a connection set: for the store functions of db/, and for tests and benchmarks
// that set up or inspect rows directly. Windows, dialogs and tools call store functions and
// never carry SQL of their own.
#include "db/ConnectionSet.h"
#include "platform/firebird/DbError.h"

#include <initializer_list>
#include <utility>

namespace orkal::db {

class StatementAccess {
public:
    // The shared query of a connection set.
    static platform::FbQuery& Query(ConnectionSet& set) { return set.m_query; }
};

// Rolls back retaining; when even that fails, the whole transaction.
inline void RollBack(ConnectionSet& set) noexcept {
    try {
        set.database.RollbackRetaining();
    } catch (const platform::DbError&) {
        set.database.RollbackQuietly();
    }
}

// Runs the work on a statement of the set; on a database failure (the commit included) the
// statement is closed and the transaction rolled back before the error goes on.
template <class Work> auto Guarded(ConnectionSet& set, platform::FbQuery& q, Work&& work) {
    try {
        q.Close();
        auto result = work(q);
        q.Close();
        return result;
    } catch (const platform::DbError&) {
        q.Close();
        RollBack(set);
        throw;
    }
}

// The same on the set's shared statement.
template <class Work> auto Guarded(ConnectionSet& set, Work&& work) {
    return Guarded(set, StatementAccess::Query(set), std::forward<Work>(work));
}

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
