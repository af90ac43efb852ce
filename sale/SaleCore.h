#pragma once

#include "sale/MarkedUnits.h"
#include "sale/ReceiptModel.h"
#include "sale/SalesScreenState.h"

namespace orkal::sale {

// The sales-screen state and the open receipt with its marked units, which live as long as the
// program. Windows and workers are handed these, never the sales screen itself.
struct SaleCore {
    SaleCore() { receipt.SetHooks(&markedUnitHooks); }
    SalesScreenState state;
    ReceiptModel receipt{state};
    MarkedUnits markedUnits;
    MarkedUnitsHooks markedUnitHooks{markedUnits};
};

} // namespace orkal::sale
