/*
 * The switching commands read the receipt model and the state. Where a rule forbids the change,
 * they show an error notice through the receipt and leave the state alone; otherwise they write
 * the value into the state, whose setters tell the listeners. RemovalQuestion and PrepareAnnul
 * only read or empty grid rows. The two tax-system tables give the menu and popup items in the
 * order shown.
 */
#include "sale/SalesScreenCommands.h"

#include "sale/OperationCodes.h"
#include "shared/Money.h"

namespace orkal::sale {

bool HasMarkedPosition(const ReceiptModel& receipt) {
    // Row 0 is never looked at. A row counts as marked only when its mark-type slot parses as a
    // number above zero, so a blank or unparsable slot does not.
    for (int r = 1; r < receipt.SideRowCount(); ++r) {
        const auto mark = shared::ParseUnits(receipt.Side(r, kSlotMarkType).trimmed());
        if (mark && *mark > 0)
            return true;
    }
    return false;
}

bool ChangeOperationType(ReceiptModel& receipt, SalesScreenState& state, int type) {
    // A code outside kIncome..kExpenseReturn is refused without a notice and nothing changes.
    if (type < kIncome || type > kExpenseReturn)
        return false;
    // Choosing the current type again skips the marked-goods check but still recalculates or
    // resets the discounts below.
    if (type != state.OperationType()) {
        if (HasMarkedPosition(receipt)) {
            receipt.Notify(NoticeKind::Error, {}, kMarkedGoodsRefusal);
            return false;
        }
        // Units left without a marked position belong to nothing.
        receipt.Hooks().ForgetMarkedUnits();
    }
    state.SetOperationType(type);
    if (type == kIncome) {
        receipt.RecalculateReceipt();
        receipt.SetDiscountCommands(receipt.ReceiptDiscountKind() == QLatin1String("N"), true);
    } else {
        receipt.DiscountReset();
        receipt.SetDiscountCommands(false, false);
    }
    return true;
}

bool PaymentMethodSignClicked(ReceiptModel& receipt, SalesScreenState& state, int itemSign, bool checkedNow) {
    const int current = state.PaymentMethodSign();
    const bool empty = !receipt.HasPositions();
    // Full payment can only be set on an empty receipt. On a receipt with positions the refusal is
    // shown and false is returned, so the item loses its mark.
    if (itemSign == kFullPayment) {
        if (current == kFullPayment)
            return true; // clicking the current sign does not take it away
        if (!empty) {
            receipt.Notify(NoticeKind::Error, {}, kFullPaymentRefusal);
            return false;
        }
        state.SetPaymentMethodSign(kFullPayment);
        return true;
    }
    if (checkedNow) {
        state.SetPaymentMethodSign(itemSign);
        return true;
    }
    if (itemSign != current)
        return false;
    // The current prepayment or advance unchecked: back to full payment.
    if (!empty) {
        receipt.Notify(NoticeKind::Error, {}, kBackToFullPaymentRefusal);
        // True keeps the item's mark, since the sign stays as it was.
        return true;
    }
    state.SetPaymentMethodSign(kFullPayment);
    return false;
}

const std::array<TaxSystemItem, 5> kTaxSystemMenuItems = {{
    {"M_OSN", "Общая (ОСН)", 1},
    {"M_USN", "УСН (доход)", 2},
    {"M_USNIncomeExpense", "УСН (доход-расход)", 4},
    {"M_ESHN", "ЕСХН", 16},
    {"M_Patent", "Патент", 32},
}};

const std::array<TaxSystemItem, 6> kTaxSystemPopupItems = {{
    {"PM_OSN", "ОСН (общая)", 1},
    {"PM_USN", "УСН (доход)", 2},
    {"PM_USNIncomeExpense", "УСН (доход-расход)", 4},
    {"PM_Patent", "Патент", 32},
    {"PM_ESHN", "ЕСХН", 16},
    {"PM_ENVD", "ЕНВД", 8, false},
}};

void ChooseTaxSystem(SalesScreenState& state, int code) {
    state.SetTaxSystem(code, state.Values().usnWithVat);
}

QString RemovalQuestion(const ReceiptModel& receipt, int row) {
    // A row whose identifier cell is blank after trimming is a free-price position, named by
    // kFreePricePositionName instead of its name cell.
    const QString name = receipt.Cell(row, kColId).trimmed().isEmpty() ? QString(kFreePricePositionName)
                                                                       : receipt.Cell(row, kColName);
    return "Вы действительно желаете удалить из чека позицию     \r\n< " + name + " " + ">" + " (строка " +
           QString::number(row) + ") ?     ";
}

bool PrepareAnnul(ReceiptModel& receipt) {
    for (int r = 1; r < receipt.RowCount(); ++r) {
        if (receipt.IsActive(r))
            return true;
        // Rows before the first position have every non-empty cell emptied. A receipt with no
        // position ends with every row from 1 on emptied, and the result is false.
        for (int c = 0; c < kGridColumns; ++c)
            if (!receipt.Cell(r, c).isEmpty())
                receipt.SetCell(r, c, {});
    }
    return false;
}

} // namespace orkal::sale
