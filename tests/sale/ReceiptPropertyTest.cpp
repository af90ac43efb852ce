// Invariants of the recalculated receipt over many generated receipts: a discount never raises a
// sum nor goes below zero, the discount shown is the one applied, the totals are the sums of the
// rows to the cent, and a recalculation leaves nothing behind for the next one to change.
#include "ReceiptFixture.h"
#include "sale/ReceiptEditing.h"

#include <random>

namespace orkal::testing {
namespace {

using sale::DiscountKind;
using sale::DiscountMode;
using sale::EntryOutcome;
using shared::FormatCents;
using shared::FormatFixed;
using shared::kUnitsPerOne;
using shared::Units;
using shared::UnitsOrZero;
using shared::Wide;

// Builds random receipts from a fixed-seed generator and checks them with CheckInvariants after
// every change. editing enters discounts through ReceiptEditing on the same model.
class GeneratedReceipts : public ReceiptFixture {
protected:
    // Both bounds are included, as with std::uniform_int_distribution.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool OneIn(int n) { return Pick(1, n) == 1; }

    // Mostly whole cents; now and then a price with a third decimal, as weight goods have.
    QString Price() {
        if (OneIn(3))
            return FormatFixed(Units(OneIn(2) ? Pick(1, 999) : Pick(1000, 99'999)) * 1000, 3);
        // 1..300 cents gives 0.01 to 3.00; otherwise prices go up to 5000.00.
        return FormatCents(OneIn(3) ? Pick(1, 300) : Pick(1, 500'000));
    }
    QString Quantity(const QString& kind) {
        if (kind == "P")
            return QString::number(OneIn(2) ? Pick(1, 3) : Pick(4, 60));
        return FormatFixed(Units(Pick(1, 8000)) * 1000, 3);
    }
    int AddRandom() {
        static const char* const kinds[] = {"P", "W", ""};
        const QString kind = kinds[Pick(0, 2)];
        return Add(Price(), Quantity(kind), kind);
    }
    // The row's undiscounted sum in cents, from the stored base price and the quantity cell,
    // rounded once by RoundedProductCents.
    Wide FullCents(int row) const {
        return shared::RoundedProductCents(UnitsOrZero(model.Side(row, sale::kSlotBasePrice)),
                                           UnitsOrZero(model.Cell(row, sale::kColQuantity)));
    }
    // The amount a receipt sum discount is checked against: the rounded full sums of the active
    // rows, added up.
    Wide RoundedFullCents() const {
        Wide s = 0;
        for (int r = 1; r < model.RowCount(); ++r)
            if (model.IsActive(r))
                s += FullCents(r);
        return s;
    }
    // A sum discount around the sum it applies to, so that some do not fit.
    QString SumAround(Wide cents) { return FormatCents(Pick(1, int(std::min<Wide>(cents + 50, 1'000'000)))); }

    void GiveOwnDiscount(int row) {
        switch (Pick(0, 2)) {
        case 0:
            model.SetPositionDiscount(row, "N", "");
            break;
        case 1:
            model.SetPositionDiscount(row, "P", QString::number(Pick(1, 99)));
            break;
        default:
            // Sized from the row's own full sum, so some of these discounts will not fit.
            model.SetPositionDiscount(row, "S", SumAround(FullCents(row)));
        }
    }

    // A discount typed into the dialog: what it takes must fit, what it refuses leaves all as it was.
    void EnterDiscount(DiscountMode mode) {
        const DiscountKind kind = OneIn(2) ? DiscountKind::Percent : DiscountKind::Sum;
        const int row = model.CurrentRow();
        const QString value =
            kind == DiscountKind::Percent
                ? QString::number(Pick(1, 99))
                : SumAround(mode == DiscountMode::Receipt ? RoundedFullCents() : FullCents(row));
        // Taking the snapshot and clearing the notices first lets a refusal be checked to have
        // changed nothing and said exactly one thing.
        const QStringList before = Snapshot();
        notices.clear();
        const EntryOutcome outcome = editing.EnterDiscount(mode, kind, value, "");
        // Stay is the refusal outcome; percents here are 1 to 99, so only a sum is expected to be
        // refused.
        if (outcome == EntryOutcome::Stay) {
            EXPECT_EQ(kind, DiscountKind::Sum);
            EXPECT_EQ(NoticeTexts(), QStringList{sale::ReceiptModel::kRefusedDiscount});
            EXPECT_EQ(Snapshot(), before) << "a refused discount changed the receipt";
            return;
        }
        // For a taken entry, the test recalculates when the outcome asks for it, and that
        // recalculation must refuse nothing.
        if (outcome == EntryOutcome::CloseAndRecalculate)
            model.RecalculateReceipt();
        EXPECT_TRUE(notices.empty()) << "the recalculation refused what the dialog took: "
                                     << value.toStdString();
        // Position discounts are enabled exactly when there is no receipt discount.
        EXPECT_EQ(model.PositionDiscountEnabled(), model.ReceiptDiscountKind() == "N");
    }

    // Every cell, side slot and caption that the recalculation writes or reads.
    QStringList Snapshot() const {
        // Captions and layout, then every grid cell, then every side slot, so a change anywhere
        // makes two snapshots differ.
        QStringList out{model.TotalCaption(), model.DiscountCaption(), QString::number(model.LayoutCode())};
        for (int r = 0; r < model.RowCount(); ++r)
            for (int c = 0; c < sale::kGridColumns; ++c)
                out << model.Cell(r, c);
        for (int r = 0; r < model.SideRowCount(); ++r)
            for (int s = 0; s < sale::kSideSlots; ++s)
                out << model.Side(r, s);
        return out;
    }

    void RecalculateAndCheck() {
        notices.clear();
        model.RecalculateReceipt();
        const size_t messages = notices.size();
        EXPECT_LE(messages, 1u) << "one message per recalculation at most";
        CheckInvariants();
        // Whatever was refused is gone: the next recalculation says nothing and changes nothing.
        const QStringList before = Snapshot();
        model.RecalculateReceipt();
        EXPECT_EQ(notices.size(), messages);
        EXPECT_EQ(Snapshot(), before);
    }

    void CheckInvariants() {
        Wide total = 0, discounts = 0;
        int number = 0;
        // Under a receipt discount a row's stored S is ignored, so it only has to fit when there
        // is none.
        const bool ownDiscounts = model.ReceiptDiscountKind() == "N";
        for (int r = 1; r < model.RowCount(); ++r) {
            if (!model.IsActive(r))
                continue;
            SCOPED_TRACE(::testing::Message()
                         << "row " << r << ": " << model.Side(r, sale::kSlotBasePrice).toStdString() << " × "
                         << model.Cell(r, sale::kColQuantity).toStdString() << " "
                         << model.Side(r, sale::kSlotDiscountKind).toStdString()
                         << model.Side(r, sale::kSlotDiscountValue).toStdString());
            const Units q = UnitsOrZero(model.Cell(r, sale::kColQuantity));
            const Wide full = FullCents(r);
            const Wide sum = Cents(model.Cell(r, sale::kColSum));
            // A discount never raises a row's sum above its full sum, nor takes it below zero.
            EXPECT_LE(sum, full);
            EXPECT_GE(sum, 0);
            const QString& discountCell = model.Cell(r, sale::kColDiscount);
            Wide discount = 0;
            if (discountCell.isEmpty()) {
                // No discount cell means nothing was applied, so the sum must equal the full sum
                // exactly.
                EXPECT_EQ(sum, full);
            } else {
                discount = Cents(discountCell);
                EXPECT_GE(discount, 0);
                EXPECT_EQ(discount, full - sum) << "the discount shown is the one applied";
                // The price cell is turned back into Units (cents × 10,000) and multiplied by the
                // quantity; rounded to cents, the result must be the sum cell.
                EXPECT_EQ(shared::RoundedProductCents(Cents(model.Cell(r, sale::kColPrice)) * 10'000, q), sum)
                    << "price × quantity is the sum";
            }
            // Active rows are numbered 1, 2, 3 in grid order.
            EXPECT_EQ(model.Cell(r, sale::kColNumber), QString::number(++number));
            if (ownDiscounts && model.PositionDiscountKind(r) == "S") {
                EXPECT_FALSE(
                    shared::SumDiscountRefused(full, UnitsOrZero(model.Side(r, sale::kSlotDiscountValue))));
            }
            total += sum;
            discounts += discount;
        }
        if (model.ReceiptDiscountKind() == "S") {
            EXPECT_FALSE(shared::SumDiscountRefused(
                RoundedFullCents(), UnitsOrZero(model.Side(0, sale::kSlotReceiptDiscountValue))));
        }
        // The totals are the exact sums of the rows' shown cents.
        EXPECT_EQ(model.TotalCaption(), FormatCents(total) + " ");
        EXPECT_EQ(model.DiscountCaption(), FormatCents(discounts));
        EXPECT_EQ(model.LayoutCode(), discounts != 0 ? sale::kLayoutDiscount : sale::kLayoutPlain);
    }

    // A cell's amount in cents; an amount cell always has exactly two decimals.
    static Wide Cents(const QString& text) {
        const Units units = UnitsOrZero(text);
        // The amount must have no digit past the cents and must be in the canonical form, so 1.5
        // or 1.500 fails.
        EXPECT_EQ(units % 10'000, 0) << text.toStdString();
        EXPECT_EQ(FormatCents(units / 10'000), text);
        return units / 10'000;
    }

    sale::ReceiptEditing editing{model};

private:
    // A fixed seed makes every run generate the same receipts, so a failure reproduces.
    std::mt19937 m_random{20240611};
};

TEST_F(GeneratedReceipts, DiscountsNeverRaiseASumAndTotalsAddUp) {
    // Stops at the first failure, so the trace names the receipt that broke.
    for (int receipt = 0; receipt < 1500 && !HasFailure(); ++receipt) {
        SCOPED_TRACE(::testing::Message() << "receipt " << receipt);
        model.ClearReceipt();
        const int positions = Pick(1, 8);
        for (int i = 0; i < positions; ++i)
            GiveOwnDiscount(AddRandom());
        switch (Pick(0, 3)) {
        case 0:
            model.SetReceiptDiscount("P", QString::number(Pick(1, 99)));
            break;
        case 1:
            model.SetReceiptDiscount("S", SumAround(RoundedFullCents()));
            break;
        default:
            break;
        }
        // Position discounts are opened only when no receipt discount was chosen.
        model.SetPositionDiscountEnabled(model.ReceiptDiscountKind() == "N");
        RecalculateAndCheck();

        // Later changes that can make a stored discount stop fitting, and the dialog's own entries.
        for (int step = 0; step < 6 && !HasFailure(); ++step) {
            // Makes the picked row current, since the discount entries act on the current row.
            const int row = Pick(1, model.RowCount() - 1);
            model.SetCurrentRow(row);
            switch (Pick(0, 5)) {
            case 0:
                model.SetCell(row, sale::kColQuantity, Quantity(model.Cell(row, sale::kColKind)));
                RecalculateAndCheck();
                break;
            case 1:
                model.SetSide(row, sale::kSlotBasePrice, Price());
                RecalculateAndCheck();
                break;
            case 2:
                // At least one position is always kept. RemovePosition updates the receipt itself,
                // so only the invariants are checked.
                if (model.ActiveCount() > 1) {
                    model.RemovePosition(row);
                    CheckInvariants();
                }
                break;
            case 3:
                GiveOwnDiscount(AddRandom());
                RecalculateAndCheck();
                break;
            case 4:
                EnterDiscount(DiscountMode::Receipt);
                CheckInvariants();
                break;
            default:
                // A position discount is entered only when StartPositionDiscount returns true.
                if (editing.StartPositionDiscount()) {
                    EnterDiscount(DiscountMode::Position);
                    CheckInvariants();
                }
            }
        }
    }
}

} // namespace
} // namespace orkal::testing
