// The receipt summary window, offscreen: what it shows, the automatic print, and what each printing
// outcome leaves the cashier.
#include "register/uCheckInfo.h"
#include "support/PollUntil.h"
#include "support/ScriptedResponder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <deque>
#include <gtest/gtest.h>

using namespace orkal::kkt;
using orkal::testing::ScriptedResponder;

namespace {

// The six summary strings fill the total, cash, electronic, prepay, given and change labels in
// that order, as the first test checks.
CheckInfoInput Input(bool printAtOnce) {
    CheckInfoInput in;
    in.summary = {"1234.50", "1234.50", "- ", "- ", "1500.00", "265.50"};
    in.contact = {" Отправить чек на e-mail : ", "buyer@example.ru"};
    in.printAtOnce = printAtOnce;
    return in;
}

// What the print callback reports: the marker the window keeps, whether printing stays possible
// and whether the cancel button becomes a close button.
AfterPrinting Outcome(qint64 marker, bool printEnabled, bool closeCaption) {
    AfterPrinting a;
    a.printMarker = marker;
    a.printEnabled = printEnabled;
    a.closeCaption = closeCaption;
    return a;
}

TEST(CheckInfoWindow, PrintsByItselfOnceAndThenOnlyCloses) {
    ScriptedResponder door;
    TfmCheckInfo window;
    int prints = 0;
    // The scripted responder runs this in place of the modal loop, and its return value becomes
    // the dialog's result.
    door.ExpectDialog([&](QDialog& d) {
        EXPECT_EQ(&d, &window);
        EXPECT_EQ(window.windowTitle(), "Информация по чеку");
        EXPECT_EQ(window.lblSumCheck->text(), "1234.50");
        EXPECT_EQ(window.lblNal->text(), "1234.50");
        EXPECT_EQ(window.lblEl->text(), "- ");
        EXPECT_EQ(window.lblPrepay->text(), "- ");
        EXPECT_EQ(window.lblGive->text(), "1500.00");
        EXPECT_EQ(window.lblChange->text(), "265.50");
        EXPECT_EQ(window.lblContact->text(), "buyer@example.ru");
        EXPECT_FALSE(window.btnPrintCheck->isEnabled());
        EXPECT_EQ(window.btnCancel->text(), "ЗАКРЫТЬ");
        EXPECT_FALSE(window.btnGoodsCheck->isEnabled());
        // With printAtOnce the print starts from the event loop after the window opens, so events
        // are pumped until the callback has run.
        EXPECT_TRUE(orkal::testing::PollUntil(
            [&] {
                QCoreApplication::processEvents();
                return prints > 0;
            },
            std::chrono::seconds(5)));
        EXPECT_EQ(window.PrintMarker(), 17);
        EXPECT_FALSE(window.btnPrintCheck->isEnabled());
        // The disabled button ignores the click, so prints stays 1.
        window.btnPrintCheck->click(); // disabled: nothing happens
        window.btnCancel->click();
        return window.result();
    });
    window.Run(Input(true), [&] {
        ++prints;
        return Outcome(17, false, true);
    });
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(window.PrintMarker(), 17);
}

TEST(CheckInfoWindow, ARefusalLeavesPrintingPossibleAndAFailureAfterOpeningOnlyClosing) {
    ScriptedResponder door;
    TfmCheckInfo window;
    // First a refusal that keeps printing possible and the button reading ОТМЕНА, then a failure
    // after opening that leaves only closing.
    std::deque<AfterPrinting> outcomes{Outcome(kNotPrinted, true, false), Outcome(kNotPrinted, false, true)};
    int prints = 0;
    door.ExpectDialog([&](QDialog&) {
        EXPECT_TRUE(window.btnPrintCheck->isEnabled());
        EXPECT_EQ(window.btnCancel->text(), "ОТМЕНА");
        window.btnPrintCheck->click();
        EXPECT_EQ(window.PrintMarker(), kNotPrinted);
        EXPECT_TRUE(window.btnPrintCheck->isEnabled()) << "another try";
        EXPECT_EQ(window.btnCancel->text(), "ОТМЕНА");
        window.btnPrintCheck->click();
        EXPECT_FALSE(window.btnPrintCheck->isEnabled());
        EXPECT_EQ(window.btnCancel->text(), "ЗАКРЫТЬ");
        window.btnCancel->click();
        return window.result();
    });
    window.Run(Input(false), [&] {
        ++prints;
        AfterPrinting next = outcomes.front();
        outcomes.pop_front();
        return next;
    });
    EXPECT_EQ(prints, 2);
    EXPECT_EQ(window.PrintMarker(), kNotPrinted);
}

TEST(CheckInfoWindow, WhilePrintingNeitherASecondPrintNorClosingIsTaken) {
    ScriptedResponder door;
    TfmCheckInfo window;
    int prints = 0;
    door.ExpectDialog([&](QDialog&) {
        window.show();
        window.btnPrintCheck->click();
        // The click ran the print, whose callback tried a reject; the window is still visible
        // afterwards, and only the later reject closes it.
        EXPECT_TRUE(window.isVisible()) << "Escape while printing was ignored";
        window.reject();
        EXPECT_FALSE(window.isVisible());
        return window.result();
    });
    window.Run(Input(false), [&] {
        ++prints;
        EXPECT_FALSE(window.btnCancel->isEnabled());
        window.reject(); // Escape
        // A second print request made inside the callback must not start another print; prints
        // stays 1.
        QMetaObject::invokeMethod(window.btnPrintCheck, "click");
        QCoreApplication::processEvents();
        return Outcome(kPrintedNotRecorded, false, true);
    });
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(window.PrintMarker(), kPrintedNotRecorded);
}

} // namespace
