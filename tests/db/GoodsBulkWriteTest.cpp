// A bulk write takes the change log over from the goods trigger for the rows it inserts and
// updates; what it leaves behind must tell the name index what the trigger would have told it.
#include "db/GoodsBulkWrite.h"

#include "SchemaDb.h"
#include "db/NameSearchStore.h"
#include "db/UpgradeSchema.h"
#include "platform/firebird/FbQuery.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace orkal;
using orkal::testing::Layout;
using orkal::testing::SchemaDb;

namespace {

void AddGood(SchemaDb& db, int id, const QString& name) {
    db.Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_COUNT) VALUES (?, ?, 1, '0')",
            {id, name});
}

// Runs a statement in the set's open transaction, without committing.
void Write(SchemaDb& db, const QString& sql) {
    platform::FbQuery q(db.Set().database);
    q.SetSql(sql);
    q.Execute();
}

// The first column of every row, read in the set's open transaction.
QStringList ReadNow(SchemaDb& db, const QString& sql) {
    platform::FbQuery q(db.Set().database);
    q.SetSql(sql);
    QStringList rows;
    for (q.Open(); !q.Eof(); q.Next())
        rows << q.Field(0).AsString();
    return rows;
}

int LastChange(SchemaDb& db) {
    return db.One("SELECT COALESCE(MAX(CHANGE_ID), 0) FROM GOODS_CHANGE_LOG").AsInt();
}
// The goods logged after a change, with the transactions that logged them.
QSet<QString> LoggedSince(SchemaDb& db, int change, QSet<QString>* transactions = nullptr) {
    QSet<QString> goods;
    for (const QString& row :
         db.Rows("SELECT GOOD_ID, CHANGE_TX FROM GOODS_CHANGE_LOG WHERE CHANGE_ID > ?", {change})) {
        goods << row.section('|', 0, 0);
        if (transactions)
            *transactions << row.section('|', 1);
    }
    return goods;
}
int RowsSince(SchemaDb& db, int change) {
    return db.One("SELECT COUNT(*) FROM GOODS_CHANGE_LOG WHERE CHANGE_ID > ?", {change}).AsInt();
}

// Inserts goods first, first + 1, … in one statement.
QString InsertGoods(int first, int count) {
    return QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                   "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD) VALUES (%2 + :I, 'Гвоздь', 1); "
                   "I = I + 1; END END")
        .arg(count)
        .arg(first);
}

} // namespace

TEST(GoodsBulkWrite, LogsAtTheEndWhatTheTriggerWouldHaveLogged) {
    SchemaDb db(Layout::Current);
    AddGood(db, 1, "Сахар");
    AddGood(db, 2, "Соль");
    AddGood(db, 3, "Перец");
    AddGood(db, 7, "Чай");
    const int before = LastChange(db);

    db::GoodsBulkWrite bulk(db.Set().database);
    Write(db, "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD) VALUES (4, 'Мука', 1)");
    Write(db, "UPDATE GOODS SET GOOD_NAME = 'Сахар-песок' WHERE GOOD_ID = 1");
    Write(db, "UPDATE GOODS SET GOOD_COUNT = '5' WHERE GOOD_ID = 2");
    Write(db, "DELETE FROM GOODS WHERE GOOD_ID = 3");
    Write(db, "UPDATE GOODS SET GOOD_ID = 8 WHERE GOOD_ID = 7");
    // The trigger stepped aside for the insert and the updates, and still logged the rest.
    const QString transaction = ReadNow(db, "SELECT CURRENT_TRANSACTION FROM RDB$DATABASE").value(0);
    EXPECT_EQ(ReadNow(db, "SELECT GOOD_ID FROM GOODS_CHANGE_LOG WHERE CHANGE_TX = CURRENT_TRANSACTION "
                          "ORDER BY GOOD_ID"),
              (QStringList{"3", "7", "8"}));

    bulk.Finish();
    // Back to the trigger for the rest of the transaction.
    Write(db, "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD) VALUES (9, 'Рис', 1)");
    db.Set().database.Commit();

    QSet<QString> transactions;
    // A written good is logged even when what the search shows of it stayed (good 2).
    EXPECT_EQ(LoggedSince(db, before, &transactions), (QSet<QString>{"1", "2", "3", "4", "7", "8", "9"}));
    EXPECT_EQ(transactions, QSet<QString>{transaction});
    // The name key is its own trigger's, all along.
    EXPECT_EQ(db.Rows("SELECT GOOD_ID, NAME_KEY FROM GOODS_NAME_KEY ORDER BY GOOD_ID"),
              db.Rows("SELECT GOOD_ID, UPPER(GOOD_NAME) FROM GOODS ORDER BY GOOD_ID"));
}

TEST(GoodsBulkWrite, MoreGoodsThanAReaderTakesOneByOneLeaveOneRowThatHasItLoadAfresh) {
    struct Case {
        int goods;
        int rows;
    } const cases[] = {{int(db::kChangeLogReloadAbove), int(db::kChangeLogReloadAbove)},
                       {int(db::kChangeLogReloadAbove) + 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        SchemaDb db(Layout::Current);
        const int before = LastChange(db);
        db::GoodsBulkWrite bulk(db.Set().database);
        Write(db, InsertGoods(1, c.goods));
        bulk.Finish();
        db.Set().database.Commit();
        EXPECT_EQ(RowsSince(db, before), c.rows);
        if (c.rows == 1) {
            EXPECT_EQ(LoggedSince(db, before), QSet<QString>{QString::number(db::kAnyGoodChanged)});
        }
    }
}

TEST(GoodsBulkWrite, ARolledBackWriteLeavesNothingAndTheTriggerLogsAfterIt) {
    SchemaDb db(Layout::Current);
    AddGood(db, 1, "Сахар");
    const int before = LastChange(db);
    {
        db::GoodsBulkWrite bulk(db.Set().database);
        Write(db, "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD) VALUES (2, 'Соль', 1)");
        db.Set().database.Rollback();
    }
    EXPECT_EQ(RowsSince(db, before), 0);
    AddGood(db, 3, "Перец");
    EXPECT_EQ(LoggedSince(db, before), QSet<QString>{"3"});
}

TEST(GoodsBulkWrite, AnOlderTriggerIsGivenTheGuardOnceAndLogsAloneUntilThen) {
    SchemaDb db(Layout::Current);
    // The trigger as databases made before the guard have it.
    const QString older = QString(db::ChangeLogTriggerSql()).remove(ORKAL_GOODS_BULK_WRITE_GUARD);
    ASSERT_NE(older, db::ChangeLogTriggerSql());
    db.Exec(older);
    int before = LastChange(db);
    {
        db::GoodsBulkWrite bulk(db.Set().database);
        Write(db, "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD) VALUES (2, 'Соль', 1)");
        bulk.Finish();
        db.Set().database.Commit();
    }
    EXPECT_EQ(RowsSince(db, before), 1); // logged once, by the trigger

    const db::UpgradeReport first = db::RunUpgrade(db.Set());
    EXPECT_TRUE(first.failed.empty()) << first.errors.join("\n").toStdString();
    EXPECT_NE(std::find(first.changed.begin(), first.changed.end(), 45), first.changed.end());
    const db::UpgradeReport second = db::RunUpgrade(db.Set());
    EXPECT_EQ(std::find(second.changed.begin(), second.changed.end(), 45), second.changed.end());

    before = LastChange(db);
    {
        db::GoodsBulkWrite bulk(db.Set().database);
        Write(db, InsertGoods(10, int(db::kChangeLogReloadAbove) + 1));
        bulk.Finish();
        db.Set().database.Commit();
    }
    EXPECT_EQ(RowsSince(db, before), 1); // the guard is in place
}

TEST(GoodsBulkWrite, ADatabaseWithoutTheLogIsWrittenPlainly) {
    SchemaDb db(Layout::Prepared);
    ASSERT_FALSE(db.HasTable(db::kChangeLogTable));
    db::GoodsBulkWrite bulk(db.Set().database);
    Write(db, "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD) VALUES (2, 'Соль', 1)");
    bulk.Finish();
    db.Set().database.Commit();
    EXPECT_EQ(db.Rows("SELECT GOOD_ID, GOOD_NAME FROM GOODS"), QStringList{"2|Соль"});
}
