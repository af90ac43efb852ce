/*
 * Writes the starting reference rows of a new database in one transaction: every country of the
 * OKSM list, then the single goods-cheque settings row with GC_NUMBER 1.
 */
#include "db/ReferenceData.h"

#include "db/StatementAccess.h"

namespace orkal::db {

void FillReferenceData(ConnectionSet& main) {
    auto& q = StatementAccess::Query(main);
    try {
        q.Close();
        q.SetSql("INSERT INTO COUNTRIES (COUNTRY_CODE, COUNTRY_NAME) VALUES (?, ?)");
        for (const CountryRow& c : OksmCountries())
            q.Execute({QString::fromUtf8(c.code), QString::fromUtf8(c.name)});
        q.SetSql(
            "INSERT INTO GOODSCHECK_SETTINGS (HEAD_ROW1, HEAD_ROW2, HEAD_ROW3, HEAD_ADDRESS, GC_NUMBERPREF, "
            "GC_NUMBER) VALUES ('', '', '', '', '', 1)");
        q.Execute();
        main.database.Commit();
    } catch (const platform::DbError&) {
        // On failure the query is closed and all of it rolled back before the error goes on.
        q.Close();
        main.database.RollbackQuietly();
        throw;
    }
}

} // namespace orkal::db
