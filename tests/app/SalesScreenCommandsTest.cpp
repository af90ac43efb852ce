// The sales screen's keys, menus and popups driven as the cashier drives them.
#include "app/SalesScreenCommands.h"

#include "SalesScreenFixture.h"
#include "app/GoodsGrid.h"
#include "app/uOperationSelect.h"
#include "sale/OperationCodes.h"
#include "support/PollUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QTest>

using namespace orkal;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Gives the receipt a hooks object of the test's own in place of its usual hooks; every call to
// ForgetMarkedUnits is counted.
struct MarkedHooks : sale::ReceiptHooks {
    void ForgetMarkedUnits() override { ++forgets; }
    int forgets = 0;
};

class SalesScreenCommandsTest : public orkal::testing::SalesScreenFixture {
protected:
    // The cashier is set after the first show, so the menus and keys see a signed-in cashier with
    // the plain cashier mode.
    app::TfmReg& Open() {
        auto& s = ShowScreen();
        core.state.SetCashier(Cashier(sale::kCashier));
        return s;
    }
    // Both the id and the access mode take the value of mode. The service account is named "
    // ZEPTO", with its leading space; every other mode is named "Кассир <mode>".
    static sale::CurrentCashier Cashier(int mode) {
        sale::CurrentCashier c;
        c.id = mode;
        c.name = mode == sale::kServiceAccount ? QString(" ZEPTO") : QString("Кассир %1").arg(mode);
        c.accessMode = mode;
        return c;
    }
    // An empty id adds a free-price position with no kind, named "Своб. цена"; any other id adds a
    // kind "P" position called "Товар <id>". The row number AddPosition returns starts at 1, as
    // CellCentre and the removal question expect.
    int Add(const QString& id, const QString& price = "10.00", const QString& markType = "0") {
        sale::NewPosition p;
        p.goodId = id;
        p.kind = id.isEmpty() ? "" : "P";
        p.name = id.isEmpty() ? "Своб. цена" : "Товар " + id;
        p.price = price;
        p.markType = markType;
        return core.receipt.AddPosition(p);
    }
    // Receipt rows start at 1 and model rows at 0, hence row - 1. The point is in the grid's
    // viewport coordinates, which is where mouse events and OpenGridMenu expect it.
    QPoint CellCentre(int row, int column) {
        auto* grid = screen->View().GoodsGrid;
        return grid->visualRect(grid->model()->index(row - 1, column)).center();
    }
};

// A key down and up as the window system delivers it; also key codes outside ASCII, as a
// Cyrillic layout reports them, which QTest's own key helpers refuse.
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    // sendEvent delivers each event before returning, so the button's state can be checked right
    // after the call.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// The counter is taken by reference because the clicked lambda changes it while qWaitFor runs the
// event loop, for up to 3000 ms.
bool WaitForClicks(const int& clicks, int expected) {
    return QTest::qWaitFor([&] { return clicks == expected; }, 3000);
}

} // namespace

TEST_F(SalesScreenCommandsTest, KeysPressTheirButtonsVisiblyThenClick) {
    auto& s = Open();
    const auto& v = s.View();
    Add("1");
    // The entry line is chosen so that the button, once clicked, does nothing visible: a digit keeps
    // the price and quantity dialogs shut; an empty entry adds nothing by code, barcode or price.
    const struct {
        // Each Cyrillic row expects the same button as the Latin row above it, so both keyboard
        // layouts reach that button.
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QPushButton* button;
        const char* entry;
    } cases[] = {
        {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, v.btnCode, ""},
        {"Ctrl+К", 0x041A, Qt::ControlModifier, v.btnCode, ""},
        {"Ctrl+I", Qt::Key_I, Qt::ControlModifier, v.btnBarcode, ""},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, v.btnFreePrice, ""},
        // No scale is connected, so "ВЕС" changes nothing once clicked.
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, v.btnScale, ""},
        {"Ctrl+В", 0x0412, Qt::ControlModifier, v.btnScale, ""},

        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, v.BitBtn1, "5"},
        {"Ctrl+8", Qt::Key_8, Qt::ControlModifier, v.BitBtn2, "5"},
        {"Ctrl+keypad *", Qt::Key_Asterisk, Qt::ControlModifier | Qt::KeypadModifier, v.BitBtn2, "5"},
    };
    // A fresh counter is connected for each case and disconnected afterwards, so a click left over
    // from one case cannot count for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v.lblVvod->setText(c.entry);
        int clicks = 0;
        const auto link = QObject::connect(c.button, &QPushButton::clicked, [&] { ++clicks; });
        PressKey(v.GoodsGrid, c.key, c.modifiers);
        // Down at once but not yet clicked: the key shows the press first and the click comes
        // later, from the event loop.
        EXPECT_TRUE(c.button->isDown());
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(WaitForClicks(clicks, 1));
        EXPECT_FALSE(c.button->isDown());
        QObject::disconnect(link);
    }
    // Ctrl+Enter empties the entry line and presses "РАСЧЕТ", which opens the payment dialog.
    v.lblVvod->setText("5");
    core.state.SetTaxSystem(1, false);
    ScriptedResponder door;
    int payments = 0;
    door.ExpectDialog([&](QDialog& d) {
        ++payments;
        EXPECT_TRUE(v.lblVvod->text().isEmpty());
        // The dialog is handed back untouched, so its result stays unaccepted and the payment
        // counts as cancelled.
        return int(d.result());
    });
    PressKey(v.GoodsGrid, Qt::Key_Return, Qt::ControlModifier);
    // As with the other keys, the button is already down when the key event returns, before the
    // dialog opens.
    EXPECT_TRUE(v.btnCloseCheck->isDown());
    EXPECT_TRUE(orkal::testing::PollUntil(
        [&] {
            QCoreApplication::processEvents();
            return payments == 1;
        },
        std::chrono::seconds(5)));
    EXPECT_FALSE(v.btnCloseCheck->isDown());
    EXPECT_TRUE(core.receipt.HasPositions()) << "a cancelled payment keeps the receipt";
}

TEST_F(SalesScreenCommandsTest, RemovalAndAnnulKeysAskFirst) {
    auto& s = Open();
    const auto& v = s.View();
    Add("1");
    // Added second, the free-price row is row 2, the row the removal question names.
    const int free = Add("", "5.00");
    ScriptedResponder boxes;

    // Shift+Delete on the free-price row, answered No, then Yes.
    boxes.ExpectMessage(MessageButton::No);
    QTest::keyClick(v.GoodsGrid, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Boxes().size() == 1; }, 3000));
    EXPECT_EQ(boxes.Boxes()[0].kind, MessageKind::Question);
    EXPECT_TRUE(boxes.Boxes()[0].caption.isEmpty());
    EXPECT_EQ(boxes.Boxes()[0].text, "Вы действительно желаете удалить из чека позицию     \r\n< позиция по "
                                     "свободной цене > (строка 2) ?     ");
    // Answering No removes nothing: both positions stay active.
    EXPECT_EQ(core.receipt.ActiveCount(), 2);
    boxes.ExpectMessage(MessageButton::Yes);
    QTest::keyClick(v.GoodsGrid, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.receipt.ActiveCount() == 1; }, 3000));
    EXPECT_FALSE(core.receipt.IsActive(free));

    // Ctrl+Delete, No then Yes.
    boxes.ClearRecord();
    boxes.ExpectMessage(MessageButton::No);
    QTest::keyClick(v.GoodsGrid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Boxes().size() == 1; }, 3000));
    EXPECT_EQ(boxes.Boxes()[0].text, "Вы действительно желаете аннулировать весь чек?");
    EXPECT_TRUE(core.receipt.HasPositions());
    // Checked before the annul so the test can show that annulling the receipt also unchecks it.
    v.chLE->setChecked(true);
    boxes.ExpectMessage(MessageButton::Yes);
    QTest::keyClick(v.GoodsGrid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.receipt.HasPositions(); }, 3000));
    EXPECT_FALSE(v.chLE->isChecked());

    // An empty receipt asks nothing.
    v.btnCheckDelete->click();
    v.btnPosDelete->click();
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(SalesScreenCommandsTest, EnterOnTheAnnulButtonAnnulsNothing) {
    auto& s = Open();
    Add("1");
    ScriptedResponder boxes; // any question fails the test
    // With auto-default set and focus on the button, Return reaches the button itself; the press
    // and the release are both sent, and the receipt must still keep its position with no question
    // asked.
    s.View().btnCheckDelete->setAutoDefault(true);
    s.View().btnCheckDelete->setFocus();
    QTest::keyClick(s.View().btnCheckDelete, Qt::Key_Return);
    QTest::keyRelease(s.View().btnCheckDelete, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(core.receipt.HasPositions());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SalesScreenCommandsTest, LockedScreenIgnoresCommandKeysButArrowsWrap) {
    auto& s = Open();
    const auto& v = s.View();
    for (const char* id : {"1", "2", "3"})
        Add(id);
    // Row 0 is the first of the three positions: Up wraps to row 2, the last, and Down wraps back
    // to row 0.
    v.GoodsGrid->setCurrentCell(0, 4);
    // Unlocked the arrows wrap round the positions as well.
    QTest::keyClick(v.GoodsGrid, Qt::Key_Up);
    EXPECT_EQ(v.GoodsGrid->currentRow(), 2);
    QTest::keyClick(v.GoodsGrid, Qt::Key_Down);
    EXPECT_EQ(v.GoodsGrid->currentRow(), 0);

    // Once locked, none of the command keys below may act: Ctrl+Enter would have emptied the entry
    // line and pressed "РАСЧЕТ", and the Delete keys would have asked questions. The arrows still
    // move the current row.
    s.LockWorkplace();
    ScriptedResponder boxes; // no question may come
    v.lblVvod->setText("7");
    for (auto [key, modifiers] :
         {std::pair{int(Qt::Key_Return), Qt::ControlModifier},
          std::pair{int(Qt::Key_Delete), Qt::ControlModifier},
          std::pair{int(Qt::Key_Delete), Qt::ShiftModifier}, std::pair{int(Qt::Key_K), Qt::ControlModifier}})
        PressKey(v.GoodsGrid, key, modifiers);
    EXPECT_EQ(v.lblVvod->text(), "7");
    EXPECT_FALSE(v.btnCloseCheck->isDown());
    EXPECT_FALSE(v.btnCode->isDown());
    EXPECT_EQ(core.receipt.ActiveCount(), 3);
    QTest::keyClick(v.GoodsGrid, Qt::Key_Down);
    EXPECT_EQ(v.GoodsGrid->currentRow(), 1);
}

TEST_F(SalesScreenCommandsTest, ReturnDropsDiscountsAndSaleRecalculates) {
    auto& s = Open();
    const auto& v = s.View();
    Add("1", "100.00");
    // A 10% discount of kind "P" on 100.00 gives a total of 90.00.
    core.receipt.SetReceiptDiscount("P", "10");
    core.receipt.RecalculateReceipt();
    ASSERT_EQ(core.receipt.ReceiptTotal(), "90.00");

    // The operation items are indexed by operation code minus one. Switching to a return drops the
    // discount: the total is 100.00 again and the discount kind becomes "N".
    v.operationItems[sale::kIncomeReturn - 1]->trigger();
    EXPECT_EQ(v.lblOperationType->text(), "ВОЗВРАТ ПРИХОДА");
    EXPECT_FALSE(v.edFPD->isHidden());
    EXPECT_EQ(core.receipt.ReceiptTotal(), "100.00");
    EXPECT_EQ(core.receipt.ReceiptDiscountKind(), "N");
    EXPECT_FALSE(v.btnPosDiscount->isEnabled());
    EXPECT_FALSE(v.btnCheckDiscount->isEnabled());
    // Menu items take their enabled state when the menu is about to show, so the signal is emitted
    // as opening the menu would emit it.
    emit v.MDocument->aboutToShow();
    EXPECT_FALSE(v.MDiscountPos->isEnabled());
    EXPECT_FALSE(v.MDiscountCheck->isEnabled());

    // Switching back to a sale enables the discount buttons and menu items again and hides the
    // fiscal-sign field.
    v.operationPopupItems[sale::kIncome - 1]->trigger();
    EXPECT_EQ(v.lblOperationType->text(), "ПРИХОД");
    EXPECT_TRUE(v.edFPD->isHidden());
    EXPECT_TRUE(v.btnPosDiscount->isEnabled());
    EXPECT_TRUE(v.btnCheckDiscount->isEnabled());
    emit v.MDocument->aboutToShow();
    EXPECT_TRUE(v.MDiscountPos->isEnabled());
    EXPECT_TRUE(v.MDiscountCheck->isEnabled());
}

TEST_F(SalesScreenCommandsTest, MarkedPositionRefusesAnotherOperationType) {
    auto& s = Open();
    MarkedHooks hooks;
    core.receipt.SetHooks(&hooks);
    // Mark type "4" makes this position marked, so the receipt refuses a change of operation type.
    Add("1", "150.00", "4");
    ScriptedResponder boxes;
    boxes.ExpectMessage(MessageButton::Ok);
    s.View().operationPopupItems[sale::kExpense - 1]->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.Boxes()[0].text,
              " В чеке есть маркированный товар.     \r\n Изменение признака расчета невозможно.     ");
    EXPECT_EQ(s.View().lblOperationType->text(), "ПРИХОД");
    // Choosing the type already in force is no change at all, so no second box appears.
    s.View().operationItems[sale::kIncome - 1]->trigger(); // the same type again
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // The hooks object is a local of this test; unhooking it keeps the receipt from pointing to it
    // once it is gone.
    core.receipt.SetHooks(nullptr);
}

TEST_F(SalesScreenCommandsTest, DoubleClickOnTheOperationOpensTheChoice) {
    auto& s = Open();
    ScriptedResponder boxes;
    boxes.ExpectDialog([](QDialog& d) {
        auto& select = dynamic_cast<app::TfmOperationSelect&>(d);
        EXPECT_EQ(select.windowTitle(), "Выбор типа операции");
        EXPECT_EQ(select.List()->currentRow(), 0);
        // Up from row 0 wraps to row 3. Two Downs then go 3 → 0 → 1, and row 1 is accepted as the
        // return of a sale.
        QTest::keyClick(select.List(), Qt::Key_Up); // wraps to the last
        EXPECT_EQ(select.List()->currentRow(), 3);
        QTest::keyClick(select.List(), Qt::Key_Down);
        QTest::keyClick(select.List(), Qt::Key_Down);
        select.OkButton()->click();
        return select.result();
    });
    QTest::mouseDClick(s.View().Label3, Qt::LeftButton);
    EXPECT_EQ(core.state.OperationType(), sale::kIncomeReturn);

    // Opened again, the list starts on row 1, the current type, and Cancel leaves that type in
    // place.
    boxes.ExpectDialog([](QDialog& d) {
        auto& select = dynamic_cast<app::TfmOperationSelect&>(d);
        EXPECT_EQ(select.List()->currentRow(), 1);
        select.CancelButton()->click();
        return select.result();
    });
    QTest::mouseDClick(s.View().lblOperationType, Qt::LeftButton);
    EXPECT_EQ(core.state.OperationType(), sale::kIncomeReturn);
}

TEST_F(SalesScreenCommandsTest, PaymentSignItemsAndTheirRefusals) {
    auto& s = Open();
    const auto& v = s.View();
    Add("1");
    ScriptedResponder boxes;

    // While it is on, the sign is full prepayment and its label is shown.
    v.M_PrePayFull->trigger();
    EXPECT_EQ(core.state.PaymentMethodSign(), sale::kPrepaymentFull);
    EXPECT_TRUE(v.M_PrePayFull->isChecked());
    EXPECT_FALSE(v.M_FullPay->isChecked());
    EXPECT_EQ(v.lblPSR->text(), "ПРЕДОПЛАТА 100%");

    boxes.ExpectMessage(MessageButton::Ok);
    // With positions in the receipt, both ways back to full payment are refused with a box, and
    // the checkmarks stay as they were.
    v.M_PrePayFull->trigger(); // unchecking it means full payment: not with positions
    EXPECT_TRUE(v.M_PrePayFull->isChecked());
    boxes.ExpectMessage(MessageButton::Ok);
    v.M_FullPay->trigger();
    EXPECT_FALSE(v.M_FullPay->isChecked());
    EXPECT_EQ(core.state.PaymentMethodSign(), sale::kPrepaymentFull);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    // The two refusals differ in their wording and in their spacing.
    EXPECT_EQ(boxes.Boxes()[0].text,
              " Чек не пустой.     \r\n Переключение на признак ''ПОЛНЫЙ РАСЧЕТ'' невозможно.     ");
    EXPECT_EQ(boxes.Boxes()[1].text,
              " Чек не пустой.      \r\n Установка признака ''ПОЛНЫЙ РАСЧЕТ'' невозможна.     ");

    // Once the receipt is empty, unchecking prepayment switches to full payment and hides the
    // label.
    core.receipt.ClearReceipt();
    v.M_PrePayFull->trigger();
    EXPECT_EQ(core.state.PaymentMethodSign(), sale::kFullPayment);
    EXPECT_TRUE(v.M_FullPay->isChecked());
    EXPECT_FALSE(v.M_PrePayFull->isChecked());
    EXPECT_TRUE(v.lblPSR->isHidden());
    v.M_FullPay->trigger(); // already the sign: stays checked
    EXPECT_TRUE(v.M_FullPay->isChecked());
}

TEST_F(SalesScreenCommandsTest, TaxSystemFromMenuAndPopupIsNotStored) {
    // The stored option is "1". Choices made from the menu or the popup change only the session's
    // state, as the final check of the option shows.
    SetOptions({{"TaxSystem", "1"}});
    auto& s = Open();
    const auto& v = s.View();
    // Index 3 of the popup gives 32, while index 3 of the menu gives 16: the two lists are not
    // ordered alike.
    v.taxSystemPopupItems[3]->trigger(); // "Патент"
    EXPECT_EQ(core.state.TaxSystem(), 32);
    EXPECT_EQ(v.lblTaxSystem->text(), sale::TaxSystemName(32, core.state.Values().usnWithVat));
    EXPECT_TRUE(v.lblTaxSystem->styleSheet().contains("green"));
    v.taxSystemItems[3]->trigger(); // "ЕСХН"
    EXPECT_EQ(core.state.TaxSystem(), 16);
    EXPECT_FALSE(v.taxSystemPopupItems[5]->isVisible()); // "ЕНВД"
    EXPECT_EQ(module->GetOption("TaxSystem").trimmed(), "1");
}

TEST_F(SalesScreenCommandsTest, MenusByAccessModeAndDatabase) {
    auto& s = Open();
    const auto& v = s.View();
    // These actions stay disabled in every case below.
    const QList<QAction*> unbuilt = {v.MInventory,  v.MGoodsReceipt,  v.MGoodsOverPlus, v.MGoodsRid,
                                     v.MPFSettings, v.MPriceTagPrint, v.MReportSales,   v.MCashIn};
    const struct {
        int mode;
        bool connected;
        bool users;
    } cases[] = {
        {sale::kServiceAccount, true, true},   {sale::kCashier, true, true},
        {sale::kAdministrator, true, true},    {sale::kAdministrator, false, false},
        {sale::kServiceAccount, false, false},
    };
    // The cases depend on their order: once DisconnectAll has run nothing reconnects, so every
    // connected case must come before the disconnected ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("mode %1 connected %2").arg(c.mode).arg(c.connected).toStdString());
        if (!c.connected)
            module->DisconnectAll();
        core.state.SetCashier(Cashier(c.mode));
        // The menus work out their items' states when about to show, so the signal is emitted
        // again after each change of cashier.
        for (QMenu* m : {v.MDocument, v.MDataBase, v.MService, v.MReports})
            emit m->aboutToShow();
        // In every case listed, the users menu is enabled exactly when the database is connected.
        EXPECT_EQ(v.MUsersDB->isEnabled(), c.users);
        for (QAction* a : unbuilt)
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_EQ(v.MLoad->menuAction()->isEnabled(), c.connected && c.mode != sale::kServiceAccount);
        for (QAction* a : {v.N13, v.MGoodsDB, v.MCompany, v.MConractors, v.MGoodsLoad, v.MLoadCSV,
                           v.MGoodsUnLoad, v.MUnloadCSV})
            EXPECT_EQ(a->isEnabled(), c.connected && c.mode != sale::kServiceAccount)
                << a->objectName().toStdString();
        EXPECT_TRUE(v.N4->isEnabled());
        EXPECT_TRUE(v.MScaleOn->isEnabled()) << "the scale is connected by anyone at the till";
        EXPECT_EQ(v.MOptions->isEnabled(), c.mode == sale::kAdministrator)
            << "the settings: administrators only";
    }
    // This action is checkable, and triggering it checks it. N4 stays enabled in every case and
    // answers with an information box.
    v.MCashCheck->trigger();
    EXPECT_TRUE(v.MCashCheck->isChecked());
    ScriptedResponder boxes;
    boxes.ExpectMessage(MessageButton::Ok);
    v.N4->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].kind, MessageKind::Information);
}

TEST_F(SalesScreenCommandsTest, GridPopupOpensOnUsedRowsWithItsRules) {
    auto& s = Open();
    const auto& v = s.View();
    // Row 1 is a marked position and row 2 a free-price one; they are set up so the popup menu's
    // rules differ between them.
    Add("1", "10.00", "4"); // tobacco
    Add("");
    // The current row is set to row 2 on purpose: opening the menu over row 1 must move the
    // current row to row 1.
    v.GoodsGrid->setCurrentCell(1, 4);

    ASSERT_TRUE(s.Commands().OpenGridMenu(CellCentre(1, sale::kColName)));
    EXPECT_EQ(core.receipt.CurrentRow(), 1);
    // On a marked position the name cannot be changed, and the price and position-discount items
    // are hidden, while the receipt discount remains.
    EXPECT_FALSE(v.PGChangeName->isEnabled());
    EXPECT_FALSE(v.PGChangePrice->isVisible());
    EXPECT_FALSE(v.PGDiscountPos->isVisible());
    EXPECT_TRUE(v.PGDiscountCheck->isVisible());
    v.PopupMenuGrid->hide();

    ASSERT_TRUE(s.Commands().OpenGridMenu(CellCentre(2, sale::kColPrice)));
    EXPECT_EQ(core.receipt.CurrentRow(), 2);
    EXPECT_TRUE(v.PGChangeName->isEnabled());
    EXPECT_TRUE(v.PGChangePrice->isVisible());
    EXPECT_TRUE(v.PGDiscountPos->isVisible());
    v.PopupMenuGrid->hide();

    int named = 0;
    // The hook records the row it is given, so the check shows that the name item acts on the
    // current row, row 2.
    s.Commands().GetHooks().nameFreePosition = [&](int row) { named = row; };
    v.PGChangeName->trigger();
    EXPECT_EQ(named, 2);

    // For an expense both discount items are hidden, even on the free-price row.
    core.state.SetOperationType(sale::kExpense);
    ASSERT_TRUE(s.Commands().OpenGridMenu(CellCentre(2, sale::kColName)));
    EXPECT_FALSE(v.PGDiscountPos->isVisible());
    EXPECT_FALSE(v.PGDiscountCheck->isVisible());
    v.PopupMenuGrid->hide();

    // The free row after the positions and the header open nothing.
    Add("3");
    // With status "E" row 3 counts as unused, so no menu opens over it; a point above the grid
    // opens none either.
    core.receipt.SetCell(3, sale::kColStatus, "E");
    EXPECT_FALSE(s.Commands().OpenGridMenu(CellCentre(3, sale::kColName)));
    EXPECT_FALSE(s.Commands().OpenGridMenu(QPoint(-5, -5)));
}

TEST_F(SalesScreenCommandsTest, GridDoubleClicksAndCtrlNByColumn) {
    auto& s = Open();
    const auto& v = s.View();
    Add("1");
    const int free = Add("");
    QList<QString> calls;
    auto& hooks = s.Commands().GetHooks();
    hooks.nameFreePosition = [&](int row) { calls << QString("name %1").arg(row); };
    hooks.pickCountry = [&](int row) { calls << QString("country %1").arg(row); };
    hooks.enterDeclaration = [&](int row) { calls << QString("declaration %1").arg(row); };
    int priceClicks = 0, quantityClicks = 0;
    QObject::connect(v.BitBtn1, &QPushButton::clicked, [&] { ++priceClicks; });
    QObject::connect(v.BitBtn2, &QPushButton::clicked, [&] { ++quantityClicks; });
    v.lblVvod->setText("5"); // keeps the price and quantity dialogs shut

    for (auto [row, column] : {std::pair{1, int(sale::kColPrice)}, std::pair{1, int(sale::kColQuantity)},
                               std::pair{1, int(sale::kColName)}, std::pair{free, int(sale::kColName)}}) {
        // A view takes a double click on the cell its first click pressed.
        QTest::mouseClick(v.GoodsGrid->viewport(), Qt::LeftButton, {}, CellCentre(row, column));
        QTest::mouseDClick(v.GoodsGrid->viewport(), Qt::LeftButton, {}, CellCentre(row, column));
    }
    // A double click on the price and on the quantity columns clicks the matching button once. On
    // the name column only the free-price row reaches the name hook; the catalogue row calls
    // nothing.
    EXPECT_EQ(priceClicks, 1);
    EXPECT_EQ(quantityClicks, 1);
    // Country and declaration columns show in the return to a legal entity.
    auto* model = v.GoodsGrid->model();
    // These columns are hidden in a sale, so the handler is called directly with model indexes,
    // which are 0-based.
    s.Commands().GridDoubleClicked(model->index(free - 1, sale::kColCountry));
    s.Commands().GridDoubleClicked(model->index(0, sale::kColDeclaration));

    v.GoodsGrid->setCurrentCell(0, 4);
    // On the catalogue row Ctrl+N calls nothing; on the free-price row it asks for the name of row
    // 2.
    QTest::keyClick(v.GoodsGrid, Qt::Key_N, Qt::ControlModifier); // a catalogue position has its name
    v.GoodsGrid->setCurrentCell(free - 1, 4);
    QTest::keyClick(v.GoodsGrid, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(calls, (QList<QString>{"name 2", "country 2", "declaration 1", "name 2"}));
}

TEST_F(SalesScreenCommandsTest, DiscountKeysAndTheScannersMinus) {
    auto& s = Open();
    const auto& v = s.View();
    // An empty receipt: the discount dialogs refuse to open, the presses still show.
    int positionClicks = 0, receiptClicks = 0;
    QObject::connect(v.btnPosDiscount, &QPushButton::clicked, [&] { ++positionClicks; });
    QObject::connect(v.btnCheckDiscount, &QPushButton::clicked, [&] { ++receiptClicks; });

    // A minus inside fast input belongs to the scanned code.
    QTest::keyClicks(v.GoodsGrid, "12");
    PressKey(v.GoodsGrid, Qt::Key_Underscore, Qt::ShiftModifier);
    EXPECT_FALSE(v.btnPosDiscount->isDown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.lblVvod->text() == "12"; }, 3000));
    EXPECT_EQ(positionClicks, 0);

    // Once the entry line has taken the digits, Shift+_ and Shift with the keypad minus each press
    // the position discount. The click still comes even though the empty receipt opens no dialog,
    // which makes two in all.
    for (int key : {int(Qt::Key_Underscore), int(Qt::Key_Minus)}) {
        PressKey(v.GoodsGrid, key,
                 Qt::ShiftModifier | (key == Qt::Key_Minus ? Qt::KeypadModifier : Qt::NoModifier));
        EXPECT_TRUE(v.btnPosDiscount->isDown());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !v.btnPosDiscount->isDown(); }, 3000));
    }
    EXPECT_EQ(positionClicks, 2);
    // Ctrl+Minus presses the receipt discount instead.
    PressKey(v.GoodsGrid, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_TRUE(v.btnCheckDiscount->isDown());
    EXPECT_TRUE(WaitForClicks(receiptClicks, 1));

    // A disabled button is not pressed at all.
    v.operationItems[sale::kExpense - 1]->trigger();
    PressKey(v.GoodsGrid, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_FALSE(v.btnCheckDiscount->isDown());
}

TEST_F(SalesScreenCommandsTest, EscClosesTheNumericKeyboard) {
    auto& s = Open();
    // Toggling creates the numeric keyboard; Esc on the grid closes it, and the pointer becomes
    // null only later, in the event loop, hence the wait.
    s.Receipt().ToggleNumKeyboard();
    ASSERT_NE(s.Receipt().NumKeyboard(), nullptr);
    QTest::keyClick(s.View().GoodsGrid, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.Receipt().NumKeyboard() == nullptr; }, 3000));
}

TEST_F(SalesScreenCommandsTest, TheReturnedReceiptsFiscalSignTakesTenDigitsAndNothingElse) {
    auto& s = Open();
    // The fiscal-sign field shows only for a return, so the operation type is set to one first.
    core.state.SetOperationType(sale::kIncomeReturn); // the field shows for a return
    s.View().edFPD->setFocus();
    // Letters, the space and the hyphen are dropped and the digits stop at ten: "123456789012" is
    // cut to "1234567890".
    QTest::keyClicks(s.View().edFPD, "12a3 4-56789012");
    EXPECT_EQ(s.View().edFPD->text(), "1234567890");
}
