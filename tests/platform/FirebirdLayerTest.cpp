/*
 * Tests the Firebird access layer against a database created in a temporary folder for each
 * fixture test: bound values read back by field name or index, nulls, rounding to a column's
 * scale, affected-row counts, retaining commit and rollback, what a second connection sees,
 * procedure outputs, query plans and reconnecting. The fixture creates the file and defines table
 * T with one column per type under test. It commits that DDL before the test body runs. Two
 * standalone tests check which address strings are server addresses and that attaching to a file
 * that is no database fails and leaves the file alone.
 */
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace orkal::platform;
using orkal::testing::TempFolder;

namespace {

class FirebirdLayer : public ::testing::Test {
protected:
    void SetUp() override {
        db.SetParams({tmp.File("test.fdb"), "SYSDBA", "", 8192});
        db.Create();
        FbQuery ddl(db);
        ddl.SetSql("CREATE TABLE T (ID INTEGER, NAME VARCHAR(20), PRICE NUMERIC(15,2), QTY NUMERIC(15,3), "
                   "D DATE, TS TIMESTAMP, NOTE BLOB SUB_TYPE TEXT, CODE CHAR(5))");
        ddl.Execute();
        // The DDL is committed so every test body works in a transaction that already sees table
        // T.
        db.Commit();
    }
    TempFolder tmp;
    FbDatabase db;
};

TEST_F(FirebirdLayer, BoundValuesRoundTripExactly) {
    FbQuery q(db);
    q.SetSql("INSERT INTO T (ID, NAME, PRICE, QTY, D, TS, NOTE, CODE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString longNote = QString("Молоко ").repeated(5000);
    // "1.005" goes in as text to a scale-2 column, and the note is 7 × 5000 = 35000 characters, so
    // long text is bound as well as short.
    q.Execute({7, "Хлеб «Бородинский» ё", "1.005", "0.355", QDate(2024, 3, 5), stamp, longNote, "AB"});
    // CommitRetaining keeps the transaction open, so the same query object can read the row
    // straight back.
    db.CommitRetaining();

    q.SetSql("SELECT * FROM T");
    q.Open();
    ASSERT_FALSE(q.Eof());
    // Field lookup ignores case: "id" finds column ID.
    EXPECT_EQ(q.Field("id").AsInt(), 7);
    EXPECT_EQ(q.Field("NAME").AsString(), "Хлеб «Бородинский» ё");
    EXPECT_EQ(q.Field("PRICE").AsString(), "1.01"); // the engine rounds text to the column's scale
    EXPECT_EQ(q.Field("QTY").AsString(), "0.355");
    EXPECT_EQ(q.Field("D").AsDate(), QDate(2024, 3, 5));
    EXPECT_EQ(q.Field("TS").AsDateTime(), stamp);
    EXPECT_EQ(q.Field("NOTE").AsString(), longNote);
    // CHAR(5) pads with spaces: "AB" reads back with three trailing spaces.
    EXPECT_EQ(q.Field("CODE").AsString(), "AB   ");
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_F(FirebirdLayer, NullsAndNegativeDecimals) {
    FbQuery q(db);
    q.SetSql("INSERT INTO T (ID, NAME, PRICE) VALUES (?, ?, ?)");
    // nullptr binds SQL NULL; IsNull tells it apart, while AsString on a null NAME gives an empty
    // string.
    q.Execute({nullptr, nullptr, "-0.05"});
    q.SetSql("SELECT ID, NAME, PRICE FROM T");
    q.Open();
    EXPECT_TRUE(q.Field("ID").IsNull());
    EXPECT_EQ(q.Field("NAME").AsString(), "");
    EXPECT_EQ(q.Field("PRICE").AsString(), "-0.05");
}

// A statement run line after line reuses its input layouts; each value must still arrive whole,
// whatever the values before it were.
TEST_F(FirebirdLayer, ValuesOfChangingShapeArriveWholeOnOneStatement) {
    // Each row pairs bound values with the text expected back; prices come back at scale 2, so int
    // 3 reads "3.00" and double 2.25 reads "2.25".
    struct Row {
        DbParam id, name, price;
        QString expectedName, expectedPrice;
    };
    const QString longest(20, QChar(0x0416)); // 20 Cyrillic letters: the column's whole width
    const std::vector<Row> rows = {
        {1, "a", "1.5", "a", "1.50"},
        {2, longest, "12345.67", longest, "12345.67"},
        {3, "b", 3, "b", "3.00"},
        {4, nullptr, nullptr, "", ""},
        {5, QString(17, 'y'), 2.25, QString(17, 'y'), "2.25"},
        {6, "", "0", "", "0.00"},
        {7, "c", "-7.1", "c", "-7.10"},
    };
    FbQuery q(db);
    q.SetSql("INSERT INTO T (ID, NAME, PRICE) VALUES (?, ?, ?)");
    // Long and short strings, text, int and double prices and nulls follow each other on one
    // prepared statement, so a layout sized for an earlier value must neither cut nor pad a later
    // one.
    for (const Row& row : rows)
        q.Execute({row.id, row.name, row.price});
    // 21 characters exceed VARCHAR(20) and throw; row 9 afterwards shows the statement still works
    // after the error.
    EXPECT_THROW(q.Execute({8, QString(21, 'x'), "1"}), DbError); // still checked against the column
    q.Execute({9, "d", "9"});
    FbQuery read(db);
    read.SetSql("SELECT NAME, PRICE FROM T WHERE ID = ?");
    for (const Row& row : rows) {
        read.Open({row.id});
        ASSERT_FALSE(read.Eof()) << "row " << row.expectedName.toStdString();
        EXPECT_EQ(read.Field(0).AsString(), row.expectedName);
        EXPECT_EQ(read.Field(1).AsString(), row.expectedPrice);
        // Closing before the next Open lets the same prepared select run again with a new id.
        read.Close();
    }
    read.Open({9});
    EXPECT_EQ(read.Field(0).AsString(), "d");
}

TEST_F(FirebirdLayer, RowsAffectedCountsTheLastExecute) {
    FbQuery q(db);
    q.SetSql("INSERT INTO T (ID) VALUES (?)");
    // Id 1 goes in twice, so the update of id 1 touches 2 rows; the update of id 3 then reports 0,
    // not the earlier count.
    for (int id : {1, 1, 2})
        q.Execute({id});
    q.SetSql("UPDATE T SET NAME = 'n' WHERE ID = ?");
    q.Execute({1});
    EXPECT_EQ(q.RowsAffected(), 2);
    q.Execute({3});
    EXPECT_EQ(q.RowsAffected(), 0);
}

TEST_F(FirebirdLayer, QuotesInValuesStayData) {
    FbQuery q(db);
    q.SetSql("INSERT INTO T (ID, NAME) VALUES (1, ?)");
    // The value is bound, not spliced into the SQL, so its quote and semicolon are stored as text;
    // the count of 1 shows the row survived and matches exactly.
    q.Execute({"x'); DELETE FROM T;"});
    q.SetSql("SELECT COUNT(*) AS N FROM T WHERE NAME = ?");
    q.Open({"x'); DELETE FROM T;"});
    EXPECT_EQ(q.Field("N").AsInt(), 1);
}

TEST_F(FirebirdLayer, TextOutsideCodePageIsRefused) {
    FbQuery q(db);
    q.SetSql("INSERT INTO T (ID, NAME) VALUES (1, ?)");
    // Characters the connection's code page cannot hold make Execute throw, and the count of 0
    // shows no row was inserted.
    EXPECT_THROW(q.Execute({"日本"}), DbError);
    q.SetSql("SELECT COUNT(*) FROM T");
    q.Open();
    EXPECT_EQ(q.Field(0).AsInt(), 0);
}

TEST_F(FirebirdLayer, EngineErrorsCarryTheEngineMessage) {
    FbQuery q(db);
    q.SetSql("INSERT INTO T (ID, NAME) VALUES (1, ?)");
    try {
        q.Execute({QString(21, 'x')});
        FAIL() << "a value longer than the column must fail";
    } catch (const DbError& e) {
        // The DbError message carries the engine's own wording, here a truncation.
        EXPECT_TRUE(e.Message().contains("truncation", Qt::CaseInsensitive)) << e.Message().toStdString();
    }
    q.SetSql("SELECT * FROM NO_SUCH_TABLE");
    EXPECT_THROW(q.Open(), DbError);
}

TEST_F(FirebirdLayer, RollbackRetainingUndoesAndKeepsTheTransaction) {
    FbQuery q(db);
    q.SetSql("INSERT INTO T (ID) VALUES (?)");
    q.Execute({1});
    db.CommitRetaining();
    q.Execute({2});
    // Row 1 was committed and row 2 is undone; the transaction stays open, so the following select
    // runs in it and counts 1.
    db.RollbackRetaining();
    EXPECT_TRUE(db.InTransaction());
    q.SetSql("SELECT COUNT(*) FROM T");
    q.Open();
    EXPECT_EQ(q.Field(0).AsInt(), 1);
}

TEST_F(FirebirdLayer, SecondConnectionSeesOnlyCommittedRowsAndDoesNotWait) {
    // A second attachment to the same file with the same parameters.
    FbDatabase other({db.Params().address, "SYSDBA", "", 8192});
    FbQuery writer(db), reader(other);
    writer.SetSql("INSERT INTO T (ID) VALUES (1)");
    writer.Execute();
    reader.SetSql("SELECT COUNT(*) FROM T");
    reader.Open();
    // The insert on db is not yet committed, so the other connection counts 0.
    EXPECT_EQ(reader.Field(0).AsInt(), 0);
    db.Commit();
    other.CommitRetaining(); // read committed: a fresh statement sees the commit
    reader.Open();
    EXPECT_EQ(reader.Field(0).AsInt(), 1);

    // A conflicting update fails at once instead of waiting for the lock.
    writer.SetSql("UPDATE T SET ID = 2");
    // The writer's uncommitted update holds the row; the other connection's update of the same row
    // must throw at once.
    writer.Execute();
    FbQuery conflicting(other);
    conflicting.SetSql("UPDATE T SET ID = 3");
    EXPECT_THROW(conflicting.Execute(), DbError);
}

TEST_F(FirebirdLayer, ProcedureOutputsBecomeTheRow) {
    FbQuery q(db);
    q.SetSql("CREATE PROCEDURE ADD_ONE (I_X INTEGER) RETURNS (O_Y INTEGER) AS BEGIN O_Y = I_X + 1; END");
    q.Execute();
    db.Commit();
    q.SetSql("EXECUTE PROCEDURE ADD_ONE(?)");
    q.Execute({41});
    // EXECUTE PROCEDURE puts its output parameters in a row readable right after Execute, without
    // Open: 41 + 1 = 42.
    EXPECT_EQ(q.Field("O_Y").AsInt(), 42);
}

TEST_F(FirebirdLayer, PlanNamesTheIndex) {
    FbQuery q(db);
    q.SetSql("CREATE INDEX T_ID ON T (ID)");
    q.Execute();
    db.Commit();
    q.SetSql("SELECT NAME FROM T WHERE ID = ?");
    // The plan is read after SetSql alone, without opening, and must name the index created above.
    EXPECT_TRUE(q.Plan().contains("INDEX (T_ID)")) << q.Plan().toStdString();
}

TEST_F(FirebirdLayer, QueryKeepsWorkingAcrossReconnects) {
    // A new attachment can land at the address of the old one; the statement must be prepared anew.
    FbQuery q(db);
    q.SetSql("SELECT COUNT(*) FROM T");
    for (int i = 0; i < 5; ++i) {
        q.Open();
        EXPECT_EQ(q.Field(0).AsInt(), 0);
        q.Close();
        // Each round drops and reopens the same FbDatabase; the query keeps its SQL and must
        // prepare it again on the new attachment.
        db.Disconnect();
        db.Connect();
    }
}

TEST(FirebirdAddress, ServerAndFileAddresses) {
    struct Case {
        const char* address;
        bool server;
    } cases[] = {{"localhost:/var/db/a.fdb", true}, {"/var/db/a.fdb", false}, {"db/a.fdb", false},
                 {"10.0.0.2/3051:/db/a.fdb", true}, {"C:\\DB\\A.FDB", false}, {"shop-server:employee", true}};
    // Host-prefixed, host/port and host:alias forms are servers; absolute, relative and
    // drive-letter paths are files, so the single letter before the colon in "C:\\DB" does not
    // count as a host.
    for (const auto& c : cases)
        EXPECT_EQ(IsServerAddress(c.address), c.server) << c.address;
}

TEST(FirebirdAddress, ConnectingToAFileThatIsNoDatabaseFailsCleanly) {
    TempFolder tmp;
    const QString path = tmp.File("junk.fdb");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file that is no database.
    f.write(QByteArray(4096, 'x'));
    f.close();
    FbDatabase db({path, "SYSDBA", "", 8192});
    EXPECT_THROW(db.Connect(), DbError);
    EXPECT_FALSE(db.IsConnected());
    // The unchanged size shows the failed connect neither overwrote nor grew the file.
    EXPECT_EQ(QFileInfo(path).size(), 4096);
}

} // namespace
