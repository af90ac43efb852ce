/*
 * Creates, fills and inspects the database file. A new file gets the core schema, then the
 * upgrade, then the reference rows, and its write mode and page cache are set by reconnecting with
 * different parameters. The checks use the shared query and commit to end their read.
 */
#include "db/DatabaseSetup.h"

#include "db/PreparedSchema.h"
#include "db/ReferenceData.h"
#include "db/StatementAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orkal::db {

namespace {
constexpr int kPageBuffers = 8192; // 64 MB of 8 KB pages
} // namespace

bool IsEmptyDatabase(ConnectionSet& main) {
    auto& q = StatementAccess::Query(main);
    q.Close();
    // Counts user tables only: system relations have RDB$SYSTEM_FLAG set, and a NULL flag counts
    // as 0.
    q.SetSql("SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    q.Open();
    const bool empty = q.Field(0).AsInt() == 0;
    q.Close();
    main.database.Commit();
    return empty;
}

UpgradeReport PrepareNewDatabase(ConnectionSet& main) {
    CreatePreparedSchema(main.database);
    UpgradeReport report = RunUpgrade(main);
    FillReferenceData(main);
    return report;
}

void CreatePreparedDatabase(const platform::FbConnectParams& params) {
    // The folder of the file is made first; mkpath leaves an existing folder as it is.
    QDir().mkpath(QFileInfo(params.address).absolutePath());
    platform::FbConnectParams fast = params;
    fast.forcedWrites = 0;
    try {
        ConnectionSet set;
        set.SetParams(fast);
        set.database.Create();
        PrepareNewDatabase(set);
        StatementAccess::Query(set).Close();
        set.database.Disconnect();
        // Synchronous writes from now on, and a page cache that keeps a catalogue of a few
        // hundred thousand goods in memory (the contains-search reads every goods page).
        platform::FbConnectParams final = params;
        final.forcedWrites = 1;
        final.setPageBuffers = kPageBuffers;
        platform::FbDatabase applied(final);
        applied.Connect();
    } catch (const platform::DbError&) {
        // Any DbError during the build removes the partly written file before the error is passed
        // on, so a later run does not find a half-made database.
        QFile::remove(params.address);
        throw;
    }
}

void SetForcedWrites(platform::FbConnectParams params, bool on) {
    // params is a copy, so the caller's forcedWrites is left unchanged.
    params.forcedWrites = on ? 1 : 0;
    platform::FbDatabase database(params);
    database.Connect();
    database.Disconnect();
}

bool ForcedWrites(ConnectionSet& set) {
    auto& q = StatementAccess::Query(set);
    q.Close();
    q.SetSql("SELECT MON$FORCED_WRITES FROM MON$DATABASE");
    q.Open();
    const bool on = q.Field(0).AsInt() == 1;
    q.Close();
    set.database.Commit();
    return on;
}

} // namespace orkal::db
