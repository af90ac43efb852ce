#include "db/GoodsBulkWrite.h"

#include "db/NameSearchStore.h"
#include "db/SchemaProbe.h"
#include "platform/firebird/FbQuery.h"

namespace orkal::db {

using platform::DbParam;
using platform::FbQuery;

namespace {

// The rows a transaction wrote are those whose last version carries its number.
constexpr const char* kWrittenGoods = "FROM GOODS WHERE RDB$RECORD_VERSION = CURRENT_TRANSACTION "
                                      "AND GOOD_ID IS NOT NULL";

const QString kCountWritten = QStringLiteral("SELECT COUNT(*) %1").arg(kWrittenGoods);

// Every written good is logged, also one whose update left its name, price and group as they
// were: the reader only reads such a good again.
const QString kLogEachGood =
    QStringLiteral("INSERT INTO GOODS_CHANGE_LOG (CHANGE_ID, GOOD_ID, CHANGE_TX) "
                   "SELECT NEXT VALUE FOR GEN_GOODS_CHANGE_LOG, GOOD_ID, CURRENT_TRANSACTION %1")
        .arg(kWrittenGoods);

constexpr const char* kLogAnyGood = "INSERT INTO GOODS_CHANGE_LOG (CHANGE_ID, GOOD_ID, CHANGE_TX) "
                                    "VALUES (NEXT VALUE FOR GEN_GOODS_CHANGE_LOG, ?, CURRENT_TRANSACTION)";

void Execute(platform::FbDatabase& db, const QString& sql, const std::vector<DbParam>& params = {}) {
    FbQuery q(db);
    q.SetSql(sql);
    q.Execute(params);
}

qint64 CountWritten(platform::FbDatabase& db) {
    FbQuery q(db);
    q.SetSql(kCountWritten);
    q.Open();
    const qint64 value = q.Eof() ? 0 : q.Field(0).AsInt64();
    q.Close();
    return value;
}

} // namespace

GoodsBulkWrite::GoodsBulkWrite(platform::FbDatabase& db) : m_db(db) {
    FbQuery probe(db);
    m_active = SchemaProbe(probe).TriggerMentions(kChangeLogTrigger, kGoodsBulkWriteVariable);
    if (m_active)
        Execute(m_db, "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', ?, '1') FROM RDB$DATABASE",
                {QString(kGoodsBulkWriteVariable)});
}

void GoodsBulkWrite::Finish() {
    if (!m_active)
        return;
    m_active = false;
    Execute(m_db, "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', ?, NULL) FROM RDB$DATABASE",
            {QString(kGoodsBulkWriteVariable)});
    if (CountWritten(m_db) > qint64(kChangeLogReloadAbove))
        Execute(m_db, kLogAnyGood, {kAnyGoodChanged});
    else
        Execute(m_db, kLogEachGood);
}

} // namespace orkal::db
