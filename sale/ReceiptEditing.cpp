/*
 * Carries out the checks and writes behind the quantity, price and discount dialogs of the open
 * receipt, all through the referenced ReceiptModel. Each dialog has a Start method that decides
 * whether it may open and an Enter method that handles the typed text. The Enter methods write the
 * cell, drop or replace discounts that the change invalidates, and then either recalculate or
 * return CloseAndRecalculate to leave that to the caller. Numbers travel as Units in millionths of
 * kOne. Rows of mark type 4 are kept from price changes and some discounts, and their quantity
 * change goes to the marked-units hooks.
 */
#include "sale/ReceiptEditing.h"

namespace orkal::sale {

using shared::Units;
using shared::Wide;

namespace {

constexpr Units kOne = shared::kUnitsPerOne;

int MarkTypeOf(const ReceiptModel& m, int row) {
    // The mark type is kept as a Units value in a side slot; dividing by kOne keeps its whole
    // part.
    return int(shared::UnitsOrZero(m.Side(row, kSlotMarkType)) / kOne);
}

// Rounded to two decimals with halves up, still in millionths.
Units RoundTwo(Units v) {
    // 1.234567 is 1234567 millionths; Round0 by 10'000 gives 123, and multiplying back gives
    // 1230000, which is 1.23.
    return Units(shared::Round0(v, 10'000) * 10'000);
}

// The display's number; an empty display reads as 0.
std::optional<Units> DisplayNumber(const QString& display) {
    const QString t = display.trimmed();
    // A blank display becomes 0.00, which ReadEntry treats as closing without a change.
    return shared::ParseUnits(t.isEmpty() ? QStringLiteral("0.00") : t);
}

} // namespace

void ReceiptEditing::Warn(const char* caption, const char* text) const {
    m_model.Notify(NoticeKind::Warning, caption, text);
}

int ReceiptEditing::EffectiveMarkType(int row) const {
    // Signs 1 to 3 are prepayments, where marked quantity rules do not apply. Sign 4 (full
    // payment) uses the row's own mark type, and any other sign gives -1 for the caller to report.
    switch (m_model.Screen().PaymentMethodSign()) {
    case 1:
    case 2:
    case 3:
        return 0;
    case 4:
        return MarkTypeOf(m_model, row);
    default:
        return -1;
    }
}

bool ReceiptEditing::MarkedUnitsAgree(int row) const {
    const QString id = m_model.Cell(row, kColId);
    const MarkedUnitsSummary units = m_model.Hooks().MarkedUnitsOf(id);
    const Units quantity = shared::UnitsOrZero(m_model.Cell(row, kColQuantity));
    const int unit = int(shared::UnitsOrZero(m_model.Side(row, kSlotUnit)) / kOne);
    if (unit == 0)
        return Units(units.pieces) * kOne == quantity / kOne * kOne;
    if (unit == 11 || unit == 41) {
        const Units difference = shared::UnitsOrZero(units.weightSum) - quantity;
        return (difference < 0 ? -difference : difference) < 900; // within 0.0009
    }
    // Any other unit code is not checked.
    return true;
}

bool ReceiptEditing::StartChangeQuantity(bool entryLineEmpty) {
    const int row = m_model.CurrentRow();
    // The dialog needs an empty entry line and an active current row; otherwise nothing happens
    // and no message is shown.
    if (!entryLineEmpty || !m_model.IsActive(row))
        return false;
    const int markType = EffectiveMarkType(row);
    if (markType < 0) {
        m_model.Notify(NoticeKind::Error, {}, kUnknownSign);
        return false;
    }
    // Unmarked goods and prepayment signs open the ordinary quantity dialog.
    if (markType == 0)
        return true;
    if (!MarkedUnitsAgree(row)) {
        m_model.Notify(NoticeKind::Error, {}, kMarkedMismatch);
        return false;
    }
    const QString id = m_model.Cell(row, kColId);
    // A marked good goes to its own dialog with the current number of unit rows; false keeps the
    // ordinary dialog from opening.
    m_model.Hooks().ChangeMarkedQuantity(markType, m_model.Cell(row, kColName), id,
                                         m_model.Hooks().MarkedUnitsOf(id).unitRows);
    return false;
}

void ReceiptEditing::DropSumDiscounts(int row) {
    // A fixed amount no longer fits a new sum; percent discounts stay.
    if (m_model.ReceiptDiscountKind() == QLatin1String("S")) {
        // Dropping a receipt sum discount also re-enables position discounts, which a set receipt
        // discount keeps disabled.
        m_model.SetReceiptDiscount("N", "");
        m_model.SetPositionDiscountEnabled(true);
    }
    if (m_model.PositionDiscountKind(row) == QLatin1String("S"))
        m_model.SetPositionDiscount(row, "N", "");
}

std::optional<ReceiptEditing::Entry> ReceiptEditing::ReadEntry(const QString& display,
                                                               EntryOutcome& outcome) const {
    const auto value = DisplayNumber(display);
    if (!value) {
        Warn(kBadDisplayCaption, kBadDisplay);
        outcome = EntryOutcome::Stay;
        return std::nullopt;
    }
    const int row = m_model.CurrentRow();
    if (*value == 0 || !m_model.IsActive(row)) {
        outcome = EntryOutcome::Close;
        return std::nullopt;
    }
    return Entry{*value, row};
}

EntryOutcome ReceiptEditing::EnterQuantity(const QString& display) {
    EntryOutcome outcome = EntryOutcome::Close;
    const auto entry = ReadEntry(display, outcome);
    if (!entry)
        return outcome;
    const shared::Units value = entry->value;
    const int row = entry->row;
    QString kind = m_model.Cell(row, kColKind).trimmed();
    // A blank kind counts as "F".
    if (kind.isEmpty())
        kind = QStringLiteral("F");
    const bool fractional = value % kOne != 0;
    QString text;
    // "P" refuses fractions and writes no decimals, and "W" always writes three. "F" writes 2 as
    // "2" and 2.5 as "2.500". Any other kind closes the dialog without a change.
    if (kind == QLatin1String("P")) {
        if (fractional) {
            Warn(kFractionalPiecesCaption, kFractionalPieces);
            return EntryOutcome::Stay;
        }
        text = shared::FormatFixed(value, 0);
    } else if (kind == QLatin1String("W")) {
        text = shared::FormatFixed(value, 3);
    } else if (kind == QLatin1String("F")) {
        text = shared::FormatFixed(value, fractional ? 3 : 0);
    } else {
        return EntryOutcome::Close;
    }
    m_model.SetCell(row, kColQuantity, text);
    // Sum discounts are dropped before the recalculation, so it never applies an old fixed amount
    // to the new sum.
    DropSumDiscounts(row);
    m_model.RecalculateReceipt();
    return EntryOutcome::Close;
}

bool ReceiptEditing::StartChangePrice(bool entryLineEmpty) const {
    const int row = m_model.CurrentRow();
    // Rows of mark type 4 never have their price changed.
    return entryLineEmpty && m_model.IsActive(row) && MarkTypeOf(m_model, row) != 4;
}

EntryOutcome ReceiptEditing::EnterPrice(const QString& display) {
    EntryOutcome outcome = EntryOutcome::Close;
    const auto entry = ReadEntry(display, outcome);
    if (!entry)
        return outcome;
    const int row = entry->row;
    // The new base price is kept with two decimals.
    m_model.SetSide(row, kSlotBasePrice, shared::FormatFixed(entry->value, 2));
    DropSumDiscounts(row);
    m_model.RecalculateReceipt();
    return EntryOutcome::Close;
}

bool ReceiptEditing::StartPositionDiscount() const {
    const int row = m_model.CurrentRow();
    if (!m_model.IsActive(row))
        return false;
    const QString receiptKind = m_model.ReceiptDiscountKind();
    // A position discount cannot be set while the receipt carries a percent or sum discount.
    if (receiptKind == QLatin1String("P") || receiptKind == QLatin1String("S")) {
        Warn(kReceiptDiscountSetCaption, kReceiptDiscountSet);
        return false;
    }
    // A row of mark type 4 with a serial-bearing unit is refused without any warning.
    if (MarkTypeOf(m_model, row) == 4 && m_model.Hooks().HasUnitWithSerial(m_model.Cell(row, kColId)))
        return false;
    return true;
}

bool ReceiptEditing::StartReceiptDiscount() const {
    if (m_model.ReceiptFullSumCents() <= 0) // the full sum is kept in cents: above 0.001 is a cent or more
        return false;
    // Rows start at 1; a single active row of mark type 4 refuses the receipt discount.
    for (int r = 1; r < m_model.RowCount(); ++r)
        if (m_model.IsActive(r) && MarkTypeOf(m_model, r) == 4)
            return false;
    return true;
}

EntryOutcome ReceiptEditing::EnterDiscount(DiscountMode mode, DiscountKind kind, const QString& text,
                                           const QString& maxDiscount) {
    const QString t = text.trimmed();
    // Empty text reads as 0, which removes the discount.
    const auto value = shared::ParseUnits(t.isEmpty() ? QStringLiteral("0") : t);
    if (!value) {
        m_model.Notify(NoticeKind::Warning, kBadDiscountCaption, kBadDiscount);
        return EntryOutcome::Close;
    }
    const Units q = *value;
    // A negative, empty or unreadable limit becomes 0, and then no limit is applied.
    const Units max = std::max<Units>(0, shared::UnitsOrZero(maxDiscount));
    const QString stored = shared::FormatGeneral(q);

    if (mode == DiscountMode::Receipt) {
        const Units q2 = RoundTwo(q), m2 = RoundTwo(max);
        // A zero receipt discount removes every discount, including the positions' own, and
        // re-enables position discounts.
        if (q2 == 0) {
            ClearPositionDiscounts();
            m_model.SetReceiptDiscount("N", "");
            m_model.RecalculateReceipt();
            m_model.SetPositionDiscountEnabled(true);
            return EntryOutcome::Close;
        }
        if (max > 0) {
            // Percents compare rounded to two decimals. A sum is turned into cents and compared
            // with max % of the full sum: with max 10 and a full sum of 50000 cents the limit is
            // round(10×50000/100) = 5000 cents, so 60.00 is refused.
            const bool tooBig =
                kind == DiscountKind::Percent
                    ? q2 > m2
                    // round(M × full sum / 100), in cents, against q in cents
                    : Wide(q2 / 10'000) >
                          shared::Round0Product({m2, m_model.ReceiptFullSumCents()}, {Wide(100) * kOne});
            if (tooBig) {
                Warn("", kTooBigDiscount);
                return EntryOutcome::Stay;
            }
        }
        if (kind == DiscountKind::Sum && shared::SumDiscountRefused(m_model.RoundedFullSumCents(), q)) {
            Warn("", ReceiptModel::kRefusedDiscount);
            return EntryOutcome::Stay;
        }
        // Only a receipt discount that is taken replaces the positions' own.
        ClearPositionDiscounts();
        m_model.SetReceiptDiscount(kind == DiscountKind::Percent ? "P" : "S", stored);
        m_model.RecalculateReceipt();
        // Position discounts stay enabled only if the receipt discount kind after the
        // recalculation is "N".
        m_model.SetPositionDiscountEnabled(m_model.ReceiptDiscountKind() == QLatin1String("N"));
        return EntryOutcome::Close;
    }

    const int row = m_model.CurrentRow();
    // kOne/1000 is 0.001: a discount no larger in size than that counts as none.
    if ((q < 0 ? -q : q) <= kOne / 1000) {
        m_model.SetPositionDiscount(row, "N", "");
        // The position path never recalculates itself; the caller does it after the dialog closes.
        return EntryOutcome::CloseAndRecalculate;
    }
    if (max > 0) {
        // Unlike the receipt path, the percent compares unrounded.
        if (kind == DiscountKind::Percent && q > max) {
            Warn("", kTooBigDiscount);
            return EntryOutcome::Stay;
        }
        if (kind == DiscountKind::Sum) {
            // The limit is max % of this row's full sum, in cents, computed as on the receipt
            // path.
            const Wide limitCents =
                shared::Round0Product({RoundTwo(max), m_model.FullSumCents(row)}, {Wide(100) * kOne});
            if (Wide(RoundTwo(q) / 10'000) > limitCents) {
                Warn("", kTooBigPositionSum);
                return EntryOutcome::Stay;
            }
        }
    }
    // The recalculation would refuse it: refused here, while another value can be typed.
    if (kind == DiscountKind::Sum && shared::SumDiscountRefused(m_model.FullSumCents(row), q)) {
        Warn("", ReceiptModel::kRefusedDiscount);
        return EntryOutcome::Stay;
    }
    // The stored text is the unrounded value in general format.
    m_model.SetPositionDiscount(row, kind == DiscountKind::Percent ? "P" : "S", stored);
    return EntryOutcome::CloseAndRecalculate;
}

void ReceiptEditing::ClearPositionDiscounts() {
    // Every side row from 1 on is reset, whether or not it is active.
    for (int r = 1; r < m_model.SideRowCount(); ++r)
        m_model.SetPositionDiscount(r, "N", "");
}

} // namespace orkal::sale
