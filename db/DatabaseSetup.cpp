#include "db/DatabaseSetup.h"

#include "db/PreparedSchema.h"
#include "db/ReferenceData.h"

namespace orkal::db {

bool IsEmptyDatabase(ConnectionSet& main) {
    auto& q = main.query;
    q.Close();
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

}  // namespace orkal::db
