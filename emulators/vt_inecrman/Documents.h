#pragma once

#include "emulators/vt_inecrman/Commands.h"
#include "emulators/vt_inecrman/FiscalDocument.h"

#include <cstdint>
#include <string>

namespace orkal::driversim {

// A new fiscal document: takes the next number, signs it and marks the state for writing through.
DocumentStamp NewFiscalDocument(CommandContext& ctx, std::int64_t amount);

// Each queues the printout on the tape and, for fiscal documents, the journal record.
void EmitShiftOpening(CommandContext& ctx, const DocumentStamp& stamp, const std::string& cashierName,
                      const std::string& cashierInn);
void EmitShiftClosing(CommandContext& ctx, const DocumentStamp& stamp, const std::string& cashierName,
                      const std::string& cashierInn);
void EmitXReport(CommandContext& ctx);
void EmitReceipt(CommandContext& ctx, const Receipt& receipt, const Payment& payment,
                 const DocumentStamp& stamp, int checkNumber);
void EmitCancelledReceipt(CommandContext& ctx, const Receipt& receipt);

} // namespace orkal::driversim
