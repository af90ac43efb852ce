#pragma once

#include "platform/firebird/FbDatabase.h"

namespace orkal::db {

// A trigger on GOODS logs every good written, so the name index can follow the catalogue (see
// NameSearchStore.h). A load of a hundred thousand goods made that a hundred thousand log rows,
// about a tenth of the load's time, and a reader loads afresh after more than
// kChangeLogReloadAbove changes anyway. A bulk write tells the trigger to step aside for the rows
// it inserts and updates (a transaction context variable), and logs them once before its
// transaction commits: a row for each good, or, for more goods than a reader takes one by one, a
// single row that has every reader load afresh. Deletes and changes of a good's code are still
// logged by the trigger, row by row.
//
// The guard the trigger starts with (macros, so it joins the trigger's literal text).
#define ORKAL_GOODS_BULK_WRITE_VARIABLE "ORKAL_GOODS_BULK_WRITE"
#define ORKAL_GOODS_BULK_WRITE_GUARD                                                                         \
    "  IF ((INSERTING OR (UPDATING AND OLD.GOOD_ID IS NOT DISTINCT FROM NEW.GOOD_ID))\n"                     \
    "      AND RDB$GET_CONTEXT('USER_TRANSACTION', '" ORKAL_GOODS_BULK_WRITE_VARIABLE "')"                   \
    " IS NOT NULL) THEN\n"                                                                                   \
    "    EXIT;\n"
inline constexpr const char* kGoodsBulkWriteVariable = ORKAL_GOODS_BULK_WRITE_VARIABLE;

// Started inside the transaction that writes the goods (it throws DbError like any statement),
// finished in it before the commit. When this database's trigger predates the guard, it goes on
// logging row by row and the bulk write adds nothing. A transaction rolled back leaves nothing.
class GoodsBulkWrite {
public:
    explicit GoodsBulkWrite(platform::FbDatabase& db);
    // Logs every good the transaction inserted or updated and hands the rows back to the trigger.
    void Finish();

private:
    platform::FbDatabase& m_db;
    bool m_active = false;
};

} // namespace orkal::db
