// What a first start leaves in a new database: reference rows, indexes the lookups use, and the
// procedures the windows call.
#include "SchemaDb.h"
#include "db/DatabaseSetup.h"
#include "db/StatementAccess.h"
#include "db/uDataModule.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace orkal;
using orkal::testing::Layout;
using orkal::testing::SchemaDb;
using orkal::testing::TestData;

namespace {

// "code|short name" rows of the classifier file (quoted fields may hold commas).
QStringList ClassifierRows() {
    QFile file(TestData("oksm.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextStream in(&file);
    // The first line is the header and is skipped.
    in.readLine(); // header
    QStringList rows;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Blank lines, such as a trailing one, are skipped.
        if (line.isEmpty())
            continue;
        const QString code = line.section(',', 0, 0);
        QString rest = line.mid(code.size() + 1), name;
        // A quoted name runs up to the next quote, so commas inside it stay: for rest "A, B",x the
        // name is A, B.
        if (rest.startsWith('"'))
            name = rest.mid(1, rest.indexOf('"', 1) - 1);
        else
            name = rest.section(',', 0, 0);
        rows << code + "|" + name;
    }
    return rows;
}

} // namespace

TEST(NewDatabase, CountriesAreTheClassifierListAsItStands) {
    SchemaDb db(Layout::Current);
    const QStringList expected = ClassifierRows();
    // Asserting 253 rows stops the test when the file is missing or cut short, before the list
    // comparison.
    ASSERT_EQ(expected.size(), 253);
    // Ordering by COUNTRY_ID_RECORD requires the database rows to be stored in the file's order.
    EXPECT_EQ(db.Rows("SELECT COUNTRY_CODE, COUNTRY_NAME FROM COUNTRIES ORDER BY COUNTRY_ID_RECORD"),
              expected);
    EXPECT_EQ(db.One("SELECT COUNTRY_NAME FROM COUNTRIES WHERE COUNTRY_CODE='643'").AsString(), "РОССИЯ");
}

TEST(NewDatabase, ChequeSettingsRowAndNoWeightPrefix) {
    SchemaDb db(Layout::Current);
    // "|||||1" is five empty text cells followed by GC_NUMBER 1, from the single settings row.
    EXPECT_EQ(db.Rows("SELECT HEAD_ROW1, HEAD_ROW2, HEAD_ROW3, HEAD_ADDRESS, GC_NUMBERPREF, GC_NUMBER FROM "
                      "GOODSCHECK_SETTINGS"),
              QStringList{"|||||1"});
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM BARCODE_WEIGHT_PREFIX").AsInt(), 0);
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM OPTIONS").AsInt(), 0);
}

TEST(NewDatabase, LookupsUseTheirIndexes) {
    SchemaDb db(Layout::Current);
    // Each case pairs a lookup query with the index name its plan must mention.
    struct Case {
        const char* sql;
        const char* index;
    } const cases[] = {
        {"SELECT GOODS.GOOD_ID, GOOD_NAME, GOOD_BARCODE FROM GOODS JOIN GOODS_BARCODE ON "
         "GOODS.GOOD_ID=GOODS_BARCODE.GOOD_ID WHERE TRIM(LEADING '0' FROM GOOD_BARCODE)=? "
         "ORDER BY GOOD_NAME COLLATE PXW_CYRL",
         "IDX_GOODS_BARCODE_TRIMMED"},
        {"SELECT GOODS.GOOD_ID, GOOD_NAME, GOOD_BARCODE FROM GOODS JOIN GOODS_BARCODE ON "
         "GOODS.GOOD_ID=GOODS_BARCODE.GOOD_ID WHERE TRIM(LEADING '0' FROM GOOD_BARCODE) STARTING WITH ? "
         "ORDER BY GOOD_NAME COLLATE PXW_CYRL",
         "IDX_GOODS_BARCODE_TRIMMED"},
        {"SELECT GOOD_ID FROM GOODS WHERE GOOD_ISGOOD=1 AND UPPER(GOOD_NAME) STARTING WITH ?",
         "IDX_GOODS_NAME_UPPER"},
        {"SELECT GOOD_ID FROM GOODS WHERE GOOD_PARENTGROUP=?", "IDX_GOODS_PARENTGROUP"},
        {"SELECT GOOD_BARCODE FROM GOODS_BARCODE WHERE GOOD_ID=?", "IDX_GOODS_BARCODE_GOOD"},
        {"SELECT GOODS.GOOD_ID FROM GOODS JOIN GOODS_BARCODE ON GOODS.GOOD_ID=GOODS_BARCODE.GOOD_ID "
         "WHERE TRIM(LEADING '0' FROM GOOD_BARCODE) = ? AND GOOD_BARCODE = ? AND GOODS.GOOD_ID <> ?",
         "IDX_GOODS_BARCODE_TRIMMED"},
        {"SELECT * FROM DOCUMENTS_DETAIL WHERE DD_DOC_ID=?", "IDX_DD_DOC_ID"},
        {"SELECT DOC_ID FROM DOCUMENTS WHERE (DOC_TYPE=50) AND (DOC_DATE_D BETWEEN ? AND ?)",
         "IDX_DOCUMENTS_TYPE_DATE"},
        {"SELECT GOOD_NAME, COUNTRY_NAME FROM GOODS LEFT JOIN COUNTRIES ON GOOD_COUNTRY_CODE=COUNTRY_CODE "
         "WHERE GOOD_ID=?",
         "IDX_COUNTRIES_CODE"},
    };
    for (const Case& c : cases) {
        auto& q = db::StatementAccess::Query(db.Set());
        // Only SetSql runs before Plan, with no Open, so the plan is read without fetching any
        // rows.
        q.SetSql(c.sql);
        const QString plan = q.Plan();
        EXPECT_TRUE(plan.contains(c.index)) << c.sql << "\n  plan: " << plan.toStdString();
    }
}

TEST(NewDatabase, TextsOutsideTheCodePageAreRefusedNotMangled) {
    SchemaDb db(Layout::Current);
    // The name holds characters outside Windows-1251. Exec must throw, and reaching ADD_FAILURE
    // means the name was stored.
    try {
        db.Exec("EXECUTE PROCEDURE GOODS_IO_PROC(1, 5, ?, '10.00', 'нет', 'Т', 'шт', '1', 1, 0, NULL, 0)",
                {QString("Чай 漢字")});
        ADD_FAILURE() << "stored";
    } catch (const platform::DbError& e) {
        EXPECT_TRUE(e.Message().contains("Windows-1251")) << e.Message().toStdString();
    }
    // The refused name left no row behind.
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS").AsInt(), 0);

    // Cyrillic goes in and out intact, and the engine folds its case for the name searches.
    db.Exec("EXECUTE PROCEDURE GOODS_IO_PROC(1, 5, 'Молоко «Домик» 3,2% ёмкость', '10.00', 'нет', 'Т', 'шт', "
            "'1', 1, "
            "0, NULL, 0)");
    // UPPER must fold the Cyrillic letters while "«»" pass through unchanged.
    EXPECT_EQ(db.One("SELECT GOOD_NAME FROM GOODS WHERE UPPER(GOOD_NAME) STARTING WITH 'МОЛОКО «ДОМИК»'")
                  .AsString(),
              "Молоко «Домик» 3,2% ёмкость");
    // "¤%" matches the literal "%" in "3,2%".
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS WHERE UPPER(GOOD_NAME) LIKE '%3,2¤%%' ESCAPE '¤'").AsInt(),
              1);
}

TEST(NewDatabase, CatalogueProceduresAddChangeAndDelete) {
    SchemaDb db(Layout::Current);
    const QString addGood =
        "EXECUTE PROCEDURE GOODS_IO_PROC(?, ?, ?, '10.00', 'нет', 'Т', 'шт', '1', ?, ?, '643', 0)";
    db.Exec(addGood, {1, 10, "Молочные продукты", 0, 0});
    db.Exec(addGood, {1, 11, "Кефир", 1, 10});
    // Adding a second good with the existing id 11 must throw.
    EXPECT_THROW(db.Exec(addGood, {1, 11, "Другой с тем же кодом", 1, 10}), platform::DbError);
    db.Exec(addGood, {2, 11, "Кефир 1%", 1, 10});
    EXPECT_EQ(db.Rows("SELECT GOOD_ID, GOOD_NAME, GOOD_PARENTGROUP, GOOD_ISGOOD FROM GOODS ORDER BY 1"),
              QStringList({"10|Молочные продукты|0|0", "11|Кефир 1%|10|1"}));
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE MAX_GOOD_ID_PROC"), "12");

    for (const char* code : {"4607001234567", "0000123"})
        db.Exec("EXECUTE PROCEDURE BARCODE_IO_PROC(1, 11, ?, '1')", {code});
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE BARCODE_RECEIVING_PROC(1, 11, 0)"), "2|NULL");
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE BARCODE_RECEIVING_PROC(2, 11, 2)"), "NULL|4607001234567");
    // Position 3 lies past the two barcodes of good 11 and gives NULL in both columns.
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE BARCODE_RECEIVING_PROC(2, 11, 3)"), "NULL|NULL");
    db.Exec("EXECUTE PROCEDURE BARCODE_IO_PROC(3, 11, NULL, NULL)");
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS_BARCODE").AsInt(), 0);

    db.Exec("EXECUTE PROCEDURE PARENTGROUP_CHANGE_PROC(11, 0)");
    EXPECT_EQ(db.One("SELECT GOOD_PARENTGROUP FROM GOODS WHERE GOOD_ID=11").AsInt(), 0);
    db.Exec("EXECUTE PROCEDURE BARCODE_IO_PROC(1, 11, '4607001234567', '1')");
    db.Exec("EXECUTE PROCEDURE GOODS_IO_PROC(3, 11, '', '', '', '', '', '', 1, 0, '', NULL)");
    db.Exec("EXECUTE PROCEDURE GOOD_DELETE(10)");
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS").AsInt(), 0);
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS_BARCODE").AsInt(), 0);

    // Mode 2 adds one prefix per call, and mode 1 with 0 empties the table.
    db.Exec("EXECUTE PROCEDURE BARCODE_PREFIX_IO(2, 21)");
    db.Exec("EXECUTE PROCEDURE BARCODE_PREFIX_IO(2, 22)");
    EXPECT_EQ(db.Rows("SELECT PREF FROM BARCODE_WEIGHT_PREFIX ORDER BY PREF"), QStringList({"21", "22"}));
    db.Exec("EXECUTE PROCEDURE BARCODE_PREFIX_IO(1, 0)");
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM BARCODE_WEIGHT_PREFIX").AsInt(), 0);
}

TEST(NewDatabase, CountryModesOfTheBarcodeProcedure) {
    SchemaDb db(Layout::Current);
    // Modes 4 to 6 act on countries: 4 adds one and returns its record id, which lies above the
    // 253 seeded rows, 5 renames it and 6 deletes it.
    const int id = db.Call("EXECUTE PROCEDURE BARCODE_IO_PROC(4, 0, 'АТЛАНТИДА', '999')").toInt();
    EXPECT_GT(id, 253);
    db.Exec("EXECUTE PROCEDURE BARCODE_IO_PROC(5, ?, 'ЛЕМУРИЯ', '998')", {id});
    EXPECT_EQ(db.Rows("SELECT COUNTRY_CODE, COUNTRY_NAME FROM COUNTRIES WHERE COUNTRY_ID_RECORD=?", {id}),
              QStringList{"998|ЛЕМУРИЯ"});
    db.Exec("EXECUTE PROCEDURE BARCODE_IO_PROC(6, ?, NULL, NULL)", {id});
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM COUNTRIES").AsInt(), 253);
}

TEST(NewDatabase, CashierAndCounterpartyProcedures) {
    SchemaDb db(Layout::Current);
    const QString users = "EXECUTE PROCEDURE USERS_IO_PROC(?, ?, ?, '', 'Кассир', ?, '', 'кассир')";
    const int id = db.Call(users, {1, 0, "Иванова А.А.", "hash-1"}).toInt();
    EXPECT_GT(id, 0);
    EXPECT_EQ(db.Call(users, {2, id, "Иванова А.Б.", nullptr}).toInt(), id); // no password: keep it
    EXPECT_EQ(db.Rows("SELECT USER_FIO, USER_PASSWORD FROM USERS"), QStringList{"Иванова А.Б.|hash-1"});
    db.Exec(users, {3, id, nullptr, nullptr});
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM USERS").AsInt(), 0);

    const int su =
        db.Call("EXECUTE PROCEDURE SUPPLIERS_EDIT(1, NULL, 'ООО \"Ромашка\"', 'Ромашка', '7701234567', "
                "'', '', 1)")
            .toInt();
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE SUPPLIER_ISWORK(?)", {su}), "1");
    db.Exec("UPDATE SUPPLIERS SET SU_WORK=0 WHERE SU_ID=?", {su});
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE SUPPLIER_ISWORK(?)", {su}), "0");
    // An unknown supplier id also gives 0.
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE SUPPLIER_ISWORK(999)"), "0");

    for (const char* name : {"ООО Первая", "ООО Вторая"})
        db.Exec("EXECUTE PROCEDURE COMPANY_EDIT_PROC(?, '', '7701234567', 'директор', 'Петров', 'магазин')",
                {name});
    // Two calls leave one row holding the later name, so the procedure replaces the row instead of
    // adding one.
    EXPECT_EQ(db.Rows("SELECT COMPANY_NAME FROM COMPANY_INFO"), QStringList{"ООО Вторая"});
}

TEST(NewDatabase, WarehouseDocumentHelpers) {
    SchemaDb db(Layout::Current);
    db.Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_W, GOOD_EDIZM, GOOD_COUNTRY_CODE, "
            "GOOD_COUNT) "
            "VALUES (1, 'Сахар', 1, 'да', 'кг', '643', '2.000')");
    // The good was stored with GOOD_W 'да', and the procedure reports 1.
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE GOOD_IS_WEIGHT(1)"), "1");
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE DOC_STATUS_PROC(50, 1)"), "0|0");

    db.Exec("EXECUTE PROCEDURE GOODS_TEMP_EDIT(3, 1, 'Сахар', 'РОССИЯ', 'кг', '2.000')");
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE DOC_IS_EMPTY(0)"), "1"); // no counted quantity yet
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE DOC_IS_EMPTY(1)"), "0");
    db.Exec("UPDATE GOODS_TEMP SET G_DECLAR_NUMBER='1.500'");
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE DOC_IS_EMPTY(0)"), "0");

    const int doc =
        db.One("SELECT O_DID FROM DOC_GOODMOVE_SAVE_12(0, 0, NULL, '01.03.2026', 50, 1, 'Иванова', NULL)")
            .AsInt();
    // Once the document is saved, the status changes from "0|0" to "1|" followed by the document
    // id.
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE DOC_STATUS_PROC(50, 1)"), QString("1|%1").arg(doc));
    db.Exec("EXECUTE PROCEDURE GOODS_TEMP_CLEAR");
    db.Exec("EXECUTE PROCEDURE DOC_GOODMOVE_DRAG(?)", {doc});
    EXPECT_EQ(db.Rows("SELECT G_ID, G_NAME, G_COUNTRY, G_EDIZM, G_PRICE, G_DECLAR_NUMBER FROM GOODS_TEMP"),
              QStringList{"1|Сахар|РОССИЯ|кг|2.000|1.500"});

    db.One("SELECT O_DID FROM DOC_GOODMOVE_SAVE_12(1, 1, ?, '01.03.2026', 50, 1, 'Иванова', NULL)", {doc});
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE DOC_GOODMOVE_DELETE(?)", {doc}), "0"); // posted: refused
    // DOC_GOODMOVE_BACK_12 undoes the posting, after which the delete succeeds and removes the
    // detail rows.
    db.Exec("EXECUTE PROCEDURE DOC_GOODMOVE_BACK_12(?)", {doc});
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE DOC_GOODMOVE_DELETE(?)", {doc}), "1");
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM DOCUMENTS_DETAIL").AsInt(), 0);
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE DOC_STATUS_PROC(50, 1)"), "0|0");
}

TEST(NewDatabase, ChequeHeaderAndLinesProcedures) {
    SchemaDb db(Layout::Current);
    db.Exec("EXECUTE PROCEDURE GOODSCHECKSETTINGS_WRITE('ИП Петров', '', '', 'ул. Ленина, 1', 'А', 17)");
    EXPECT_EQ(db.Rows("SELECT * FROM GOODSCHECK_SETTINGS"), QStringList{"ИП Петров|||ул. Ленина, 1|А|17"});
    db.Exec("EXECUTE PROCEDURE GOODSCHECK_EDIT(2, 1, 11, '', 'Кефир', '80.00', '160.00', '2', 'шт')");
    db.Exec("EXECUTE PROCEDURE GOODSCHECK_EDIT(7, 2, 12, '', 'Хлеб', '50.00', '50.00', '1', 'шт')");
    // Of the two calls, only the one with mode 2 stored a line.
    EXPECT_EQ(db.Rows("SELECT NUMPOS, G_NAME, G_SUMM FROM GOODSCHECK"), QStringList{"1|Кефир|160.00"});
    // Mode 1 with NULL arguments clears every line of the cheque.
    db.Exec("EXECUTE PROCEDURE GOODSCHECK_EDIT(1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODSCHECK").AsInt(), 0);
    const int first = db.Call("EXECUTE PROCEDURE DOCUMENTS_ADD_RECORD").toInt();
    EXPECT_EQ(db.Call("EXECUTE PROCEDURE DOCUMENTS_ADD_RECORD").toInt(), first + 1);
    // Both records were created with DOC_TYPE NULL.
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM DOCUMENTS WHERE DOC_TYPE IS NULL").AsInt(), 2);
}

TEST(NewDatabase, ConnectFillsADatabaseCreatedElsewhereButLeavesAFilledOneAlone) {
    SchemaDb empty(Layout::Empty);
    // The database file exists with no schema, and the test disconnects so that the data module
    // opens it on its own.
    empty.Set().database.Disconnect();
    db::DatabaseSettings settings;
    settings.address = empty.Path();
    {
        // The scope destroys the first module before the second connection is made.
        db::TDataModule1 module(settings);
        ASSERT_TRUE(module.Connect());
        EXPECT_FALSE(db::IsEmptyDatabase(module.Main()));
        // The option written here must still be there after the second Connect.
        ASSERT_TRUE(module.SetOption("Port", "COM5"));
        auto& q = db::StatementAccess::Query(module.Main());
        q.SetSql("SELECT COUNT(*) FROM COUNTRIES");
        q.Open();
        EXPECT_EQ(q.Field(0).AsInt(), 253);
        q.Close();
    }
    db::TDataModule1 again(settings);
    ASSERT_TRUE(again.Connect());
    EXPECT_EQ(again.GetOption("Port"), "COM5");
    auto& q = db::StatementAccess::Query(again.Main());
    q.SetSql("SELECT COUNT(*) FROM COUNTRIES");
    q.Open();
    // The count is still 253, so the second Connect did not seed the countries again.
    EXPECT_EQ(q.Field(0).AsInt(), 253); // not seeded twice
}
