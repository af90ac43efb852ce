/*
 * Checks RegisterMenuRule over the four combinations of a receipt with or without positions and a
 * register linked or not. Each case fills a whole RegisterMenuItems, so one EXPECT_EQ compares
 * every flag, and the streamed message prints the flags actually produced when they differ.
 */
#include "sale/RegisterMenuRules.h"

#include <gtest/gtest.h>

using orkal::sale::RegisterMenuItems;
using orkal::sale::RegisterMenuRule;

TEST(RegisterMenuRule, ReceiptPositionsAndLinkStateDecideTheItems) {
    const struct {
        bool hasPositions, connected;
        bool connect, xEnabled, openShift, closeShift;
    } cases[] = {
        // positions in the receipt: nothing that touches the register, whatever the link
        {true, true, false, false, false, false},
        {true, false, false, false, false, false},
        // empty receipt: connecting always, reports and shifts only when connected
        {false, true, true, true, true, true},
        {false, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        // Rebuilt for each case so that no flag carries over from the previous one.
        RegisterMenuItems expected;
        expected.connectEnabled = c.connect;
        // The X report stays visible, and the income item stays hidden and disabled, in every
        // case; only the enabled states depend on the inputs.
        expected.xReportVisible = true;
        expected.xReportEnabled = c.xEnabled;
        expected.openShiftEnabled = c.openShift;
        expected.closeShiftEnabled = c.closeShift;
        expected.incomeVisible = false;
        expected.incomeEnabled = false;
        const RegisterMenuItems got = RegisterMenuRule(c.hasPositions, c.connected);
        EXPECT_EQ(got, expected) << "positions " << c.hasPositions << ", connected " << c.connected
                                 << ": connect " << got.connectEnabled << " X " << got.xReportVisible
                                 << got.xReportEnabled << " open " << got.openShiftEnabled << " close "
                                 << got.closeShiftEnabled << " income " << got.incomeVisible
                                 << got.incomeEnabled;
    }
}
