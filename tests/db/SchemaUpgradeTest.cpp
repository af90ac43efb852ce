// The upgrade on databases built by hand: the prepared layout, and older shapes of its objects.
#include "SchemaDb.h"
#include "db/UpgradeSchema.h"

#include <gtest/gtest.h>

using namespace orkal;
using orkal::testing::Layout;
using orkal::testing::SchemaDb;

namespace {

// Joins the report's error texts one per line, so a failed expectation prints the message of every
// failed step and not just their numbers.
std::string Errors(const db::UpgradeReport& r) {
    return r.errors.join("\n").toStdString();
}

// Everything the upgrade adds or creates, by kind.
const char* const kAddedColumns[][2] = {
    {"DOCUMENTS", "DOC_GC_NUMBER"},
    {"DOCUMENTS", "DOC_GC_PREFNUMBER"},
    {"DOCUMENTS", "DOC_SNO"},
    {"DOCUMENTS_DETAIL", "DD_GTIN"},
    {"DOCUMENTS_DETAIL", "DD_SERIAL_GTIN"},
    {"DOCUMENTS_DETAIL", "DD_DM_FULL"},
    {"DOCUMENTS_DETAIL", "DD_MARKTYPE"},
    {"DOCUMENTS_DETAIL", "DD_GOOD_EDIZM"},
    {"DOCUMENTS_DETAIL", "DD_TAXRATE"},
    {"DOCUMENTS_DETAIL", "DD_COUNTRY_CODE"},
    {"DOCUMENTS_DETAIL", "DD_FRACTIONAL_COUNT"},
    {"GOODS_TEMP", "G_BARCODE"},
    {"GOODS_TEMP", "G_RECORD_ID"},
    {"GOODS", "GOOD_EDIZM_FFD"},
    {"GOODS", "GOOD_PACKCOUNT"},
    {"SUPPLIERS", "SU_MOBILTEL"},
    {"SUPPLIERS", "SU_SUPPLIER"},
    {"SUPPLIERS", "SU_BUYER"},
    {"SUPPLIERS", "SU_LOYALTYPROG"},
    {"COMPANY_INFO", "COMPANY_OGRN"},
    {"COMPANY_INFO", "COMPANY_TEL"},
};
// These lists check objects by name only: a table that exists with the wrong columns still passes
// here, and column shapes are covered by the tests further down.
const char* const kCreatedTables[] = {"GOODSCHECK_SETTINGS",  "MARKCODESOLD", "GOODSCHECK", "OPTIONS",
                                      "QUANTITYMEASURESUSED", "CDN_UPDATE",   "CDN_AREAS",  "MARKTYPEUSED"};
const char* const kCreatedProcedures[] = {"DOC_DETAIL_WRITE_PROC",
                                          "GOOD_DATA",
                                          "GOODSCHECKSETTINGS_WRITE",
                                          "DOCUMENTS_ADD_RECORD",
                                          "GOODSCHECK_EDIT",
                                          "GOODS_TEMP_ADDRECORD",
                                          "DOC_WRITE",
                                          "DOC_DETAIL_WRITE",
                                          "GOOD_IS_WEIGHT_12",
                                          "DOC_GOODMOVE_SAVE_12",
                                          "DOC_GOODMOVE_BACK_12",
                                          "CDNAREAS_UPDATE"};

} // namespace

// A database with only the core layout must get every listed column, table and procedure, plus the
// two generators and two triggers, from a single call.
TEST(SchemaUpgrade, PreparedDatabaseGetsEveryObjectInOneRun) {
    SchemaDb db(Layout::Prepared);
    const auto report = db::RunUpgrade(db.Set());
    // result and failed are checked separately because result follows only the last step (see
    // FailedStepsAreRolledBackAndTheRestRuns), so a true result alone does not prove that no step
    // failed.
    EXPECT_TRUE(report.result);
    EXPECT_TRUE(report.failed.empty()) << Errors(report);

    for (const auto& c : kAddedColumns)
        EXPECT_TRUE(db.HasColumn(c[0], c[1])) << c[0] << "." << c[1];
    for (const char* t : kCreatedTables)
        EXPECT_TRUE(db.HasTable(t)) << t;
    for (const char* p : kCreatedProcedures)
        EXPECT_TRUE(db.HasProcedure(p)) << p;
    // Firebird pads names in its system tables with spaces, so TRIM is needed for an exact match,
    // and ORDER BY 1 fixes the order the expected list is written in.
    EXPECT_EQ(db.Rows("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN "
                      "('GEN_RECORD_ID', 'GEN_CDNQUERY_ID') ORDER BY 1"),
              QStringList({"GEN_CDNQUERY_ID", "GEN_RECORD_ID"}));
    EXPECT_EQ(db.Rows("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN "
                      "('GOODS_TEMP_BI', 'CDN_UPDATE_BI') ORDER BY 1"),
              QStringList({"CDN_UPDATE_BI", "GOODS_TEMP_BI"}));
    // Fifteen inputs is the current shape of the sale-line writer;
    // SaleLineWriterIsReplacedUnlessItHasFifteenInputs relies on this count to tell old from new.
    EXPECT_EQ(db.One("SELECT RDB$PROCEDURE_INPUTS FROM RDB$PROCEDURES WHERE "
                     "RDB$PROCEDURE_NAME='DOC_DETAIL_WRITE_PROC'")
                  .AsInt(),
              15);
    // Eight outputs match the eight fields that ReceiptHeaderLineAndGoodDataProcedures reads back
    // from GOOD_DATA.
    EXPECT_EQ(db.One("SELECT RDB$PROCEDURE_OUTPUTS FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME='GOOD_DATA'")
                  .AsInt(),
              8);
}

TEST(SchemaUpgrade, SecondRunChangesOnlyTheThreeStatementsThatAlwaysRun) {
    SchemaDb db(Layout::Prepared);
    // ASSERT stops here if the first run failed, so the second run is never measured on a
    // half-upgraded database.
    ASSERT_TRUE(db::RunUpgrade(db.Set()).failed.empty());
    // With SU_WORK=1 this row shows whether the supplier conversion runs again: it maps SU_WORK 1
    // to 0 (see SevenColumnSuppliersAreConvertedOnce), so a repeated conversion would turn "1|1"
    // into "0|1".
    db.Exec("INSERT INTO SUPPLIERS (SU_NAMEFULL, SU_WORK, SU_SUPPLIER) VALUES ('ООО Ромашка', 1, 1)");

    const auto second = db::RunUpgrade(db.Set());
    EXPECT_TRUE(second.result);
    EXPECT_TRUE(second.failed.empty()) << Errors(second);
    // changed is compared as an ordered vector, so the report must list exactly these step numbers
    // in this order and no others.
    EXPECT_EQ(second.changed, (std::vector<int>{21, 24, 32}));
    EXPECT_TRUE(second.extras.isEmpty()) << second.extras.join(",").toStdString();
    EXPECT_EQ(db.Rows("SELECT SU_WORK, SU_SUPPLIER FROM SUPPLIERS"), QStringList{"1|1"});
}

// A database as a first start leaves it reports the same three changed steps as an upgraded one,
// so those steps report a change even when nothing is missing.
TEST(SchemaUpgrade, NewDatabaseNeedsNothingMore) {
    SchemaDb db(Layout::Current);
    const auto report = db::RunUpgrade(db.Set());
    EXPECT_TRUE(report.failed.empty()) << Errors(report);
    EXPECT_EQ(report.changed, (std::vector<int>{21, 24, 32}));
    EXPECT_TRUE(report.extras.isEmpty());
}

TEST(SchemaUpgrade, AnIndexNoLongerUsedIsDroppedOnce) {
    SchemaDb db(Layout::Current);
    // The upgrade reports a dropped index in extras with a leading "-".
    db.Exec("CREATE INDEX IDX_GOODS_BARCODE_CODE ON GOODS_BARCODE (GOOD_BARCODE)");
    const auto first = db::RunUpgrade(db.Set());
    EXPECT_EQ(first.extras, QStringList{"-IDX_GOODS_BARCODE_CODE"});
    EXPECT_EQ(
        db.One("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_GOODS_BARCODE_CODE'").AsInt(),
        0);
    // Once the index is gone, the next run has nothing to report.
    EXPECT_TRUE(db::RunUpgrade(db.Set()).extras.isEmpty());
}

TEST(SchemaUpgrade, SevenColumnSuppliersAreConvertedOnce) {
    SchemaDb db(Layout::Prepared);
    // NULL, 0 and 1 in SU_WORK each go through a different case of the conversion.
    db.Exec("INSERT INTO SUPPLIERS (SU_ID, SU_NAMEFULL, SU_WORK) VALUES (1, 'пусто', NULL)");
    db.Exec("INSERT INTO SUPPLIERS (SU_ID, SU_NAMEFULL, SU_WORK) VALUES (2, 'ноль', 0)");
    db.Exec("INSERT INTO SUPPLIERS (SU_ID, SU_NAMEFULL, SU_WORK) VALUES (3, 'один', 1)");

    ASSERT_TRUE(db::RunUpgrade(db.Set()).failed.empty());
    // Traced from the inserts: SU_WORK NULL and 0 both become 1, and 1 becomes 0. SU_SUPPLIER is
    // set to 1 on every row, and SU_BUYER stays NULL.
    const QStringList converted = {"1|1|1|NULL", "2|1|1|NULL", "3|0|1|NULL"};
    EXPECT_EQ(db.Rows("SELECT SU_ID, SU_WORK, SU_SUPPLIER, SU_BUYER FROM SUPPLIERS ORDER BY SU_ID"),
              converted);
    // Eleven fields after the four added columns means the prepared SUPPLIERS table starts with
    // seven.
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='SUPPLIERS'").AsInt(),
              11);

    // A second run must leave the converted values alone; running the conversion again would
    // invert SU_WORK once more.
    ASSERT_TRUE(db::RunUpgrade(db.Set()).failed.empty());
    EXPECT_EQ(db.Rows("SELECT SU_ID, SU_WORK, SU_SUPPLIER, SU_BUYER FROM SUPPLIERS ORDER BY SU_ID"),
              converted);
}

TEST(SchemaUpgrade, ElevenColumnSuppliersAreLeftAlone) {
    SchemaDb db(Layout::Prepared);
    // These four columns bring SUPPLIERS to eleven fields before the upgrade runs.
    db.Exec(
        "ALTER TABLE SUPPLIERS ADD SU_MOBILTEL VARCHAR(10), ADD SU_SUPPLIER SMALLINT, ADD SU_BUYER SMALLINT, "
        "ADD SU_LOYALTYPROG SMALLINT");
    db.Exec("INSERT INTO SUPPLIERS (SU_ID, SU_WORK, SU_SUPPLIER, SU_BUYER) VALUES (1, NULL, NULL, 1)");
    db.Exec("INSERT INTO SUPPLIERS (SU_ID, SU_WORK, SU_SUPPLIER, SU_BUYER) VALUES (2, 0, 1, NULL)");
    db.Exec("INSERT INTO SUPPLIERS (SU_ID, SU_WORK, SU_SUPPLIER, SU_BUYER) VALUES (3, 1, 0, 0)");

    const auto report = db::RunUpgrade(db.Set());
    EXPECT_TRUE(report.failed.empty()) << Errors(report);
    // Step 20 must not be among the changed steps. The rows below keep their exact values,
    // including the NULL SU_WORK that the seven-column conversion would turn into 1.
    EXPECT_EQ(std::count(report.changed.begin(), report.changed.end(), 20), 0);
    EXPECT_EQ(db.Rows("SELECT SU_ID, SU_WORK, SU_SUPPLIER, SU_BUYER FROM SUPPLIERS ORDER BY SU_ID"),
              QStringList({"1|NULL|NULL|1", "2|0|1|NULL", "3|1|0|0"}));
}

TEST(SchemaUpgrade, CompanyRowAndCounterpartiesKeepTheirValuesWhenTheColumnsAreAdded) {
    SchemaDb db(Layout::Prepared);
    db.Exec(
        "INSERT INTO COMPANY_INFO (COMPANY_NAME, COMPANY_FULLNAME, COMPANY_INN, SALESPOINT_INFO, BOSS_FIO, "
        "BOSS_POST) VALUES ('Ромашка', 'ООО Ромашка', '7701000001', 'ул. Садовая', 'Иванов', 'Директор')");
    db.Exec(
        "INSERT INTO SUPPLIERS (SU_ID, SU_NAMEFULL, SU_NAMESHORT, SU_INN, SU_CONTACTS, SU_PERSON, SU_WORK) "
        "VALUES (7, 'ООО Сад', 'Сад', '7702000002', 'тел. 1', 'Петров', NULL)");

    const auto report = db::RunUpgrade(db.Set());
    EXPECT_TRUE(report.failed.empty()) << Errors(report);
    // Step 44 must report exactly one change on this database.
    EXPECT_EQ(std::count(report.changed.begin(), report.changed.end(), 44), 1);
    EXPECT_EQ(
        db.Rows("SELECT COMPANY_NAME, COMPANY_FULLNAME, COMPANY_INN, SALESPOINT_INFO, BOSS_FIO, BOSS_POST, "
                "COMPANY_OGRN, COMPANY_TEL FROM COMPANY_INFO"),
        QStringList{"Ромашка|ООО Ромашка|7701000001|ул. Садовая|Иванов|Директор|NULL|NULL"});
    // The supplier row goes through the seven-column conversion (SU_WORK NULL becomes 1,
    // SU_SUPPLIER becomes 1), while the text columns keep their values.
    EXPECT_EQ(db.Rows("SELECT SU_ID, SU_NAMEFULL, SU_NAMESHORT, SU_INN, SU_CONTACTS, SU_PERSON, SU_WORK, "
                      "SU_SUPPLIER FROM SUPPLIERS"),
              QStringList{"7|ООО Сад|Сад|7702000002|тел. 1|Петров|1|1"});

    // A database that has one of the two columns gets the other.
    SchemaDb half(Layout::Prepared);
    // With COMPANY_TEL already present, the upgrade must still add COMPANY_OGRN without failing on
    // the column that exists.
    half.Exec("ALTER TABLE COMPANY_INFO ADD COMPANY_TEL VARCHAR(100)");
    ASSERT_TRUE(db::RunUpgrade(half.Set()).failed.empty());
    EXPECT_TRUE(half.HasColumn("COMPANY_INFO", "COMPANY_OGRN"));
    EXPECT_TRUE(half.HasColumn("COMPANY_INFO", "COMPANY_TEL"));
}

TEST(SchemaUpgrade, OptionValueIsWidenedOnlyFromAShorterVarchar) {
    struct Case {
        const char* existing; // the table as found, or nullptr when missing
        int type;             // RDB$FIELD_TYPE after the upgrade
        int length;
    } const cases[] = {
        {"CREATE TABLE OPTIONS (OPTION_NAME VARCHAR(30), OPTION_VALUE VARCHAR(30))", 37, 50},
        {"CREATE TABLE OPTIONS (OPTION_NAME VARCHAR(30), OPTION_VALUE VARCHAR(80))", 37, 80},
        {"CREATE TABLE OPTIONS (OPTION_NAME VARCHAR(30), OPTION_VALUE CHAR(20))", 14, 20},
        {nullptr, 37, 50},
    };
    // Each case gets its own fresh database, so an OPTIONS table left by one case cannot affect
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing ? c.existing : "no OPTIONS table");
        SchemaDb db(Layout::Prepared);
        // When the table already exists, a stored value proves that changing its type keeps the
        // data.
        if (c.existing) {
            db.Exec(c.existing);
            db.Exec("INSERT INTO OPTIONS VALUES ('Port', 'COM3')");
        }
        ASSERT_TRUE(db::RunUpgrade(db.Set()).failed.empty());
        // The relation field is joined to its domain in RDB$FIELDS to read the type code and
        // character length. VARCHAR(30) grows to 50, VARCHAR(80) is not shortened, CHAR(20) keeps
        // its type and length, and a missing table is created with length 50.
        EXPECT_EQ(db.Rows("SELECT F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                          "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                          "WHERE RF.RDB$RELATION_NAME='OPTIONS' AND RF.RDB$FIELD_NAME='OPTION_VALUE'"),
                  QStringList{QString("%1|%2").arg(c.type).arg(c.length)});
        // TRIM is needed because the CHAR(20) case pads 'COM3' with spaces.
        if (c.existing) {
            EXPECT_EQ(db.One("SELECT TRIM(OPTION_VALUE) FROM OPTIONS WHERE OPTION_NAME='Port'").AsString(),
                      "COM3");
        }
    }
}

TEST(SchemaUpgrade, SaleLineWriterIsReplacedUnlessItHasFifteenInputs) {
    const QString inputs14 =
        "I_DOC_ID INTEGER, I_GOOD_ID INTEGER, I_GOOD_NAME VARCHAR(80), I_GOOD_TYPE VARCHAR(5), "
        "I_GOOD_PRICE_MAIN VARCHAR(10), I_GOOD_PRICE_CURRENT VARCHAR(10), I_GOOD_COUNT VARCHAR(10), "
        "I_GOOD_EDIZM SMALLINT, I_GOOD_PAYTYPE INTEGER, I_CHECKTYPE INTEGER, I_DECLAR VARCHAR(32), "
        "I_GTIN VARCHAR(14), I_SERIAL_GTIN VARCHAR(14), I_DM_FULL VARCHAR(150)";
    struct Case {
        QString inputs;
        bool replaced;
    } const cases[] = {{inputs14, true}, {inputs14 + ", I_MARKTYPE SMALLINT", false}};
    for (const Case& c : cases) {
        // The comma count plus one gives the number of inputs, 14 or 15, as the trace label.
        SCOPED_TRACE(c.inputs.count(',') + 1);
        SchemaDb db(Layout::Prepared);
        // An older writer whose body is recognisable by its comment.
        db.Exec("CREATE PROCEDURE DOC_DETAIL_WRITE_PROC (" + c.inputs + ") AS BEGIN /* old body */ END");
        const auto report = db::RunUpgrade(db.Set());
        EXPECT_TRUE(report.failed.empty()) << Errors(report);
        // Step 12 counts as changed only when it replaced the fourteen-input writer.
        EXPECT_EQ(std::count(report.changed.begin(), report.changed.end(), 12), c.replaced ? 1 : 0);
        const QString source = db.One("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE "
                                      "RDB$PROCEDURE_NAME='DOC_DETAIL_WRITE_PROC'")
                                   .AsString();
        EXPECT_EQ(source.contains("old body"), !c.replaced);
        // Either way the writer ends up with fifteen inputs: replaced in the first case, kept in
        // the second.
        EXPECT_EQ(db.One("SELECT RDB$PROCEDURE_INPUTS FROM RDB$PROCEDURES WHERE "
                         "RDB$PROCEDURE_NAME='DOC_DETAIL_WRITE_PROC'")
                      .AsInt(),
                  15);
    }
}

TEST(SchemaUpgrade, ScratchListIsEmptiedAndNumberedFromOneAgain) {
    SchemaDb db(Layout::Current);
    // The first argument runs 0 to 2 while G_RECORD_ID comes out 1 to 3, so the record number is
    // assigned by the database and not taken from the call.
    for (int i = 0; i < 3; ++i)
        db.Exec("EXECUTE PROCEDURE GOODS_TEMP_ADDRECORD(?, 'товар', '1.00', 'шт', NULL, NULL, NULL)", {i});
    EXPECT_EQ(db.Rows("SELECT G_RECORD_ID FROM GOODS_TEMP ORDER BY 1"), QStringList({"1", "2", "3"}));

    ASSERT_TRUE(db::RunUpgrade(db.Set()).failed.empty());
    // The upgrade empties the scratch list.
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS_TEMP").AsInt(), 0);
    db.Exec("EXECUTE PROCEDURE GOODS_TEMP_ADDRECORD(7, 'товар', '1.00', 'шт', NULL, NULL, NULL)");
    // The first row added after the upgrade is numbered 1 again, so the numbering restarts along
    // with the emptied table.
    EXPECT_EQ(db.One("SELECT G_RECORD_ID FROM GOODS_TEMP").AsInt(), 1);
}

TEST(SchemaUpgrade, FailedStepsAreRolledBackAndTheRestRuns) {
    // An older database without documents, and with a host table of another shape that the
    // host-list procedure cannot be compiled against.
    SchemaDb db(Layout::Empty);
    // This GOODS table has another shape than the current one; the test's own comment ties it to
    // the procedure that cannot be compiled.
    db.Exec(
        "CREATE TABLE GOODS (GOOD_ID INTEGER NOT NULL PRIMARY KEY, GOOD_NAME VARCHAR(80), GOOD_W VARCHAR(3), "
        "GOOD_COUNT VARCHAR(15), GOOD_PRICE VARCHAR(10), GOOD_TYPE VARCHAR(5), GOOD_EDIZM VARCHAR(10), "
        "GOOD_NALOG VARCHAR(8), GOOD_ISGOOD INTEGER, GOOD_PARENTGROUP INTEGER, GOOD_COUNTRY_CODE VARCHAR(3), "
        "GOOD_MARKTYPE SMALLINT)");
    db.Exec("CREATE TABLE DOCUMENTS_DETAIL (DD_DOC_ID INTEGER, DD_GOOD_ID INTEGER, DD_GOOD_NAME VARCHAR(80), "
            "DD_GOOD_TYPE VARCHAR(5), DD_GOOD_PRICE_MAIN VARCHAR(10), DD_GOOD_PRICE_CURRENT VARCHAR(10), "
            "DD_GOOD_COUNT VARCHAR(10), DD_GOOD_PAYTYPE INTEGER, DD_DECLARE_NUMBER VARCHAR(32))");
    db.Exec("CREATE TABLE GOODS_TEMP (G_ID INTEGER, G_NAME VARCHAR(80), G_PRICE VARCHAR(10), G_EDIZM "
            "VARCHAR(10), "
            "G_COUNTRY VARCHAR(32), G_DECLAR_NUMBER VARCHAR(32))");
    db.Exec("CREATE TABLE CDN_UPDATE (ID_RECORD INTEGER NOT NULL PRIMARY KEY, TIMEUPDATE TIMESTAMP)");
    db.Exec("CREATE TABLE CDN_AREAS (ID_UPDATE INTEGER, CDN_NAME VARCHAR(50))");

    QStringList shown;
    // The callback collects every text the upgrade shows, so the test can count what the user
    // would see.
    const auto report = db::RunUpgrade(db.Set(), {[&](const QString& text) { shown << text; }});
    // Exactly these steps fail and are rolled back; every other step must succeed on this
    // hand-built layout.
    EXPECT_EQ(report.failed, (std::vector<int>{1, 2, 3, 17, 31, 34, 35, 40})) << Errors(report);
    // Eight steps fail, yet only one "Error" text is shown.
    EXPECT_EQ(shown, QStringList{"Error"});
    // result is true here despite eight failures, because it follows only the outcome of the last
    // step.
    EXPECT_TRUE(report.result); // the last step decides
    EXPECT_FALSE(db.HasProcedure("CDNAREAS_UPDATE"));
    // Steps after the failures did their work.
    EXPECT_TRUE(db.HasColumn("DOCUMENTS_DETAIL", "DD_GTIN"));
    EXPECT_TRUE(db.HasTable("OPTIONS"));
    EXPECT_TRUE(db.HasTable("MARKTYPEUSED"));
    EXPECT_TRUE(db.HasProcedure("GOOD_IS_WEIGHT_12"));
}

TEST(SchemaUpgrade, ResultIsFalseWhenTheLastStepFails) {
    SchemaDb db(Layout::Prepared);
    // A procedure holds the name, so the table cannot be created.
    db.Exec("CREATE PROCEDURE MARKTYPEUSED AS BEGIN END");
    const auto report = db::RunUpgrade(db.Set());
    EXPECT_FALSE(report.result);
    // Step 41 is the only failure, and it alone makes result false.
    EXPECT_EQ(report.failed, std::vector<int>{41});
}

TEST(SchemaUpgrade, NarrowTextColumnsOfOlderDatabasesAreWidened) {
    // An older layout with a plain-text password column, short serials and short country names.
    SchemaDb db(Layout::Empty);
    // Plain-text passwords fit in VARCHAR(20) here; the upgrade widens the column and reports it
    // in extras.
    db.Exec("CREATE TABLE USERS (USER_ID INTEGER, USER_FIO VARCHAR(50), USER_PASSWORD VARCHAR(20))");
    db.Exec("CREATE TABLE GOODS_TEMP (G_ID INTEGER, G_NAME VARCHAR(80), G_PRICE VARCHAR(10), G_EDIZM "
            "VARCHAR(10), "
            "G_COUNTRY VARCHAR(32), G_DECLAR_NUMBER VARCHAR(32))");
    db.Exec("CREATE TABLE DOCUMENTS_DETAIL (DD_DOC_ID INTEGER, DD_GOOD_ID INTEGER, DD_GOOD_NAME VARCHAR(80), "
            "DD_SERIAL_GTIN VARCHAR(14), DD_GOOD_PRICE_MAIN CHAR(10))");
    db.Exec("INSERT INTO USERS VALUES (1, 'Иванова', '1234')");

    const auto report = db::RunUpgrade(db.Set());
    EXPECT_TRUE(report.extras.contains("USERS.USER_PASSWORD"));
    const QString lengths =
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
        "F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
        "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$FIELD_NAME IN ('USER_PASSWORD', "
        "'G_COUNTRY', 'DD_SERIAL_GTIN', 'DD_GOOD_PRICE_MAIN') ORDER BY 1";
    // Traced: USER_PASSWORD grows from 20 to 200, G_COUNTRY from 32 to 100, and DD_SERIAL_GTIN
    // from 14 to 20. The CHAR(10) price column keeps its type code and length, so only varchar
    // columns are widened.
    EXPECT_EQ(db.Rows(lengths), QStringList({"DOCUMENTS_DETAIL.DD_GOOD_PRICE_MAIN|14|10",
                                             "DOCUMENTS_DETAIL.DD_SERIAL_GTIN|37|20",
                                             "GOODS_TEMP.G_COUNTRY|37|100", "USERS.USER_PASSWORD|37|200"}));
    // Widening keeps the stored password value.
    EXPECT_EQ(db.One("SELECT USER_PASSWORD FROM USERS").AsString(), "1234");

    // The scratch list takes the longest country name of the classifier.
    const QString longest = "СОЕДИНЕННОЕ КОРОЛЕВСТВО ВЕЛИКОБРИТАНИИ И СЕВЕРНОЙ ИРЛАНДИИ";
    // This name is longer than the old VARCHAR(32), so it is stored whole only after the widening,
    // passing through GOODS_TEMP_ADDRECORD's country parameter.
    db.Exec("EXECUTE PROCEDURE GOODS_TEMP_ADDRECORD(1, 'Чай', '100.00', 'шт', ?, NULL, NULL)", {longest});
    EXPECT_EQ(db.One("SELECT G_COUNTRY FROM GOODS_TEMP").AsString(), longest);
}
