/*
 * Tests for the keypad text helpers and for ReceiptEditing, which works on the fixture's receipt
 * model. Each fixture test adds rows with Add, calls a Start… method (which says whether an input
 * may open) or an Enter… method (which returns an EntryOutcome), then reads cells, side slots, the
 * total caption and the notices the fixture collects. When the outcome is CloseAndRecalculate, the
 * caller has to run RecalculateReceipt itself before the grid shows the change. hooks.units and
 * hooks.withSerial set what the marked-unit checks read for a row.
 */
#include "sale/ReceiptEditing.h"

#include "ReceiptFixture.h"
#include "sale/DigitEntry.h"

namespace orkal::testing {
namespace {

using sale::DiscountKind;
using sale::DiscountMode;
using sale::EntryOutcome;
using sale::ReceiptEditing;

// The table fixes EnterDigit's rules. A lone leading zero is replaced by the next digit, while
// "10"+'0' still gives "100". Either '.' or ',' becomes one point, and a point on empty text gives
// "0.". Decimals are capped per field: three for a quantity, two for a price, none for a percent.
// A percent holds two digits at most, and a quantity ten characters. Keys that are not digits or
// points are ignored, and blanks and line breaks are stripped before the key is applied.
TEST(DigitEntry, TheLAndDTable) {
    struct Case {
        const char* before;
        char key;
        sale::DigitField field;
        const char* after;
    };
    const Case cases[] = {
        {"", '5', sale::kQuantityField, "5"},
        {"", '0', sale::kQuantityField, "0"},
        {"0", '0', sale::kQuantityField, "0"},
        {"0", '7', sale::kQuantityField, "7"},
        {"10", '0', sale::kQuantityField, "100"},
        {"", '.', sale::kQuantityField, "0."},
        {"0", ',', sale::kQuantityField, "0."},
        {"12", '.', sale::kQuantityField, "12."},
        {"1.5", '.', sale::kQuantityField, "1.5"},
        {"1.555", '1', sale::kQuantityField, "1.555"}, // three decimals at most
        {"1.55", '1', sale::kPriceField, "1.55"},      // two for a price
        {"123456789", '.', sale::kQuantityField, "123456789."},
        {"123456.789", '1', sale::kQuantityField, "123456.789"},
        {"1234567890", '1', sale::kQuantityField, "1234567890"}, // ten characters at most
        {"9", '9', sale::kPercentField, "99"},
        {"99", '9', sale::kPercentField, "99"},
        {"5", '.', sale::kPercentField, "5"}, // no point without decimals
        {"123456789", '1', sale::kSumField, "123456789"},
        {"1", 'a', sale::kQuantityField, "1"},
        {"1", '-', sale::kQuantityField, "1"},
        {" 1\r\n", '2', sale::kQuantityField, "12"}, // blanks and line breaks go first
    };
    // The failure message names the starting text and the key, so the failing table row can be
    // found.
    for (const auto& c : cases)
        EXPECT_EQ(sale::EnterDigit(c.before, QLatin1Char(c.key), c.field), c.after)
            << c.before << " + " << c.key;
}

// EnterDoubleZero adds only as many zeros as the field allows. "1.2" in a price field takes one,
// because two decimals is the cap. "123456789" takes one, reaching the ten-character cap. An empty
// quantity gets a single "0", since a leading zero is not repeated.
TEST(DigitEntry, DoubleZeroAndBackspace) {
    EXPECT_EQ(sale::EnterDoubleZero("1", sale::kQuantityField), "100");
    EXPECT_EQ(sale::EnterDoubleZero("", sale::kQuantityField), "0");
    EXPECT_EQ(sale::EnterDoubleZero("1.2", sale::kPriceField), "1.20"); // one more decimal fits
    EXPECT_EQ(sale::EnterDoubleZero("123456789", sale::kQuantityField), "1234567890");
    EXPECT_EQ(sale::EnterDoubleZero("9", sale::kPercentField), "90");
    // RemoveLastDigit drops just the last character, so a trailing point is left; empty text stays
    // empty.
    EXPECT_EQ(sale::RemoveLastDigit("1.5"), "1.");
    EXPECT_EQ(sale::RemoveLastDigit(""), "");
}

// The base fixture is built before this member, so the editing object works on the same model the
// assertions read.
class Editing : public ReceiptFixture {
protected:
    ReceiptEditing editing{model};
};

// EnterQuantity by kind. "P" refuses fractions and stays with a warning. "W" always formats three
// decimals. An empty kind formats "0.25" as "0.250" but leaves "2." as "2". An unknown kind, zero
// or empty text closes without changing the quantity.
TEST_F(Editing, QuantityByKind) {
    struct Case {
        const char* kind;
        const char* entered;
        EntryOutcome outcome;
        const char* quantity;
        bool warned;
    };
    const Case cases[] = {
        {"P", "3", EntryOutcome::Close, "3", false},       {"P", "1.5", EntryOutcome::Stay, "1", true},
        {"W", "1.5", EntryOutcome::Close, "1.500", false}, {"W", "2", EntryOutcome::Close, "2.000", false},
        {"", "0.25", EntryOutcome::Close, "0.250", false}, {"", "2.", EntryOutcome::Close, "2", false},
        {"X", "2", EntryOutcome::Close, "1", false}, // unknown kind: no change
        {"P", "0", EntryOutcome::Close, "1", false},       {"P", "", EntryOutcome::Close, "1", false},
        {"P", "1..", EntryOutcome::Stay, "1", true},
    };
    // Each case starts from an empty receipt and no notices, so a warning left by an earlier case
    // cannot count.
    for (const auto& c : cases) {
        model.ClearReceipt();
        notices.clear();
        const int row = Add("10.00", "1", c.kind);
        EXPECT_EQ(editing.EnterQuantity(c.entered), c.outcome) << c.kind << " " << c.entered;
        EXPECT_EQ(model.Cell(row, sale::kColQuantity), c.quantity) << c.kind << " " << c.entered;
        EXPECT_EQ(!notices.empty(), c.warned) << c.kind << " " << c.entered;
    }
}

// The two refusals carry different captions: a fraction on a "P" row counts as a typing error,
// while unreadable text counts as an input error. Both notices are kept in call order.
TEST_F(Editing, QuantityMessages) {
    Add("10.00", "1", "P");
    editing.EnterQuantity("1.5");
    editing.EnterQuantity("x");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].caption, "Ошибка набора");
    EXPECT_EQ(notices[0].text, ReceiptEditing::kFractionalPieces);
    EXPECT_EQ(notices[1].caption, "Ошибка ввода");
    EXPECT_EQ(notices[1].text, ReceiptEditing::kBadDisplay);
}

// A new quantity turns a sum ("S") position discount into "N" but keeps a percent one and applies
// it again. For row b at 10% with quantity 3: 30.00 less 3.00 gives price 9.00 and sum 27.00.
TEST_F(Editing, NewQuantityDropsSumDiscountsAndKeepsPercents) {
    const int a = Add("10.00", "1");
    const int b = Add("10.00", "1");
    model.SetPositionDiscount(a, "S", "1");
    model.SetPositionDiscount(b, "P", "10");
    model.RecalculateReceipt();
    model.SetCurrentRow(a);
    EXPECT_EQ(editing.EnterQuantity("2"), EntryOutcome::Close);
    EXPECT_EQ(model.PositionDiscountKind(a), "N");
    EXPECT_EQ(Line(a), QStringList({"10.00", "2", "20.00", ""}));
    model.SetCurrentRow(b);
    EXPECT_EQ(editing.EnterQuantity("3"), EntryOutcome::Close);
    EXPECT_EQ(Line(b), QStringList({"9.00", "3", "27.00", "3.00"}));

    // A receipt sum discount is dropped by a quantity change too, and position discounts, switched
    // off here, are switched back on.
    model.SetReceiptDiscount("S", "5");
    model.SetPositionDiscountEnabled(false);
    model.RecalculateReceipt();
    editing.EnterQuantity("4");
    EXPECT_EQ(model.ReceiptDiscountKind(), "N");
    EXPECT_TRUE(model.PositionDiscountEnabled());
}

// With the row at 10%, entering "0" closes without touching the base price. "20.5" is stored as
// "20.50". Then 2 × 20.50 = 41.00, less 4.10, gives sum 36.90 and price 18.45.
TEST_F(Editing, PriceChange) {
    const int row = Add("10.00", "2");
    model.SetPositionDiscount(row, "P", "10");
    model.RecalculateReceipt();
    EXPECT_TRUE(editing.StartChangePrice(true));
    EXPECT_FALSE(editing.StartChangePrice(false)); // the entry line holds something
    EXPECT_EQ(editing.EnterPrice("0"), EntryOutcome::Close);
    EXPECT_EQ(model.Side(row, sale::kSlotBasePrice), "10.00");
    EXPECT_EQ(editing.EnterPrice("20.5"), EntryOutcome::Close);
    EXPECT_EQ(model.Side(row, sale::kSlotBasePrice), "20.50");
    EXPECT_EQ(Line(row), QStringList({"18.45", "2", "36.90", "4.10"}));
    // Tobacco keeps its price.
    model.SetSide(row, sale::kSlotMarkType, "4");
    EXPECT_FALSE(editing.StartChangePrice(true));
}

// A marked row never opens the plain quantity input. If the counts agree, the marked-unit dialog
// opens with "mark type|name|good id|count". As traced here, the second count in hooks.units is
// compared with the quantity 2: 2 passes and 1 fails with an Error notice. The dialog receives the
// first count, 3.
TEST_F(Editing, QuantityOfMarkedGoodsGoesToTheirDialogAfterTheCheck) {
    const int row = Add("100.00", "2", "P", 77);
    model.SetSide(row, sale::kSlotMarkType, "5");
    hooks.units = {3, 2, ""};
    EXPECT_FALSE(editing.StartChangeQuantity(true));
    EXPECT_EQ(hooks.markedDialog, QStringList{"5|Товар 77|77|3"});
    EXPECT_TRUE(notices.empty());

    hooks.units = {1, 1, ""}; // one unit for a quantity of two
    EXPECT_FALSE(editing.StartChangeQuantity(true));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, ReceiptEditing::kMarkedMismatch);
    EXPECT_EQ(notices[0].kind, sale::NoticeKind::Error);

    // Weights agree within 0.0009.
    model.SetSide(row, sale::kSlotUnit, "11");
    model.SetCell(row, sale::kColKind, "W");
    model.SetCell(row, sale::kColQuantity, "1.250");
    hooks.units = {2, 0, "1.2508"};
    hooks.markedDialog.clear();
    notices.clear();
    EXPECT_FALSE(editing.StartChangeQuantity(true));
    EXPECT_EQ(hooks.markedDialog.size(), 1);
    hooks.units.weightSum = "1.251";
    EXPECT_FALSE(editing.StartChangeQuantity(true));
    EXPECT_EQ(notices.size(), 1u);

    // With a prepayment sign the row counts as unmarked: the plain count input opens.
    screen.SetPaymentMethodSign(2);
    EXPECT_TRUE(editing.StartChangeQuantity(true));
    // A sign this code does not know, 9 here, refuses the input with kUnknownSign and opens
    // nothing.
    screen.SetPaymentMethodSign(9);
    notices.clear();
    EXPECT_FALSE(editing.StartChangeQuantity(true));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, ReceiptEditing::kUnknownSign);
}

// With no rows there is no active row. The false argument stands for a non-empty entry line, which
// also refuses.
TEST_F(Editing, QuantityOnlyForAnActiveRowAndAnEmptyEntryLine) {
    EXPECT_FALSE(editing.StartChangeQuantity(true));
    Add("1.00", "1");
    EXPECT_TRUE(editing.StartChangeQuantity(true));
    EXPECT_FALSE(editing.StartChangeQuantity(false));
}

// name becomes the instantiated test's suffix. max is the limit text as a percent, and accepted
// tells whether the entry should be stored.
struct MaxCase {
    const char* name;
    DiscountMode mode;
    DiscountKind kind;
    const char* entered;
    const char* max;
    bool accepted;
};

class MaximumDiscount : public Editing, public ::testing::WithParamInterface<MaxCase> {};

// Two rows of 50.00 make the receipt sum 100.00 and the active position 50.00. So a 10% limit
// allows 10.00 as a receipt sum and 5.00 as a position sum. A refusal stays with one notice
// without a caption and stores nothing in either mode.
TEST_P(MaximumDiscount, IsCheckedInBothModes) {
    const MaxCase& c = GetParam();
    Add("50.00", "1");
    const int row = Add("50.00", "1"); // full sum 100.00, the position 50.00
    const auto outcome = editing.EnterDiscount(c.mode, c.kind, c.entered, c.max);
    if (c.accepted) {
        EXPECT_NE(outcome, EntryOutcome::Stay);
        EXPECT_TRUE(notices.empty());
        const QString kind = c.kind == DiscountKind::Percent ? "P" : "S";
        if (c.mode == DiscountMode::Receipt)
            EXPECT_EQ(model.ReceiptDiscountKind(), kind);
        else
            EXPECT_EQ(model.PositionDiscountKind(row), kind);
    } else {
        EXPECT_EQ(outcome, EntryOutcome::Stay);
        ASSERT_EQ(notices.size(), 1u);
        // Only a position sum discount gets its own text; every other refusal shares
        // kTooBigDiscount.
        EXPECT_EQ(notices[0].text, c.mode == DiscountMode::Position && c.kind == DiscountKind::Sum
                                       ? ReceiptEditing::kTooBigPositionSum
                                       : ReceiptEditing::kTooBigDiscount);
        EXPECT_TRUE(notices[0].caption.isEmpty());
        EXPECT_EQ(model.ReceiptDiscountKind(), "N");
        EXPECT_EQ(model.PositionDiscountKind(row), "N");
    }
}

// A limit of "0", empty text or unreadable text means no limit. The receipt mode rounds the limit
// first, so 9.995 lets 10 through. The position mode compares against 9.995 as it stands, so 10 is
// refused.
const MaxCase kMaxCases[] = {
    {"ReceiptPercentAtMax", DiscountMode::Receipt, DiscountKind::Percent, "10", "10", true},
    {"ReceiptPercentAboveMax", DiscountMode::Receipt, DiscountKind::Percent, "11", "10", false},
    {"ReceiptSumAtTenPercent", DiscountMode::Receipt, DiscountKind::Sum, "10.00", "10", true},
    {"ReceiptSumAboveTenPercent", DiscountMode::Receipt, DiscountKind::Sum, "10.01", "10", false},
    {"ReceiptNoLimitWhenZero", DiscountMode::Receipt, DiscountKind::Percent, "99", "0", true},
    {"ReceiptNoLimitWhenMissing", DiscountMode::Receipt, DiscountKind::Percent, "99", "", true},
    {"ReceiptNoLimitWhenUnreadable", DiscountMode::Receipt, DiscountKind::Sum, "60", "десять", true},
    {"ReceiptMaxRoundedFirst", DiscountMode::Receipt, DiscountKind::Percent, "10", "9.995", true},
    {"PositionPercentAtMax", DiscountMode::Position, DiscountKind::Percent, "10", "10", true},
    {"PositionPercentAboveMax", DiscountMode::Position, DiscountKind::Percent, "11", "10", false},
    {"PositionPercentNotRounded", DiscountMode::Position, DiscountKind::Percent, "10", "9.995", false},
    {"PositionSumAtTenPercent", DiscountMode::Position, DiscountKind::Sum, "5.00", "10", true},
    {"PositionSumAboveTenPercent", DiscountMode::Position, DiscountKind::Sum, "5.01", "10", false},
};
// The generator names each instance after MaxCase::name, so a failing case shows by name.
INSTANTIATE_TEST_SUITE_P(Discounts, MaximumDiscount, ::testing::ValuesIn(kMaxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Position discounts go only once a receipt discount is taken: a refused one leaves the receipt,
// its grid and its totals as they were.
TEST_F(Editing, RefusedReceiptDiscountLeavesThePositionDiscounts) {
    // Row a: 3 × 10.00 less 10% = 27.00. Row b: 10.00 less 1 = 9.00. Total 36.00. The receipt
    // limit is measured against the undiscounted 40.00: 20% allows 8.00, so 8.01 is refused. 39.99
    // is not smaller than 40.00 by more than a cent, so the model's own warning refuses it.
    const int a = Add("10.00", "3");
    const int b = Add("10.00", "1");
    model.SetPositionDiscount(a, "P", "10");
    model.SetPositionDiscount(b, "S", "1");
    model.RecalculateReceipt();
    struct Case {
        DiscountKind kind;
        const char* value;
        const char* max;
        const char* warning;
    };
    const Case cases[] = {
        {DiscountKind::Percent, "50", "20", ReceiptEditing::kTooBigDiscount},
        {DiscountKind::Sum, "8.01", "20", ReceiptEditing::kTooBigDiscount},
        {DiscountKind::Sum, "39.99", "", sale::ReceiptModel::kRefusedDiscount},
    };
    for (const auto& c : cases) {
        notices.clear();
        EXPECT_EQ(editing.EnterDiscount(DiscountMode::Receipt, c.kind, c.value, c.max), EntryOutcome::Stay);
        EXPECT_EQ(NoticeTexts(), QStringList{c.warning}) << c.value;
        EXPECT_EQ(model.PositionDiscountKind(a), "P");
        EXPECT_EQ(model.Side(b, sale::kSlotDiscountValue), "1");
        EXPECT_EQ(model.ReceiptDiscountKind(), "N");
        EXPECT_EQ(Line(a), QStringList({"9.00", "3", "27.00", "3.00"}));
        EXPECT_EQ(model.TotalCaption(), "36.00 ");
        EXPECT_TRUE(model.PositionDiscountEnabled());
    }
    // A later recalculation still shows 36.00, so no trace of the refused discounts is applied
    // afterwards.
    model.RecalculateReceipt(); // the next unrelated action
    EXPECT_EQ(model.TotalCaption(), "36.00 ");
    // Taken: the position discounts go.
    EXPECT_EQ(editing.EnterDiscount(DiscountMode::Receipt, DiscountKind::Sum, "20.00", ""),
              EntryOutcome::Close);
    EXPECT_EQ(model.PositionDiscountKind(a), "N");
    EXPECT_EQ(model.PositionDiscountKind(b), "N");
    EXPECT_EQ(model.TotalCaption(), "20.00 ");
    EXPECT_FALSE(model.PositionDiscountEnabled());
}

// The dialog refuses a sum discount that is not smaller than its sum by more than a cent, with the
// recalculation's own warning, before anything is stored.
TEST_F(Editing, SumDiscountNotSmallerThanItsSumIsRefusedByTheDialog) {
    // The position sum is 30.00 and the receipt sum 35.00. A sum is taken only if it is at least
    // two cents below its base: 29.98 and 34.98 pass, while 29.99 and 34.99 fail. A generous limit
    // ("100") does not save an entry this check refuses.
    const int row = Add("10.00", "3");
    Add("5.00", "1");
    model.SetCurrentRow(row);
    struct Case {
        DiscountMode mode;
        const char* value;
        const char* max;
        bool taken;
    };
    const Case cases[] = {
        {DiscountMode::Position, "30.00", "", false}, {DiscountMode::Position, "29.99", "", false},
        {DiscountMode::Position, "30", "100", false}, {DiscountMode::Position, "29.98", "", true},
        {DiscountMode::Receipt, "35.00", "", false},  {DiscountMode::Receipt, "34.99", "100", false},
        {DiscountMode::Receipt, "34.98", "", true},
    };
    // DiscountReset clears each case's discount. On CloseAndRecalculate the test recalculates, as
    // a caller must, before reading the stored kind.
    for (const auto& c : cases) {
        model.DiscountReset();
        notices.clear();
        const EntryOutcome outcome = editing.EnterDiscount(c.mode, DiscountKind::Sum, c.value, c.max);
        if (outcome == EntryOutcome::CloseAndRecalculate)
            model.RecalculateReceipt();
        const QString stored =
            c.mode == DiscountMode::Receipt ? model.ReceiptDiscountKind() : model.PositionDiscountKind(row);
        if (c.taken) {
            EXPECT_NE(outcome, EntryOutcome::Stay) << c.value;
            EXPECT_TRUE(notices.empty()) << c.value;
            EXPECT_EQ(stored, "S") << c.value;
        } else {
            EXPECT_EQ(outcome, EntryOutcome::Stay) << c.value;
            ASSERT_EQ(notices.size(), 1u) << c.value;
            EXPECT_EQ(notices[0].text, sale::ReceiptModel::kRefusedDiscount);
            EXPECT_TRUE(notices[0].caption.isEmpty());
            EXPECT_EQ(notices[0].kind, sale::NoticeKind::Warning);
            EXPECT_EQ(stored, "N") << c.value;
            EXPECT_EQ(model.TotalCaption(), "35.00 ");
        }
    }
}

// A receipt discount dropped by the recalculation opens position discounts again.
TEST_F(Editing, DroppedReceiptDiscountOpensPositionDiscounts) {
    // 29.00 on 30.00 is taken. Dropping the quantity to 1 leaves 10.00, below the discount.
    Add("10.00", "3");
    ASSERT_EQ(editing.EnterDiscount(DiscountMode::Receipt, DiscountKind::Sum, "29.00", ""),
              EntryOutcome::Close);
    EXPECT_FALSE(model.PositionDiscountEnabled());
    model.SetCell(1, sale::kColQuantity, "1"); // the sum now falls below the discount
    // The recalculation reports kRefused, sets the receipt discount to "N" and reopens position
    // discounts, so the total returns to the plain 10.00.
    EXPECT_EQ(model.RecalculateReceipt(), sale::ReceiptModel::kRefused);
    EXPECT_EQ(model.ReceiptDiscountKind(), "N");
    EXPECT_TRUE(model.PositionDiscountEnabled());
    EXPECT_TRUE(editing.StartPositionDiscount());
    EXPECT_EQ(model.TotalCaption(), "10.00 ");
}

// A receipt percent is stored as typed in a side slot of row 0 and applied at once: 30.00 less 10%
// gives 27.00. While it stands, StartPositionDiscount refuses with its own caption and text.
TEST_F(Editing, DiscountEffects) {
    const int row = Add("10.00", "3");
    // Receipt percent: stored as typed, recalculated, position discounts closed.
    EXPECT_EQ(editing.EnterDiscount(DiscountMode::Receipt, DiscountKind::Percent, "10", ""),
              EntryOutcome::Close);
    EXPECT_EQ(model.Side(0, 1), "10");
    EXPECT_EQ(Line(row), QStringList({"9.00", "3", "27.00", "3.00"}));
    EXPECT_FALSE(model.PositionDiscountEnabled());
    EXPECT_FALSE(editing.StartPositionDiscount());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].caption, ReceiptEditing::kReceiptDiscountSetCaption);
    EXPECT_EQ(notices[0].text, ReceiptEditing::kReceiptDiscountSet);
    // 0 removes it.
    EXPECT_EQ(editing.EnterDiscount(DiscountMode::Receipt, DiscountKind::Sum, "", ""), EntryOutcome::Close);
    EXPECT_EQ(model.ReceiptDiscountKind(), "N");
    EXPECT_TRUE(model.PositionDiscountEnabled());
    EXPECT_EQ(model.TotalCaption(), "30.00 ");
    // Position sum, recalculated after the dialog closes.
    EXPECT_TRUE(editing.StartPositionDiscount());
    // A position sum is stored as typed, "1.5", and reaches the grid only after the caller
    // recalculates. It comes off the whole position: 30.00 − 1.50 = 28.50, price 9.50.
    EXPECT_EQ(editing.EnterDiscount(DiscountMode::Position, DiscountKind::Sum, "1.5", ""),
              EntryOutcome::CloseAndRecalculate);
    EXPECT_EQ(model.Side(row, sale::kSlotDiscountValue), "1.5");
    model.RecalculateReceipt();
    EXPECT_EQ(Line(row), QStringList({"9.50", "3", "28.50", "1.50"}));
    // A percent as small as 0.0005 counts as none, so the kind goes to "N".
    EXPECT_EQ(editing.EnterDiscount(DiscountMode::Position, DiscountKind::Percent, "0.0005", ""),
              EntryOutcome::CloseAndRecalculate);
    EXPECT_EQ(model.PositionDiscountKind(row), "N");
    // Unreadable text closes without a change.
    notices.clear();
    // Unreadable text still closes, but with an "Ошибка" notice and no change.
    EXPECT_EQ(editing.EnterDiscount(DiscountMode::Position, DiscountKind::Sum, "1.2.3", ""),
              EntryOutcome::Close);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].caption, "Ошибка");
}

// Mark type "4" blocks a receipt discount outright. A position discount is blocked only once
// hooks.withSerial reports a unit with a serial. Both refusals are silent.
TEST_F(Editing, TobaccoTakesNoDiscounts) {
    const int row = Add("150.00", "1", "P", 9);
    EXPECT_TRUE(editing.StartReceiptDiscount());
    model.SetSide(row, sale::kSlotMarkType, "4");
    EXPECT_FALSE(editing.StartReceiptDiscount());
    EXPECT_TRUE(editing.StartPositionDiscount()); // no unit with a serial yet
    hooks.withSerial = true;
    EXPECT_FALSE(editing.StartPositionDiscount());
    EXPECT_TRUE(notices.empty());
}

// A receipt discount needs a positive receipt sum: no rows, or only a 0.00 row, refuses, and a
// 0.01 row allows it.
TEST_F(Editing, NoReceiptDiscountOnAnEmptyReceipt) {
    EXPECT_FALSE(editing.StartReceiptDiscount());
    Add("0.00", "1");
    EXPECT_FALSE(editing.StartReceiptDiscount());
    Add("0.01", "1");
    EXPECT_TRUE(editing.StartReceiptDiscount());
}

} // namespace
} // namespace orkal::testing
