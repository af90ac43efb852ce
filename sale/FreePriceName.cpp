/*
 * Reads and writes the name, payment-object kind and unit of an active receipt row that has no
 * good id.
 */
#include "sale/FreePriceName.h"

namespace orkal::sale {

bool CanNameFreePrice(const ReceiptModel& receipt, int row) {
    return receipt.IsActive(row) && receipt.Cell(row, kColId).trimmed().isEmpty();
}

FreePriceName CurrentFreePriceName(const ReceiptModel& receipt, int row) {
    bool number = false;
    // A unit slot that is not a number reads as 0.
    const int unit = receipt.Side(row, kSlotUnit).trimmed().toInt(&number);
    return {receipt.Cell(row, kColName), receipt.Cell(row, kColObjectKind).trimmed(), number ? unit : 0};
}

void NameFreePrice(ReceiptModel& receipt, int row, const FreePriceName& name) {
    if (!CanNameFreePrice(receipt, row))
        return;
    // Does nothing for a row that cannot be named. The name is trimmed before it is cut to
    // kFreePriceNameLength, and the unit is always written.
    receipt.SetCell(row, kColName, name.name.trimmed().left(kFreePriceNameLength));
    receipt.SetCell(row, kColObjectKind, name.objectKind.isEmpty() ? QStringLiteral("Т") : name.objectKind);
    receipt.SetSide(row, kSlotUnit, QString::number(name.unit));
}

} // namespace orkal::sale
