/*
 * Declares the text forms for shift opening and closing, the X report, a sold receipt and a
 * cancelled one. Fiscal documents take a DocumentStamp for their number, fiscal sign and time; the
 * X report and the cancellation take the current time instead, since they carry no stamp.
 */
#pragma once

#include "emulators/vt_inecrman/FiscalDocument.h"
#include "emulators/vt_inecrman/RegisterState.h"
#include "emulators/vt_inecrman/SimulatorOptions.h"

#include <string>

namespace orkal::driversim {

// The printed forms, as they come out of the register on a 48-character roll.

std::string ShiftOpeningPrintout(const SimulatorOptions& o, const RegisterState& s,
                                 const DocumentStamp& stamp, const std::string& cashierName,
                                 const std::string& cashierInn);
std::string ShiftClosingPrintout(const SimulatorOptions& o, const RegisterState& s,
                                 const DocumentStamp& stamp, const std::string& cashierName,
                                 const std::string& cashierInn);
std::string XReportPrintout(const SimulatorOptions& o, const RegisterState& s, std::time_t now);
std::string ReceiptPrintout(const SimulatorOptions& o, int shiftNum, const Receipt& r, const Payment& pay,
                            const DocumentStamp& stamp, int checkNumber);
std::string CancelledReceiptPrintout(const Receipt& r, std::time_t now);

} // namespace orkal::driversim
