#pragma once

#include "emulators/vt_inecrman/FiscalDocument.h"
#include "emulators/vt_inecrman/Json.h"
#include "emulators/vt_inecrman/RegisterState.h"
#include "emulators/vt_inecrman/SimulatorOptions.h"

#include <string>

namespace orkal::driversim {

// Electronic journal records: {"doc": kind, "tags": {tag number: value}}, money in kopecks.

Json ShiftOpeningRecord(const SimulatorOptions& o, const RegisterState& s, const DocumentStamp& stamp,
                        const std::string& cashierName, const std::string& cashierInn);
// With "totals": the shift counters by operation (1..4) and payment kind.
Json ShiftClosingRecord(const SimulatorOptions& o, const RegisterState& s, const DocumentStamp& stamp,
                        const std::string& cashierName, const std::string& cashierInn);
Json ReceiptRecord(const SimulatorOptions& o, int shiftNum, const Receipt& r, const Payment& pay,
                   const DocumentStamp& stamp, int checkNumber);

} // namespace orkal::driversim
