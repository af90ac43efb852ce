#pragma once

#include "sale/ReceiptModel.h"
#include "sale/SalesScreenState.h"

namespace orkal::sale {

// The sales-screen state and the open receipt, which live as long as the program. Windows and
// workers are handed these two, never the sales screen itself.
struct SaleCore {
    SalesScreenState state;
    ReceiptModel receipt{state};
};

} // namespace orkal::sale
