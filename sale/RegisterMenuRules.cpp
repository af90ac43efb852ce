/*
 * Derives the register menu items from two flags. The income items keep their default false, so
 * they are never offered here.
 */
#include "sale/RegisterMenuRules.h"

namespace orkal::sale {

RegisterMenuItems RegisterMenuRule(bool receiptHasPositions, bool registerConnected) {
    RegisterMenuItems items;
    items.xReportVisible = true;
    items.connectEnabled = !receiptHasPositions;
    const bool registerWork = !receiptHasPositions && registerConnected;
    items.xReportEnabled = registerWork;
    items.openShiftEnabled = registerWork;
    items.closeShiftEnabled = registerWork;
    return items;
}

} // namespace orkal::sale
