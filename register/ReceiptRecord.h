#pragma once

#include "register/FiscalPositions.h"
#include "register/FiscalReceipt.h"
#include "register/ReceiptSummary.h"

namespace orkal::kkt {

// Everything a printed receipt leaves for the database: what was sent, what the summary window
// showed, and what the register answered.
struct ReceiptToRecord {
    FiscalReceiptHeader header;
    FiscalPositions positions;
    ReceiptSummary summary;
    PrintedReceipt printed;
    int documentKind = 3;
};

} // namespace orkal::kkt
