// The catalogue editor's reads and writes against a real database file.
#include "db/GoodsEditorStore.h"

#include "db/NameSearchStore.h"
#include "support/DataModuleFixture.h"

#include <gtest/gtest.h>

using namespace orkal;
using db::GoodWriteResult;

namespace {

// Gives each test a connected module; the helpers insert rows straight into GOODS so catalogues
// can be set up without the store under test.
class GoodsEditorStore : public orkal::testing::DataModuleFixture {
protected:
    db::ConnectionSet& Main() { return module->Main(); }

    // Groups are GOODS rows with GOOD_ISGOOD 0; parent 0 places a group at the top level.
    void Group(int id, const QString& name, int parent) {
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (?, ?, 0, ?)",
             {id, name, parent});
    }
    // Goods get GOOD_ISGOOD 1, kind "Т", VAT "1" and unit "шт" with number 0; the price is passed
    // as text.
    void Good(int id, const QString& name, int parent, const QString& price = "1.00") {
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_TYPE, "
             "GOOD_NALOG, GOOD_EDIZM, GOOD_EDIZM_FFD) VALUES (?, ?, ?, 1, ?, 'Т', '1', 'шт', 0)",
             {id, name, price, parent});
    }
    // A complete piece good, so each test changes only what it checks.
    static db::GoodFields Fields(int id, const QString& name) {
        db::GoodFields g;
        g.id = id;
        g.name = name;
        g.price = "12.50";
        g.weightFlag = "нет";
        g.kind = "Т";
        g.unitText = "шт";
        g.unit = 0;
        g.vat = "2";
        g.parentGroup = 0;
        g.countryCode = "643";
        g.markType = 0;
        return g;
    }
    // Makes the engine refuse one barcode, as a full disk or a broken connection would.
    void RefuseBarcode(const QString& code) {
        // The exception and trigger names are fixed, so this can be called only once per database.
        Exec("CREATE EXCEPTION E_TEST_REFUSED 'refused'");
        Exec(
            "CREATE TRIGGER T_TEST_REFUSE FOR GOODS_BARCODE BEFORE INSERT AS BEGIN IF (NEW.GOOD_BARCODE = '" +
            code + "') THEN EXCEPTION E_TEST_REFUSED; END");
    }
};

TEST_F(GoodsEditorStore, ANewGoodIsStoredWithItsBarcodesAndReadBackAsTyped) {
    Exec("INSERT INTO COUNTRIES (COUNTRY_CODE, COUNTRY_NAME) VALUES ('643', 'РОССИЯ')");
    // The quote, percent sign and underscore in the name must come back unchanged.
    db::GoodFields g = Fields(5, "Сок 'Яблоко' 100%_фреш");
    g.packCount = 6;
    // true marks a new good.
    ASSERT_EQ(db::SaveGood(Main(), g, true, {"4600000000017", "00123"}), GoodWriteResult::Saved);

    const auto row = db::ReadGoodListRow(module->Set2(), 5);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, g.name);
    EXPECT_EQ(row->price, "12.50");
    EXPECT_EQ(row->kind, "Т");
    EXPECT_EQ(row->unit, 0);
    EXPECT_EQ(row->unitShown, "шт");
    EXPECT_EQ(row->vat, "2");
    EXPECT_EQ(row->countryName, "РОССИЯ");
    EXPECT_EQ(row->packCount, 6);
    // Barcodes come back sorted, "00123" first, not in the order given.
    EXPECT_EQ(db::ReadGoodBarcodes(module->Set2(), 5), (std::vector<QString>{"00123", "4600000000017"}));

    // Changing replaces every barcode.
    g.name = "Сок";
    g.unit = 999; // not a unit: the grid shows no unit text
    // false saves a change to an existing good; its barcodes are replaced, not added to.
    ASSERT_EQ(db::SaveGood(Main(), g, false, {"4600000000024"}), GoodWriteResult::Saved);
    EXPECT_EQ(db::ReadGoodListRow(module->Set2(), 5)->unitShown, "");
    EXPECT_EQ(db::ReadGoodBarcodes(module->Set2(), 5), std::vector<QString>{"4600000000024"});
}

// Whatever fails, the catalogue must afterwards hold only good 1 and barcode 111. So neither the
// good row nor barcodes written earlier in the same call may remain.
TEST_F(GoodsEditorStore, AFailedWriteLeavesTheCatalogueAsItWas) {
    Good(1, "ХЛЕБ", 0);
    Exec("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (1, '111', '1')");
    RefuseBarcode("999");

    struct Case {
        const char* what;
        int id;
        bool isNew;
        std::vector<QString> barcodes;
        GoodWriteResult result;
    };
    // The first two cases fail on barcode "999" and report BarcodesFailed. The last two fail on
    // the good itself, a code already in use on insert or a missing row on change, and report
    // GoodFailed.
    const Case cases[] = {
        {"new good whose third barcode fails",
         2,
         true,
         {"222", "333", "999"},
         GoodWriteResult::BarcodesFailed},
        {"change whose barcode fails", 1, false, {"444", "999"}, GoodWriteResult::BarcodesFailed},
        {"new good with a code in use", 1, true, {"555"}, GoodWriteResult::GoodFailed},
        {"change of a good that is gone", 3, false, {"666"}, GoodWriteResult::GoodFailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db::SaveGood(Main(), Fields(c.id, "НОВОЕ"), c.isNew, c.barcodes), c.result) << c.what;
        EXPECT_EQ(Scalar("SELECT LIST(GOOD_ID || ':' || GOOD_NAME) FROM GOODS"), "1:ХЛЕБ") << c.what;
        EXPECT_EQ(Scalar("SELECT LIST(GOOD_ID || ':' || GOOD_BARCODE) FROM GOODS_BARCODE"), "1:111")
            << c.what;
    }
    // The set is usable after the failures.
    EXPECT_EQ(db::SaveGood(Main(), Fields(2, "НОВОЕ"), true, {"222"}), GoodWriteResult::Saved);
}

// The good whose id is passed is excluded from the search. A match needs the exact stored text, so
// "46" misses "0046". A string with SQL in it and a 42-character code both simply find nothing.
TEST_F(GoodsEditorStore, BarcodeOwnerIsAnotherGoodWithExactlyThatBarcode) {
    Good(1, "ХЛЕБ", 0);
    Good(2, "БАТОН", 0);
    Exec("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (1, '0046', '1')");
    const auto owner = db::FindBarcodeOwner(Main(), "0046", 2);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->id, 1);
    EXPECT_EQ(owner->name, "ХЛЕБ");
    EXPECT_FALSE(db::FindBarcodeOwner(Main(), "0046", 1));
    EXPECT_FALSE(db::FindBarcodeOwner(Main(), "46", 2)); // stored as typed, compared as typed
    EXPECT_FALSE(db::FindBarcodeOwner(Main(), "'0046' OR 1=1", 2));
    EXPECT_FALSE(db::FindBarcodeOwner(Main(), QString(40, u'0') + "46", 2)); // longer than any stored
}

// An empty catalogue gives 1. Otherwise the next code is one above the highest code of goods and
// groups alike, so group 7 and good 40 give 41 from both functions.
TEST_F(GoodsEditorStore, CodesOfferedForNewEntriesAreAboveEveryCodeInUse) {
    EXPECT_EQ(db::NextGoodId(Main()), 1);
    Group(7, "Группа", 0);
    Good(40, "ХЛЕБ", 7);
    EXPECT_EQ(db::NextGoodId(Main()), 41);
    EXPECT_EQ(db::NextGroupIdFromProcedure(Main()), 41);
}

TEST_F(GoodsEditorStore, DeletingAGoodTakesItsBarcodes) {
    Good(1, "ХЛЕБ", 0);
    Good(2, "БАТОН", 0);
    Exec("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (1, '11', '1')");
    Exec("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE, BARCODE_COEFF) VALUES (2, '22', '1')");
    ASSERT_TRUE(db::DeleteGood(Main(), 1));
    EXPECT_EQ(Scalar("SELECT LIST(GOOD_ID) FROM GOODS"), "2");
    EXPECT_EQ(Scalar("SELECT LIST(GOOD_BARCODE) FROM GOODS_BARCODE"), "22");
}

// Groups 10 > 11 > 12 form a chain and 13 stands alone. Saving an existing group with false
// renames it and can change its parent while it stays a group.
TEST_F(GoodsEditorStore, GroupsAreCreatedRenamedMovedAndDeletedOnlyWhenEmpty) {
    ASSERT_TRUE(db::SaveGroup(Main(), {10, "Молочное 'свежее'", 0}, true));
    ASSERT_TRUE(db::SaveGroup(Main(), {11, "Сыры", 10}, true));
    ASSERT_TRUE(db::SaveGroup(Main(), {12, "Твёрдые", 11}, true));
    ASSERT_TRUE(db::SaveGroup(Main(), {13, "Хлеб", 0}, true));
    EXPECT_FALSE(db::SaveGroup(Main(), {13, "Дубль", 0}, true)); // code in use

    ASSERT_TRUE(db::SaveGroup(Main(), {11, "Сыры и масло", 10}, false));
    const auto group = db::ReadGroup(Main(), 11);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name, "Сыры и масло");
    EXPECT_EQ(group->parent, 10);
    EXPECT_EQ(Scalar("SELECT GOOD_ISGOOD FROM GOODS WHERE GOOD_ID = 11"), "0");

    // The group itself comes first, then its descendants.
    EXPECT_EQ(db::GroupSubtree(Main(), 10), (std::vector<int>{10, 11, 12}));

    struct Move {
        int group, target;
        db::GroupMove result;
    };
    // A group cannot move into itself or below itself. Once 12 sits under 13, it is no longer
    // below 10, so the last move succeeds and leaves 10 under 12.
    const Move moves[] = {
        {10, 12, db::GroupMove::IntoOwnSubtree}, {10, 11, db::GroupMove::IntoOwnSubtree},
        {10, 10, db::GroupMove::IntoOwnSubtree}, {12, 13, db::GroupMove::Moved},
        {10, 12, db::GroupMove::Moved}, // no longer below it
    };
    for (const Move& m : moves)
        EXPECT_EQ(db::MoveGroup(Main(), m.group, m.target), m.result) << m.group << "→" << m.target;
    EXPECT_EQ(db::ReadGroup(Main(), 10)->parent, 12);
    EXPECT_EQ(db::ReadGroup(Main(), 12)->parent, 13);

    // GroupHasEntries counts direct children, goods or groups: 13 holds group 12. Group 11 is
    // empty once good 50 moves to the root (0).
    Good(50, "МАСЛО", 11);
    EXPECT_TRUE(db::GroupHasEntries(Main(), 11));
    EXPECT_TRUE(db::GroupHasEntries(Main(), 13)); // holds group 12
    ASSERT_TRUE(db::MoveEntry(Main(), 50, 0));
    EXPECT_EQ(Scalar("SELECT GOOD_PARENTGROUP FROM GOODS WHERE GOOD_ID = 50"), "0");
    EXPECT_FALSE(db::GroupHasEntries(Main(), 11));
    EXPECT_TRUE(db::GroupHasEntries(Main(), 10)); // holds group 11
    // Group 11 is empty by now, so it can be deleted.
    ASSERT_TRUE(db::DeleteEntry(Main(), 11));
    EXPECT_FALSE(db::ReadGroup(Main(), 11));
}

// Group 1 reaches goods 12, 10 and 11 through subgroups 2 and 3, but not 13 in group 4 or 14 at
// the root. The callback gets (done, total) after each good, and the groups themselves are left
// without a kind.
TEST_F(GoodsEditorStore, GroupWideChangeReachesSubgroupsOnlyAndTellsProgress) {
    Group(1, "Напитки", 0);
    Group(2, "Соки", 1);
    Group(3, "Нектары", 2);
    Group(4, "Хлеб", 0);
    Good(10, "Сок", 2);
    Good(11, "Нектар", 3);
    Good(12, "Вода", 1);
    Good(13, "Батон", 4);
    Good(14, "Соль", 0);

    db::GroupWideChange change;
    change.kind = "АТ";
    change.vat = 5;
    // The unit carries both its text and its number.
    change.unit = std::make_pair(QString("л"), 41);
    std::vector<std::pair<int, int>> progress;
    EXPECT_EQ(db::ApplyGroupWideChange(Main(), 1, change,
                                       [&](int done, int total) { progress.emplace_back(done, total); }),
              3);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    // "10АТ5л41" reads as good 10 with kind АТ, VAT 5, unit л and number 41; goods 13 and 14 keep
    // the helper's defaults.
    EXPECT_EQ(
        Scalar("SELECT LIST(GOOD_ID || GOOD_TYPE || GOOD_NALOG || GOOD_EDIZM || GOOD_EDIZM_FFD, ' ') FROM "
               "(SELECT * FROM GOODS WHERE GOOD_ISGOOD = 1 ORDER BY GOOD_ID)"),
        "10АТ5л41 11АТ5л41 12АТ5л41 13Т1шт0 14Т1шт0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GOODS WHERE GOOD_ISGOOD = 0 AND GOOD_TYPE IS NOT NULL"), "0");

    // Only the fields that are set get written, here just the mark type for group 3 and its good
    // 11.
    db::GroupWideChange marked;
    marked.markType = 2;
    EXPECT_EQ(db::ApplyGroupWideChange(Main(), 3, marked), 1);
    EXPECT_EQ(Scalar("SELECT LIST(GOOD_ID) FROM GOODS WHERE GOOD_MARKTYPE = 2"), "11");

    // Nothing chosen: nothing written.
    EXPECT_EQ(db::ApplyGroupWideChange(Main(), 1, {}), 0);
}

TEST_F(GoodsEditorStore, GroupWideChangeOfALargeGroupGoesInBlocksAndLeavesItsNeighboursAlone) {
    // Goods of two groups interleave by code, so each block's range of codes holds the other
    // group's goods too.
    Group(5, "Много", 0);
    Group(6, "Рядом", 0);
    // Codes 1000 to 11001 give 10002 goods: the even codes go to group 5 and the odd to group 6,
    // so (11000 − 1000) / 2 + 1 = 5001 each.
    Exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I <= 11001) DO BEGIN "
         "INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_TYPE, "
         "GOOD_NALOG) VALUES (:I, 'Товар', '1.00', 1, IIF(MOD(:I, 2) = 0, 5, 6), 'Т', '1'); I = I + 1; END "
         "END");
    db::GroupWideChange change;
    change.kind = "АТ";
    std::vector<std::pair<int, int>> progress;
    EXPECT_EQ(db::ApplyGroupWideChange(Main(), 5, change,
                                       [&](int done, int total) { progress.emplace_back(done, total); }),
              5001);
    // More than one report, each with more done than the last, ending at (5001, 5001).
    ASSERT_GT(progress.size(), 1u) << "the progress moves within the group";
    EXPECT_EQ(progress.back(), std::make_pair(5001, 5001));
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1].first, progress[i].first);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GOODS WHERE GOOD_PARENTGROUP = 5 AND GOOD_TYPE = 'АТ'"), "5001");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GOODS WHERE GOOD_PARENTGROUP = 6 AND GOOD_TYPE = 'АТ'"), "0");
}

// The trigger refuses only good 11.
TEST_F(GoodsEditorStore, GroupWideChangeIsAllOrNothing) {
    Group(1, "Напитки", 0);
    Group(2, "Соки", 1);
    Good(10, "Сок", 1);
    Good(11, "Нектар", 2);
    Exec("CREATE EXCEPTION E_TEST_REFUSED 'refused'");
    Exec("CREATE TRIGGER T_TEST_REFUSE FOR GOODS BEFORE UPDATE AS BEGIN IF (NEW.GOOD_ID = 11 AND "
         "NEW.GOOD_TYPE "
         "= 'У') THEN EXCEPTION E_TEST_REFUSED; END");
    db::GroupWideChange change;
    change.kind = "У";
    EXPECT_THROW(db::ApplyGroupWideChange(Main(), 1, change), platform::DbError);
    // Good 10, which the trigger allows, also keeps "Т", so the whole change was undone.
    EXPECT_EQ(Scalar("SELECT LIST(DISTINCT GOOD_TYPE) FROM GOODS WHERE GOOD_ISGOOD = 1"), "Т");
}

TEST_F(GoodsEditorStore, WeightPrefixesAreReplacedTogether) {
    // Saving replaces the whole set, reading returns it sorted, and an empty list clears it.
    ASSERT_EQ(db::SaveWeightPrefixes(Main(), {28, 21}), db::PrefixWriteResult::Saved);
    EXPECT_EQ(db::ReadWeightPrefixes(Main()), (std::vector<int>{21, 28}));
    ASSERT_EQ(db::SaveWeightPrefixes(Main(), {}), db::PrefixWriteResult::Saved);
    EXPECT_TRUE(db::ReadWeightPrefixes(Main()).empty());
}

TEST_F(GoodsEditorStore, ListRowsComeInTheOrderAskedAndTheNameFilterTakesTypedTextLiterally) {
    Group(100, "Молочное", 0);
    Good(1, "Молоко 10% жирности", 100, "80.00");
    Good(2, "Молоко 100 г", 100, "50.00");
    Good(3, "Кефир_1'л", 0, "70.00");
    Good(4, "Кефир11л", 0, "70.00");
    Good(5, "Молоко 10% жирности", 100, "9.00");
    std::vector<int> order;
    // Rows follow the order of the ids asked for; the unknown 77 is skipped.
    for (const auto& row : db::ReadGoodListRows(Main(), {5, 3, 77, 1}))
        order.push_back(row.id);
    EXPECT_EQ(order, (std::vector<int>{5, 3, 1}));

    struct Case {
        const char* text;
        db::NameMatch match;
        std::optional<int> group;
        std::vector<int> ids;
    };
    // "%", "_" and "'" are taken literally, so "10%" misses "Молоко 100 г" and "_1'" misses
    // "Кефир11л". The case of letters is ignored ("молоко"). Results come ordered by name, then
    // price.
    const Case cases[] = {
        {"10%", db::NameMatch::Contains, {}, {5, 1}}, // equal names by price: 9.00 before 80.00
        {"_1'", db::NameMatch::Contains, {}, {3}},
        {"кефир_", db::NameMatch::BeginsWith, {}, {3}},
        {"молоко", db::NameMatch::BeginsWith, 100, {5, 1, 2}},
        {"", db::NameMatch::Contains, 0, {4, 3}}, // the root alone: top level only
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::SearchGoodsByName(Main(), {c.text, c.match, c.group}), c.ids) << c.text;
}

} // namespace
