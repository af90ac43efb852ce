// Lookups over the catalogue on a real database: VAT and parent group of a good, the group tree.
#include "db/CatalogueLookups.h"

#include "SchemaDb.h"
#include "db/CodeTables.h"
#include "db/GroupTree.h"
#include "db/uDataModule.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace orkal;
using orkal::testing::Layout;
using orkal::testing::SchemaDb;

namespace {

// Works on a database with the current layout. Entry inserts one GOODS row, and its VAT column is
// null unless a value is given.
class Catalogue : public ::testing::Test {
protected:
    SchemaDb db{Layout::Current};

    void Entry(int id, const QString& name, int isGood, int parent, platform::DbParam vat = nullptr) {
        db.Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_NALOG) VALUES "
                "(?, ?, ?, ?, ?)",
                {id, name, isGood, parent, vat});
    }

    // The tree as "name(id)" lines indented by depth, in display order.
    static QStringList Shape(QTreeWidget& tree) {
        // Walks the items in display order. Depth is counted through parent links, two blanks per
        // level, so Воды under Напитки under the root becomes "    Воды(4)".
        QStringList lines;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            int depth = 0;
            for (auto* p = (*it)->parent(); p; p = p->parent())
                ++depth;
            lines << QString(depth * 2, ' ') + (*it)->text(0) + QString("(%1)").arg(db::GroupIdOf(*it));
        }
        return lines;
    }
};

} // namespace

TEST_F(Catalogue, VatNumberOfAGood) {
    Entry(1, "a", 1, 0, "1");
    Entry(2, "b", 1, 0, nullptr);
    Entry(3, "c", 1, 0, "");
    Entry(4, "d", 1, 0, "20%");
    Entry(5, "e", 1, 0, "11");
    // Only plain numbers are taken: "1" gives 1 and "11" gives 11. Null, empty, "20%" and the
    // missing good 99 all give 6.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 6}, {3, 6}, {4, 6}, {5, 11}, {99, 6}};
    for (const auto& [id, vat] : cases)
        EXPECT_EQ(db::GoodVatNumber(db.Set(), id), vat) << id;
}

TEST_F(Catalogue, ParentGroupOfAnEntry) {
    Entry(10, "Группа", 0, 0);
    Entry(11, "Товар в группе", 1, 10);
    Entry(12, "Товар наверху", 1, 0);
    EXPECT_EQ(db::GoodParentGroup(db.Set(), 11), 10);
    EXPECT_EQ(db::GoodParentGroup(db.Set(), 12), 0);
    // A group gives kEntryIsGroup, an unknown id gives kNoSuchEntry, and a good at the top level
    // gives 0.
    EXPECT_EQ(db::GoodParentGroup(db.Set(), 10), db::kEntryIsGroup);
    EXPECT_EQ(db::GoodParentGroup(db.Set(), 99), db::kNoSuchEntry);
}

TEST_F(Catalogue, GroupTreeOrdersByNameAndDropsOrphans) {
    Entry(1, "Напитки", 0, 0);
    Entry(2, "Бакалея", 0, 0);
    Entry(3, "Соки", 0, 1);
    Entry(4, "Воды", 0, 1);
    Entry(5, "Газированные", 0, 4);
    Entry(6, "Сироты", 0, 77);    // its parent was deleted
    Entry(7, "Дети сирот", 0, 6); // and so is everything below it
    Entry(8, "Сам себе родитель", 0, 8);
    Entry(9, "Товар", 1, 0); // goods are not groups

    QTreeWidget tree;
    db::ConnectionSet set2;
    set2.SetParams(db.Set().database.Params());
    // Groups are ordered by name under the Номенклатура root. Group 6 with its absent parent 77,
    // its child 7, the self-parented 8 and the good 9 are all left out. The item for group 5 is
    // returned, and set2 ends up disconnected.
    QTreeWidgetItem* found = db::FillGroupTree(&tree, 5, set2);
    EXPECT_EQ(Shape(tree), QStringList({"Номенклатура(0)", "  Бакалея(2)", "  Напитки(1)", "    Воды(4)",
                                        "      Газированные(5)", "    Соки(3)"}));
    EXPECT_EQ(db::GroupIdOf(found), 5);
    EXPECT_FALSE(set2.database.IsConnected());

    // Not in the tree: the root. The fill replaces the items, so the root is looked at afterwards.
    QTreeWidgetItem* orphan = db::FillGroupTree(&tree, 6, set2);
    // A top-level count of 1 shows that the second fill replaced the items rather than adding to
    // them.
    EXPECT_EQ(orphan, tree.topLevelItem(0));
    EXPECT_EQ(tree.topLevelItemCount(), 1);
}

TEST_F(Catalogue, GroupZeroNamingItselfDoesNotLoop) {
    // Row 0, whose parent is itself, appears once as an ordinary child of the root.
    Entry(0, "Корень в таблице", 0, 0);
    Entry(1, "Напитки", 0, 0);
    QTreeWidget tree;
    db::ConnectionSet set2;
    set2.SetParams(db.Set().database.Params());
    db::FillGroupTree(&tree, 0, set2);
    EXPECT_EQ(Shape(tree), QStringList({"Номенклатура(0)", "  Корень в таблице(0)", "  Напитки(1)"}));
}

TEST_F(Catalogue, ExpandedGroupsSurviveARebuild) {
    Entry(1, "Напитки", 0, 0);
    Entry(4, "Воды", 0, 1);
    Entry(5, "Газированные", 0, 4);
    Entry(2, "Бакалея", 0, 0);
    QTreeWidget tree;
    db::ConnectionSet set2;
    set2.SetParams(db.Set().database.Params());
    db::FillGroupTree(&tree, 0, set2);
    // The unknown id 99 is ignored, so only 1 and 4 are reported as expanded.
    db::ExpandGroups(&tree, {1, 4, 99});
    const QList<int> expanded = db::ExpandedGroups(&tree);
    EXPECT_EQ(expanded, (QList<int>{1, 4}));

    Entry(3, "Соки", 0, 1);
    // The rebuild loses every expansion, and applying the saved list brings back exactly 1 and 4.
    db::FillGroupTree(&tree, 3, set2);
    EXPECT_TRUE(db::ExpandedGroups(&tree).isEmpty());
    db::ExpandGroups(&tree, expanded);
    EXPECT_EQ(db::ExpandedGroups(&tree), (QList<int>{1, 4}));
}

TEST_F(Catalogue, GroupTreeFromTheDataModulesSecondSet) {
    Entry(1, "Напитки", 0, 0);
    QTreeWidget tree;
    // With no data module registered, the overload without a set throws DbError.
    db::SetDataModule1(nullptr);
    EXPECT_THROW(db::FillGroupTree(&tree, 1), platform::DbError);

    db::DatabaseSettings settings;
    settings.address = db.Path();
    // Once a module is registered, its second set is used and is left disconnected after the fill.
    db::TDataModule1 module(settings);
    db::SetDataModule1(&module);
    EXPECT_EQ(db::GroupIdOf(db::FillGroupTree(&tree, 1)), 1);
    EXPECT_FALSE(module.Set2().database.IsConnected());
}

TEST_F(Catalogue, UnitPickListIsTheShopsChoiceOrTheWholeTable) {
    // With QUANTITYMEASURESUSED empty, the whole Units table is offered. Once rows exist, only
    // they are returned, ordered by QMU_ORDERNUMBER and with their own print values, so "шт."
    // comes before "кг".
    const std::vector<db::UnitChoice> whole = db::UnitPickList(db.Set());
    ASSERT_EQ(whole.size(), db::Units().size());
    EXPECT_EQ(whole.front(), (db::UnitChoice{0, "шт"}));
    EXPECT_EQ(whole.back(), (db::UnitChoice{255, "иное"}));
    db.Exec("INSERT INTO QUANTITYMEASURESUSED (QMU_ORDERNUMBER, QMU_PRINTVALUE, QMU_FFDVALUE) VALUES (1, "
            "'кг', 11)");
    db.Exec("INSERT INTO QUANTITYMEASURESUSED (QMU_ORDERNUMBER, QMU_PRINTVALUE, QMU_FFDVALUE) VALUES (0, "
            "'шт.', 0)");
    EXPECT_EQ(db::UnitPickList(db.Set()), (std::vector<db::UnitChoice>{{0, "шт."}, {11, "кг"}}));
}
