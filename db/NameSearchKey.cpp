#include "db/NameSearchKey.h"

#include "db/SchemaProbe.h"
#include "db/StatementAccess.h"

namespace orkal::db {

using platform::DbError;

namespace {

// Wider than any GOOD_NAME an older database may have; a VARCHAR stores only what it holds.
constexpr const char* kCreateTable =
    "CREATE TABLE GOODS_NAME_KEY (GOOD_ID INTEGER NOT NULL PRIMARY KEY, NAME_KEY VARCHAR(250))";

// A name is upper-cased again only when it changes, so stock updates at every sale cost nothing.
constexpr const char* kCreateTrigger = R"(CREATE TRIGGER GOODS_NAME_KEY_SYNC FOR GOODS
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100
AS
BEGIN
  IF (DELETING OR (UPDATING AND OLD.GOOD_ID IS DISTINCT FROM NEW.GOOD_ID)) THEN
    DELETE FROM GOODS_NAME_KEY WHERE GOOD_ID = OLD.GOOD_ID;
  IF (NOT DELETING AND NEW.GOOD_ID IS NOT NULL) THEN
    IF (INSERTING OR OLD.GOOD_ID IS DISTINCT FROM NEW.GOOD_ID OR OLD.GOOD_NAME IS DISTINCT FROM NEW.GOOD_NAME) THEN
      UPDATE OR INSERT INTO GOODS_NAME_KEY (GOOD_ID, NAME_KEY)
        VALUES (NEW.GOOD_ID, UPPER(NEW.GOOD_NAME)) MATCHING (GOOD_ID);
END)";

// An older database may hold a good code twice; the key keeps one name for it.
constexpr const char* kFill = "INSERT INTO GOODS_NAME_KEY (GOOD_ID, NAME_KEY) "
                              "SELECT GOOD_ID, MAX(UPPER(GOOD_NAME)) FROM GOODS WHERE GOOD_ID IS NOT NULL "
                              "GROUP BY GOOD_ID";

} // namespace

bool EnsureNameSearchKey(ConnectionSet& main) {
    try {
        SchemaProbe probe(StatementAccess::Query(main));
        if (probe.TableExists(kNameKeyTable) || !probe.TableExists("GOODS"))
            return false;
    } catch (const DbError&) {
        return false;
    }
    if (!ExecuteAndCommit(main, {kCreateTable}))
        return false;
    // Filled and switched on in one transaction, so a failure leaves an empty table to drop.
    if (ExecuteAndCommit(main, {kFill, kCreateTrigger}))
        return true;
    ExecuteAndCommit(main, {"DROP TABLE GOODS_NAME_KEY"});
    return false;
}

} // namespace orkal::db
