// The payment dialog, offscreen: what it shows, the keys and clicks that reach the split, and how
// "ОК" and "ОТМЕНА" close it.
#include "register/uPayCheck.h"
#include "support/ScriptedResponder.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using orkal::kkt::ContactKind;
using orkal::kkt::PayCheckInput;
using orkal::kkt::TfmPayCheck;
using orkal::platform::DisplayText;
using orkal::platform::MessageButton;
using orkal::platform::MessageKind;
using orkal::testing::ScriptedResponder;

namespace {

const QColor kGreen(180, 255, 180);

// The Base palette colour the tests expect on the field that is the entry target; every other
// field stays white.
PayCheckInput Input(const char* total = "100.00", const char* payTypeDefault = "0") {
    // Only the total, caption and default pay-type text are set, so Input() shows 100.00 with
    // default "0", which puts the whole total into cash.
    PayCheckInput input;
    input.totalText = total;
    input.caption = " Расчет с покупателем (ПРИХОД)";
    input.payTypeDefault = payTypeDefault;
    return input;
}

// Reads the four amount fields in the order cash, cashless, prepayment, received, which is the
// order every expected list below uses.
QStringList Fields(const TfmPayCheck& d) {
    return {d.Memo1->text(), d.Memo2->text(), d.memoPrePay->text(), d.Memo3->text()};
}

// Looks up a banknote button by its "value" property and returns nullptr when none matches, so a
// wrong value fails at the click that uses it.
QPushButton* Note(const TfmPayCheck& d, int value) {
    for (QPushButton* note : d.banknotes)
        if (note->property("value").toInt() == value)
            return note;
    return nullptr;
}

// Sends each character as one key click to target; toLatin1 means only Latin-1 keys such as digits
// and the point arrive as typed.
void Keys(QWidget* target, const QString& keys) {
    for (QChar key : keys)
        QTest::keyClick(target, key.toLatin1());
}

// Which field the banknote arrow points at: the indexes of the arrows shown.
QList<int> Arrows(const TfmPayCheck& d) {
    QList<int> shown;
    // Arrows are found by object name lblArrow1 to lblArrow4, one per field in the Fields order,
    // so index 4 means the received field.
    for (int i = 1; i <= 4; ++i)
        if (d.findChild<QLabel*>(QStringLiteral("lblArrow%1").arg(i))->isVisible())
            shown << i;
    return shown;
}

// A dialog shown with the input; hidden again when the test ends.
struct Shown {
    explicit Shown(const PayCheckInput& input) {
        // The input is set before show(), so the dialog already holds its texts, ticks and focus
        // when it appears.
        dialog.SetInput(input);
        dialog.show();
    }
    // Hiding in the destructor keeps one case's window from leaking into the focus and visibility
    // checks of the next case.
    ~Shown() { dialog.hide(); }
    TfmPayCheck dialog;
};

// With default "0" the test expects this: cash ticked, focused and holding the whole total;
// printing ticked; no buyer panel; empty contact labels.
TEST(PayCheckDialog, ShowsTheTotalInTheDefaultKindWithItsControls) {
    Shown s(Input());
    TfmPayCheck& d = s.dialog;
    EXPECT_EQ(d.windowTitle(), " Расчет с покупателем (ПРИХОД)");
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d.lblCheckSumm->text(), "100.00");
    EXPECT_EQ(Fields(d), (QStringList{"100.00", "", "", ""}));
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_FALSE(d.CheckBox2->isChecked());
    EXPECT_FALSE(d.chPrePay->isChecked());
    EXPECT_EQ(d.focusWidget(), d.CheckBox1);
    EXPECT_TRUE(d.CheckBox3->isChecked());
    EXPECT_EQ(d.CheckBox3->toolTip(), DisplayText("Переключение:\r\nCtrl + P"));
    EXPECT_TRUE(d.btnOk->isEnabled());
    // This is the height without the buyer panel; ShowsTheBuyerAndTheContact expects 520 once the
    // panel is shown.
    EXPECT_EQ(d.height(), 425);
    EXPECT_FALSE(d.pnlBuyer->isVisible());
    EXPECT_EQ(d.lblContactCaption->text(), "");
    EXPECT_EQ(d.lblContact->text(), "");

    const QStringList names{"CheckBox1", "CheckBox2", "chPrePay", "CheckBox3"};
    const QStringList texts{"наличными", "безналичными", "предоплатой", "печатать чек"};
    for (int i = 0; i < names.size(); ++i) {
        // The boxes are looked up by object name, so renaming one in the form breaks this lookup
        // as well as the text check.
        auto* box = d.findChild<QCheckBox*>(names[i]);
        ASSERT_NE(box, nullptr) << names[i].toStdString();
        EXPECT_EQ(box->text(), texts[i]);
    }
    for (const char* name : {"Memo1", "Memo2", "memoPrePay", "Memo3"}) {
        auto* field = d.findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_TRUE(field->isReadOnly()) << name;
        EXPECT_TRUE(field->alignment() & Qt::AlignRight) << name;
        EXPECT_TRUE(field->font().bold()) << name;
    }
    // The 11-character limit is checked only on the cash and cashless fields.
    EXPECT_EQ(d.Memo1->maxLength(), 11);
    EXPECT_EQ(d.Memo2->maxLength(), 11);
    QList<int> values;
    for (QPushButton* note : d.banknotes)
        values << note->property("value").toInt();
    // The banknote buttons must come in ascending value order, since the list is compared as a
    // whole.
    EXPECT_EQ(values, (QList<int>{10, 50, 100, 200, 500, 1000, 2000, 5000}));
    EXPECT_EQ(d.btnOk->text(), "ОК");
    EXPECT_EQ(d.btnOk->toolTip(), "Ctrl + Enter");
    EXPECT_EQ(d.btnCancel->text(), "ОТМЕНА");
    EXPECT_EQ(d.btnClearField->text(), "С");
    EXPECT_EQ(d.btnClearField->toolTip(), DisplayText("Очистить активированное поле"));
    EXPECT_EQ(d.btnBackspace->toolTip(), DisplayText("Удалить последний символ \r\nв активированном поле"));
    EXPECT_EQ(d.btnClearReceived->toolTip(), DisplayText("Очистить поле \r\n''получено от покупателя''"));
    EXPECT_EQ(d.MTelefon->text(), "Телефон/e-mail");
}

// Defaults "1" and "2" pick cashless and prepayment, and "9" falls back to cash; in each case the
// chosen box is ticked, focused and given the whole total.
TEST(PayCheckDialog, TheDefaultKindIsTickedFocusedAndFilled) {
    const struct {
        const char* payTypeDefault;
        QStringList fields;
        const char* focused;
    } cases[] = {
        {"1", {"", "250.50", "", ""}, "CheckBox2"},
        {"2", {"", "", "250.50", ""}, "chPrePay"},
        {"9", {"250.50", "", "", ""}, "CheckBox1"},
    };
    for (const auto& c : cases) {
        Shown s(Input("250.50", c.payTypeDefault));
        EXPECT_EQ(Fields(s.dialog), c.fields) << c.payTypeDefault;
        ASSERT_NE(s.dialog.focusWidget(), nullptr) << c.payTypeDefault;
        EXPECT_EQ(s.dialog.focusWidget()->objectName(), c.focused) << c.payTypeDefault;
        // The static_cast holds only because every expected focus widget in the cases is a check
        // box.
        EXPECT_TRUE(static_cast<QCheckBox*>(s.dialog.focusWidget())->isChecked()) << c.payTypeDefault;
        EXPECT_TRUE(s.dialog.btnOk->isEnabled()) << c.payTypeDefault;
    }
}

// A legal entity with a phone contact enlarges the dialog and shows the buyer panel; a double
// click on the contact label and the MTelefon action each emit contactRequested once.
TEST(PayCheckDialog, ShowsTheBuyerAndTheContact) {
    PayCheckInput input = Input();
    input.legalEntity = true;
    input.buyerName = "ООО Ромашка";
    input.buyerInn = "7701234567";
    input.contactKind = ContactKind::Phone;
    input.contact = "+79001234567";
    {
        Shown s(input);
        EXPECT_EQ(s.dialog.height(), 520);
        EXPECT_TRUE(s.dialog.pnlBuyer->isVisible());
        EXPECT_EQ(s.dialog.lblBuyerName->text(), "ООО Ромашка");
        EXPECT_EQ(s.dialog.lblBuyerInn->text(), "7701234567");
        EXPECT_EQ(s.dialog.lblContactCaption->text(), "Отправить чек на телефон : ");
        EXPECT_EQ(s.dialog.lblContact->text(), " +79001234567");

        QSignalSpy asked(&s.dialog, &TfmPayCheck::contactRequested);
        QTest::mouseDClick(s.dialog.lblContact, Qt::LeftButton);
        s.dialog.MTelefon->trigger();
        EXPECT_EQ(asked.count(), 2);
    }
    // The second half reuses the same input without the entity or a contact kind, so the panel is
    // hidden and the contact label is empty.
    input.legalEntity = false;
    input.contactKind = ContactKind::None;
    Shown s(input);
    EXPECT_EQ(s.dialog.height(), 425);
    EXPECT_FALSE(s.dialog.pnlBuyer->isVisible());
    QSignalSpy asked(&s.dialog, &TfmPayCheck::contactRequested);
    QTest::mouseDClick(s.dialog.lblContact, Qt::LeftButton); // an empty contact opens nothing
    EXPECT_EQ(asked.count(), 0);
}

TEST(PayCheckDialog, DoubleClickedFieldTakesKeysAndTurnsGreen) {
    Shown s(Input());
    TfmPayCheck& d = s.dialog;
    // Before any double click, banknotes go to the received field, shown by arrow 4.
    EXPECT_EQ(Arrows(d), QList<int>{4});
    QTest::mouseDClick(d.Memo1, Qt::LeftButton);
    EXPECT_EQ(Arrows(d), QList<int>{1});
    EXPECT_EQ(d.Memo1->palette().color(QPalette::Base), kGreen);
    EXPECT_EQ(d.Memo3->palette().color(QPalette::Base), QColor(Qt::white));
    // While cash is the target, the clear-received button's tooltip names the cash field instead.
    EXPECT_EQ(d.btnClearReceived->toolTip(), DisplayText("очистить поле ввода\r\n''наличными''"));

    // Keys go to the split whichever control has them.
    QTest::keyClick(d.CheckBox1, Qt::Key_Delete);
    // Delete empties the cash target, and cashless becomes ticked and takes the whole 100.00.
    EXPECT_EQ(Fields(d), (QStringList{"", "100.00", "", ""}));
    EXPECT_TRUE(d.CheckBox2->isChecked());
    // "6" sent to a banknote button and then "0" sent to the dialog build cash 60, leaving 40.00
    // in cashless.
    Keys(Note(d, 10), "6");
    Keys(&d, "0");
    EXPECT_EQ(Fields(d), (QStringList{"60", "40.00", "", ""}));
    // Backspace through the print box removes the last digit: 60 becomes 6, and cashless shows
    // 94.00.
    QTest::keyClick(d.CheckBox3, Qt::Key_Backspace);
    EXPECT_EQ(Fields(d), (QStringList{"6", "94.00", "", ""}));
    EXPECT_TRUE(d.btnOk->isEnabled());

    // The pad: 6 → 61 → 610 is refused above the total.
    QTest::mouseClick(d.btnDigit[1], Qt::LeftButton);
    // On 61 the double zero would make 6100, which is above the 100.00 total, so the field keeps
    // 61 and cashless shows 39.00.
    QTest::mouseClick(d.btnDoubleZero, Qt::LeftButton);
    EXPECT_EQ(Fields(d), (QStringList{"61", "39.00", "", ""}));
    QTest::mouseClick(d.btnPoint, Qt::LeftButton);
    QTest::mouseClick(d.btnDigit[5], Qt::LeftButton);
    // After the point and 5, cash shows 61.5 as typed while cashless is rewritten with two
    // decimals: 100 − 61.5 = 38.50.
    EXPECT_EQ(Fields(d), (QStringList{"61.5", "38.50", "", ""}));
    QTest::mouseClick(d.btnClearField, Qt::LeftButton);
    EXPECT_EQ(Fields(d), (QStringList{"", "100.00", "", ""}));

    // A banknote on the cash target stops at the total.
    QTest::mouseClick(Note(d, 200), Qt::LeftButton);
    // A 200 note on the cash target is capped at the 100 total, and cashless is emptied.
    EXPECT_EQ(Fields(d), (QStringList{"100", "", "", ""}));

    // A second double click releases the field; banknotes go to the received amount again.
    QTest::mouseDClick(d.Memo1, Qt::LeftButton);
    EXPECT_EQ(d.Memo1->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(Arrows(d), QList<int>{4});
    // Releasing the field rewrites the cash text 100 as 100.00.
    EXPECT_EQ(Fields(d), (QStringList{"100.00", "", "", ""}));
    QTest::mouseClick(Note(d, 500), Qt::LeftButton);
    // Space on a banknote button counts like a click, so 500 + 1000 gives 1500 in received.
    QTest::keyClick(Note(d, 1000), Qt::Key_Space);
    EXPECT_EQ(Fields(d), (QStringList{"100.00", "", "", "1500"}));
    Keys(&d, "7"); // no entry target
    EXPECT_EQ(Fields(d), (QStringList{"100.00", "", "", "1500"}));
    QTest::mouseClick(d.btnClearReceived, Qt::LeftButton);
    // Clearing the received field leaves the split untouched.
    EXPECT_EQ(Fields(d), (QStringList{"100.00", "", "", ""}));
}

// Ticking prepayment adds an empty kind; unticking cash then moves its 100.00 into that empty
// prepayment, and focus follows to chPrePay.
TEST(PayCheckDialog, UntickingCashMovesItIntoAnEmptyPrepayment) {
    Shown s(Input());
    TfmPayCheck& d = s.dialog;
    QTest::mouseClick(d.chPrePay, Qt::LeftButton);
    EXPECT_TRUE(d.chPrePay->isChecked());
    EXPECT_EQ(Fields(d), (QStringList{"100.00", "", "", ""}));
    QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
    EXPECT_FALSE(d.CheckBox1->isChecked());
    EXPECT_EQ(Fields(d), (QStringList{"", "", "100.00", ""}));
    EXPECT_EQ(d.focusWidget(), d.chPrePay);
    EXPECT_TRUE(d.btnOk->isEnabled());

    // The prepayment typed down hands the rest back to cash.
    QTest::mouseDClick(d.memoPrePay, Qt::LeftButton);
    QTest::mouseClick(d.CheckBox1, Qt::LeftButton); // ticking only adds the kind
    EXPECT_EQ(Fields(d), (QStringList{"", "", "100.00", ""}));
    QTest::keyClick(&d, Qt::Key_Delete);
    Keys(&d, "30");
    // Delete empties the prepayment target; typing 30 leaves 70.00 to cash, which was ticked again
    // above.
    EXPECT_EQ(Fields(d), (QStringList{"70.00", "", "30", ""}));
}

TEST(PayCheckDialog, CtrlPTogglesPrintingAtOnce) {
    Shown s(Input());
    // Ctrl+P sent to a field and Ctrl+P sent to the dialog both toggle printing, which starts on.
    QTest::keyClick(s.dialog.Memo1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(s.dialog.PrintAtOnce());
    QTest::keyClick(&s.dialog, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(s.dialog.PrintAtOnce());
}

class PayCheckRun : public ::testing::Test {
protected:
    // Runs the dialog through the door; `drive` works it while it is open.
    bool Run(const PayCheckInput& input, const std::function<void(TfmPayCheck&)>& drive) {
        // The scripted door stands in for the modal loop: it shows the dialog, lets drive work it,
        // and reads result() before hiding and returning it.
        door.ExpectDialog([&](QDialog& d) {
            d.show();
            // A dynamic_cast to a reference throws std::bad_cast if the door is handed any other
            // dialog type.
            drive(dynamic_cast<TfmPayCheck&>(d));
            const int result = d.result();
            d.hide();
            return result;
        });
        // The tests expect true after ОК closes the dialog and false after Escape or ОТМЕНА.
        return dialog.Run(input);
    }

    // The door answers each message box with the next scripted button and records the boxes it
    // saw.
    ScriptedResponder door;
    // One dialog is reused across runs, so each Run has to reset what an earlier run left.
    TfmPayCheck dialog;
};

// With a 0.00 total the chosen kind stays empty, so ОК and Ctrl+Return each raise one warning and
// leave the dialog open; Escape then closes it unaccepted.
TEST_F(PayCheckRun, OkRefusesWithABoxAndStaysOpen) {
    const QString warning =
        "Выбран тип оплаты ''%1'' (стоит флажок),     \r\nно сумма в поле ''%1'' не указана.     "
        "\r\n\r\nВведите сумму или снимите флажок.     ";
    const struct {
        const char* name;
        std::function<void(TfmPayCheck&)> setUp;
        MessageKind kind;
        QString text;
    } cases[] = {
        {"empty cash", [](TfmPayCheck&) {}, MessageKind::Warning, warning.arg("наличными")},
        {"empty prepayment",
         [](TfmPayCheck& d) {
             // Prepayment is ticked and cash unticked so the warning names prepayment; the double
             // click and clear leave that field as the emptied target.
             QTest::mouseClick(d.chPrePay, Qt::LeftButton);
             QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
             QTest::mouseDClick(d.memoPrePay, Qt::LeftButton);
             QTest::mouseClick(d.btnClearField, Qt::LeftButton);
         },
         MessageKind::Warning, warning.arg("предоплатой")},
    };
    for (const auto& c : cases) {
        // The record is cleared so Boxes() holds only this case's two warnings; one Ok answer is
        // queued for each refusal.
        door.ClearRecord();
        door.ExpectMessage(MessageButton::Ok);
        door.ExpectMessage(MessageButton::Ok);
        EXPECT_FALSE(Run(Input("0.00"), [&](TfmPayCheck& d) {
            c.setUp(d);
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible()) << c.name;
            // Ctrl+Return sent to the print box still reaches the ОК check.
            QTest::keyClick(d.CheckBox3, Qt::Key_Return, Qt::ControlModifier);
            EXPECT_TRUE(d.isVisible()) << c.name;
            QTest::keyClick(&d, Qt::Key_Escape);
        })) << c.name;
        ASSERT_EQ(door.Boxes().size(), 2u) << c.name;
        for (const auto& box : door.Boxes()) {
            EXPECT_EQ(box.kind, c.kind) << c.name;
            EXPECT_EQ(box.text, c.text) << c.name;
            EXPECT_EQ(box.caption, "") << c.name;
        }
        // A refused ОК leaves OkPressed false.
        EXPECT_FALSE(dialog.OkPressed()) << c.name;
    }
}

// Receiving 50 against 100.00 in cash raises a question; after No the dialog stays open, and after
// Yes on the second ОК it closes accepted with the split unchanged.
TEST_F(PayCheckRun, ReceivedBelowCashAsksAndOnlyYesGoesOn) {
    const QString question =
        "Сумма наличных, переданная покупателем,     \r\nменьше суммы оплаты 'наличными'.    \r\n"
        "Сдача не будет рассчитана.     \r\n\r\nПродолжить? ";
    door.ExpectMessage(MessageButton::No);
    door.ExpectMessage(MessageButton::Yes);
    EXPECT_TRUE(Run(Input(), [](TfmPayCheck& d) {
        QTest::mouseClick(Note(d, 50), Qt::LeftButton);
        // Ctrl with the keypad Enter acts as ОК, just like Ctrl+Return.
        QTest::keyClick(d.CheckBox1, Qt::Key_Enter, Qt::ControlModifier);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }));
    ASSERT_EQ(door.Boxes().size(), 2u);
    for (const auto& box : door.Boxes()) {
        EXPECT_EQ(box.kind, MessageKind::Question);
        EXPECT_EQ(box.text, question);
    }
    EXPECT_TRUE(dialog.OkPressed());
    // Cash is reported as the dialog formatted it, and the received amount as typed.
    EXPECT_EQ(dialog.CashText(), "100.00");
    EXPECT_EQ(dialog.CashlessText(), "");
    EXPECT_EQ(dialog.PrepaymentText(), "");
    EXPECT_EQ(dialog.ReceivedText(), "50");
    EXPECT_TRUE(dialog.PrintAtOnce());
}

TEST_F(PayCheckRun, ABalancedSplitClosesWithTheValuesAndCancelKeepsNothing) {
    // Default "1" puts 250.50 in cashless; ticking cash and typing 50 into it leaves 200.50 in
    // cashless, and a 100 note goes into received.
    EXPECT_TRUE(Run(Input("250.50", "1"), [](TfmPayCheck& d) {
        QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
        QTest::mouseDClick(d.Memo1, Qt::LeftButton);
        Keys(&d, "50");
        QTest::mouseDClick(d.Memo3, Qt::LeftButton);
        QTest::mouseClick(Note(d, 100), Qt::LeftButton);
        // Ctrl+P turns printing off before ОК, so PrintAtOnce reads false afterwards.
        QTest::keyClick(&d, Qt::Key_P, Qt::ControlModifier);
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    }));
    EXPECT_EQ(dialog.CashText(), "50.00"); // rewritten when the received field became the target
    EXPECT_EQ(dialog.CashlessText(), "200.50");
    EXPECT_EQ(dialog.ReceivedText(), "100");
    // Change is in Units: 100 received minus 50.00 cash is 50, stored as 50'000'000, so one unit
    // of money is 1'000'000 Units.
    EXPECT_EQ(dialog.Balance().Change(), 50'000'000);
    EXPECT_FALSE(dialog.PrintAtOnce());

    // Showing again starts afresh; cancelling reports no payment.
    EXPECT_FALSE(Run(Input("250.50", "1"), [](TfmPayCheck& d) {
        // The second run starts from the fresh cashless split with printing back on, whatever the
        // first run left.
        EXPECT_EQ(Fields(d), (QStringList{"", "250.50", "", ""}));
        EXPECT_TRUE(d.PrintAtOnce());
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    }));
    EXPECT_FALSE(dialog.OkPressed());
    // Cancelling raises no box at all.
    EXPECT_TRUE(door.Boxes().empty());
}

} // namespace
