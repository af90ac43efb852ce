/*
 * Checks the receipt model's arithmetic and row bookkeeping against worked examples. A table of
 * cases drives one parameterised test: it adds positions with their own discounts, sets a receipt
 * discount and recalculates. It then compares each row's cells and number, the total and discount
 * captions, and the layout code. The other tests each cover one behaviour: refused sum discounts
 * dropped with a single warning, unreadable input, free-row reuse, lookup by good and price,
 * removal, clearing, discount reset and the layout choice. Positions start at grid row 1, and side
 * row 0 holds the receipt discount kind and value.
 */
#include "ReceiptFixture.h"

namespace orkal::testing {
namespace {

using sale::ReceiptModel;

// One position as the test enters it: its stored price and quantity text, its kind, and its own
// discount kind and value, all passed to the model as written.
struct GivenPosition {
    const char* price;
    const char* quantity;
    const char* kind;
    const char* discountKind;
    const char* discountValue;
};
// The four cells Line returns after recalculation; an empty discount means the row has no discount
// at all, while 0.00 means one was applied and came to nothing.
struct ExpectedLine {
    const char* price;
    const char* quantity;
    const char* sum;
    const char* discount;
};
// layout is the expected LayoutCode: 6 in the cases whose discount total is not zero, 5 in the
// others.
struct RecalcCase {
    const char* name;
    std::vector<GivenPosition> positions;
    const char* receiptKind;
    const char* receiptValue;
    std::vector<ExpectedLine> lines;
    const char* total;
    const char* discountTotal;
    int layout;
};

// Each entry of kRecalcCases runs as its own test on a fresh fixture.
class Recalculation : public ReceiptFixture, public ::testing::WithParamInterface<RecalcCase> {};

TEST_P(Recalculation, PricesSumsDiscountsAndTotals) {
    const RecalcCase& c = GetParam();
    for (const auto& p : c.positions) {
        const int row = Add(p.price, p.quantity, p.kind);
        // For discounts, N is none, P a percent and S a sum, as the expected cells of the cases
        // show.
        model.SetPositionDiscount(row, p.discountKind, p.discountValue);
    }
    // A receipt discount takes the place of the rows' own discounts. In
    // ReceiptPercentOverridesOwnDiscounts the S 5 and P 50 are ignored, and each row just loses
    // 10%: 10.00 becomes 9.00 and 5.00 becomes 4.50.
    model.SetReceiptDiscount(c.receiptKind, c.receiptValue);
    // 0 means nothing was refused; the refusal tests below expect kRefused instead.
    EXPECT_EQ(model.RecalculateReceipt(), 0);
    // One more than the lines, because grid row 0 is not a position.
    ASSERT_EQ(model.RowCount(), int(c.lines.size()) + 1);
    for (size_t i = 0; i < c.lines.size(); ++i) {
        const auto& l = c.lines[i];
        // Quantity cells are rewritten too. In QuantityDisplay a W row always shows three decimals
        // (1 as 1.000), while other rows show a whole quantity bare (2.000 as 2) and a fraction
        // with three decimals (0.25 as 0.250).
        EXPECT_EQ(Line(int(i) + 1), QStringList({l.price, l.quantity, l.sum, l.discount})) << "row " << i + 1;
        // The number column is rewritten on recalculation to the row's place among positions, as
        // the later test with a garbled number shows.
        EXPECT_EQ(model.Cell(int(i) + 1, sale::kColNumber), QString::number(i + 1));
    }
    // The total caption ends with a space, and the discount caption has none.
    EXPECT_EQ(model.TotalCaption(), QString(c.total) + " ");
    EXPECT_EQ(model.DiscountCaption(), c.discountTotal);
    EXPECT_EQ(model.LayoutCode(), c.layout);
    // On failure, the unexpected message texts are printed joined by bars.
    EXPECT_TRUE(notices.empty()) << NoticeTexts().join("|").toStdString();
}

const RecalcCase kRecalcCases[] = {
    {"NoDiscount",
     {{"10.00", "3", "P", "N", ""}, {"0.35", "3", "P", "", ""}},
     "N",
     "0",
     {{"10.00", "3", "30.00", ""}, {"0.35", "3", "1.05", ""}},
     "31.05",
     "0.00",
     5},
    {"PositionPercent",
     {{"10.00", "3", "P", "P", "10"}},
     "N",
     "0",
     {{"9.00", "3", "27.00", "3.00"}},
     "27.00",
     "3.00",
     6},
    {"PositionSumGivesNineCents",
     {{"0.35", "3", "P", "S", "0.10"}},
     "N",
     "",
     {{"0.32", "3", "0.96", "0.09"}},
     "0.96",
     "0.09",
     6},
    {"ReceiptSumSpreads",
     {{"2.00", "1", "P", "N", ""}, {"1.00", "1", "P", "N", ""}},
     "S",
     "1.00",
     {{"1.33", "1", "1.33", "0.67"}, {"0.67", "1", "0.67", "0.33"}},
     "2.00",
     "1.00",
     6},
    {"ReceiptPercentOverridesOwnDiscounts",
     {{"10.00", "3", "P", "S", "5"}, {"5.00", "1", "P", "P", "50"}},
     "P",
     "10",
     {{"9.00", "3", "27.00", "3.00"}, {"4.50", "1", "4.50", "0.50"}},
     "31.50",
     "3.50",
     6},
    {"ReceiptSumOverridesOwnDiscounts",
     {{"3.00", "1", "P", "P", "50"}},
     "S",
     "0.50",
     {{"2.50", "1", "2.50", "0.50"}},
     "2.50",
     "0.50",
     6},
    {"ReceiptPercentOfZero",
     {{"3.00", "1", "P", "N", ""}},
     "P",
     "",
     {{"3.00", "1", "3.00", "0.00"}},
     "3.00",
     "0.00",
     5},
    {"QuantityDisplay",
     {{"1.00", "1.5", "W", "N", ""},
      {"1.00", "2.000", "P", "N", ""},
      {"1.00", "2.000", "", "N", ""},
      {"1.00", "0.25", "", "N", ""},
      {"1.00", "1", "W", "P", "0"}},
     "N",
     "0",
     {{"1.00", "1.500", "1.50", ""},
      {"1.00", "2", "2.00", ""},
      {"1.00", "2", "2.00", ""},
      {"1.00", "0.250", "0.25", ""},
      {"1.00", "1.000", "1.00", "0.00"}},
     "6.75",
     "0.00",
     5},
    {"CommaInStoredPrice",
     {{"12,50", "2", "P", "P", "10"}},
     "N",
     "0",
     {{"11.25", "2", "22.50", "2.50"}},
     "22.50",
     "2.50",
     6},
    {"UnreadableQuantityIsZero",
     {{"5.00", "abc", "P", "N", ""}},
     "N",
     "0",
     {{"5.00", "0", "0.00", ""}},
     "0.00",
     "0.00",
     5},
    {"WeightTraps",
     {{"1.15", "0.5", "W", "N", ""}, {"19.99", "0.555", "W", "N", ""}},
     "N",
     "0",
     {{"1.15", "0.500", "0.58", ""}, {"19.99", "0.555", "11.09", ""}},
     "11.67",
     "0.00",
     5},
    // A unit price on the cent grid can raise a sum: the nearest sum that does not is taken.
    {"PositionSumNeverRaisesTheSum",
     {{"0.999", "20", "P", "S", "0.01"}, {"1.00", "20", "P", "S", "0.09"}},
     "N",
     "0",
     {{"0.99", "20", "19.80", "0.18"}, {"1.00", "20", "20.00", "0.00"}},
     "39.80",
     "0.18",
     6},
    {"PositionPercentNeverRaisesTheSum",
     {{"0.107", "100", "P", "P", "1"}},
     "N",
     "0",
     {{"0.10", "100", "10.00", "0.70"}},
     "10.00",
     "0.70",
     6},
    {"ReceiptPercentNeverRaisesTheSum",
     {{"0.999", "20", "P", "N", ""}},
     "P",
     "",
     {{"0.99", "20", "19.80", "0.18"}},
     "19.80",
     "0.18",
     6},
    {"ReceiptSumSpreadNeverRaisesTheSum",
     {{"0.999", "20", "P", "N", ""}, {"1.00", "1", "P", "N", ""}},
     "S",
     "0.01",
     {{"0.99", "20", "19.80", "0.18"}, {"1.00", "1", "1.00", "0.00"}},
     "20.80",
     "0.18",
     6},
};
// The test names come from each case's name field, so every name must be unique and a valid gtest
// identifier.
INSTANTIATE_TEST_SUITE_P(Receipt, Recalculation, ::testing::ValuesIn(kRecalcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptFixture, SumDiscountRowsKeepTheirQuantityText) {
    const int row = Add("4.00", "1", "");
    model.SetPositionDiscount(row, "S", "1");
    // With an empty kind, 2.50 would be shown as 2.500 on recalculation, but a row with a sum
    // discount keeps the text as typed. 4.00 × 2.5 = 10.00, less 1.00 leaves 9.00, which is 3.60 a
    // unit.
    model.SetCell(row, sale::kColQuantity, "2.50");
    EXPECT_EQ(model.RecalculateReceipt(), 0);
    EXPECT_EQ(Line(row), QStringList({"3.60", "2.50", "9.00", "1.00"}));
    // Once the discount is gone, the quantity is formatted again.
    model.SetPositionDiscount(row, "N", "");
    model.RecalculateReceipt();
    EXPECT_EQ(model.Cell(row, sale::kColQuantity), "2.500");
}

// A stored sum discount that no longer fits is dropped: the message once, and every row, number
// and total recalculated without it.
TEST_F(ReceiptFixture, RefusedPositionSumDiscountIsDroppedAndTheRestRecalculated) {
    Add("10.00", "3");
    Add("5.00", "1");
    // 30.00 is the whole sum of 10.00 × 3. As the next tests show, a sum discount is refused
    // unless at least two cents of the row's sum remain.
    model.SetPositionDiscount(1, "S", "30.00");
    EXPECT_EQ(model.RecalculateReceipt(), ReceiptModel::kRefused);
    ASSERT_EQ(NoticeTexts(), QStringList{ReceiptModel::kRefusedDiscount});
    EXPECT_EQ(notices[0].kind, sale::NoticeKind::Warning);
    EXPECT_TRUE(notices[0].caption.isEmpty());
    // The refused discount is removed from the row, which then shows no discount cell at all.
    EXPECT_EQ(model.PositionDiscountKind(1), "N");
    EXPECT_EQ(Line(1), QStringList({"10.00", "3", "30.00", ""}));
    EXPECT_EQ(model.TotalCaption(), "35.00 ");

    // The refused discount no longer exists, so later recalculations give no second message.
    model.SetCell(2, sale::kColQuantity, "4");
    EXPECT_EQ(model.RecalculateReceipt(), 0);
    EXPECT_EQ(Line(2), QStringList({"5.00", "4", "20.00", ""}));
    EXPECT_EQ(model.TotalCaption(), "50.00 ");
    // RemovePosition brings the total up to date without a RecalculateReceipt call, and so does
    // Add below.
    model.RemovePosition(2);
    EXPECT_EQ(model.TotalCaption(), "30.00 ");
    // The new position is numbered 2 now that the former row 2 is gone.
    const int row = Add("2.00", "2");
    EXPECT_EQ(model.Cell(row, sale::kColNumber), "2");
    EXPECT_EQ(Line(row), QStringList({"2.00", "2", "4.00", ""}));
    EXPECT_EQ(model.TotalCaption(), "34.00 ");
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(ReceiptFixture, SeveralRefusedRowsGiveOneMessageAndLaterRowsAreRecalculated) {
    Add("1.00", "1");
    Add("2.00", "1");
    Add("3.00", "1");
    model.SetSide(1, sale::kSlotBasePrice, "1.50");
    model.SetPositionDiscount(1, "S", "1.49"); // a cent below its sum
    model.SetPositionDiscount(2, "S", "1.98"); // two cents below: taken
    // 7 against a 4.00 sum is refused as well, yet the two refusals give one message.
    model.SetPositionDiscount(3, "S", "7");
    model.SetSide(3, sale::kSlotBasePrice, "4.00");
    // A garbled number is overwritten with the row's place.
    model.SetCell(3, sale::kColNumber, "x");
    EXPECT_EQ(model.RecalculateReceipt(), ReceiptModel::kRefused);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(Line(1), QStringList({"1.50", "1", "1.50", ""}));
    EXPECT_EQ(Line(2), QStringList({"0.02", "1", "0.02", "1.98"}));
    EXPECT_EQ(Line(3), QStringList({"4.00", "1", "4.00", ""}));
    EXPECT_EQ(model.Cell(3, sale::kColNumber), "3");
    EXPECT_EQ(model.PositionDiscountKind(2), "S");
    // 1.50 + 0.02 + 4.00 = 5.52, and only row 2's 1.98 remains as discount.
    EXPECT_EQ(model.TotalCaption(), "5.52 ");
    EXPECT_EQ(model.DiscountCaption(), "1.98");
    EXPECT_EQ(model.LayoutCode(), sale::kLayoutDiscount);
}

TEST_F(ReceiptFixture, RefusedReceiptSumDiscountIsDroppedAndPositionDiscountsOpenAgain) {
    Add("2.00", "1");
    Add("1.00", "1");
    // A cent below the sum is refused; two cents below is taken.
    model.SetReceiptDiscount("S", "2.98");
    // This is the state a receipt discount puts the position discounts in; the refusal below must
    // switch them back on.
    model.SetPositionDiscountEnabled(false);
    EXPECT_EQ(model.RecalculateReceipt(), 0);
    // 2.00 + 1.00 less 2.98 leaves 0.02.
    EXPECT_EQ(model.TotalCaption(), "0.02 ");

    model.SetPositionDiscount(2, "P", "10"); // as if left over from before the receipt discount
    model.SetReceiptDiscount("S", "2.99");
    // 2.99 would leave one cent, so the receipt discount is dropped, and row 2's own 10% applies
    // again: 1.00 becomes 0.90.
    EXPECT_EQ(model.RecalculateReceipt(), ReceiptModel::kRefused);
    EXPECT_EQ(NoticeTexts(), QStringList{ReceiptModel::kRefusedDiscount});
    EXPECT_EQ(model.ReceiptDiscountKind(), "N");
    EXPECT_TRUE(model.PositionDiscountEnabled());
    EXPECT_EQ(Line(1), QStringList({"2.00", "1", "2.00", ""}));
    EXPECT_EQ(Line(2), QStringList({"0.90", "1", "0.90", "0.10"}));
    EXPECT_EQ(model.TotalCaption(), "2.90 ");
    EXPECT_EQ(model.DiscountCaption(), "0.10");
    // Nothing is left to refuse, so a second recalculation adds no message.
    EXPECT_EQ(model.RecalculateReceipt(), 0);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(ReceiptFixture, PercentOfHundredOrMoreWarnsAndKeepsThePrice) {
    const int row = Add("10.00", "2");
    // At 100% or more a warning with its own caption is given, but the call still returns 0. The
    // row keeps 10.00 with a shown discount of 0.00 and the plain layout.
    model.SetPositionDiscount(row, "P", "100");
    EXPECT_EQ(model.RecalculateReceipt(), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].caption, ReceiptModel::kHugePercentCaption);
    EXPECT_EQ(notices[0].text, ReceiptModel::kHugePercent);
    EXPECT_EQ(Line(row), QStringList({"10.00", "2", "20.00", "0.00"}));
    EXPECT_EQ(model.LayoutCode(), sale::kLayoutPlain);
}

TEST_F(ReceiptFixture, UnreadableBasePriceShowsTheErrorAndLeavesTheRow) {
    const int row = Add("10.00", "2");
    // The padded text is not a number. The recalculation trims it in place, reports one data error
    // and leaves the row's cells and discount cell as they were.
    model.SetSide(row, sale::kSlotBasePrice, " 1O.00 ");
    model.SetPositionDiscount(row, "P", "10");
    EXPECT_EQ(model.RecalculateReceipt(), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, sale::NoticeKind::Error);
    EXPECT_EQ(notices[0].caption, ReceiptModel::kBadDataCaption);
    EXPECT_EQ(Line(row), QStringList({"10.00", "2", "20.00", ""}));
    EXPECT_EQ(model.Side(row, sale::kSlotBasePrice), "1O.00"); // normalised in place
}

TEST_F(ReceiptFixture, DiscountedPriceNormalisesAndRounds) {
    // The comma and the spaces do not survive: the stored base price afterwards reads 0.35.
    const int row = Add(" 0,35 ", "1");
    EXPECT_EQ(model.DiscountedPrice(row, "10"), "0.32"); // 0.315 goes away from zero
    EXPECT_EQ(model.Side(row, sale::kSlotBasePrice), "0.35");
    // An unreadable percent gives back the base price unchanged.
    EXPECT_EQ(model.DiscountedPrice(row, "junk"), "0.35");
    EXPECT_EQ(model.DiscountedPrice(row, "99.5"), "0.00"); // 0.00175
}

TEST_F(ReceiptFixture, EmptyReceiptState) {
    // An empty receipt has two grid rows and one side row, side row 0, whose first two slots hold
    // kind N and value 0.
    EXPECT_EQ(model.RowCount(), 2);
    EXPECT_EQ(model.SideRowCount(), 1);
    EXPECT_EQ(model.ReceiptTotal(), "0.00");
    EXPECT_EQ(model.ReceiptDiscountTotal(), "0.00");
    EXPECT_EQ(model.ReceiptFullSum(), "0.00");
    EXPECT_EQ(model.RecalculateReceipt(), 0);
    EXPECT_EQ(model.Side(0, 0), "N");
    EXPECT_EQ(model.Side(0, 1), "0");
    EXPECT_TRUE(model.PositionDiscountEnabled());
    // Discounts only for an income receipt.
    screen.SetOperationType(2);
    // The enabled flags are read after a recalculation, which applies the new operation type.
    model.RecalculateReceipt();
    EXPECT_FALSE(model.PositionDiscountEnabled());
    EXPECT_FALSE(model.ReceiptDiscountEnabled());
}

TEST_F(ReceiptFixture, FreeRowsAreReusedBeforeRowsAreAppended) {
    EXPECT_EQ(Add("1.00", "1"), 1);
    EXPECT_EQ(Add("1.00", "1"), 2);
    // Status E, surrounding spaces included, marks a free row, so row 2 is offered again. Once row
    // 2 is marked A, FindFreeRow appends row 3 and makes it current.
    model.SetCell(2, sale::kColStatus, " E ");
    EXPECT_EQ(model.FindFreeRow(), 2);
    model.SetCell(2, sale::kColStatus, "A");
    EXPECT_EQ(model.FindFreeRow(), 3);
    EXPECT_EQ(model.RowCount(), 4);
    EXPECT_EQ(model.CurrentRow(), 3);
}

TEST_F(ReceiptFixture, FindingPositionsByGoodAndPrice) {
    Add("10.00", "1", "P", 7);
    Add("5.00", "1", "", 0);
    // Good ids match without regard to case, so the 7a in row 1 is found by 7A.
    model.SetCell(1, sale::kColId, "7a");
    Add("3.00", "1", "P", 42);
    EXPECT_EQ(model.FindPositionRow("7A"), 1);
    EXPECT_EQ(model.FindPositionRow("42"), 3);
    EXPECT_EQ(model.FindPositionRow("43"), 0);
    // The price matches within 0.001 of the position's price. -1 means the good is present at
    // another price; 0 means no position has that good or the id is not a number.
    EXPECT_EQ(model.FindPositionRowAtPrice("42", "3.001"), 3);
    EXPECT_EQ(model.FindPositionRowAtPrice("42", "2.999"), 3);
    EXPECT_EQ(model.FindPositionRowAtPrice("42", "3.0011"), -1);
    EXPECT_EQ(model.FindPositionRowAtPrice("43", "3.00"), 0);
    EXPECT_EQ(model.FindPositionRowAtPrice("7a", "10.00"), 0); // not a number
    EXPECT_EQ(model.FindPositionRowAtPrice("0", "0"), 0);
    model.SetCell(3, sale::kColStatus, "E"); // a free row is no position
    EXPECT_EQ(model.FindPositionRow("42"), 0);
}

TEST_F(ReceiptFixture, FullSumIsNotRoundedPerPosition) {
    Add("0.333", "1", "P");
    Add("0.333", "1", "P");
    Add("0.334", "1", "P");
    EXPECT_EQ(model.ReceiptTotal(), "0.99"); // rounded per line
    EXPECT_EQ(model.Cell(1, sale::kColSum), "0.33");
    // 0.333 + 0.333 + 0.334 = 1.000. The full sum adds unrounded products and rounds once, while
    // the total adds three rounded 0.33.
    EXPECT_EQ(model.ReceiptFullSum(), "1.00");
    model.SetSide(3, sale::kSlotBasePrice, "0.3349");
    EXPECT_EQ(model.ReceiptFullSum(), "1.00"); // 1.0009
}

TEST_F(ReceiptFixture, RemovingAMiddlePositionKeepsSideRowsWithTheirPositions) {
    Add("1.00", "1");
    const int middle = Add("2.00", "1");
    const int last = Add("3.00", "2");
    model.SetPositionDiscount(last, "P", "50");
    // A side slot of the last row must move up with it when the middle row is deleted.
    model.SetSide(last, sale::kSlotBarcode, "4600000000003");
    model.RecalculateReceipt();
    model.RemovePosition(middle);
    EXPECT_EQ(model.RowCount(), 3);
    EXPECT_EQ(model.SideRowCount(), 3);
    EXPECT_EQ(model.Side(2, sale::kSlotBasePrice), "3.00");
    EXPECT_EQ(model.Side(2, sale::kSlotBarcode), "4600000000003");
    // The 50% discount moved with its row: 3.00 × 2 = 6.00, half off is 1.50 a unit, a 3.00 sum
    // and a 3.00 discount, for a 4.00 total with the 1.00 row.
    EXPECT_EQ(Line(2), QStringList({"1.50", "2", "3.00", "3.00"}));
    EXPECT_EQ(model.Cell(2, sale::kColNumber), "2");
    EXPECT_EQ(model.TotalCaption(), "4.00 ");
    EXPECT_EQ(hooks.removals, 1);
    // The last row goes the same way.
    model.RemovePosition(2);
    EXPECT_EQ(model.RowCount(), 2);
    EXPECT_EQ(model.SideRowCount(), 2);
    EXPECT_EQ(model.Side(1, sale::kSlotBasePrice), "1.00");
}

TEST_F(ReceiptFixture, RemovingTheOnlyPositionLeavesOneEmptyRow) {
    const int row = Add("5.00", "1");
    model.RemovePosition(row);
    EXPECT_EQ(model.RowCount(), 2);
    EXPECT_EQ(model.SideRowCount(), 1);
    // The only position's row is blanked rather than deleted, so the receipt keeps one empty row.
    for (int c = 0; c < sale::kGridColumns; ++c)
        EXPECT_TRUE(model.Cell(1, c).isEmpty()) << c;
    EXPECT_EQ(model.TotalCaption(), "0.00 ");
    EXPECT_EQ(model.Side(0, 0), "N");
    EXPECT_EQ(model.LayoutCode(), sale::kLayoutPlain);
    EXPECT_EQ(Add("7.00", "1"), 1); // and the row is used again
}

TEST_F(ReceiptFixture, RemovingAPositionDropsAReceiptSumDiscountButNotAPercent) {
    Add("2.00", "1");
    Add("1.00", "1");
    model.SetReceiptDiscount("S", "1.00");
    model.SetPositionDiscountEnabled(false);
    ASSERT_EQ(model.RecalculateReceipt(), 0);
    // Removal drops a receipt sum discount and opens position discounts again. A receipt percent
    // stays and is reapplied below: 2.00 less 10% is 1.80.
    model.RemovePosition(2);
    EXPECT_EQ(model.ReceiptDiscountKind(), "N");
    EXPECT_TRUE(model.PositionDiscountEnabled());
    EXPECT_EQ(Line(1), QStringList({"2.00", "1", "2.00", ""}));
    EXPECT_EQ(model.LayoutCode(), sale::kLayoutPlain);

    Add("1.00", "1");
    model.SetReceiptDiscount("P", "10");
    model.RecalculateReceipt();
    model.RemovePosition(2);
    EXPECT_EQ(model.ReceiptDiscountKind(), "P");
    EXPECT_EQ(Line(1), QStringList({"1.80", "1", "1.80", "0.20"}));
}

TEST_F(ReceiptFixture, RemovingAMarkedPositionReleasesItsUnitsForTheKeepingTypes) {
    struct Case {
        const char* markType;
        bool releases;
    };
    const Case cases[] = {{"0", false},  {"4", true},  {"5", true},  {"6", false},
                          {"7", true},   {"8", false}, {"9", true},  {"13", true},
                          {"14", false}, {"15", true}, {"50", true}, {"51", false}};
    for (const auto& c : cases) {
        // released is emptied per case, and each case adds good 500 afresh and removes it, so at
        // most that one id can appear.
        hooks.released.clear();
        const int row = Add("1.00", "1", "P", 500);
        model.SetSide(row, sale::kSlotMarkType, c.markType);
        model.RemovePosition(row);
        EXPECT_EQ(hooks.released, c.releases ? QStringList{"500"} : QStringList{}) << c.markType;
    }
}

TEST_F(ReceiptFixture, ClearingEmptiesTheReceiptAndItsState) {
    Add("1.00", "1");
    Add("2.00", "1");
    Add("3.00", "1");
    model.SetReceiptDiscount("P", "5");
    model.SetPositionDiscountEnabled(false);
    // State returns a reference into the model, so s shows the reset that ClearReceipt does.
    auto& s = model.State();
    s.legalEntity = true;
    s.contact = "a@b.c";
    s.returnFpd = "123";
    model.ClearReceipt();
    EXPECT_EQ(model.RowCount(), 2);
    EXPECT_EQ(model.SideRowCount(), 1);
    EXPECT_TRUE(model.Cell(1, sale::kColStatus).isEmpty());
    EXPECT_EQ(model.ReceiptDiscountKind(), "N");
    EXPECT_EQ(model.Side(0, 1), "0");
    EXPECT_TRUE(model.PositionDiscountEnabled());
    EXPECT_FALSE(s.legalEntity);
    EXPECT_TRUE(s.contact.isEmpty());
    EXPECT_TRUE(s.returnFpd.isEmpty());
    EXPECT_EQ(hooks.clears, 1);
    EXPECT_EQ(model.TotalCaption(), "0.00 ");
    EXPECT_EQ(model.LayoutCode(), sale::kLayoutPlain);
    // The cleared receipt hands out row 1 again.
    EXPECT_EQ(Add("4.00", "1"), 1);
}

TEST_F(ReceiptFixture, DiscountResetRemovesEveryDiscount) {
    const int a = Add("10.00", "1");
    const int b = Add("10.00", "1");
    model.SetPositionDiscount(a, "P", "10");
    model.SetPositionDiscount(b, "S", "1");
    model.RecalculateReceipt();
    ASSERT_EQ(model.LayoutCode(), sale::kLayoutDiscount);
    // Every row's discount and the receipt's become kind N with an empty value, and the sums go
    // back to 10.00 + 10.00. Unlike ClearReceipt, the reset leaves the receipt value empty, not 0.
    model.DiscountReset();
    EXPECT_EQ(model.Side(a, sale::kSlotDiscountKind), "N");
    EXPECT_TRUE(model.Side(b, sale::kSlotDiscountValue).isEmpty());
    EXPECT_EQ(model.Side(0, 0), "N");
    EXPECT_TRUE(model.Side(0, 1).isEmpty());
    EXPECT_EQ(model.TotalCaption(), "20.00 ");
    EXPECT_EQ(model.LayoutCode(), sale::kLayoutPlain);
}

TEST_F(ReceiptFixture, LayoutCodeChoice) {
    struct Case {
        int operationType;
        bool legalEntity;
        bool positions;
        const char* discount;
        int layout;
    };
    // In these cases, layout 7 appears only for operation type 2 with a legal entity and a
    // position, with or without a discount. Otherwise it is 6 with a discount and 5 without.
    const Case cases[] = {
        {1, false, true, "", 5},  {1, false, true, "10", 6}, {2, true, true, "", 7},
        {2, true, true, "10", 7}, {2, false, true, "10", 6}, {1, true, true, "", 5},
        {2, true, false, "", 5},  {4, true, true, "", 5},
    };
    for (const auto& c : cases) {
        // Clearing also resets legalEntity, so the flag is set after the clear.
        model.ClearReceipt();
        screen.SetOperationType(c.operationType);
        model.State().legalEntity = c.legalEntity;
        if (c.positions) {
            const int row = Add("10.00", "1");
            model.SetPositionDiscount(row, *c.discount ? "P" : "N", c.discount);
        }
        model.RecalculateReceipt();
        EXPECT_EQ(model.LayoutCode(), c.layout)
            << c.operationType << " " << c.legalEntity << " " << c.positions << " " << c.discount;
    }
}

TEST_F(ReceiptFixture, AThousandAbsurdPositionsComputeWithoutOverflow) {
    for (int i = 0; i < 1000; ++i)
        Add("99999999.99", "999999.999", "W");
    // 99999999.99 × 999999.999 = 99999999890000.00001, rounded to cents. The thousand rows total
    // about 10^19 cents, more than a signed 64-bit integer holds.
    EXPECT_EQ(model.Cell(1000, sale::kColSum), "99999999890000.00");
    EXPECT_EQ(model.ReceiptTotal(), "99999999890000000.00");
    // 1000000.00 spread over a thousand rows of this size leaves about 0.001 a unit, so row 1's
    // price still rounds back to 99999999.99.
    model.SetReceiptDiscount("S", "1000000.00");
    EXPECT_EQ(model.RecalculateReceipt(), 0);
    EXPECT_EQ(model.Cell(1, sale::kColPrice), "99999999.99");
    EXPECT_EQ(model.Cell(1000, sale::kColNumber), "1000");
    // 1% of 99999999.99 is 999999.9999, shown as 1000000.00.
    model.SetReceiptDiscount("P", "99");
    EXPECT_EQ(model.RecalculateReceipt(), 0);
    EXPECT_EQ(model.Cell(1, sale::kColPrice), "1000000.00");
    EXPECT_TRUE(notices.empty());
}

} // namespace
} // namespace orkal::testing
