/*
 * Keeps the CDN host list in the database. It reads when the last refresh ran, clears host blocks
 * older than 15 minutes, blocks one host, picks the unblocked host with the lowest CDN_DELAY_EX,
 * and writes a new refresh. The reads run through Guarded with CommitRetaining and turn a database
 * error into false or an empty name. The writes commit on success or roll back on failure, so no
 * transaction is left open.
 */
#include "db/CdnHosts.h"

#include "db/StatementAccess.h"

namespace orkal::db {

using platform::DbError;
using platform::DbParam;

namespace {

// Runs one write and commits it; a failure is rolled back and otherwise ignored.
void ExecuteQuietly(ConnectionSet& set, const QString& sql, const std::vector<DbParam>& params) {
    auto& q = StatementAccess::Query(set);
    try {
        q.Close();
        q.SetSql(sql);
        q.Execute(params);
        q.Close();
        set.database.Commit();
    } catch (const DbError&) {
        q.Close();
        set.database.RollbackQuietly();
    }
}

} // namespace

// when is cleared first, so an empty table, a NULL maximum or a failure leaves an invalid
// datetime. The result is false only on a database error.
bool ReadLastCdnRefresh(ConnectionSet& set, QDateTime* when) {
    *when = QDateTime();
    try {
        Guarded(set, [&](platform::FbQuery& q) {
            q.SetSql("SELECT MAX(TIMEUPDATE) AS TUPDATE FROM CDN_UPDATE");
            q.Open();
            if (!q.Eof() && !q.Field(0).IsNull())
                *when = q.Field(0).AsDateTime();
            return 0;
        });
        set.database.CommitRetaining();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void UnblockStaleCdnHosts(ConnectionSet& set) {
    // A host stays blocked for 15 minutes after BLOCKED_TIME; rows with no block time are cleared
    // too.
    ExecuteQuietly(set,
                   "UPDATE CDN_AREAS SET CDN_BLOCKED = null, BLOCKED_TIME = null "
                   "WHERE DATEDIFF(MINUTE FROM BLOCKED_TIME TO CAST('NOW' AS TIMESTAMP)) > 15 "
                   "OR BLOCKED_TIME IS NULL",
                   {});
}

// Stamps the block with the database's current time, which UnblockStaleCdnHosts later measures
// against. A name that matches no row changes nothing.
void BlockCdnHost(ConnectionSet& set, const QString& host) {
    ExecuteQuietly(set,
                   "UPDATE CDN_AREAS SET CDN_BLOCKED = 1, BLOCKED_TIME = CAST('NOW' AS TIMESTAMP) "
                   "WHERE CDN_NAME = ?",
                   {host});
}

// Returns an empty name when every host is blocked or the read fails.
QString FirstFreeCdnHost(ConnectionSet& set) {
    try {
        QString host = Guarded(set, [](platform::FbQuery& q) {
            q.SetSql("SELECT CDN_NAME, CDN_DELAY, CDN_DELAY_EX FROM CDN_AREAS "
                     "WHERE CDN_BLOCKED IS NULL OR CDN_BLOCKED = 0 ORDER BY CDN_DELAY_EX");
            q.Open();
            return q.Eof() ? QString() : q.Field(0).AsString().trimmed();
        });
        set.database.CommitRetaining();
        return host;
    } catch (const DbError&) {
        return {};
    }
}

// Step 1 asks CDNAREAS_UPDATE for a refresh id (0 when it returns no row), and step 2 passes each
// host with its reported and measured delays. A single commit at the end makes the refresh all or
// nothing. mode records which step threw, so the result is -1 or -2.
CdnRefreshResult WriteCdnHosts(ConnectionSet& set, const QDateTime& now,
                               const std::vector<CdnAreaInfo>& hosts) {
    auto& q = StatementAccess::Query(set);
    int mode = 1;
    try {
        q.Close();
        q.SetSql("SELECT O_ID FROM CDNAREAS_UPDATE(1, ?, NULL)");
        q.Open({now});
        const int refreshId = q.Eof() ? 0 : q.Field(0).AsInt();
        q.Close();
        // Set only after step 1 has finished, so a failure in any host row reports -2.
        mode = 2;
        q.SetSql("SELECT O_ID FROM CDNAREAS_UPDATE(2, ?, ?, ?, ?, ?)");
        for (const CdnAreaInfo& area : hosts) {
            q.Open({now, refreshId, area.host, area.reportedMs, area.measuredMs});
            q.Close();
        }
        set.database.Commit();
        return {0, "OK"};
    } catch (const DbError&) {
        q.Close();
        set.database.RollbackQuietly();
        if (mode == 1)
            return {-1, "Сбой при обновлении списка CDN-площадок (1)."};
        return {-2, "Сбой при обновлении списка CDN-площадок (2)."};
    }
}

} // namespace orkal::db
