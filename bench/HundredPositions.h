#pragma once

// The receipt the checkout benchmarks measure: 100 positions with long names, quantities of 1 to 7,
// a third of them with a 5 % discount.
#include "sale/ReceiptModel.h"

namespace orkal::bench {

inline void AddHundredPositions(sale::ReceiptModel& receipt) {
    for (int i = 0; i < 100; ++i) {
        sale::NewPosition p;
        p.goodId = QString::number(1000 + i);
        p.kind = "P";
        p.name = QString("Товар с длинным наименованием номер %1").arg(i);
        p.price = QString("%1.90").arg(10 + i % 990);
        p.quantity = QString::number(1 + i % 7);
        p.objectKind = "Т";
        p.unit = "0";
        p.tax = "1";
        const int row = receipt.AddPosition(p);
        receipt.SetPositionDiscount(row, i % 3 ? "N" : "P", i % 3 ? "" : "5");
    }
    receipt.RecalculateReceipt();
}

} // namespace orkal::bench
