// The upper-cased name copy behind the "contains" search must find exactly what upper-casing
// every name finds, whoever writes the catalogue and whenever the database was made.
#include "db/NameSearchKey.h"

#include "SchemaDb.h"
#include "db/StatementAccess.h"
#include "db/UpgradeSchema.h"

#include <gtest/gtest.h>

using namespace orkal;
using orkal::testing::Layout;
using orkal::testing::SchemaDb;

namespace {

// Inserts directly into GOODS without any procedure, so the name key must follow plain inserts
// too. An isGood of 0 makes a group row, which the searches skip.
void AddGood(SchemaDb& db, int id, const QString& name, int isGood = 1) {
    db.Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_COUNT) VALUES (?, ?, ?, '0')",
            {id, name, isGood});
}

// Both helpers give "id|text" rows ordered by GOOD_ID, so they can be compared as whole lists. A
// NULL shows as "NULL".
QStringList KeyRows(SchemaDb& db) {
    return db.Rows("SELECT GOOD_ID, NAME_KEY FROM GOODS_NAME_KEY ORDER BY GOOD_ID");
}

QStringList UpperNames(SchemaDb& db) {
    return db.Rows("SELECT GOOD_ID, UPPER(GOOD_NAME) FROM GOODS ORDER BY GOOD_ID");
}

} // namespace

TEST(NameSearchKey, FollowsEveryChangeToTheCatalogue) {
    SchemaDb db(Layout::Current);
    AddGood(db, 1, "Молоко «Домик» 3,2%");
    AddGood(db, 2, "Ёжик в тумане, печенье");
    AddGood(db, 3, "Молочная продукция", 0);
    EXPECT_EQ(KeyRows(db),
              (QStringList{"1|МОЛОКО «ДОМИК» 3,2%", "2|ЁЖИК В ТУМАНЕ, ПЕЧЕНЬЕ", "3|МОЛОЧНАЯ ПРОДУКЦИЯ"}));

    // Four kinds of change: a rename, a change to another column, a new id (2 becomes 20), and a
    // NULL name. The key row must follow each one.
    db.Exec("UPDATE GOODS SET GOOD_NAME = 'Кефир 1%' WHERE GOOD_ID = 1");
    db.Exec("UPDATE GOODS SET GOOD_COUNT = '-2.500' WHERE GOOD_ID = 2");
    db.Exec("UPDATE GOODS SET GOOD_ID = 20 WHERE GOOD_ID = 2");
    db.Exec("UPDATE GOODS SET GOOD_NAME = NULL WHERE GOOD_ID = 3");
    EXPECT_EQ(KeyRows(db), UpperNames(db));
    // The order is numeric by GOOD_ID, so 3 comes before 20.
    EXPECT_EQ(KeyRows(db), (QStringList{"1|КЕФИР 1%", "3|NULL", "20|ЁЖИК В ТУМАНЕ, ПЕЧЕНЬЕ"}));

    // Goods are removed both by a plain DELETE and by the GOOD_DELETE procedure, and the key must
    // lose its rows either way.
    db.Exec("DELETE FROM GOODS WHERE GOOD_ID = 20");
    db.Exec("EXECUTE PROCEDURE GOOD_DELETE(1)");
    EXPECT_EQ(KeyRows(db), UpperNames(db));
}

TEST(NameSearchKey, ContainsSearchFindsWhatUpperCasingFinds) {
    SchemaDb db(Layout::Current);
    const char* const names[] = {"Молоко 10% «Домик»", "Молоко 10 процентов", "Сок_яблочный",
                                 "Сок яблочный",       "ёлочная игрушка",     "Ёлка",
                                 "Кабель ПВС 3x1,5",   "кабель-канал",        "Группа кабелей"};
    int id = 0;
    for (const char* name : names) {
        ++id;
        // Name 5, "ёлочная игрушка", is the group row, so "%ЁЛ%" finds only id 6, "Ёлка".
        AddGood(db, id, name, id == 5 ? 0 : 1); // one group row among them: never found
    }
    // The reference query upper-cases every GOODS name. ESCAPE '¤' turns "¤%" and "¤_" into
    // literal characters.
    const QString upperForm =
        "SELECT GOODS.GOOD_ID FROM GOODS WHERE GOOD_ISGOOD = 1 AND UPPER(GOOD_NAME) LIKE ? "
        "ESCAPE '¤' ORDER BY GOODS.GOOD_ID";
    // Uses the same filter and order as upperForm, so the two lists can be compared row by row.
    const QString keyForm =
        QString("SELECT GOODS.GOOD_ID FROM %1 WHERE GOOD_ISGOOD = 1 AND %2 ORDER BY GOODS.GOOD_ID")
            .arg(db::kNameKeyJoin, db::kNameKeyContains);
    // Patterns as the search builds them: upper-cased, "%" and "_" escaped with "¤".
    const char* const patterns[] = {"%МОЛОКО%", "%10¤%%", "%¤_%", "%ЁЛ%",
                                    "%КАБЕЛ%",  "%Ж%",    "%%",   "%НЕТ ТАКОГО%"};
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        // SCOPED_TRACE adds the pattern to any failure report.
        const QStringList expected = db.Rows(upperForm, {QString(pattern)});
        EXPECT_EQ(db.Rows(keyForm, {QString(pattern)}), expected);
    }
    // Only name 1 holds a literal "10%". Name 2 has "10" but no "%", so it shows that the escape
    // works.
    EXPECT_EQ(db.Rows(keyForm, {QString("%10¤%%")}), QStringList{"1"});
    // An unescaped "_" would match the space in "Сок яблочный" (4), but the escaped one finds only
    // "Сок_яблочный" (3).
    EXPECT_EQ(db.Rows(keyForm, {QString("%¤_%")}), QStringList{"3"});

    // The point of the key: the narrow copy is scanned, the wide goods are only fetched.
    auto& q = db::StatementAccess::Query(db.Set());
    q.Close();
    q.SetSql(keyForm);
    q.Open({QString("%МОЛОКО%")});
    // The plan must read GOODS_NAME_KEY in natural order and reach GOODS only through its primary
    // key index PK_GOODS.
    EXPECT_TRUE(q.Plan().contains("GOODS_NAME_KEY NATURAL, GOODS INDEX (PK_GOODS)"))
        << q.Plan().toStdString();
    q.Close();
}

TEST(NameSearchKey, AnUpgradedDatabaseGetsTheKeyOfItsGoodsOnce) {
    SchemaDb db(Layout::Prepared);
    AddGood(db, 7, "Хлеб Бородинский");
    AddGood(db, 8, "Батон нарезной");
    ASSERT_FALSE(db.HasTable(db::kNameKeyTable));

    const db::UpgradeReport first = db::RunUpgrade(db.Set());
    EXPECT_TRUE(first.extras.contains(db::kNameKeyTable));
    EXPECT_EQ(KeyRows(db), (QStringList{"7|ХЛЕБ БОРОДИНСКИЙ", "8|БАТОН НАРЕЗНОЙ"}));

    AddGood(db, 9, "Сушки");
    // Good 9 is added after the first upgrade. The second run no longer reports the table, yet the
    // key still matches every name, 9 included.
    const db::UpgradeReport second = db::RunUpgrade(db.Set());
    EXPECT_FALSE(second.extras.contains(db::kNameKeyTable));
    EXPECT_EQ(KeyRows(db), UpperNames(db));
}
