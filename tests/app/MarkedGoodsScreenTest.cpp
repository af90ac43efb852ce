// Marked goods on a real sales screen with the demo catalogue and the real driver simulator: units
// scanned in through the scan dialog, taken out again through "Изменить количество", and the
// register session that held their codes.
#include "RegisterScreenFixture.h"
#include "app/SalesScreenAdding.h"
#include "db/DemoCatalogue.h"
#include "db/UpgradeSchema.h"
#include "marking/uCountInputMarkGood.h"
#include "marking/uQuerySerialNumber.h"
#include "sale/MarkCodeScan.h"
#include "support/ScannerKeys.h"

#include <QTest>

using namespace orkal;
using orkal::testing::PressEnter;
using orkal::testing::TypeScan;

namespace {

// Two units of the demo milk, as the scanner types them: without their group separator.
const QString kFirstUnit = "0104610053149777215d/wuU93dGVz";
const QString kSecondUnit = "0104610053149777217Kx2Qa93dGVz";

class MarkedGoodsScreen : public orkal::testing::RegisterScreenFixture {
protected:
    orkal::testing::SimulatorProcess::Launch SimulatorLaunch() const override {
        return {{}, {"--marking-delay", "0"}};
    }

    void SetUp() override {
        RegisterScreenFixture::SetUp();
        ASSERT_TRUE(db::UpgradeSchema(*module));
        demo = db::FillDemoCatalogue(module->Main(), {30});
        ASSERT_FALSE(demo.sampleMarkedBarcode.isEmpty());
    }

    // The milk's barcode scanned; the scan dialog gets `scans`, then is cancelled if still open.
    void ScanMilk(const QStringList& scans) {
        door.ExpectDialog([scans](QDialog& d) {
            EXPECT_NE(dynamic_cast<marking::TfmQuerySerialNumber*>(&d), nullptr);
            d.show();
            for (const QString& scan : scans) {
                TypeScan(d, scan);
                PressEnter(d);
            }
            if (d.isVisible())
                d.reject();
            return d.result();
        });
        screen->Adding().AddScanned(demo.sampleMarkedBarcode);
    }

    db::DemoSummary demo;
};

TEST_F(MarkedGoodsScreen, UnitsGoInByTheirCodesAndComeOutByThemEndingTheSessionWithTheLast) {
    ReadyScreen();
    ScanMilk({kFirstUnit});
    door.ExpectMessage(platform::MessageButton::Ok);
    ScanMilk({kFirstUnit, kSecondUnit}); // the same pack again is refused, the next one taken
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text, sale::MarkCodeScan::kDuplicate);
    ASSERT_EQ(core.markedUnits.Live().size(), 2u);
    const QString milk = core.markedUnits.Live().front().goodId;
    const int row = core.receipt.FindPositionRow(milk);
    ASSERT_GT(row, 0);
    EXPECT_EQ(core.receipt.Cell(row, sale::kColQuantity), "2");
    EXPECT_TRUE(registerCore->flags.sessionHeld) << "the codes' session is held for the receipt";

    // "Изменить количество" takes the units out by their codes; the last one takes the position.
    door.ClearRecord();
    door.ExpectDialog([this, row](QDialog& d) {
        EXPECT_NE(dynamic_cast<marking::TfmCountInputMarkGood*>(&d), nullptr);
        d.show();
        TypeScan(d, kSecondUnit);
        PressEnter(d);
        EXPECT_EQ(core.receipt.Cell(row, sale::kColQuantity), "1");
        EXPECT_TRUE(registerCore->flags.sessionHeld);
        TypeScan(d, kFirstUnit);
        PressEnter(d);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 5000));
        return d.result();
    });
    core.receipt.SetCurrentRow(row);
    screen->View().BitBtn2->click();
    EXPECT_TRUE(door.Boxes().empty());
    EXPECT_EQ(core.receipt.FindPositionRow(milk), 0);
    EXPECT_TRUE(core.markedUnits.Live().empty());
    EXPECT_FALSE(registerCore->flags.sessionHeld) << "no code left to hold the session for";
    EXPECT_TRUE(registerCore->state.sessionKey.isEmpty());
}

TEST_F(MarkedGoodsScreen, ACodeScannedIntoTheSalesScreenIsTakenWithoutTheDialog) {
    ReadyScreen();
    screen->Adding().AddScanned(kFirstUnit);
    EXPECT_TRUE(door.Boxes().empty());
    ASSERT_EQ(core.markedUnits.Live().size(), 1u);
    const sale::MarkedUnitRow unit = core.markedUnits.Live().front();
    EXPECT_EQ(unit.markCode, "0104610053149777215d/wuU\x1d"
                             "93dGVz");
    EXPECT_EQ(unit.checkResult, "15");
    EXPECT_EQ(core.receipt.Cell(core.receipt.FindPositionRow(unit.goodId), sale::kColQuantity), "1");

    // The same pack again: refused with the entry line's own text, nothing added.
    door.ExpectMessage(platform::MessageButton::Ok);
    screen->Adding().AddScanned(kFirstUnit);
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text, sale::MarkCodeScan::kEntryLineDuplicate);
    EXPECT_EQ(core.markedUnits.Live().size(), 1u);
    EXPECT_EQ(core.receipt.Cell(core.receipt.FindPositionRow(unit.goodId), sale::kColQuantity), "1");
}

} // namespace
