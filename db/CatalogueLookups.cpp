#include "db/CatalogueLookups.h"

#include "db/CodeTables.h"
#include "db/StatementAccess.h"

namespace orkal::db {

// With no such good the stored text stays empty and VatNumberFromStored decides the number. The
// shared query is closed before use, since it may still be open.
int GoodVatNumber(ConnectionSet& main, int goodId) {
    auto& q = StatementAccess::Query(main);
    q.Close();
    q.SetSql("SELECT GOOD_NALOG FROM GOODS WHERE GOOD_ID = ?");
    q.Open({goodId});
    const QString stored = q.Eof() ? QString() : q.Field("GOOD_NALOG").AsString();
    q.Close();
    return VatNumberFromStored(stored);
}

// GOOD_ISGOOD = 0 marks a group and gives -1, a missing row gives -2, and otherwise the result is
// GOOD_PARENTGROUP.
int GoodParentGroup(ConnectionSet& main, int goodId) {
    auto& q = StatementAccess::Query(main);
    q.Close();
    q.SetSql("SELECT GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP FROM GOODS WHERE GOOD_ID = ?");
    q.Open({goodId});
    int result = kNoSuchEntry;
    if (!q.Eof())
        result = q.Field("GOOD_ISGOOD").AsInt() == 0 ? kEntryIsGroup : q.Field("GOOD_PARENTGROUP").AsInt();
    q.Close();
    return result;
}

// On a database error the query is closed and the transaction rolled back before the error is
// thrown on, so the shared set stays usable.
std::vector<UnitChoice> UnitPickList(ConnectionSet& main) {
    auto& q = StatementAccess::Query(main);
    q.Close();
    q.SetSql("SELECT QMU_PRINTVALUE, QMU_FFDVALUE FROM QUANTITYMEASURESUSED ORDER BY QMU_ORDERNUMBER");
    std::vector<UnitChoice> units;
    try {
        for (q.Open(); !q.Eof(); q.Next())
            units.push_back(
                {q.Field("QMU_FFDVALUE").AsInt(), q.Field("QMU_PRINTVALUE").AsString().trimmed()});
        q.Close();
    } catch (const platform::DbError&) {
        q.Close();
        main.database.RollbackQuietly();
        throw;
    }
    // With no chosen units, falls back to the whole unit table in its own order, with its list
    // text.
    if (units.empty())
        for (const Unit& unit : Units())
            units.push_back({unit.number, UnitListText(unit.number)});
    return units;
}

} // namespace orkal::db
