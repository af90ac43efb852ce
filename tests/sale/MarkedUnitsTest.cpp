// The receipt's list of marked units: what it keeps, how units leave it, and what the quantity
// change and the duplicate check read from it.
#include "sale/MarkedUnits.h"

#include "sale/SaleCore.h"
#include "shared/Money.h"

#include <gtest/gtest.h>

namespace orkal::sale {
namespace {

MarkedUnitRow Unit(const QString& good, const QString& serial, const QString& code) {
    MarkedUnitRow r;
    r.goodId = good;
    r.gtin = "4650118041524"; // thirteen digits as the code's GTIN may come
    r.serial = serial;
    r.markCode = code;
    r.packUnits = "1";
    return r;
}

TEST(MarkedUnits, KeepsUnitsInOrderAndCountsThemByGood) {
    MarkedUnits units;
    units.Append(Unit("21", "A", "code-A"));
    MarkedUnitRow part = Unit("21", "B", "code-B");
    part.numerator = "3";
    part.denominator = "10";
    units.Append(part);
    MarkedUnitRow weighed = Unit("30", "", "code-W1");
    weighed.unit = "11";
    weighed.measured = "0.750";
    units.Append(weighed);
    weighed.markCode = "code-W2";
    weighed.measured = "1.125";
    units.Append(weighed);

    EXPECT_EQ(units.Rows()[0].gtin, "04650118041524") << "padded to fourteen";
    const MarkedUnitsSummary cheese = units.SummaryOf("21");
    EXPECT_EQ(cheese.unitRows, 2);
    EXPECT_EQ(cheese.pieces, 4) << "a whole unit and a part of three";
    const MarkedUnitsSummary meat = units.SummaryOf("30");
    EXPECT_EQ(meat.unitRows, 2);
    EXPECT_EQ(meat.pieces, 0);
    EXPECT_EQ(meat.weightSum, "1.875");
    EXPECT_TRUE(units.Contains("code-B"));
    EXPECT_FALSE(units.Contains("code-C"));
    EXPECT_TRUE(units.HasUnitWithSerial("21"));
    EXPECT_FALSE(units.HasUnitWithSerial("30"));
}

TEST(MarkedUnits, ATakenOutUnitStaysEmptiedAndEveryReaderSkipsIt) {
    MarkedUnits units;
    units.Append(Unit("21", "A", "code-A"));
    units.Append(Unit("21", "B", "code-B"));
    units.Append(Unit("22", "C", "code-C"));
    units.Empty(0);
    ASSERT_EQ(units.Rows().size(), 3u) << "the others keep their places";
    EXPECT_TRUE(units.Rows()[0].goodId.isEmpty());
    EXPECT_TRUE(units.Rows()[0].numerator.isEmpty()) << "every column emptied";
    EXPECT_FALSE(units.Contains("code-A")) << "its code may be scanned again";
    EXPECT_EQ(units.SummaryOf("21").unitRows, 1);
    ASSERT_EQ(units.Live().size(), 2u);
    EXPECT_EQ(units.Live()[0].markCode, "code-B");

    // The position of good 21 leaves the receipt: its units go, good 22 keeps its own.
    units.ReleaseGood("21");
    EXPECT_EQ(units.SummaryOf("21").unitRows, 0);
    ASSERT_EQ(units.Live().size(), 1u);
    EXPECT_EQ(units.Live()[0].goodId, "22");
    units.Empty(7); // past the end: nothing
    units.Clear();
    EXPECT_TRUE(units.Rows().empty());
}

TEST(MarkedUnits, TheReceiptReleasesTheUnitsOfARemovedPositionAndOfAClearedReceipt) {
    SaleCore core;
    for (const char* id : {"21", "22"}) {
        NewPosition p;
        p.goodId = id;
        p.kind = "P";
        p.name = QString("Товар %1").arg(id);
        p.price = "10.00";
        p.markType = "12";
        p.objectKind = "Т";
        core.receipt.AddPosition(p);
        core.markedUnits.Append(Unit(id, QString("S") + id, QString("code-") + id));
    }
    EXPECT_EQ(core.receipt.Hooks().MarkedUnitsOf("21").unitRows, 1);
    core.receipt.RemovePosition(1);
    EXPECT_EQ(core.markedUnits.SummaryOf("21").unitRows, 0);
    EXPECT_EQ(core.markedUnits.SummaryOf("22").unitRows, 1);
    core.receipt.ClearReceipt();
    EXPECT_TRUE(core.markedUnits.Live().empty());
}

} // namespace
} // namespace orkal::sale

// The fiscal receipt sends each weighed unit at the row's price and the register rounds each: the
// row's sum, and so the total paid and recorded, is the sum of those roundings.
TEST(MarkedUnits, AWeighedRowSumsItsUnitsAsTheRegisterRoundsThem) {
    struct Case {
        const char* price;
        std::vector<const char*> weights;
        const char* sum;
    } const cases[] = {
        {"10.01", {"0.333", "0.333"}, "6.66"},          // one sum would be 6.67
        {"10.01", {"0.333", "0.333", "0.333"}, "9.99"}, // 10.00 as one
        {"99.99", {"0.125", "0.250"}, "37.50"},         // 12.50 + 25.00: the same either way
        {"10.01", {"0.333"}, "3.33"},                   // one unit: nothing to differ
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        orkal::sale::SaleCore core;
        orkal::sale::NewPosition p;
        p.goodId = "7";
        p.kind = "W";
        p.name = "Сыр маркированный";
        p.price = c.price;
        p.markType = "13";
        p.unit = "11";
        orkal::shared::Units total = 0;
        for (const char* w : c.weights)
            total += orkal::shared::UnitsOrZero(QString::fromLatin1(w));
        p.quantity = orkal::shared::FormatFixed(total, 3);
        core.receipt.AddPosition(p);
        int serial = 0;
        for (const char* w : c.weights) {
            orkal::sale::MarkedUnitRow unit;
            unit.goodId = "7";
            unit.serial = QString("serial%1").arg(++serial);
            unit.unit = "11";
            unit.measured = w;
            core.markedUnits.Append(unit);
        }
        core.receipt.RecalculateReceipt();
        EXPECT_EQ(core.receipt.Cell(1, orkal::sale::kColSum), c.sum);
        EXPECT_EQ(core.receipt.ReceiptTotal(), c.sum);
    }
}
