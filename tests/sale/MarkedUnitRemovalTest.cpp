// Taking a marked unit out of the open receipt by scanning its pack: the unit leaves the receipt's
// marked units, its position's quantity drops by what the unit had added, and the last unit takes
// the position with it. Codes are real ones from tests/data.
#include "sale/MarkedUnitRemoval.h"

#include "sale/SaleCore.h"
#include "support/RealMarkCodes.h"

#include <gtest/gtest.h>

namespace orkal::sale {
namespace {

using orkal::testing::RealMarkCode;

// Only the good id, GTIN, serial and code are set. Numerator, denominator, unit and weight keep
// their defaults.
MarkedUnitRow Unit(const char* good, const char* gtin, const char* serial, const char* code) {
    MarkedUnitRow r;
    r.goodId = good;
    r.gtin = gtin;
    r.serial = serial;
    r.markCode = code;
    return r;
}

// A unit as the list leaves it when it is taken out.
MarkedUnitRow Emptied() {
    MarkedUnitRow r;
    r.numerator.clear();
    r.denominator.clear();
    r.unit.clear();
    return r;
}

// These values are the positions' mark types. They also choose the format a scanned code must
// have.
constexpr int kLightIndustry = 11, kDairy = 13, kWater = 15;

// Four marked positions: clothes sold by parts of packs (3/20 and 5/20 of 100.00), water sold by
// the bottle, curd sold by the kilogram and a sour cream of another dairy producer.
class MarkedUnitRemovalTest : public ::testing::Test {
protected:
    // Totals: 5.00 × 8 = 40.00, 60.00 × 2 = 120.00, 400.00 × 1.875 = 750.00 and 90.00 × 1 = 90.00.
    // Each quantity equals what its units add up to: 3 + 5 = 8, two bottles, and 0.750 + 1.125 =
    // 1.875.
    void SetUp() override {
        Position("7", "Футболка", "P", "5.00", "8", kLightIndustry, "0");
        MarkedUnitRow a = Unit("7", "04669000322220", "5t*NH>t:ngCfH", "shirt-a");
        a.numerator = "3";
        a.denominator = "20";
        units().Append(a);
        Position("8", "Вода питьевая", "P", "60.00", "2", kWater, "0");
        units().Append(Unit("8", "04653820923088", "5GoNfWgdcBeVZ", "water-1"));
        units().Append(Unit("8", "04669000322237", "51G'OclhkkPrJ", "water-2"));
        MarkedUnitRow b = Unit("7", "04669000322695", "5YCQ?cX3bNsD<", "shirt-b");
        b.numerator = "5";
        b.denominator = "20";
        units().Append(b);
        Position("9", "Творог весовой", "W", "400.00", "1.875", kDairy, "11");
        for (const auto& [gtin, serial, weight] : {std::tuple{"04610053149777", "5d/wuU", "0.750"},
                                                   std::tuple{"04669000322060", "56BelF", "1.125"}}) {
            // For curd units the code equals the serial, so LiveCodes lists their serials.
            MarkedUnitRow k = Unit("9", gtin, serial, serial);
            k.unit = "11";
            k.measured = weight;
            units().Append(k);
        }
        Position("12", "Сметана", "P", "90.00", "1", kDairy, "0");
        units().Append(Unit("12", "04670540176099", "5'W9Um", "cream"));
        ASSERT_EQ(receipt().TotalCaption(), "1000.00 ") << "40.00 + 120.00 + 750.00 + 90.00";
    }

    void Position(const char* id, const char* name, const char* kind, const char* price, const char* quantity,
                  int markType, const char* unit) {
        NewPosition p;
        p.goodId = id;
        p.name = name;
        p.kind = kind;
        p.price = price;
        p.quantity = quantity;
        p.markType = QString::number(markType);
        p.unit = unit;
        receipt().AddPosition(p);
    }

    ReceiptModel& receipt() { return core.receipt; }
    MarkedUnits& units() { return core.markedUnits; }
    QString Cell(const char* id, int column) { return receipt().Cell(receipt().FindPositionRow(id), column); }
    MarkedUnitRemoval Removal(int markType, const char* id) {
        // The removal's count starts from the number of unit rows the marked units hold for the
        // good.
        return MarkedUnitRemoval(receipt(), units(), markType, id, units().SummaryOf(id).unitRows);
    }
    // The units still in the receipt, by their code.
    std::vector<QString> LiveCodes() {
        std::vector<QString> codes;
        for (const MarkedUnitRow& r : units().Live())
            codes.push_back(r.markCode);
        return codes;
    }

    SaleCore core;
};

TEST_F(MarkedUnitRemovalTest, AUnitSoldAsPartOfAPackLowersTheQuantityByItsNumerator) {
    MarkedUnitRemoval removal = Removal(kLightIndustry, "7");
    ASSERT_EQ(removal.Count(), 2);
    const auto result = removal.TakeOut(RealMarkCode("light_industry", "5t*NH>t:ngCfH"));
    EXPECT_EQ(result.outcome, MarkedUnitRemoval::Outcome::UnitRemoved);
    EXPECT_EQ(result.error, "");
    // The unit's numerator 3 is taken from 8, leaving 5, and the sum becomes 5 × 5.00 = 25.00. The
    // total drops by 15.00 to 985.00.
    EXPECT_EQ(Cell("7", kColQuantity), "5") << "8 less the 3 of 3/20";
    EXPECT_EQ(Cell("7", kColSum), "25.00");
    EXPECT_EQ(removal.Count(), 1);
    // The removed unit's row is emptied in place rather than erased, so the list keeps seven rows
    // and Live() skips it.
    ASSERT_EQ(units().Rows().size(), 7u) << "the unit stays in its place";
    EXPECT_EQ(units().Rows()[0], Emptied());
    EXPECT_EQ(LiveCodes(),
              (std::vector<QString>{"water-1", "water-2", "shirt-b", "5d/wuU", "56BelF", "cream"}));
    EXPECT_EQ(receipt().TotalCaption(), "985.00 ");
}

TEST_F(MarkedUnitRemovalTest, AWholeUnitLowersTheQuantityByOne) {
    MarkedUnitRemoval removal = Removal(kWater, "8");
    EXPECT_EQ(removal.TakeOut(RealMarkCode("water", "51G'OclhkkPrJ")).outcome,
              MarkedUnitRemoval::Outcome::UnitRemoved);
    // A bottle without a fraction counts as one, leaving 1 × 60.00 = 60.00.
    EXPECT_EQ(Cell("8", kColQuantity), "1");
    EXPECT_EQ(Cell("8", kColSum), "60.00");
    EXPECT_EQ(LiveCodes(),
              (std::vector<QString>{"shirt-a", "water-1", "shirt-b", "5d/wuU", "56BelF", "cream"}));
}

TEST_F(MarkedUnitRemovalTest, AUnitSoldByTheKilogramLowersTheQuantityByItsWeight) {
    MarkedUnitRemoval removal = Removal(kDairy, "9");
    // The code's own weight element does not count: the weight the unit was sold with does.
    const QString withWeight = RealMarkCode("dairy", "5d/wuU93dGVz3103");
    // The code carries its own weight element, but the quantity drops by the 0.750 stored for the
    // unit. That leaves 1.875 − 0.750 = 1.125, and 400.00 × 1.125 = 450.00.
    ASSERT_TRUE(withWeight.endsWith("3103123456"));
    EXPECT_EQ(removal.TakeOut(withWeight).outcome, MarkedUnitRemoval::Outcome::UnitRemoved);
    EXPECT_EQ(Cell("9", kColQuantity), "1.125");
    EXPECT_EQ(Cell("9", kColSum), "450.00");
    EXPECT_EQ(LiveCodes(),
              (std::vector<QString>{"shirt-a", "water-1", "water-2", "shirt-b", "56BelF", "cream"}));
}

TEST_F(MarkedUnitRemovalTest, TheLastUnitDeletesThePositionAsTheDeleteCommandDoes) {
    // A receipt sum discount does not survive a position's removal.
    receipt().SetReceiptDiscount("S", "10");
    receipt().SetPositionDiscountEnabled(false);
    receipt().RecalculateReceipt();
    MarkedUnitRemoval removal = Removal(kWater, "8");
    ASSERT_EQ(removal.TakeOut(RealMarkCode("water", "5GoNfWgdcBeVZ")).outcome,
              MarkedUnitRemoval::Outcome::UnitRemoved);
    EXPECT_EQ(receipt().ReceiptDiscountKind(), "S") << "lowering a quantity keeps it";
    // The last bottle deletes the position. The receipt discount resets to "N", position discounts
    // are enabled again, and the total becomes 40.00 + 750.00 + 90.00 = 880.00.
    const auto last = removal.TakeOut(RealMarkCode("water", "51G'OclhkkPrJ"));
    EXPECT_EQ(last.outcome, MarkedUnitRemoval::Outcome::PositionDeleted);
    EXPECT_EQ(last.error, "");
    EXPECT_EQ(removal.Count(), 0);
    // FindPositionRow returns 0 when the good has no position.
    EXPECT_EQ(receipt().FindPositionRow("8"), 0);
    EXPECT_EQ(receipt().ActiveCount(), 3);
    EXPECT_EQ(receipt().ReceiptDiscountKind(), "N");
    EXPECT_TRUE(receipt().PositionDiscountEnabled());
    EXPECT_EQ(receipt().TotalCaption(), "880.00 ") << "recalculated without the discount";
    EXPECT_EQ(LiveCodes(), (std::vector<QString>{"shirt-a", "shirt-b", "5d/wuU", "56BelF", "cream"}));
}

TEST_F(MarkedUnitRemovalTest, TheOnlyPositionLeavesAnEmptyReceipt) {
    // Clearing the receipt also empties the marked units, as the assertion checks.
    receipt().ClearReceipt();
    ASSERT_TRUE(units().Rows().empty());
    Position("8", "Вода питьевая", "P", "60.00", "1", kWater, "0");
    units().Append(Unit("8", "04653820923088", "5GoNfWgdcBeVZ", "water-1"));
    MarkedUnitRemoval removal = Removal(kWater, "8");
    EXPECT_EQ(removal.TakeOut(RealMarkCode("water", "5GoNfWgdcBeVZ")).outcome,
              MarkedUnitRemoval::Outcome::PositionDeleted);
    EXPECT_FALSE(receipt().HasPositions());
    // With its only position deleted, the receipt keeps the header row and one empty row.
    EXPECT_EQ(receipt().RowCount(), 2) << "header and one empty row";
    EXPECT_EQ(receipt().TotalCaption(), "0.00 ");
    EXPECT_TRUE(units().Live().empty());
}

TEST_F(MarkedUnitRemovalTest, SerialsAreMatchedWithoutRegardToLetterCase) {
    QString code = RealMarkCode("light_industry", "5YCQ?cX3bNsD<");
    const qsizetype serial = code.indexOf("5YCQ?cX3bNsD<");
    // The 13 serial characters have their case swapped. The scan still finds shirt-b, and 8 − 5 =
    // 3.
    for (qsizetype i = serial; i < serial + 13; ++i)
        code[i] = code[i].isUpper() ? code[i].toLower() : code[i].toUpper();
    ASSERT_TRUE(code.contains("5ycq?Cx3BnSd<"));
    MarkedUnitRemoval removal = Removal(kLightIndustry, "7");
    EXPECT_EQ(removal.TakeOut(code).outcome, MarkedUnitRemoval::Outcome::UnitRemoved);
    EXPECT_EQ(Cell("7", kColQuantity), "3") << "8 less the 5 of 5/20";
    EXPECT_EQ(LiveCodes(),
              (std::vector<QString>{"shirt-a", "water-1", "water-2", "5d/wuU", "56BelF", "cream"}));
}

TEST_F(MarkedUnitRemovalTest, AScanThatTakesNoUnitOutChangesNothing) {
    // A part of a pack written wrongly: nothing can tell what it added.
    MarkedUnitRow broken = Unit("7", "04640078016372", "AgqLybqxM9MbR", "broken");
    broken.numerator = "-1";
    broken.denominator = "20";
    units().Append(broken);
    const QString clothesFormat = "Считанный штрихкод не соответствует\r\n"
                                  "формату для типа маркировки\r\n"
                                  "'[M] Товары легкой промышленности'";
    struct Case {
        const char* what;
        int markType;
        const char* good;
        QString scan;
        QString error;
    };
    // A serial in no unit and the serial of good 12's cream are both absent for good 9. Codes of
    // the wrong format, empty or blank scans, and a code cut short name the position's mark type.
    // The broken unit gives kBadNumerator.
    const Case cases[] = {
        {"a pack that is not in the receipt", kDairy, "9", RealMarkCode("dairy", "5LnOjv"),
         MarkedUnitRemoval::kSerialAbsent},
        {"the pack of another good", kDairy, "9", RealMarkCode("dairy", "5'W9Um"),
         MarkedUnitRemoval::kSerialAbsent},
        {"a dairy code on clothes", kLightIndustry, "7", RealMarkCode("dairy", "56BelF"), clothesFormat},
        {"nothing scanned", kLightIndustry, "7", "", clothesFormat},
        {"only blanks", kLightIndustry, "7", " \t ", clothesFormat},
        {"a code cut short", kWater, "8", RealMarkCode("water", "5GoNfWgdcBeVZ").chopped(1),
         "Считанный штрихкод не соответствует\r\nформату для типа маркировки\r\n"
         "'[M] Упакованная вода'"},
        {"a part with a negative numerator", kLightIndustry, "7",
         RealMarkCode("light_industry_or_shoes", "AgqLybqxM9MbR"), MarkedUnitRemoval::kBadNumerator},
    };
    // Units and quantities are captured once. Every refused case must leave both, and the
    // removal's count, exactly as they were.
    const std::vector<MarkedUnitRow> unitsBefore = units().Rows();
    std::vector<QString> quantitiesBefore;
    for (int r = 1; r < receipt().RowCount(); ++r)
        quantitiesBefore.push_back(receipt().Cell(r, kColQuantity));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkedUnitRemoval removal = Removal(c.markType, c.good);
        const int count = removal.Count();
        const auto result = removal.TakeOut(c.scan);
        EXPECT_EQ(result.outcome, MarkedUnitRemoval::Outcome::Refused);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(removal.Count(), count);
        EXPECT_EQ(units().Rows(), unitsBefore);
        for (int r = 1; r < receipt().RowCount(); ++r)
            EXPECT_EQ(receipt().Cell(r, kColQuantity), quantitiesBefore[std::size_t(r - 1)]) << r;
    }
    EXPECT_EQ(receipt().TotalCaption(), "1000.00 ");
}

TEST_F(MarkedUnitRemovalTest, ACountBelowZeroIsReportedAfterTheUnitWent) {
    // The dialog was opened with no units counted although the good has one.
    MarkedUnitRemoval removal(receipt(), units(), kDairy, "12", 0);
    const auto result = removal.TakeOut(RealMarkCode("dairy", "5'W9Um"));
    EXPECT_EQ(result.outcome, MarkedUnitRemoval::Outcome::BadCount);
    EXPECT_EQ(result.error, "В работе программы произошел сбой:\r\n"
                            "'некорректное количество маркированного товара'.");
    EXPECT_EQ(removal.Count(), -1);
    // The unit is still removed, so the quantity drops from 1 to 0. The position is kept and the
    // good has no unit rows left.
    EXPECT_EQ(Cell("12", kColQuantity), "0") << "the position stays";
    EXPECT_EQ(units().SummaryOf("12").unitRows, 0);
}

} // namespace
} // namespace orkal::sale
