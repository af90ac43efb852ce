// "Изменить количество" of a marked position driven as a cashier with a scanner drives it: the
// scan typed key by key, ended by the scanner's Enter or by the pause after its last key, with
// every box answered through the message door.
#include "marking/CyrToLatLayout.h"
#include "marking/uCountInputMarkGood.h"
#include "platform/KeyboardLayout.h"
#include "sale/SaleCore.h"
#include "support/RealMarkCodes.h"
#include "support/ScannerKeys.h"
#include "support/ScriptedResponder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace orkal;
using marking::TfmCountInputMarkGood;
using orkal::testing::RealMarkCode;
using orkal::testing::ScriptedResponder;
using platform::KeyboardLayout;
using platform::MessageButton;
using platform::MessageKind;
using sale::MarkedUnitRemoval;

// Google Test finds this overload and prints a QString as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The mark type given to the water position and passed to the dialog; the dialog shows it as "[M]
// Упакованная вода".
constexpr int kWater = 15;

using orkal::testing::PressEnter;
using orkal::testing::TypeScan;

// A missing label returns a placeholder that names it, so the check fails with a readable message
// instead of dereferencing null.
QString Text(QDialog& d, const char* name) {
    auto* label = d.findChild<QLabel*>(name);
    return label ? label->text() : QString("<no %1>").arg(name);
}

// Two bottles of water in the receipt after a sour cream.
class CountInputMarkGood : public ::testing::Test {
protected:
    // The layout reader returns the fixture's layout field, so a test can change it before the
    // dialog runs. The receipt holds sour cream at row 1 with one unit and water at row 2 with two
    // units.
    void SetUp() override {
        platform::SetKeyboardLayoutReader([this] { return layout; });
        Position("12", "Сметана", "90.00", "1", 13);
        core.markedUnits.Append(Unit("12", "04670540176099", "5'W9Um"));
        Position("8", "Вода питьевая \"Родник\" <0,5 л>", "60.00", "2", kWater);
        core.markedUnits.Append(Unit("8", "04653820923088", "5GoNfWgdcBeVZ"));
        core.markedUnits.Append(Unit("8", "04669000322237", "51G'OclhkkPrJ"));
    }
    // Clears the reader so nothing keeps calling a lambda that captures this destroyed fixture.
    void TearDown() override { platform::SetKeyboardLayoutReader({}); }

    void Position(const char* id, const char* name, const char* price, const char* quantity, int markType) {
        sale::NewPosition p;
        p.goodId = id;
        p.name = name;
        p.kind = "P";
        p.price = price;
        p.quantity = quantity;
        p.markType = QString::number(markType);
        core.receipt.AddPosition(p);
    }
    static sale::MarkedUnitRow Unit(const char* good, const char* gtin, const char* serial) {
        sale::MarkedUnitRow r;
        r.goodId = good;
        r.gtin = gtin;
        r.serial = serial;
        r.markCode = serial;
        return r;
    }

    int RunForWater() {
        // The water's unit count becomes the count the dialog starts from and shows in lblCount.
        const int rows = core.markedUnits.SummaryOf("8").unitRows;
        // Row 2 is the water because it was added second; the dialog runs with no parent.
        return marking::RunCountInputMarkGood(nullptr, core.receipt, core.markedUnits, kWater,
                                              core.receipt.Cell(2, sale::kColName), "8", rows);
    }
    QString WaterQuantity() {
        return core.receipt.Cell(core.receipt.FindPositionRow("8"), sale::kColQuantity);
    }

    KeyboardLayout layout = KeyboardLayout::Latin;
    sale::SaleCore core;
    // Answers the dialog and message boxes that the code opens with what the test queued, and
    // records each box shown.
    ScriptedResponder door;
};

TEST_F(CountInputMarkGood, ShowsThePositionAndTakesAUnitOutWithEachScanEndedByEnter) {
    // The callback gets the live dialog; what it returns comes back from RunForWater as the
    // dialog's result.
    door.ExpectDialog([&](QDialog& d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), "Изменить количество");
        const std::map<const char*, QString> texts = {
            {"Label1", "Внимание!!!"},
            {"Label2",
             "Изменение количества МАРКИРОВАННОГО товара в чеке возможно только в сторону УМЕНЬШЕНИЯ"},
            {"StaticText1",
             "Отсканируйте код DataMatrix с упаковки того экземпляра, который Вы желаете убрать из чека"},
            {"Label3", "Название товара:"},
            {"Label4", "Тип маркировки:"},
            {"Label5", "Количество КМ в чеке:"},
            {"lblName", "Вода питьевая \"Родник\" <0,5 л>"},
            {"lblMarkType", "[M] Упакованная вода"},
            {"lblCount", "2"},
        };
        for (const auto& [name, text] : texts)
            EXPECT_EQ(Text(d, name), text) << name;
        auto* close = d.findChild<QPushButton*>("btnClose");
        if (close == nullptr) {
            ADD_FAILURE() << "no btnClose";
            // Returning here ends the run without driving a dialog that lacks its close button.
            return -1;
        }
        EXPECT_EQ(close->text(), "ЗАКРЫТЬ");
        EXPECT_EQ(d.findChild<QLabel*>("Image1")->pixmap().size(), QSize(70, 70));

        // A real water code whose serial matches the second water unit.
        TypeScan(d, RealMarkCode("water", "51G'OclhkkPrJ"));
        PressEnter(d);
        EXPECT_EQ(Text(d, "lblCount"), "1") << "Enter ends the scan at once";
        // The receipt quantity drops at once, not when the dialog closes.
        EXPECT_EQ(WaterQuantity(), "1");
        EXPECT_TRUE(d.isVisible()) << "the scanner's Enter does not press ЗАКРЫТЬ";
        // A second Enter with nothing typed must change nothing and must not close the dialog.
        PressEnter(d); // nothing pending: nothing happens
        EXPECT_TRUE(d.isVisible());
        close->click();
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    // The close button ends the dialog as Rejected, but the removal already made stays.
    EXPECT_EQ(RunForWater(), QDialog::Rejected);
    EXPECT_EQ(WaterQuantity(), "1");
    // 90.00 for the sour cream plus one bottle at 60.00 gives 150.00, down from 210.00.
    EXPECT_EQ(core.receipt.TotalCaption(), "150.00 ");
    EXPECT_EQ(core.markedUnits.SummaryOf("8").unitRows, 1);
    EXPECT_TRUE(door.Boxes().empty());
}

TEST_F(CountInputMarkGood, TheLastUnitEndedByThePauseDeletesThePositionAndClosesWithTen) {
    door.ExpectDialog([&](QDialog& d) {
        d.show();
        TypeScan(d, RealMarkCode("water", "5GoNfWgdcBeVZ"));
        PressEnter(d);
        EXPECT_EQ(Text(d, "lblCount"), "1");

        // No Enter follows, so only the pause after the last key can end this scan.
        TypeScan(d, RealMarkCode("water", "51G'OclhkkPrJ"));
        EXPECT_EQ(Text(d, "lblCount"), "1") << "the scan is not over before the pause";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 5000)) << "the pause ends the scan";
        return d.result();
    });
    // Taking the last unit closes the dialog with kPositionDeleted instead of Rejected.
    EXPECT_EQ(RunForWater(), TfmCountInputMarkGood::kPositionDeleted);
    // The water row is gone, so the lookup returns 0; only the sour cream is left, at 90.00.
    EXPECT_EQ(core.receipt.FindPositionRow("8"), 0);
    EXPECT_EQ(core.receipt.ActiveCount(), 1);
    EXPECT_EQ(core.receipt.TotalCaption(), "90.00 ");
    EXPECT_EQ(core.markedUnits.SummaryOf("8").unitRows, 0);
    EXPECT_EQ(core.markedUnits.SummaryOf("12").unitRows, 1);
    EXPECT_TRUE(door.Boxes().empty());
}

TEST_F(CountInputMarkGood, ARefusedScanShowsItsErrorAndTheDialogWaitsForTheNext) {
    // Two error boxes are expected, one per refused scan, each answered with OK.
    door.ExpectMessage(MessageButton::Ok);
    door.ExpectMessage(MessageButton::Ok);
    door.ExpectDialog([&](QDialog& d) {
        d.show();
        // This fails the water code layout, so the error is the format message for type 15.
        TypeScan(d, RealMarkCode("light_industry", "5t*NH>t:ngCfH")); // not a water code
        PressEnter(d);
        // This one passes the layout check but matches no water unit, so the error is
        // kSerialAbsent; it is ended by the pause.
        TypeScan(d, RealMarkCode("dairy", "5'W9Um")); // fits the water layout, but is the sour cream's
        EXPECT_TRUE(QTest::qWaitFor([&] { return door.Boxes().size() == 2; }, 5000));
        EXPECT_EQ(Text(d, "lblCount"), "2");
        EXPECT_TRUE(d.isVisible());
        // Escape closes the dialog as Rejected, with both water units still in place.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    EXPECT_EQ(RunForWater(), QDialog::Rejected);
    const QString expected[] = {MarkedUnitRemoval::FormatError(kWater), MarkedUnitRemoval::kSerialAbsent};
    ASSERT_EQ(door.Boxes().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(door.Boxes()[i].kind, MessageKind::Error);
        EXPECT_EQ(door.Boxes()[i].caption, "");
        EXPECT_EQ(door.Boxes()[i].text, expected[i]);
    }
    EXPECT_EQ(WaterQuantity(), "2");
    // Three units remain, the sour cream's one among them, so the refused scan removed nothing.
    EXPECT_EQ(core.markedUnits.Live().size(), 3u) << "the sour cream keeps its unit";
}

TEST_F(CountInputMarkGood, APackNotInTheReceiptIsRefusedAndTheRightOneStillTaken) {
    // The first bottle's code with one character of its serial changed.
    QString unknown = RealMarkCode("water", "5GoNfWgdcBeVZ");
    // Only the last character of the serial differs, so the code still parses but matches no unit.
    unknown.replace("5GoNfWgdcBeVZ", "5GoNfWgdcBeVY");
    door.ExpectMessage(MessageButton::Ok);
    door.ExpectDialog([&](QDialog& d) {
        d.show();
        TypeScan(d, unknown);
        PressEnter(d);
        // The refusal is shown at once, before the right code is scanned.
        EXPECT_EQ(door.Boxes().size(), 1u);
        EXPECT_EQ(door.Boxes().at(0).kind, MessageKind::Error);
        EXPECT_EQ(door.Boxes().at(0).text, MarkedUnitRemoval::kSerialAbsent);
        EXPECT_EQ(Text(d, "lblCount"), "2");
        TypeScan(d, RealMarkCode("water", "5GoNfWgdcBeVZ"));
        PressEnter(d);
        EXPECT_EQ(Text(d, "lblCount"), "1");
        d.findChild<QPushButton*>("btnClose")->click();
        return d.result();
    });
    RunForWater();
    EXPECT_EQ(WaterQuantity(), "1");
    // Three units at the start less the one water bottle taken leave two.
    EXPECT_EQ(core.markedUnits.Live().size(), 2u);
}

TEST_F(CountInputMarkGood, AScanTypedUnderTheRussianLayoutIsReadAsItsLatinKeys) {
    // What a keyboard-emulating scanner types for each Latin character while the Russian layout is on.
    std::map<char, QChar> cyrillic;
    // Letters from the Cyrillic block U+0400 to U+045F are mapped to the Latin key that types
    // them.
    for (char16_t c = 0x400; c < 0x460; ++c)
        if (const char latin = marking::CyrToLat(c); latin != 0)
            cyrillic.emplace(latin, QChar(c));
    // ASCII signs that sit on other keys under the Russian layout are added too; signs that map to
    // themselves are skipped.
    for (char16_t u = 0x20; u < 0x80; ++u) // the signs that move on that layout
        if (const char latin = marking::CyrToLat(u); latin != 0 && latin != char(u))
            cyrillic.emplace(latin, QChar(u));
    const QString code = RealMarkCode("water", "51G'OclhkkPrJ");
    QString typed;
    for (const QChar c : code)
        typed += cyrillic.count(c.toLatin1()) ? cyrillic.at(c.toLatin1()) : c;
    ASSERT_NE(typed, code);
    ASSERT_TRUE(typed.contains(QChar(0x44D))) << "the apostrophe comes as э";

    // With the layout reader reporting Cyrillic, the dialog has to read the scan back as Latin
    // keys before matching it.
    layout = KeyboardLayout::Cyrillic;
    door.ExpectDialog([&](QDialog& d) {
        d.show();
        TypeScan(d, typed);
        PressEnter(d);
        EXPECT_EQ(Text(d, "lblCount"), "1");
        d.findChild<QPushButton*>("btnClose")->click();
        return d.result();
    });
    RunForWater();
    EXPECT_EQ(WaterQuantity(), "1");
    EXPECT_TRUE(door.Boxes().empty());
}

} // namespace
