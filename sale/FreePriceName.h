#pragma once

#include "sale/ReceiptModel.h"

#include <QString>

namespace orkal::sale {

// A free-price position is nameless until the cashier names it: its name, payment-object kind
// and unit, as the fiscal receipt will show them.
struct FreePriceName {
    QString name;
    QString objectKind; // "Т", "АТ", "Р" or "У"; empty is "Т"
    int unit = 0;
};

inline constexpr int kFreePriceNameLength = 60;

// Only an active row without a good can be named.
bool CanNameFreePrice(const ReceiptModel& receipt, int row);
// What the naming dialog starts from.
FreePriceName CurrentFreePriceName(const ReceiptModel& receipt, int row);
// Writes the trimmed name (at most 60 characters), the kind and the unit into the row.
void NameFreePrice(ReceiptModel& receipt, int row, const FreePriceName& name);

} // namespace orkal::sale
