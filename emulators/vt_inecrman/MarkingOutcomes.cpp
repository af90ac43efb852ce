/*
 * Chooses the configured outcome for a marking code and turns it into the raw check value. Rules
 * are searched twice: first for an exact code, then, when the code carries a GTIN, for a rule with
 * no code and that GTIN. If neither matches, the default is used.
 */
#include "emulators/vt_inecrman/MarkingOutcomes.h"

#include "emulators/vt_inecrman/TextFormat.h"

namespace orkal::driversim {

std::string GtinOf(const std::string& code) {
    if (code.size() >= 16 && code.compare(0, 2, "01") == 0 && AllDigits(code.substr(2, 14))) {
        return code.substr(2, 14);
    }
    return {};
}

const MarkingOutcome& OutcomeFor(const SimulatorOptions& options, const std::string& code) {
    for (const MarkingRule& rule : options.markingRules) {
        if (!rule.code.empty() && rule.code == code) {
            return rule.outcome;
        }
    }
    const std::string gtin = GtinOf(code);
    if (!gtin.empty()) {
        for (const MarkingRule& rule : options.markingRules) {
            if (rule.code.empty() && rule.gtin == gtin) {
                return rule.outcome;
            }
        }
    }
    return options.markingDefault;
}

int AcceptedCheckResultRaw(const MarkingOutcome& outcome, bool onlineCompleted) {
    // A checkResult of 0 with isValid gives 3, without isValid gives 1, and any nonzero
    // checkResult gives 0; offline these become 19, 17 or 16.
    const int storageBits = outcome.checkResult == 0 ? (outcome.isValid ? 3 : 1) : 0;
    if (outcome.offline) {
        return 16 | storageBits;
    }
    if (onlineCompleted && outcome.onlineResult == 0) {
        return outcome.mcCheckResultRaw;
    }
    return storageBits;
}

} // namespace orkal::driversim
