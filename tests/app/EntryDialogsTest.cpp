// The quantity, price and discount dialogs driven by keys on a sales screen, with every message
// box answered through the message door.
#include "app/GoodsGrid.h"
#include "app/Registration_Mode.h"
#include "app/uCountInput.h"
#include "app/uDiscountInput.h"
#include "app/uNumKeyboard.h"
#include "support/ScriptedResponder.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orkal;
using orkal::testing::ScriptedResponder;
using platform::MessageButton;
using platform::MessageKind;
using sale::ReceiptModel;

namespace {

// Each test gets a fresh sales screen built over its own SaleCore, a temporary folder for the
// options file, and a scripted responder (the door) that answers dialogs and message boxes queued
// with ExpectDialog and ExpectMessage before the click that raises them.
class EntryDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen is shown at a fixed size so that visibility checks on its widgets, such as
        // isVisibleTo and isEnabled, read a laid-out window.
        screen = std::make_unique<app::TfmReg>(app::SalesScreenEnvironment{}, core);
        screen->resize(1024, 768);
        screen->show();
        // Points the receipt at the temporary options file, so that a later WriteMaxDiscount call
        // writes the very file the discount checks read.
        receipt().SetOptionsFilePath(tmp.File("options.sys"));
    }

    app::ReceiptScreen& receipt() { return screen->Receipt(); }
    ReceiptModel& model() { return receipt().Model(); }
    const app::SalesScreenView& view() { return screen->View(); }

    // Each call takes a new goods id by pre-incrementing nextId (1, 2, …). It passes price and
    // quantity as strings and returns the row that AddPosition reports, which the tests then use
    // as the row index.
    int Add(const char* price, const char* quantity, const char* kind = "P") {
        sale::NewPosition p;
        p.goodId = QString::number(++nextId);
        p.kind = kind;
        p.name = "Товар";
        p.price = price;
        p.quantity = quantity;
        return model().AddPosition(p);
    }

    // WriteOnly truncates, so each call replaces the whole file; for example, "10" gives
    // "[Printer]x\r\n[MaxDiscount]10\r\n". ASSERT_TRUE in a void helper only returns from the
    // helper, so a failed open still lets the test go on.
    void WriteMaxDiscount(const char* value) {
        QFile f(tmp.File("options.sys"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Printer]x\r\n[MaxDiscount]") + value + "\r\n");
    }

    // Sends Qt::Key_Return, not the keypad Enter; tests often press it twice, one press to reach
    // the large key and one to press it.
    static void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

    // Declared before screen, so the folder and its options file are destroyed only after the
    // screen that reads them.
    orkal::testing::TempFolder tmp;
    sale::SaleCore core;
    std::unique_ptr<app::TfmReg> screen;
    ScriptedResponder door;
    int nextId = 0;
};

// The typed "1,5x" shows as "1.5": the comma is taken as a point and the x is dropped. The two
// Backspaces remove "5" and ".", leaving "1", and the 2 then makes "12".
TEST_F(EntryDialogs, QuantityOfAPieceGoodRefusesAFractionAndTakesAWholeNumber) {
    const int row = Add("10.00", "1");
    // The lambda runs when the screen opens the dialog and hands back d.result() as the dialog's
    // outcome. It shows the dialog itself so that key clicks and visibility checks act on a
    // visible window.
    door.ExpectDialog([&](QDialog& d) {
        auto& count = dynamic_cast<app::TfmCountInput&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Ввод количества");
        EXPECT_EQ(count.Mode(), 1);
        QTest::keyClicks(&d, "1,5x");
        EXPECT_EQ(count.Display()->text(), "1.5");
        Enter(&d); // to the large key
        EXPECT_TRUE(d.isVisible());
        Enter(&d); // refused: the warning, and the dialog stays
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Backspace);
        QTest::keyClick(&d, Qt::Key_Backspace);
        QTest::keyClick(&d, Qt::Key_2);
        EXPECT_EQ(count.Display()->text(), "12");
        Enter(&d);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    // Queued ahead of the click, like the dialog script; Ok answers the single warning raised by
    // the refused fraction.
    door.ExpectMessage(MessageButton::Ok);
    view().BitBtn2->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Warning);
    EXPECT_EQ(door.Boxes()[0].caption, "Ошибка набора");
    EXPECT_EQ(door.Boxes()[0].text, sale::ReceiptEditing::kFractionalPieces);
    EXPECT_EQ(model().Cell(row, sale::kColQuantity), "12");
    // 12 pieces × 10.00 = 120.00; the total label carries a trailing space.
    EXPECT_EQ(view().lblChekItogo->text(), "120.00 ");
    // Hidden again: mode 0 and an empty display.
    EXPECT_EQ(receipt().CountInput().Mode(), 0);
    EXPECT_TRUE(receipt().CountInput().Display()->text().isEmpty());
}

// The pad keys 2 . 5 5 5 yield "2.55", so the third decimal is dropped. Two pieces at 2.55 make
// 5.10, and no message box comes up.
TEST_F(EntryDialogs, PriceTakesTwoDecimalsFromThePad) {
    const int row = Add("10.00", "2");
    door.ExpectDialog([&](QDialog& d) {
        auto& count = dynamic_cast<app::TfmCountInput&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Ввод/изменение цены");
        for (const char* key : {"2", ".", "5", "5", "5"})
            count.Pad()->Key(key)->click();
        EXPECT_EQ(count.Display()->text(), "2.55");
        count.Pad()->EnterKey()->click();
        return d.result();
    });
    view().BitBtn1->click();
    EXPECT_EQ(model().Side(row, sale::kSlotBasePrice), "2.55");
    EXPECT_EQ(model().Cell(row, sale::kColSum), "5.10");
    EXPECT_TRUE(door.Boxes().empty());
}

// The two scripts are used in order, one per click: the first dialog is left by Escape after a 7,
// the second gets "00" and two Enters. Neither changes the quantity of 3.
TEST_F(EntryDialogs, EscapeAndZeroChangeNothing) {
    const int row = Add("10.00", "3");
    door.ExpectDialog([&](QDialog& d) {
        d.show();
        QTest::keyClicks(&d, "7");
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    door.ExpectDialog([&](QDialog& d) {
        d.show();
        QTest::keyClicks(&d, "00");
        Enter(&d);
        Enter(&d);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    view().BitBtn2->click();
    view().BitBtn2->click();
    EXPECT_EQ(model().Cell(row, sale::kColQuantity), "3");
}

// No dialog or message is queued here, so any box opened by either button would break the test;
// the entry line must also keep its digits.
TEST_F(EntryDialogs, NothingOpensWhileTheEntryLineHoldsDigits) {
    const int row = Add("10.00", "3");
    view().lblVvod->setText("46");
    view().BitBtn2->click(); // the door would fail the test on any dialog
    view().BitBtn1->click();
    EXPECT_TRUE(door.Boxes().empty());
    EXPECT_EQ(model().Cell(row, sale::kColQuantity), "3");
    EXPECT_EQ(model().Cell(row, sale::kColPrice), "10.00");
    EXPECT_EQ(view().lblVvod->text(), "46");
}

// The dialog is driven directly in the marked-amount mode with the weight caption. Escape, close()
// and the cancel button all leave it visible. ".5" comes back as "0.500" with three decimals, and
// the result is Accepted.
TEST_F(EntryDialogs, MarkedAmountCannotBeCancelled) {
    app::TfmCountInput& count = receipt().CountInput();
    count.SetMode(app::TfmCountInput::kMarkedAmount, app::TfmCountInput::kWeightCaption);
    count.show();
    EXPECT_EQ(count.windowTitle(), "Введите вес");
    QTest::keyClick(&count, Qt::Key_Escape);
    count.close();
    count.CancelButton()->click();
    EXPECT_TRUE(count.isVisible());
    QTest::keyClicks(&count, ".5");
    count.Pad()->EnterKey()->click();
    EXPECT_FALSE(count.isVisible());
    EXPECT_EQ(count.EnteredAmount(), "0.500");
    EXPECT_EQ(count.result(), QDialog::Accepted);
}

// Down moves the choice from percent to sum. "1.555" is cut to two decimals and leaves the percent
// field empty; after acceptance the grid switches to the discount layout.
TEST_F(EntryDialogs, PositionSumDiscountByKeys) {
    const int row = Add("10.00", "3");
    door.ExpectDialog([&](QDialog& d) {
        auto& discount = dynamic_cast<app::TfmDiscountInput&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Задать скидку на позицию");
        EXPECT_EQ(discount.Kind(), sale::DiscountKind::Percent);
        QTest::keyClick(&d, Qt::Key_Down);
        EXPECT_EQ(discount.Kind(), sale::DiscountKind::Sum);
        EXPECT_TRUE(discount.SumChoice()->isChecked());
        QTest::keyClicks(&d, "1.555");
        EXPECT_EQ(discount.MemoSumma()->text(), "1.55");
        EXPECT_TRUE(discount.MemoPercent()->text().isEmpty());
        Enter(&d);
        Enter(&d);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    view().btnPosDiscount->click();
    EXPECT_EQ(model().PositionDiscountKind(row), "S");
    // 28.45 / 3 rounds to a unit price of 9.48: the sum 28.44 gives 1.56 off, not the 1.55 typed.
    EXPECT_EQ(model().Cell(row, sale::kColDiscount), "1.56");
    EXPECT_EQ(view().lblDiscount->text(), "1.56");
    EXPECT_EQ(view().GoodsGrid->LayoutCode(), sale::kLayoutDiscount);
    // Hidden: both fields empty, the percent chosen again.
    EXPECT_TRUE(receipt().DiscountInput().MemoSumma()->text().isEmpty());
    EXPECT_EQ(receipt().DiscountInput().Kind(), sale::DiscountKind::Percent);
}

// The maximum is 10 percent, with two positions at 50.00 each and a 5 percent position discount on
// the first.
TEST_F(EntryDialogs, ReceiptDiscountAboveTheMaximumIsRefusedUntilCorrected) {
    WriteMaxDiscount("10");
    const int a = Add("50.00", "1");
    Add("50.00", "1");
    model().SetPositionDiscount(a, "P", "5");
    model().RecalculateReceipt();
    door.ExpectDialog([&](QDialog& d) {
        auto& discount = dynamic_cast<app::TfmDiscountInput&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Задать скидку на чек");
        QTest::keyClicks(&d, "150"); // two digits at most
        EXPECT_EQ(discount.MemoPercent()->text(), "15");
        // The first Enter reaches the large key and the second submits. Fifteen is above the
        // maximum of 10, so the warning comes up and the dialog stays for Delete and a new "10".
        Enter(&d);
        Enter(&d);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Delete);
        QTest::keyClicks(&d, "10");
        Enter(&d);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    door.ExpectMessage(MessageButton::Ok);
    view().btnCheckDiscount->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text, "Недопустимый размер скидки    ");
    EXPECT_TRUE(door.Boxes()[0].caption.isEmpty());
    EXPECT_EQ(model().ReceiptDiscountKind(), "P");
    // Accepting the receipt discount removed the first position's own discount: (50 + 50) × 0.9 =
    // 90.00, and position discounts are then disabled.
    EXPECT_EQ(model().PositionDiscountKind(a), "N");
    EXPECT_EQ(view().lblChekItogo->text(), "90.00 ");
    EXPECT_FALSE(view().btnPosDiscount->isEnabled());

    // While a receipt discount is set, a position discount is refused before any dialog.
    door.ExpectMessage(MessageButton::Ok);
    // Called directly because the position discount button is disabled while the receipt discount
    // holds.
    receipt().DiscountOnPosition();
    ASSERT_EQ(door.Boxes().size(), 2u);
    EXPECT_EQ(door.Boxes()[1].caption, "Операция не доступна");
}

// The second position exists only so that the total differs from the row's sum; SetCurrentRow
// picks the first position as the one the discount goes to.
TEST_F(EntryDialogs, SumDiscountThatSwallowsItsSumIsRefusedWhileTheDialogStays) {
    const int row = Add("10.00", "3");
    Add("5.00", "1");
    model().SetCurrentRow(row);
    door.ExpectDialog([&](QDialog& d) {
        auto& discount = dynamic_cast<app::TfmDiscountInput&>(d);
        d.show();
        QTest::keyClick(&d, Qt::Key_Down);
        // 30 off a row worth 3 × 10.00 = 30.00 would take the whole sum, so it is refused with the
        // warning while the dialog stays open.
        QTest::keyClicks(&d, "30");
        Enter(&d);
        Enter(&d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(model().PositionDiscountKind(row), "N");
        QTest::keyClick(&d, Qt::Key_Delete);
        QTest::keyClicks(&d, "3");
        EXPECT_EQ(discount.MemoSumma()->text(), "3");
        Enter(&d);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    door.ExpectMessage(MessageButton::Ok);
    view().btnPosDiscount->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].kind, MessageKind::Warning);
    EXPECT_EQ(door.Boxes()[0].text, ReceiptModel::kRefusedDiscount);
    EXPECT_TRUE(door.Boxes()[0].caption.isEmpty());
    // Accepting 3 off gives 30.00 − 3.00 = 27.00 on the row and 27.00 + 5.00 = 32.00 on the
    // receipt.
    EXPECT_EQ(model().Cell(row, sale::kColSum), "27.00");
    EXPECT_EQ(view().lblChekItogo->text(), "32.00 ");
    EXPECT_EQ(view().lblDiscount->text(), "3.00");
}

// With a maximum of 20, the 10 percent position discount gives a unit price of 9.00, a sum of
// 27.00 and a discount of 3.00. A 50 percent receipt discount is refused, and Escape then leaves
// the dialog.
TEST_F(EntryDialogs, ReceiptDiscountRefusedByTheMaximumLeavesThePositionDiscountShown) {
    WriteMaxDiscount("20");
    const int row = Add("10.00", "3");
    model().SetPositionDiscount(row, "P", "10");
    model().RecalculateReceipt();
    door.ExpectDialog([&](QDialog& d) {
        d.show();
        QTest::keyClicks(&d, "50");
        Enter(&d);
        Enter(&d);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    door.ExpectMessage(MessageButton::Ok);
    view().btnCheckDiscount->click();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text, "Недопустимый размер скидки    ");
    EXPECT_EQ(model().PositionDiscountKind(row), "P");
    const QStringList shown{model().Cell(row, sale::kColPrice), model().Cell(row, sale::kColSum),
                            model().Cell(row, sale::kColDiscount)};
    EXPECT_EQ(shown, QStringList({"9.00", "27.00", "3.00"}));
    EXPECT_EQ(view().lblChekItogo->text(), "27.00 ");
    EXPECT_TRUE(view().btnPosDiscount->isEnabled());
    // A further recalculation must not drop or double the position discount, so the total stays
    // 27.00.
    model().RecalculateReceipt(); // the next action keeps the same total
    EXPECT_EQ(view().lblChekItogo->text(), "27.00 ");
    EXPECT_EQ(view().lblDiscount->text(), "3.00");
}

// The receipt sum discount is entered through the editing layer without a dialog. Twenty-nine off
// 30.00 is accepted and disables position discounts.
TEST_F(EntryDialogs, ReceiptDiscountDroppedByTheRecalculationEnablesPositionDiscounts) {
    const int row = Add("10.00", "3");
    ASSERT_EQ(
        receipt().Editing().EnterDiscount(sale::DiscountMode::Receipt, sale::DiscountKind::Sum, "29", ""),
        sale::EntryOutcome::Close);
    EXPECT_FALSE(view().btnPosDiscount->isEnabled());
    // With the quantity at 1 the sum falls to 10.00, and a 29 discount would swallow it. The
    // recalculation therefore refuses the discount with one box, drops it and enables both
    // discount buttons again.
    model().SetCell(row, sale::kColQuantity, "1"); // as a later change of the marked units would
    door.ExpectMessage(MessageButton::Ok);
    model().RecalculateReceipt();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text, ReceiptModel::kRefusedDiscount);
    EXPECT_TRUE(view().btnPosDiscount->isEnabled());
    EXPECT_TRUE(view().btnCheckDiscount->isEnabled());
    EXPECT_EQ(view().lblChekItogo->text(), "10.00 ");
    EXPECT_EQ(view().lblDiscount->text(), "0.00");
}

// The dialog is made the active window so that focus changes and arrow keys reach it. Focusing the
// sum field chooses the sum kind and moves focus to the sum radio button. Left goes to pad key
// "1", and Up chooses percent again.
TEST_F(EntryDialogs, ArrowsAndFieldFocusChooseInTheDiscountInput) {
    app::TfmDiscountInput& d = receipt().DiscountInput();
    d.SetMode(sale::DiscountMode::Receipt);
    d.show();
    QApplication::setActiveWindow(&d);
    d.MemoSumma()->setFocus();
    EXPECT_EQ(d.Kind(), sale::DiscountKind::Sum);
    EXPECT_EQ(d.focusWidget(), d.SumChoice());
    QTest::keyClick(&d, Qt::Key_Left);
    EXPECT_EQ(d.focusWidget(), d.Pad()->Key("1"));
    QTest::keyClick(&d, Qt::Key_Up);
    EXPECT_EQ(d.Kind(), sale::DiscountKind::Percent);
    d.hide();
}

TEST_F(EntryDialogs, NumericKeyboardTypesIntoTheSalesScreenAndClosesForTheCountInput) {
    // Focus on the fiscal sign field is what the keyboard types into; the operation type is set
    // first for that field's use.
    core.state.SetOperationType(2);
    view().edFPD->setFocus();
    receipt().ToggleNumKeyboard();
    // QPointer turns null once the keyboard is deleted. Deletion here is deferred, so the checks
    // first flush DeferredDelete events.
    QPointer<app::TfmNumKeyboard> keyboard = receipt().NumKeyboard();
    ASSERT_TRUE(keyboard);
    EXPECT_TRUE(keyboard->windowFlags() & Qt::WindowStaysOnTopHint);
    // The clicks 1 2 . 3 ← end as "12": the point is not accepted in this field, and ← erases the
    // 3.
    for (const char* key : {"1", "2", ".", "3", "←"})
        keyboard->Button(key)->click();
    EXPECT_EQ(view().edFPD->text(), "12") << "a fiscal sign has no point";
    QTest::keyClick(keyboard.data(), Qt::Key_5, Qt::NoModifier); // typed on the keyboard window itself
    EXPECT_EQ(view().edFPD->text(), "125");
    EXPECT_EQ(keyboard->Button("C")->toolTip(), "очистить поле ввода");

    Add("1.00", "1");
    door.ExpectDialog([&](QDialog& d) {
        d.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(keyboard); // closed and freed when the count input came up
        d.reject();
        return d.result();
    });
    view().BitBtn2->click();
}

// Each click on the panel toggles the keyboard. The second click frees it, and locking the
// workplace frees a keyboard that is open.
TEST_F(EntryDialogs, KeyboardPanelTogglesAndTheLockClosesTheKeyboard) {
    QTest::mouseClick(view().Panel45, Qt::LeftButton);
    ASSERT_TRUE(receipt().NumKeyboard());
    QPointer<app::TfmNumKeyboard> keyboard = receipt().NumKeyboard();
    QTest::mouseClick(view().Panel45, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(keyboard);
    QTest::mouseClick(view().Panel45, Qt::LeftButton);
    keyboard = receipt().NumKeyboard();
    ASSERT_TRUE(keyboard);
    screen->LockWorkplace();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(keyboard);
}

// Checking the legal entity box switches the grid layout and shows the country column. The fields
// are mirrored into the receipt state as they change.
TEST_F(EntryDialogs, LegalEntityReturnLayoutAndClearingTheScreen) {
    Add("10.00", "1");
    core.state.SetOperationType(2);
    view().chLE->setChecked(true);
    EXPECT_EQ(view().GoodsGrid->LayoutCode(), sale::kLayoutLegalReturn);
    EXPECT_FALSE(view().GoodsGrid->isColumnHidden(sale::kColCountry));
    view().edFPD->setText("1234567890");
    view().edContact->setText("buyer@example.org");
    EXPECT_EQ(model().State().returnFpd, "1234567890"); // the receipt holds what the fields show
    EXPECT_EQ(model().State().contact, "buyer@example.org");
    EXPECT_TRUE(model().State().legalEntity);
    receipt().ClearReceipt();
    EXPECT_FALSE(view().chLE->isChecked());
    EXPECT_TRUE(model().State().returnFpd.isEmpty());
    EXPECT_TRUE(model().State().contact.isEmpty());
    EXPECT_FALSE(model().State().legalEntity);
    EXPECT_TRUE(view().edFPD->text().isEmpty());
    EXPECT_TRUE(view().edContact->text().isEmpty());
    // After clearing, the grid is back to the plain layout with one row and a total of 0.00.
    EXPECT_EQ(view().GoodsGrid->LayoutCode(), sale::kLayoutPlain);
    EXPECT_EQ(view().GoodsGrid->rowCount(), 1);
    EXPECT_EQ(view().lblChekItogo->text(), "0.00 ");
}

// The label text, its visibility and the menu checks all follow the sign set on the core state.
// Checking the advance item by hand does not change the sign; setting the sign does update the
// checks. For sign 4 the label is hidden and the full payment item is checked.
TEST_F(EntryDialogs, PaymentMethodSignLabelAndMenuMarks) {
    core.state.SetPaymentMethodSign(1);
    EXPECT_EQ(view().lblPSR->text(), "ПРЕДОПЛАТА 100%");
    EXPECT_TRUE(view().lblPSR->isVisibleTo(screen.get()));
    EXPECT_FALSE(view().M_FullPay->isChecked());
    view().M_Advance->setChecked(true);
    core.state.SetPaymentMethodSign(3);
    EXPECT_EQ(view().lblPSR->text(), "АВАНС");
    EXPECT_EQ(view().lblPSR->toolTip(), "Признак способа расчета\n''АВАНС''");
    EXPECT_TRUE(view().M_Advance->isChecked());
    EXPECT_FALSE(view().M_PrePayFull->isChecked());
    core.state.SetPaymentMethodSign(4);
    EXPECT_FALSE(view().lblPSR->isVisibleTo(screen.get()));
    EXPECT_TRUE(view().M_FullPay->isChecked());
    EXPECT_FALSE(view().M_Advance->isChecked());
    EXPECT_EQ(core.state.PaymentMethodSign(), 4);
}

} // namespace
