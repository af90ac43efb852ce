// Goods reach the receipt on the sales screen itself: a scanner burst, digits and "КОД", "ШК",
// a free price, the several-goods list; rows and totals as the grid shows them.
#include "app/SalesScreenAdding.h"

#include "SalesScreenFixture.h"
#include "app/GoodsGrid.h"
#include "app/uGoodName.h"
#include "app/uGoodNameFind.h"
#include "app/uGoodsFound.h"
#include "support/PollUntil.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace orkal;
using orkal::testing::PollUntil;
using platform::MessageKind;

// Declared in Qt's namespace so that gtest finds this overload through argument-dependent lookup;
// a failed comparison of QString values then prints the text in quotes rather than raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The screen's key clock is replaced by the fixture's own counter, so whether keys came as a
// scanner burst or as a person's typing depends only on how far a helper moves nowMs between them.
class SalesScreenAdding : public orkal::testing::SalesScreenFixture {
protected:
    void SetUp() override {
        SalesScreenFixture::SetUp();
        // The screen asks env.keyClockMs for the time; nothing else moves nowMs, so the gaps
        // between keys are exactly what Scan and Type add.
        env.keyClockMs = [this] { return nowMs; };
    }

    // Goods are written straight into the database: one GOODS row with fixed attributes and one
    // barcode row. The same barcode may be given to several goods, which is how the list test gets
    // five matches. Tests call it after Screen(), once the first show has brought the schema up to
    // date.
    void Good(int id, const QString& name, const QString& price, const QString& barcode) {
        Exec("INSERT INTO GOODS (GOOD_ID, GOOD_NAME, GOOD_PRICE, GOOD_W, GOOD_TYPE, GOOD_EDIZM, GOOD_NALOG, "
             "GOOD_ISGOOD, GOOD_PARENTGROUP, GOOD_MARKTYPE, GOOD_EDIZM_FFD) "
             "VALUES (?, ?, ?, 'нет', 'Т', 'шт', '1', 1, 0, 0, 0)",
             {id, name, price});
        Exec("INSERT INTO GOODS_BARCODE (GOOD_ID, GOOD_BARCODE) VALUES (?, ?)", {id, barcode});
    }

    // The screen after its first show, which brings the database to the current schema.
    app::TfmReg& Screen() {
        auto& s = ShowScreen();
        QApplication::processEvents();
        return s;
    }

    // As a scanner types: characters 5 ms apart by the screen's clock, then Enter.
    void Scan(const QString& code) {
        QWidget* grid = screen->View().GoodsGrid;
        for (QChar c : code) {
            // For "4600000000012" the thirteen characters come 5 ms apart (5'000'005 up to
            // 5'000'065), and Enter comes 5 ms later at 5'000'070.
            nowMs += 5;
            QTest::sendKeyEvent(QTest::Click, grid, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        nowMs += 5;
        QTest::keyClick(grid, Qt::Key_Return);
    }
    // As a person types digits: each after a pause that lets Timer2 put it into the entry line.
    void Type(const QString& digits) {
        QWidget* grid = screen->View().GoodsGrid;
        for (QChar c : digits) {
            // Kept so that the poll below waits until the entry line has actually changed, meaning
            // the timer has taken this digit in, before the next key is sent.
            const QString before = screen->View().lblVvod->text();
            QTest::sendKeyEvent(QTest::Click, grid, Qt::Key_unknown, QString(c), Qt::NoModifier);
            // The clock moves only after the key has been sent, so each next digit arrives 300 ms
            // after the previous one by the screen's clock, against 5 ms in Scan.
            nowMs += 300; // the pause after the key, by the screen's clock
            // A fatal failure here leaves only Type; the calling test runs on and fails on its own
            // checks.
            ASSERT_TRUE(PollUntil(
                [&] {
                    QCoreApplication::processEvents();
                    return screen->View().lblVvod->text() != before;
                },
                std::chrono::seconds(5), std::chrono::milliseconds(5)));
        }
    }

    // Grid rows as "name|price|quantity|sum" from what the grid's model shows.
    QStringList GridRows() const {
        QStringList rows;
        const QAbstractItemModel* m = screen->View().GoodsGrid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const auto cell = [&](int c) { return m->index(r, c).data().toString().trimmed(); };
            // Only rows whose status column reads "A" are listed; every other row of the model is
            // left out of the result.
            if (cell(sale::kColStatus) == "A")
                rows << QStringList{cell(sale::kColName), cell(sale::kColPrice), cell(sale::kColQuantity),
                                    cell(sale::kColSum)}
                            .join('|');
        }
        return rows;
    }

    // Scan and Type only ever add to this value, so only the differences between keys matter to
    // the screen.
    std::int64_t nowMs = 5'000'000;
};

} // namespace

TEST_F(SalesScreenAdding, ScansTypedCodesAndFreePricesBuildTheReceipt) {
    orkal::testing::ScriptedResponder responder;
    auto& s = Screen();
    Good(1, "Сок яблочный", "120.00", "4600000000012");
    Good(2, "Хлеб", "45.50", "4600000000029");

    // Two scans of the same barcode leave a single row with quantity 2: 2 × 120.00 = 240.00.
    Scan("4600000000012");
    Scan("4600000000012");
    EXPECT_EQ(GridRows(), QStringList{"Сок яблочный|120.00|2|240.00"});
    EXPECT_EQ(s.View().lblVvod->text(), "");

    // "2" followed by "КОД" adds good 2 by its id, and its barcode then adds it again: 2 × 45.50 =
    // 91.00. The free price "99.9" becomes a row with no name at 99.90, so the total is 240.00 +
    // 91.00 + 99.90 = 430.90.
    Type("2");
    s.View().btnCode->click();
    EXPECT_EQ(s.View().lblVvod->text(), "");

    Type("4600000000029");
    s.View().btnBarcode->click();

    Type("99.9");
    s.View().btnFreePrice->click();
    EXPECT_EQ(GridRows(),
              (QStringList{"Сок яблочный|120.00|2|240.00", "Хлеб|45.50|2|91.00", "|99.90|1|99.90"}));
    EXPECT_EQ(s.View().lblChekItogo->text(), "430.90 ");
    EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(SalesScreenAdding, UnknownCodesTellTheCashierAndKeepOrClearTheEntry) {
    orkal::testing::ScriptedResponder responder;
    auto& s = Screen();
    // Each ExpectMessage queues a single answer, so one is queued before each of the two boxes the
    // test expects.
    responder.ExpectMessage(platform::MessageButton::Ok);
    Type("77");
    s.View().btnCode->click();
    responder.ExpectMessage(platform::MessageButton::Ok);
    Scan("2900000000017");
    ASSERT_EQ(responder.Boxes().size(), 2u);
    EXPECT_EQ(responder.Boxes()[0].kind, MessageKind::Error);
    // The texts are compared exactly, including their leading and trailing spaces.
    EXPECT_EQ(responder.Boxes()[0].text, "Товар по коду 77 не найден !      ");
    EXPECT_EQ(responder.Boxes()[1].kind, MessageKind::Warning);
    EXPECT_EQ(responder.Boxes()[1].text, " По штрихкоду '2900000000017' ничего не найдено.     ");
    EXPECT_TRUE(GridRows().isEmpty());
    EXPECT_EQ(s.View().lblVvod->text(), "");
}

TEST_F(SalesScreenAdding, SeveralGoodsOnABarcodeArePickedInTheList) {
    orkal::testing::ScriptedResponder responder;
    Screen();
    // All five goods share one barcode, so the scan opens the list of matches instead of adding a
    // good.
    for (int i = 0; i < 5; ++i)
        Good(10 + i, QString("Вода %1").arg(i), QString("%1.00").arg(20 + i), "4601234567890");
    QStringList shown;
    responder.ExpectDialog([&](QDialog& dialog) {
        auto& list = dynamic_cast<app::TfmGoodsFound&>(dialog);
        EXPECT_EQ(list.windowTitle(), app::TfmGoodsFound::kBarcodeCaption);
        QAbstractItemModel* m = list.Grid()->model();
        // Column 2 of the list's model holds the name. Picking row 3 below adds "Вода 3" at 20 + 3
        // = 23.00.
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, 2).data().toString();
        list.Grid()->selectRow(3);
        list.findChild<QPushButton*>("btnOK")->click();
        return list.result();
    });
    Scan("4601234567890");
    EXPECT_EQ(shown, (QStringList{"Вода 0", "Вода 1", "Вода 2", "Вода 3", "Вода 4"}));
    EXPECT_EQ(GridRows(), QStringList{"Вода 3|23.00|1|23.00"});
}

TEST_F(SalesScreenAdding, AFreePricePositionIsNamedWithItsKindAndUnit) {
    orkal::testing::ScriptedResponder responder;
    auto& s = Screen();
    Type("150");
    s.View().btnFreePrice->click();
    // A good's own row cannot be renamed: nothing opens.
    Good(2, "Хлеб", "45.50", "4600000000029");
    Scan("4600000000029");
    s.Adding().NameFreePricePosition();

    // Row 1 is the free-price position typed first; the scan made "Хлеб" row 2 and left it as the
    // current row.
    core.receipt.SetCurrentRow(1);
    responder.ExpectDialog([](QDialog& dialog) {
        auto& naming = dynamic_cast<app::TfmGoodName&>(dialog);
        EXPECT_EQ(naming.windowTitle(), "Наименование товара");
        EXPECT_EQ(naming.NameField()->maxLength(), 60);
        // The surrounding spaces are trimmed before the name is stored. "услуга" is stored as the
        // kind "У", and the unit is chosen by the item's data 71, which lands in the row's unit
        // slot.
        naming.NameField()->setText("  Ремонт обуви  ");
        naming.KindList()->setCurrentIndex(naming.KindList()->findText("услуга"));
        naming.UnitList()->setCurrentIndex(naming.UnitList()->findData(71));
        naming.findChild<QPushButton*>("btnOK")->click();
        return naming.result();
    });
    s.Adding().NameFreePricePosition();
    EXPECT_EQ(core.receipt.Cell(1, sale::kColName), "Ремонт обуви");
    EXPECT_EQ(core.receipt.Cell(1, sale::kColObjectKind), "У");
    EXPECT_EQ(core.receipt.Side(1, sale::kSlotUnit), "71");

    // "ОТМЕНА" changes nothing.
    responder.ExpectDialog([](QDialog& dialog) {
        auto& naming = dynamic_cast<app::TfmGoodName&>(dialog);
        // The dialog opens showing the name that is already stored.
        EXPECT_EQ(naming.NameField()->text(), "Ремонт обуви");
        naming.NameField()->setText("Другое");
        naming.findChild<QPushButton*>("btnCancel")->click();
        return naming.result();
    });
    s.Adding().NameFreePricePosition();
    // Naming changes neither the price nor the order of the rows.
    EXPECT_EQ(GridRows(), (QStringList{"Ремонт обуви|150.00|1|150.00", "Хлеб|45.50|1|45.50"}));
}

TEST_F(SalesScreenAdding, CtrlFOpensTheNameSearchAndItsGoodsGoIntoTheReceipt) {
    orkal::testing::ScriptedResponder responder;
    auto& s = Screen();
    Good(1, "Сок яблочный", "120.00", "4600000000012");
    Good(2, "Сок томатный", "99.00", "4600000000029");
    responder.ExpectDialog([](QDialog& dialog) {
        auto& search = dynamic_cast<app::TfmGoodNameFind&>(dialog);
        // The filter "томат" leaves only the tomato juice, so the grid below has exactly one row
        // to pick.
        search.findChild<QLineEdit*>("edFilter")->setText("томат");
        search.Refresh();
        auto* grid = search.findChild<QTableView*>("gridGoods");
        EXPECT_EQ(grid->model()->rowCount(), 1);
        grid->setCurrentIndex(grid->model()->index(0, 1));
        // The window stays for the next good: a second OK adds the good again.
        search.findChild<QPushButton*>("btnOK")->click();
        search.findChild<QPushButton*>("btnOK")->click();
        search.findChild<QPushButton*>("btnClose")->click();
        // The window is closed with btnClose, so its result is not used; 0 is returned here.
        return 0;
    });
    QTest::keyClick(s.View().GoodsGrid, Qt::Key_F, Qt::ControlModifier);
    // The key presses the button visibly for 100 ms, then the window opens.
    ASSERT_TRUE(PollUntil(
        [&] {
            QCoreApplication::processEvents();
            return !GridRows().isEmpty();
        },
        std::chrono::seconds(5), std::chrono::milliseconds(5)));
    // Two OKs make one row with quantity 2: 2 × 99.00 = 198.00.
    EXPECT_EQ(GridRows(), QStringList{"Сок томатный|99.00|2|198.00"});
}

TEST_F(SalesScreenAdding, ClearPanelEmptiesTheEntryLine) {
    auto& s = Screen();
    Type("12");
    ASSERT_EQ(s.View().lblVvod->text(), "12");
    // A click on this panel empties the entry line that Type filled with "12".
    QTest::mouseClick(s.View().Panel43, Qt::LeftButton);
    EXPECT_EQ(s.View().lblVvod->text(), "");
}
