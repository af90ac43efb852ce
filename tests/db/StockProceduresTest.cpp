// The procedures the upgrade creates that carry rules: the sale-line stock rule, the weight
// rule, posting and undoing warehouse documents, and the host list.
#include "SchemaDb.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace orkal;
using orkal::testing::Layout;
using orkal::testing::SchemaDb;

namespace {

// Each test gets its own fresh database in the current layout, so goods and documents never leak
// between tests.
class StockDb : public ::testing::Test {
protected:
    SchemaDb db{Layout::Current};

    // A good with its weight flag, mark type, unit and stock.
    void AddGood(int id, const QString& weightFlag, const QString& stock,
                 platform::DbParam markType = nullptr, platform::DbParam unit = nullptr) {
        // A nullptr markType or unit is bound as NULL. Every good is created as a good
        // (GOOD_ISGOOD 1) in group 0.
        db.Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_W, GOOD_COUNT, "
                "GOOD_MARKTYPE, GOOD_EDIZM_FFD) VALUES (?, ?, 1, 0, ?, ?, ?, ?)",
                {id, QString("товар %1").arg(id), weightFlag, stock, markType, unit});
    }
    // GOOD_COUNT is read as text, so expectations check its formatting too, such as "7" against
    // "7.000".
    QString Stock(int id) { return db.One("SELECT GOOD_COUNT FROM GOODS WHERE GOOD_ID=?", {id}).AsString(); }

    // The working list as the warehouse editor fills it: value columns per kind.
    void Scratch(const std::vector<std::tuple<int, QString, QString>>& rows) {
        // Emptying GOODS_TEMP first makes each call replace the working list rather than extend
        // it. A null QString is bound as NULL.
        db.Exec("DELETE FROM GOODS_TEMP");
        for (const auto& [id, price, declar] : rows)
            db.Exec(
                "INSERT INTO GOODS_TEMP (G_ID, G_NAME, G_PRICE, G_DECLAR_NUMBER) VALUES (?, 'товар', ?, ?)",
                {id, price.isNull() ? platform::DbParam() : price,
                 declar.isNull() ? platform::DbParam() : declar});
    }
    // Saves (action 0) or posts (1) the working list as a document; returns its id.
    int SaveOrPost(int action, int kind, const QDate& date, int existingId = 0,
                   const QString& supplier = {}) {
        // The first parameter flags an existing document whose id follows (NULL otherwise). Then
        // come the action, date and kind, a fixed 1, the user name and the supplier or NULL. The
        // output text is read as the document id.
        const QString out = db.Call(
            "EXECUTE PROCEDURE DOC_GOODMOVE_SAVE_12(?, ?, ?, ?, ?, ?, ?, ?)",
            {existingId ? 1 : 0, action, existingId ? platform::DbParam(existingId) : platform::DbParam(),
             date, kind, 1, "Иванова", supplier.isEmpty() ? platform::DbParam() : supplier});
        return out.toInt();
    }
    void Undo(int docId) {
        db.Exec("EXECUTE PROCEDURE DOC_GOODMOVE_DRAG(?)", {docId});
        // Undo runs DOC_GOODMOVE_DRAG and then DOC_GOODMOVE_BACK_12 on the same document.
        db.Exec("EXECUTE PROCEDURE DOC_GOODMOVE_BACK_12(?)", {docId});
    }
    int Status(int docId) {
        // In these tests DOC_CHECK_TYPE is 1 after a save and 2 after posting.
        return db.One("SELECT DOC_CHECK_TYPE FROM DOCUMENTS WHERE DOC_ID=?", {docId}).AsInt();
    }
    // A fiscal receipt with one full-settlement line.
    void Sale(int operation, const QDate& date, int goodId, const QString& qty) {
        const int doc = db.Call("EXECUTE PROCEDURE DOCUMENTS_ADD_RECORD").toInt();
        db.Exec("UPDATE DOCUMENTS SET DOC_TYPE=3, DOC_CHECK_TYPE=?, DOC_DATE_D=? WHERE DOC_ID=?",
                {operation, date, doc});
        // The line is inserted directly, with pay type 4, and not through a writer procedure.
        db.Exec("INSERT INTO DOCUMENTS_DETAIL (DD_DOC_ID, DD_GOOD_ID, DD_GOOD_COUNT, DD_GOOD_PAYTYPE) VALUES "
                "(?, ?, ?, 4)",
                {doc, goodId, qty});
    }

    // Three consecutive days; the tests rely only on their order.
    const QDate d1{2026, 3, 1}, d2{2026, 3, 2}, d3{2026, 3, 3};
};

} // namespace

TEST_F(StockDb, SaleLineLowersTheStockOnlyForASale) {
    struct Case {
        const char* weightFlag;
        const char* stock;
        int checkType;
        const char* sold;
        const char* after;
    } const cases[] = {
        {"нет", "10", 1, "3", "7"},           // piece good: whole number
        {"нет", "10", 1, "2.6", "7"},         // rounded to a whole number
        {"да", "5.500", 1, "1.250", "4.250"}, // weighed: three decimals
        {"НЕТ", "10", 1, "3", "7.000"},       // only lower-case "нет" is a piece good
        {"нет", "", 1, "2", "-2"},            // empty stock counts as 0
        {"нет", "10", 2, "3", "10"},          // a refund leaves the stock
        {"нет", "10", 3, "3", "10"},
    };
    // A new good per case keeps each case's stock and line apart.
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.weightFlag << " " << c.stock << " op " << c.checkType);
        AddGood(++id, c.weightFlag, c.stock);
        db.Exec("EXECUTE PROCEDURE DOC_DETAIL_WRITE_PROC(100, ?, 'товар', 'Т', '10.00', '9.00', ?, 0, 4, ?, "
                "'10702010/010124/0000001', '04600000000001', 'ABC', 'код', 4)",
                {id, c.sold, c.checkType});
        EXPECT_EQ(Stock(id), c.after);
        // The line is stored with the same values whether or not the stock changed.
        EXPECT_EQ(
            db.Rows("SELECT DD_GOOD_COUNT, DD_GOOD_PAYTYPE, DD_DECLARE_NUMBER, DD_GTIN, DD_MARKTYPE FROM "
                    "DOCUMENTS_DETAIL WHERE DD_GOOD_ID=?",
                    {id}),
            QStringList{QString(c.sold) + "|4|10702010/010124/0000001|04600000000001|4"});
    }
}

TEST_F(StockDb, WeightRuleFollowsMarkTypeUnitAndFlag) {
    struct Case {
        platform::DbParam markType, unit;
        const char* weightFlag;
        int weighed;
    } const cases[] = {
        {0, nullptr, "нет", 0}, {0, nullptr, "НЕТ", 0}, {0, 0, "да", 1},       {0, 0, nullptr, 1},
        {5, 0, "да", 0},        {5, 11, "нет", 1},      {nullptr, 0, "да", 0}, {nullptr, nullptr, "нет", 1},
    };
    int id = 0;
    for (const Case& c : cases) {
        // For a missing flag, the explicit UPDATE makes GOOD_W a real NULL, whatever AddGood binds
        // for a null QString.
        AddGood(++id, c.weightFlag ? QString(c.weightFlag) : QString(), "0", c.markType, c.unit);
        if (!c.weightFlag)
            db.Exec("UPDATE GOODS SET GOOD_W=NULL WHERE GOOD_ID=?", {id});
        EXPECT_EQ(db.One("SELECT O_WEIGHT FROM GOOD_IS_WEIGHT_12(?)", {id}).AsInt(), c.weighed)
            << "case " << id;
    }
    // A good id that does not exist is reported as weighed.
    EXPECT_EQ(db.One("SELECT O_WEIGHT FROM GOOD_IS_WEIGHT_12(999)").AsInt(), 1); // missing good
}

TEST_F(StockDb, ReceiptPostingAddsStockRecordsTheLotAndUndoes) {
    AddGood(1, "нет", "10");
    AddGood(2, "да", "1.000");
    // For a receipt, G_DECLAR_NUMBER carries the declaration. The third row has no price and is
    // dropped on posting.
    Scratch({{1, "5", "10702010/010326/0000001"}, {2, "0.750", ""}, {3, "", ""}});

    // Saving (action 0) stores all three lines with status 1 and leaves the stock unchanged.
    const int doc = SaveOrPost(0, 51, d1, 0, "7");
    EXPECT_EQ(Status(doc), 1);
    EXPECT_EQ(Stock(1), "10");
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM DOCUMENTS_DETAIL WHERE DD_DOC_ID=?", {doc}).AsInt(), 3);

    // Posting the saved document returns the same id: 10+5 gives "15", and the weighed 1.000+0.750
    // gives "1.750".
    EXPECT_EQ(SaveOrPost(1, 51, d1, doc, "7"), doc);
    EXPECT_EQ(Status(doc), 2);
    EXPECT_EQ(Stock(1), "15");
    EXPECT_EQ(Stock(2), "1.750");
    EXPECT_EQ(db.Rows("SELECT DD_GOOD_ID, DD_GOOD_PRICE_CURRENT, DD_DECLARE_NUMBER FROM DOCUMENTS_DETAIL "
                      "WHERE DD_DOC_ID=? ORDER BY 1",
                      {doc}),
              QStringList({"1|5|10702010/010326/0000001", "2|0.750|"}));
    // Only good 1, which has a declaration, gets a lot, confirmed (1) with the document's date and
    // supplier 7.
    EXPECT_EQ(
        db.Rows(
            "SELECT P_GOOD_ID, P_GOOD_COUNT, P_DATE, P_SUPPLIER_ID, P_CONFIRM FROM PORTIONS WHERE P_DOC_ID=?",
            {doc}),
        QStringList{"1|5|01.03.2026|7|1"});
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS_TEMP").AsInt(), 2); // the row without a value is gone

    // Undo restores both stocks, returns the document to status 1 and unconfirms the lot.
    Undo(doc);
    EXPECT_EQ(Status(doc), 1);
    EXPECT_EQ(Stock(1), "10");
    EXPECT_EQ(Stock(2), "1.000");
    EXPECT_EQ(db.One("SELECT P_CONFIRM FROM PORTIONS WHERE P_DOC_ID=?", {doc}).AsInt(), 0);

    // A second undo finds the document not posted and moves nothing.
    Undo(doc); // not posted any more: nothing moves twice
    EXPECT_EQ(Stock(1), "10");

    // Posting again updates the same lot rather than adding one.
    Scratch({{1, "4", "10702010/010326/0000001"}});
    SaveOrPost(1, 51, d1, doc, "7");
    // Reposting with 4 updates the single existing lot row instead of adding one, and the stock is
    // 10+4=14.
    EXPECT_EQ(db.Rows("SELECT P_GOOD_COUNT, P_CONFIRM FROM PORTIONS WHERE P_DOC_ID=?", {doc}),
              QStringList{"4|1"});
    EXPECT_EQ(Stock(1), "14");
}

TEST_F(StockDb, LaterInventoryKeepsTheStockOfAnEarlierReceipt) {
    AddGood(1, "нет", "0");
    // For an inventory (kind 50), G_DECLAR_NUMBER holds the counted stock: 20 here.
    Scratch({{1, "0", "20"}});
    SaveOrPost(1, 50, d3);
    EXPECT_EQ(Stock(1), "20");

    Scratch({{1, "5", "10702010/020326/0000002"}});
    // The receipt is dated before the inventory, so posting it leaves the stock at 20, while its
    // line and lot are still recorded.
    const int receipt = SaveOrPost(1, 51, d2, 0, "3");
    EXPECT_EQ(Stock(1), "20");
    EXPECT_EQ(Status(receipt), 2);
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM DOCUMENTS_DETAIL WHERE DD_DOC_ID=?", {receipt}).AsInt(), 1);
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM PORTIONS WHERE P_DOC_ID=?", {receipt}).AsInt(), 1);
}

TEST_F(StockDb, InventoryCountsMovementsFromItsDateOn) {
    AddGood(1, "нет", "100");
    Sale(1, d1, 1, "2");              // sale on the inventory's day
    Sale(2, d2, 1, "1");              // refund later
    Sale(1, d1.addDays(-1), 1, "50"); // before the inventory: ignored
    Scratch({{1, "4", ""}});
    // Kind 52 adds stock and kind 53 removes it (see WriteOffAndSurplusMoveTheStockBothWays).
    SaveOrPost(1, 52, d2); // surplus posted later
    Scratch({{1, "1", ""}});
    SaveOrPost(1, 53, d2); // write-off posted later

    Scratch({{1, "100", "8"}, {2, "3", ""}});
    const int inventory = SaveOrPost(1, 50, d1);
    // Counting from the inventory day: 8 counted, minus the sale of 2 on d1, plus the refund of 1,
    // plus the surplus of 4, minus the write-off of 1, gives 10. The earlier sale of 50 is
    // ignored.
    EXPECT_EQ(Stock(1), "10"); // 8 - 2 + 1 + 4 - 1
    // Good 2 has no counted value, so only good 1's line is stored.
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM DOCUMENTS_DETAIL WHERE DD_DOC_ID=?", {inventory}).AsInt(), 1);

    // Undoing the only inventory of the good leaves its stock as it was.
    Undo(inventory);
    EXPECT_EQ(Stock(1), "10");
    EXPECT_EQ(Status(inventory), 1);
}

TEST_F(StockDb, UndoingAnInventoryGoesBackToTheEarlierOne) {
    AddGood(1, "да", "0");
    Scratch({{1, "0", "8.5"}});
    SaveOrPost(1, 50, d1);
    Scratch({{1, "5", ""}});
    SaveOrPost(1, 51, d2);
    // The weighed stock is 8.5 counted plus 5 received, shown with three decimals.
    EXPECT_EQ(Stock(1), "13.500");
    Scratch({{1, "13.5", "3"}});
    const int second = SaveOrPost(1, 50, d3);
    EXPECT_EQ(Stock(1), "3.000");

    Undo(second);
    // Undoing the second inventory goes back to the first inventory plus the later receipt: 8.5+5
    // = 13.500.
    EXPECT_EQ(Stock(1), "13.500");
}

TEST_F(StockDb, WriteOffAndSurplusMoveTheStockBothWays) {
    AddGood(1, "нет", "10");
    Scratch({{1, "3", ""}});
    const int writeOff = SaveOrPost(1, 53, d1);
    EXPECT_EQ(Stock(1), "7");
    Scratch({{1, "2", ""}});
    const int surplus = SaveOrPost(1, 52, d1);
    EXPECT_EQ(Stock(1), "9");
    Undo(writeOff);
    // Undoing the write-off gives the 3 back: 9+3 = 12. Undoing the surplus then takes 2: 12-2 =
    // 10.
    EXPECT_EQ(Stock(1), "12");
    Undo(surplus);
    EXPECT_EQ(Stock(1), "10");
}

TEST_F(StockDb, HostListUpdateReplacesTheHostsThroughTheCascade) {
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    // Mode 1 opens an update record and returns its id. Mode 2 then adds a host under that id with
    // a delay of 120.
    const int first = db.One("SELECT O_ID FROM CDNAREAS_UPDATE(1, ?, NULL)", {now}).AsInt();
    for (const char* host : {"cdn01.example", "cdn02.example"})
        db.One("SELECT O_ID FROM CDNAREAS_UPDATE(2, NULL, ?, ?, 120)", {first, host});
    EXPECT_EQ(
        db.Rows("SELECT ID_UPDATE, CDN_NAME, CDN_DELAY, CDN_DELAY_EX, CDN_BLOCKED FROM CDN_AREAS ORDER BY 2"),
        QStringList({QString("%1|cdn01.example|120|NULL|0").arg(first),
                     QString("%1|cdn02.example|120|NULL|0").arg(first)}));

    // A new update record replaces the old one: its hosts are gone and CDN_UPDATE holds only the
    // new row.
    const int second = db.One("SELECT O_ID FROM CDNAREAS_UPDATE(1, ?, NULL)", {now.addSecs(60)}).AsInt();
    EXPECT_NE(second, first);
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM CDN_AREAS").AsInt(), 0);
    // The timestamp is formatted through DbValue so the expected text uses the same format as
    // Rows.
    EXPECT_EQ(db.Rows("SELECT ID_RECORD, TIMEUPDATE FROM CDN_UPDATE"),
              QStringList{QString("%1|%2").arg(second).arg(platform::DbValue(now.addSecs(60)).AsString())});
}

TEST_F(StockDb, ReceiptHeaderLineAndGoodDataProcedures) {
    AddGood(1, "нет", "1", 4, 0);
    db.Exec("UPDATE GOODS SET GOOD_PRICE='125.50', GOOD_TYPE='АТ', GOOD_EDIZM='шт', GOOD_NALOG='1', "
            "GOOD_COUNTRY_CODE=NULL WHERE GOOD_ID=1");
    // A NULL country code comes out as three spaces, not NULL. A good that does not exist yields a
    // row of eight NULLs.
    EXPECT_EQ(db.Rows("SELECT * FROM GOOD_DATA(1)"), QStringList{"товар 1|125.50|0|АТ|шт|   |4|1"});
    EXPECT_EQ(db.Rows("SELECT * FROM GOOD_DATA(2)"), QStringList{"NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"});

    const int doc =
        db.One("SELECT O_DOC_ID FROM DOC_WRITE(3, 1, 17, '1234567890', '05.03.2026', '14:30', '251.00', "
               "'251.00', '0.00', '0.00', '0.00', '0.00', 2, 'Иванова', NULL, NULL)")
            .AsInt();
    // The date and time strings passed to DOC_WRITE are stored as a date and a time, and the time
    // gains seconds.
    EXPECT_EQ(
        db.Rows("SELECT DOC_TYPE, DOC_NUMBER, DOC_DATE_D, DOC_TIME_T, DOC_SNO FROM DOCUMENTS WHERE DOC_ID=?",
                {doc}),
        QStringList{"3|17|05.03.2026|14:30:00|2"});
    db.Exec("EXECUTE PROCEDURE DOC_DETAIL_WRITE(?, 1, 'товар 1', 'АТ', '125.50', '125.50', '2', 0, 4, 4, 1, "
            "'04600000000001', '12345678901234567890', 'код', 643, NULL, '1/10')",
            {doc});
    // The serial, country code, fractional count and tax rate reach their new columns.
    EXPECT_EQ(
        db.Rows(
            "SELECT DD_SERIAL_GTIN, DD_COUNTRY_CODE, DD_FRACTIONAL_COUNT, DD_TAXRATE FROM DOCUMENTS_DETAIL "
            "WHERE DD_DOC_ID=?",
            {doc}),
        QStringList{"12345678901234567890|643|1/10|1"});
    EXPECT_EQ(Stock(1), "1"); // this writer never touches the stock
}
