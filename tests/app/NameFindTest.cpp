// The name search window on a real database: what it lists and when, what it shows of a good,
// and how a good is chosen, with the index loaded and before it is.
#include "app/uGoodNameFind.h"
#include "db/GoodsNameIndex.h"
#include "support/DataModuleFixture.h"
#include "support/PollUntil.h"
#include "support/ScriptedResponder.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace orkal;
using namespace std::chrono_literals;

namespace {

// Fixture with a test country, two groups (900, 901) under the root and four goods spread over
// them, written after the base SetUp.
class NameFindFixture : public orkal::testing::DataModuleFixture {
protected:
    void SetUp() override {
        DataModuleFixture::SetUp();
        // Country 998 is what the country column shows for goods 1 and 3.
        Exec("INSERT INTO COUNTRIES (COUNTRY_CODE, COUNTRY_NAME) VALUES ('998', 'ТЕСТЛАНДИЯ')");
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (900, 'Молочное', "
             "0, 0)");
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_ISGOOD, GOOD_PARENTGROUP) VALUES (901, 'Бакалея', "
             "0, 0)");
        // Each tuple is id, name, price, unit, unit code, stock, country and group; good 3 carries
        // an invalid unit code, and stock texts such as "12.000" and "-2.500" are kept exactly as
        // written.
        const char* const goods[] = {
            "(1, 'Молоко 3,2%', '89.90', 'шт', 0, '12.000', '998', 900)",
            "(2, 'Кефир 1%', '75.00', 'шт', 0, '3', NULL, 900)",
            "(3, 'Молоко сгущённое', '120.00', 'банка', 9999, '7', '998', 901)", // unit code not valid
            "(4, 'Сахар-песок', '80.00', 'кг', 11, '-2.500', NULL, 901)",
        };
        for (const char* g : goods)
            Exec(QString("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_EDIZM, GOOD_EDIZM_FFD, "
                         "GOOD_COUNT, GOOD_COUNTRY_CODE, GOOD_PARENTGROUP) VALUES %1")
                     .arg(QString::fromUtf8(g)));
        // Marks the four rows as goods with weight flag 'нет'; the condition GOOD_ID < 900 leaves
        // both groups untouched.
        Exec("UPDATE GOODS SET GOOD_ISGOOD = 1, GOOD_W = 'нет', GOOD_TYPE = 'Т' WHERE GOOD_ID < 900");
    }

    // Opens the window modally and runs the script in it.
    void Run(db::GoodsNameIndex* index, const std::function<void(app::TfmGoodNameFind&)>& script) {
        // The responder takes the window when it opens modally, shows it, runs the script inside
        // it and returns the dialog's result.
        orkal::testing::ScriptedResponder door;
        door.ExpectDialog([&](QDialog& d) {
            d.show();
            script(dynamic_cast<app::TfmGoodNameFind&>(d));
            return d.result();
        });
        // Every good the window hands over is appended to chosen, in the order handed.
        app::TfmGoodNameFind window(*module, index,
                                    [this](const db::CatalogueRecord& r) { chosen.push_back(r); });
        window.Execute();
    }

    static QStringList Column(app::TfmGoodNameFind& w, int column) {
        QStringList cells;
        for (int row = 0; row < w.Model()->rowCount(); ++row)
            cells << w.Model()->index(row, column).data().toString();
        return cells;
    }
    static QStringList Names(app::TfmGoodNameFind& w) { return Column(w, app::NameSearchModel::kName); }
    template <class T> static T* Find(app::TfmGoodNameFind& w, const char* name) {
        T* child = w.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Clears the filter first, so each call replaces the text rather than adding to it.
    static void Type(app::TfmGoodNameFind& w, const QString& text) {
        auto* filter = Find<QLineEdit>(w, "edFilter");
        filter->clear();
        // Key by key, as typed; QTest's own typing knows only Latin letters.
        for (QChar c : text) {
            // Key_unknown with the character as the event text lets Cyrillic letters through as
            // ordinary typing.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(filter, &press);
        }
    }
    // Waits for the pause after typing to pass and the list to show these names.
    static bool Lists(app::TfmGoodNameFind& w, const QStringList& names) {
        // Events are processed on every poll so the typing pause can pass; gives up after 10 s and
        // returns false if the names never match.
        return orkal::testing::PollUntil(
            [&] {
                QApplication::processEvents();
                return Names(w) == names;
            },
            10s);
    }

    std::vector<db::CatalogueRecord> chosen;
};

TEST_F(NameFindFixture, OpensOnTheWholeCatalogueWithItsControls) {
    Run(nullptr, [&](app::TfmGoodNameFind& w) {
        EXPECT_EQ(w.windowTitle(), "Поиск по названию");
        auto* tree = Find<QTreeWidget>(w, "tvGroups");
        // One root, "Номенклатура", expanded and current, with the two groups as its children.
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "Номенклатура");
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
        EXPECT_TRUE(Find<QCheckBox>(w, "chkAllBase")->isChecked());
        EXPECT_EQ(Find<QCheckBox>(w, "chkAllBase")->text(), "по всей базе");
        EXPECT_TRUE(Find<QRadioButton>(w, "rbContains")->isChecked());
        EXPECT_EQ(Find<QRadioButton>(w, "rbContains")->text(), "входит в наименование ");
        EXPECT_EQ(Find<QRadioButton>(w, "rbBeginsWith")->text(), "начинается с ... ");
        EXPECT_EQ(Find<QPushButton>(w, "btnOK")->text(), "OK");
        EXPECT_EQ(Find<QPushButton>(w, "btnClose")->text(), "ЗАКРЫТЬ");
        QStringList headers;
        for (int c = 0; c < w.Model()->columnCount(); ++c)
            headers << w.Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(headers,
                  QStringList({"Код (ID)", "Наименование", "Цена", "Ед.изм.", "Страна пр-ва", "Остаток"}));
        // Byte order of the code page: upper-case letters before lower-case ones.
        EXPECT_EQ(Names(w), QStringList({"Кефир 1%", "Молоко 3,2%", "Молоко сгущённое", "Сахар-песок"}));
        // Codes come with two trailing spaces and follow the name order: Кефир (2), Молоко 3,2%
        // (1), Молоко сгущённое (3), Сахар-песок (4).
        EXPECT_EQ(Column(w, app::NameSearchModel::kId), QStringList({"2  ", "1  ", "3  ", "4  "}));
        EXPECT_EQ(Column(w, app::NameSearchModel::kPrice),
                  QStringList({"75.00", "89.90", "120.00", "80.00"}));
        // Good 3 is stored with unit 'банка', but its invalid unit code leaves the unit cell
        // empty.
        EXPECT_EQ(Column(w, app::NameSearchModel::kUnit), QStringList({"шт", "шт", "", "кг"}));
        EXPECT_EQ(Column(w, app::NameSearchModel::kStock), QStringList({"3", "12.000", "7", "-2.500"}));
        EXPECT_EQ(Column(w, app::NameSearchModel::kCountry),
                  QStringList({"", "ТЕСТЛАНДИЯ", "ТЕСТЛАНДИЯ", ""}));
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
}

TEST_F(NameFindFixture, CountryColumnFollowsItsCheckBoxAndIsRemembered) {
    // Each pass sets the box in one window and checks that the next window opens with it; false,
    // true, false tests both directions whatever the stored state was at the start.
    for (bool checked : {false, true, false}) {
        Run(nullptr, [&](app::TfmGoodNameFind& w) {
            auto* box = Find<QCheckBox>(w, "chkShowCountry");
            auto* grid = Find<QTableView>(w, "gridGoods");
            EXPECT_EQ(box->text(), "показывать страну происхождения товара");
            EXPECT_EQ(grid->isColumnHidden(app::NameSearchModel::kCountry), !box->isChecked());
            box->setChecked(checked);
            EXPECT_EQ(grid->isColumnHidden(app::NameSearchModel::kCountry), !checked);
        });
        Run(nullptr, [&](app::TfmGoodNameFind& w) {
            EXPECT_EQ(Find<QCheckBox>(w, "chkShowCountry")->isChecked(), checked);
        });
    }
}

// The same filtering with the index loaded and with the database answering.
class NameFindBothWays : public NameFindFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(NameFindBothWays, TextWaitsForAPauseEveryOtherChangeAppliesAtOnce) {
    std::unique_ptr<db::GoodsNameIndex> index;
    // With the parameter true, the index is started and the test waits up to 20 s for it to be
    // ready; with false, the window gets nullptr and asks the database.
    if (GetParam()) {
        index = std::make_unique<db::GoodsNameIndex>(module->Settings().ConnectParams());
        index->Start();
        ASSERT_TRUE(orkal::testing::PollUntil(
            [&] {
                QApplication::processEvents();
                return index->Current() != nullptr;
            },
            20s));
    }
    Run(index.get(), [&](app::TfmGoodNameFind& w) {
        const QStringList all = Names(w);
        // Case and surrounding spaces do not count: "  МОЛОКО " finds both milks, but only after
        // the pause, so right after typing the list is unchanged.
        Type(w, "  МОЛОКО ");
        QApplication::processEvents();
        EXPECT_EQ(Names(w), all); // still typing
        EXPECT_TRUE(Lists(w, {"Молоко 3,2%", "Молоко сгущённое"}));

        Type(w, "3,2%"); // "%" is a character
        EXPECT_TRUE(Lists(w, {"Молоко 3,2%"}));
        // "_" is also taken literally: as a wildcard "о_" would match "ок" in either milk, yet
        // nothing is listed.
        Type(w, "о_");
        EXPECT_TRUE(Lists(w, {}));

        Type(w, "ОКО");
        EXPECT_TRUE(Lists(w, {"Молоко 3,2%", "Молоко сгущённое"}));
        // Switching to begins-with filters at once; no name begins with "ОКО", so the list is
        // empty without any wait.
        Find<QRadioButton>(w, "rbBeginsWith")->click();
        EXPECT_EQ(Names(w), QStringList{});
        Type(w, "мол");
        EXPECT_TRUE(Lists(w, {"Молоко 3,2%", "Молоко сгущённое"}));

        // A group narrows at once and unchecks the whole catalogue; checking it again selects the root.
        auto* tree = Find<QTreeWidget>(w, "tvGroups");
        auto* all_ = Find<QCheckBox>(w, "chkAllBase");
        // Groups are listed by name, so Бакалея comes first.
        QTreeWidgetItem* bakery = tree->topLevelItem(0)->child(0); // groups by name: Бакалея, Молочное
        ASSERT_EQ(bakery->text(0), "Бакалея");
        // Choosing a group filters at once: Бакалея holds goods 3 and 4, and only good 3 matches
        // "мол".
        tree->setCurrentItem(bakery);
        EXPECT_FALSE(all_->isChecked());
        EXPECT_EQ(Names(w), QStringList{"Молоко сгущённое"});
        all_->setChecked(true);
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        EXPECT_EQ(Names(w), QStringList({"Молоко 3,2%", "Молоко сгущённое"}));
    });
}

// The two instances are named Index and Database after the parameter.
INSTANTIATE_TEST_SUITE_P(IndexAndDatabase, NameFindBothWays, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Index" : "Database"; });

TEST_F(NameFindFixture, OkEnterAndDoubleClickHandTheGoodOverAndTheWindowStays) {
    Run(nullptr, [&](app::TfmGoodNameFind& w) {
        auto* grid = Find<QTableView>(w, "gridGoods");
        auto* filter = Find<QLineEdit>(w, "edFilter");
        filter->setFocus();
        // From the filter, Down, Down, Up lands on row 1, Молоко 3,2% (id 1), which OK hands over;
        // Down and Return then give row 2 (id 3), and Down and a double click give row 3 (id 4).
        QTest::keyClick(filter, Qt::Key_Down); // Up and Down move in the list from the filter
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Up);
        EXPECT_EQ(grid->currentIndex().row(), 1);
        Find<QPushButton>(w, "btnOK")->click();
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Return);
        QTest::keyClick(filter, Qt::Key_Down);
        const QRect cell = grid->visualRect(grid->model()->index(3, app::NameSearchModel::kName));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center()); // the first click of the two
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(w.isVisible());
        std::vector<int> ids;
        for (const auto& r : chosen)
            ids.push_back(r.id);
        ASSERT_EQ(ids, (std::vector<int>{1, 3, 4}));
        EXPECT_EQ(chosen[0].id, 1);
        EXPECT_EQ(chosen[0].name, "Молоко 3,2%");
        EXPECT_EQ(chosen[0].price, "89.90");
        // Unit 0 is good 1's stored unit code.
        EXPECT_EQ(chosen[0].unit, 0);
        EXPECT_EQ(chosen[1].id, 3);
        EXPECT_EQ(chosen[2].id, 4);
        EXPECT_TRUE(chosen[2].weightFlag == "нет" && !chosen[2].fractional);

        // A good deleted meanwhile is not handed over; the list is read again.
        Exec("DELETE FROM GOODS WHERE GOOD_ID = 4");
        Find<QPushButton>(w, "btnOK")->click();
        EXPECT_EQ(chosen.size(), 3u);
        EXPECT_EQ(Names(w), QStringList({"Кефир 1%", "Молоко 3,2%", "Молоко сгущённое"}));
        Find<QPushButton>(w, "btnClose")->click();
        EXPECT_FALSE(w.isVisible());
    });
}

} // namespace
