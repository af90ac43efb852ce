#pragma once

#include "emulators/vt_inecrman/SimulatorOptions.h"

#include <string>

namespace orkal::driversim {

// GTIN of a marking code: the 14 digits after the leading "01", or empty.
std::string GtinOf(const std::string& code);

// The configured outcome for a code: a rule for the exact code first, then one for its GTIN, then
// the default.
const MarkingOutcome& OutcomeFor(const SimulatorOptions& options, const std::string& code);

// Tag 2106 once the cashier accepts the code: fiscal storage bits (1 checked, 2 valid), online
// bits from the marking system when its check completed, 16 in offline mode.
int AcceptedCheckResultRaw(const MarkingOutcome& outcome, bool onlineCompleted);

} // namespace orkal::driversim
