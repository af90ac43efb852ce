// The demo shop on a real database: what it holds and that its codes are valid.
#include "db/DemoCatalogue.h"

#include "SchemaDb.h"
#include "db/CashierPassword.h"
#include "db/DatabaseSetup.h"
#include "db/StatementAccess.h"
#include "db/uDataModule.h"
#include "shared/EanCheckDigit.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace orkal;
using orkal::testing::Layout;
using orkal::testing::SchemaDb;

// Valid 13- and 8-digit codes pass. A changed last digit, 12 digits, a letter among the digits and
// the empty string fail.
TEST(Ean, CheckDigits) {
    struct Case {
        const char* code;
        bool valid;
    } const cases[] = {
        {"4006381333931", true}, {"4600000000060", true}, {"96385074", true},       {"4006381333932", false},
        {"96385075", false},     {"400638133393", false}, {"40063813339a1", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shared::HasValidEanCheckDigit(c.code), c.valid) << c.code;
    // For 400638133393, the digits in odd places sum to 20 and those in even places to 23, which
    // times 3 gives 69. The total of 89 needs 1 to reach 90, so 1 is appended.
    EXPECT_EQ(shared::WithEanCheckDigit("400638133393"), "4006381333931");
    EXPECT_EQ(shared::WithEanCheckDigit("9638507"), "96385074");
}

TEST(DemoCatalogue, RealisticShopWithValidCodes) {
    SchemaDb db(Layout::Current);
    // The options ask for 400 goods; the summary also counts the groups and barcodes written,
    // which the queries below compare against.
    const db::DemoSummary s = db::FillDemoCatalogue(db.Set(), {400});
    EXPECT_EQ(s.goods, 400);
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS WHERE GOOD_ISGOOD=1").AsInt(), 400);
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS WHERE GOOD_ISGOOD=0").AsInt(), s.groups);
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS_BARCODE").AsInt(), s.barcodes);
    // More than 540 barcodes for 400 goods.
    EXPECT_GT(s.barcodes, 540); // about one and a half per good

    // Every good sits in a group three levels down, and nothing is orphaned.
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS G WHERE NOT EXISTS (SELECT 1 FROM GOODS P WHERE "
                     "P.GOOD_ID=G.GOOD_PARENTGROUP AND P.GOOD_ISGOOD=0) AND G.GOOD_PARENTGROUP<>0")
                  .AsInt(),
              0);
    // The recursive query walks down from the top-level groups; a maximum depth of 2 means three
    // levels.
    EXPECT_EQ(db.One("WITH RECURSIVE T AS (SELECT GOOD_ID, 0 AS DEPTH FROM GOODS WHERE GOOD_ISGOOD=0 AND "
                     "GOOD_PARENTGROUP=0 UNION ALL SELECT G.GOOD_ID, T.DEPTH+1 FROM GOODS G JOIN T ON "
                     "G.GOOD_PARENTGROUP=T.GOOD_ID WHERE G.GOOD_ISGOOD=0) SELECT MAX(DEPTH) FROM T")
                  .AsInt(),
              2);

    // Codes: valid EAN-8/13 for piece goods, unique, and short numeric scale codes for weighed goods.
    QSet<QString> seen;
    // Rows come back with their columns joined by '|', hence the split.
    for (const QString& row :
         db.Rows("SELECT TRIM(B.GOOD_BARCODE), G.GOOD_W, G.GOOD_EDIZM_FFD, G.GOOD_MARKTYPE "
                 "FROM GOODS_BARCODE B JOIN GOODS G ON G.GOOD_ID=B.GOOD_ID")) {
        const QStringList f = row.split('|');
        EXPECT_FALSE(seen.contains(f[0])) << f[0].toStdString();
        seen.insert(f[0]);
        // Five-character codes are scale codes: each must belong to a good flagged "да", with a
        // unit other than 0 and mark type 0. Every other code must carry a valid EAN check digit.
        if (f[0].size() == 5) {
            EXPECT_EQ(f[1], "да") << row.toStdString();
            EXPECT_NE(f[2], "0");
            EXPECT_EQ(f[3], "0");
        } else {
            EXPECT_TRUE(shared::HasValidEanCheckDigit(f[0])) << row.toStdString();
        }
    }
    EXPECT_GE(db.One("SELECT COUNT(*) FROM GOODS_BARCODE WHERE CHAR_LENGTH(TRIM(GOOD_BARCODE))=8").AsInt(),
              10);
    EXPECT_GE(db.One("SELECT COUNT(*) FROM GOODS_BARCODE WHERE CHAR_LENGTH(TRIM(GOOD_BARCODE))=5").AsInt(),
              50);
    // At least one good is marked, weighed and in unit 11 at once.
    EXPECT_GE(db.One("SELECT COUNT(*) FROM GOODS WHERE GOOD_MARKTYPE>0 AND GOOD_W='да' AND GOOD_EDIZM_FFD=11")
                  .AsInt(),
              1);

    // Variety the other windows need.
    EXPECT_GE(db.One("SELECT COUNT(DISTINCT GOOD_EDIZM_FFD) FROM GOODS WHERE GOOD_ISGOOD=1").AsInt(), 3);
    EXPECT_GE(db.One("SELECT COUNT(DISTINCT GOOD_NALOG) FROM GOODS WHERE GOOD_ISGOOD=1").AsInt(), 3);
    EXPECT_GE(db.One("SELECT COUNT(DISTINCT GOOD_MARKTYPE) FROM GOODS WHERE GOOD_MARKTYPE>0").AsInt(), 5);
    EXPECT_GE(db.One("SELECT COUNT(DISTINCT GOOD_COUNTRY_CODE) FROM GOODS").AsInt(), 3);
    EXPECT_GE(db.One("SELECT COUNT(DISTINCT GOOD_TYPE) FROM GOODS WHERE GOOD_ISGOOD=1").AsInt(), 3);
    EXPECT_EQ(
        db.One("SELECT COUNT(*) FROM GOODS G LEFT JOIN COUNTRIES C ON G.GOOD_COUNTRY_CODE=C.COUNTRY_CODE "
               "WHERE G.GOOD_COUNTRY_CODE IS NOT NULL AND C.COUNTRY_CODE IS NULL")
            .AsInt(),
        0);
    // Exactly three working suppliers and three buyers.
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM SUPPLIERS WHERE SU_SUPPLIER=1 AND SU_WORK=1").AsInt(), 3);
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM SUPPLIERS WHERE SU_BUYER=1").AsInt(), 3);

    // Cashiers log in with the printed passwords; only hashes are stored.
    const QStringList users =
        db.Rows("SELECT USER_FIO, USER_RIGHTS, USER_PASSWORD FROM USERS ORDER BY USER_ID");
    // Users come in id order: the admin first, whose password must match in exact case, then the
    // cashier, matched ignoring case. The cashier's plain password must appear nowhere in the
    // rows.
    ASSERT_EQ(users.size(), 2);
    EXPECT_TRUE(db::PasswordMatches(s.adminPassword, users[0].section('|', 2), db::LetterCase::Exact));
    EXPECT_TRUE(users[0].startsWith(s.adminName + "|админ|"));
    EXPECT_TRUE(db::PasswordMatches(s.cashierPassword, users[1].section('|', 2), db::LetterCase::Ignored));
    EXPECT_FALSE(users.join(' ').contains(s.cashierPassword));

    // The sample scale label finds its good the way the sales screen reads one.
    ASSERT_EQ(s.sampleWeightBarcode.size(), 13);
    // The label's first two digits must be a stored weight prefix, and digits three to seven the
    // good's code. The query below repeats the sales screen's conditions: weighed, unmarked, and a
    // numeric code under six characters whose integer value equals those five digits.
    EXPECT_TRUE(shared::HasValidEanCheckDigit(s.sampleWeightBarcode));
    EXPECT_EQ(
        db.One("SELECT PREF FROM BARCODE_WEIGHT_PREFIX WHERE PREF=?", {s.sampleWeightBarcode.left(2).toInt()})
            .AsString(),
        s.weightPrefix);
    const QString item = s.sampleWeightBarcode.mid(2, 5);
    EXPECT_EQ(
        db.One("SELECT COUNT(*) FROM GOODS JOIN GOODS_BARCODE ON GOODS.GOOD_ID=GOODS_BARCODE.GOOD_ID WHERE "
               "((UPPER(GOOD_W)='ДА' OR GOOD_W='1') AND (COALESCE(GOOD_MARKTYPE,0)=0)) AND "
               "(CHAR_LENGTH(TRIM(GOOD_BARCODE))<6) AND (TRIM(GOOD_BARCODE) SIMILAR TO '[[:DIGIT:]]*') AND "
               "(CAST(GOOD_BARCODE AS INTEGER) BETWEEN ? AND ?)",
               {item.toInt(), item.toInt()})
            .AsInt(),
        1);
    // Leading zeros are stripped from the stored codes before comparing, and exactly one must then
    // equal the sample barcode.
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS_BARCODE WHERE TRIM(LEADING '0' FROM GOOD_BARCODE)=?",
                     {s.sampleBarcode})
                  .AsInt(),
              1);
    // The marked milk is found by the GTIN of the demo DataMatrix, and by nothing else.
    EXPECT_EQ(s.sampleMarkedBarcode, QString::fromLatin1(db::kDemoMarkCode).mid(3, 13));
    // The GTIN is the 13 characters after the first three of the demo mark code, and only a good
    // of mark type 13 may hold it.
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS_BARCODE B JOIN GOODS G ON G.GOOD_ID=B.GOOD_ID "
                     "WHERE B.GOOD_BARCODE=? AND G.GOOD_MARKTYPE=13",
                     {s.sampleMarkedBarcode})
                  .AsInt(),
              1);

    // A catalogue that has goods is never overwritten.
    EXPECT_THROW(db::FillDemoCatalogue(db.Set(), {10}), platform::DbError);
    // The refused second fill left the 400 goods in place.
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM GOODS WHERE GOOD_ISGOOD=1").AsInt(), 400);
}

// A fresh database is created with forced writes on and 8192 page buffers. After FillDemoDatabase,
// a new ConnectionSet on the same file must again see forced writes and the 50 goods asked for.
TEST(DemoCatalogue, BulkWritesEndSynchronous) {
    orkal::testing::TempFolder tmp;
    db::DatabaseSettings settings;
    settings.address = tmp.File("DB/new.fdb");
    {
        // The scope closes the module before FillDemoDatabase opens its own connection.
        db::TDataModule1 module(settings);
        ASSERT_TRUE(module.Connect());
        EXPECT_TRUE(db::ForcedWrites(module.Main()));
        auto& q = db::StatementAccess::Query(module.Main());
        q.SetSql("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE");
        q.Open();
        EXPECT_EQ(q.Field(0).AsInt(), 8192);
        q.Close();
    }
    db::FillDemoDatabase(settings.ConnectParams(), {50});
    db::ConnectionSet set;
    set.SetParams(settings.ConnectParams());
    EXPECT_TRUE(db::ForcedWrites(set));
    auto& q = db::StatementAccess::Query(set);
    q.SetSql("SELECT COUNT(*) FROM GOODS WHERE GOOD_ISGOOD=1");
    q.Open();
    EXPECT_EQ(q.Field(0).AsInt(), 50);
}
