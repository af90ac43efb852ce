// Shifts: opening, the Z- and X-reports, the 24-hour limit, and what survives a restart.
#include "emulators/SimulatorFixture.h"

namespace orkal::testing {
namespace {

class ShiftTest : public SimulatorTest {
protected:
    // Makes one fiscal receipt: it opens a receipt of checkType, adds one unit of bread at price
    // and closes with the payment. Each step is expected to succeed, so a shift must be open.
    void Sell(const std::string& key, int checkType, std::int64_t price, const json& payment) {
        Ok(key, "OpenCheck", {{"checkType", checkType}, {"taxSystem", 0}, {"cashierInfo", Cashier()}});
        Ok(key, "AddGoods", Goods("Хлеб", 10000, price));
        Ok(key, "CloseCheck", {{"payment", payment}});
    }
};

// The first opening is document 1 and shift 1. Its journal tags repeat both numbers, the cashier
// and the sign, and the tape prints the sign at the end of a line.
TEST_F(ShiftTest, OpeningIsAFiscalDocumentOnTapeAndInTheJournal) {
    const std::string key = sim.OpenSession();
    const json a = Ok(key, "OpenShift",
                      {{"cashierInfo", {{"cashierName", "Зайцева Н.В."}, {"cashierINN", "123456789012"}}}});
    EXPECT_EQ(a["fiscalDocNum"], 1);
    EXPECT_EQ(a["shiftNum"], 1);
    EXPECT_FALSE(a["fiscalSign"].get<std::string>().empty());

    const auto journal = sim.Journal();
    ASSERT_EQ(journal.size(), 1u);
    const json& tags = journal[0]["tags"];
    EXPECT_EQ(journal[0]["doc"], "shiftOpen");
    EXPECT_EQ(tags["1040"], 1);
    EXPECT_EQ(tags["1038"], 1);
    EXPECT_EQ(tags["1021"], "Зайцева Н.В.");
    EXPECT_EQ(tags["1203"], "123456789012");
    EXPECT_EQ(tags["1077"], a["fiscalSign"]);
    const std::string tape = sim.Tape();
    EXPECT_NE(tape.find("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"), std::string::npos);
    EXPECT_NE(tape.find("Зайцева Н.В."), std::string::npos);
    EXPECT_NE(tape.find(a["fiscalSign"].get<std::string>() + "\n"), std::string::npos);
}

// The result codes depend on order. With no shift, closing and reports give 10. A second opening
// gives 11 with exactly that description. reportCode 2 gives 20, while 1 is accepted in the
// X-report test. An open receipt blocks closing with 13 until ResetCheck.
TEST_F(ShiftTest, RefusalsByShiftState) {
    const std::string key = sim.OpenSession();
    EXPECT_EQ(Send(key, "CloseShift", {{"cashierInfo", Cashier()}})["result"], 10);
    EXPECT_EQ(Send(key, "PrintReport", {{"reportCode", 1}})["result"], 10);
    Ok(key, "OpenShift", {{"cashierInfo", Cashier()}});
    const json again = Send(key, "OpenShift", {{"cashierInfo", Cashier()}});
    EXPECT_EQ(again["result"], 11);
    EXPECT_EQ(again["description"], "Смена уже открыта");
    EXPECT_EQ(Send(key, "PrintReport", {{"reportCode", 2}})["result"], 20);

    Ok(key, "OpenCheck", {{"checkType", 0}, {"taxSystem", 0}, {"cashierInfo", Cashier()}});
    EXPECT_EQ(Send(key, "CloseShift", {{"cashierInfo", Cashier()}})["result"], 13) << "a receipt is open";
    Ok(key, "ResetCheck");
    Ok(key, "CloseShift", {{"cashierInfo", Cashier()}});
}

// Without --auto-open-shift a receipt needs an open shift (10). With it, the first OpenCheck opens
// shift 1 in the cashier's name first, so the journal holds the opening and two receipts, and the
// second receipt carries shift 1 in 1038.
TEST_F(ShiftTest, ARegisterSetUpForItOpensTheShiftWithTheFirstReceipt) {
    std::string key = sim.OpenSession();
    const json refused =
        Send(key, "OpenCheck", {{"checkType", 0}, {"taxSystem", 0}, {"cashierInfo", Cashier()}});
    EXPECT_EQ(refused["result"], 10) << "a closed shift takes no receipt by default";

    sim.Restart({.config = "", .args = {"--auto-open-shift"}});
    key = sim.OpenSession();
    Sell(key, 0, 5000, {{"cash", 5000}, {"ecash", 0}});
    Sell(key, 0, 7000, {{"cash", 7000}, {"ecash", 0}}); // the shift is open now: no second opening
    const auto journal = sim.Journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0]["doc"], "shiftOpen");
    EXPECT_EQ(journal[0]["tags"]["1021"], "Зайцева Н.В.") << "opened in the receipt's cashier's name";
    EXPECT_EQ(journal[1]["doc"], "receipt");
    EXPECT_EQ(journal[2]["doc"], "receipt");
    EXPECT_EQ(journal[2]["tags"]["1038"], 1);
}

// cashierInfo that is missing, text or empty is refused with 1, and so are a blank or numeric name
// and INNs of five digits or with a letter; no document is journalled.
TEST_F(ShiftTest, MalformedCashierIsRefused) {
    const std::string key = sim.OpenSession();
    const json cases[] = {json::object(),
                          {{"cashierInfo", "Зайцева"}},
                          {{"cashierInfo", json::object()}},
                          {{"cashierInfo", {{"cashierName", "  "}}}},
                          {{"cashierInfo", {{"cashierName", 5}}}},
                          {{"cashierInfo", {{"cashierName", "Зайцева"}, {"cashierINN", "12345"}}}},
                          {{"cashierInfo", {{"cashierName", "Зайцева"}, {"cashierINN", "12345678901x"}}}}};
    for (const json& keys : cases) {
        EXPECT_EQ(Send(key, "OpenShift", keys)["result"], 1) << keys.dump();
    }
    EXPECT_TRUE(sim.Journal().empty());
}

// The documents are the opening (1), three receipts (2-4) and the closing (5). totals are keyed
// like tag 1054. Key 1 holds the two sales: 100.00 + 200.00 = 30000, cash 15000 − 5000 change =
// 10000, and card 20000. Key 2 holds the 50.00 return, and 1118 counts all three receipts.
TEST_F(ShiftTest, ZReportCountsTheShiftAndTheNextShiftStartsClean) {
    const std::string key = OpenShiftSession();
    Sell(key, 0, 10000, {{"cash", 15000}, {"ecash", 0}}); // 50.00 change
    Sell(key, 0, 20000, {{"cash", 0}, {"ecash", 20000}});
    Sell(key, 1, 5000, {{"cash", 5000}, {"ecash", 0}});
    const json z = Ok(key, "CloseShift", {{"cashierInfo", Cashier()}});
    EXPECT_EQ(z["fiscalDocNum"], 5);

    const json closing = sim.Journal().back();
    EXPECT_EQ(closing["doc"], "shiftClose");
    EXPECT_EQ(closing["tags"]["1118"], 3);
    EXPECT_EQ(closing["totals"]["1"]["count"], 2);
    EXPECT_EQ(closing["totals"]["1"]["sum"], 30000);
    EXPECT_EQ(closing["totals"]["1"]["cash"], 10000);
    EXPECT_EQ(closing["totals"]["1"]["ecash"], 20000);
    EXPECT_EQ(closing["totals"]["2"]["sum"], 5000);
    EXPECT_NE(sim.Tape().find("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ"), std::string::npos);

    // Once the Z-report is done the shift is closed, so a receipt gives 10. The next opening is
    // shift 2, and receiptsInShift starts again from 0.
    EXPECT_EQ(
        Send(key, "OpenCheck", {{"checkType", 0}, {"taxSystem", 0}, {"cashierInfo", Cashier()}})["result"],
        10);
    const json next = Ok(key, "OpenShift", {{"cashierInfo", Cashier()}});
    EXPECT_EQ(next["shiftNum"], 2);
    Ok(key, "PrintReport", {{"reportCode", 1}});
    EXPECT_EQ(sim.State()["receiptsInShift"], 0);
}

// The X-report only prints: the journal size is unchanged and the next receipt still takes number
// 2.
TEST_F(ShiftTest, XReportPrintsButIsNoFiscalDocument) {
    const std::string key = OpenShiftSession();
    const auto before = sim.Journal().size();
    Ok(key, "PrintReport", {{"reportCode", 1}});
    EXPECT_EQ(sim.Journal().size(), before);
    EXPECT_NE(sim.Tape().find("X-ОТЧЕТ"), std::string::npos);
    Sell(key, 0, 100, {{"cash", 100}, {"ecash", 0}});
    EXPECT_EQ(sim.Journal().back()["tags"]["1040"], 2) << "the X-report took no document number";
}

// The shift opened before the restart persists. A clock offset of one day and one minute makes it
// older than a day, so receipts give 12 with a "24 часа" description until the shift is closed and
// a new one opened.
TEST_F(ShiftTest, ShiftOlderThanADayRefusesSalesUntilClosed) {
    OpenShiftSession();
    sim.Restart({.config = "", .args = {"--clock-offset", std::to_string(24 * 3600 + 60)}});
    const std::string key = sim.OpenSession();
    const json refused =
        Send(key, "OpenCheck", {{"checkType", 0}, {"taxSystem", 0}, {"cashierInfo", Cashier()}});
    EXPECT_EQ(refused["result"], 12);
    EXPECT_NE(refused["description"].get<std::string>().find("24 часа"), std::string::npos);
    Ok(key, "CloseShift", {{"cashierInfo", Cashier()}});
    Ok(key, "OpenShift", {{"cashierInfo", Cashier()}});
    Sell(key, 0, 100, {{"cash", 100}, {"ecash", 0}});
}

// A restart ends the old key (3) but keeps the open receipt, so a new session adds butter to it.
// After Kill and Start the receipt is still open (13). Closing it gives document 2 with both
// positions in order and 300.00 + 200.00 = 50000.
TEST_F(ShiftTest, ShiftAndOpenReceiptSurviveRestartAndCrash) {
    std::string key = OpenShiftSession();
    Ok(key, "OpenCheck", {{"checkType", 0}, {"taxSystem", 0}, {"cashierInfo", Cashier()}});
    Ok(key, "AddGoods", Goods("Сыр", 10000, 30000));

    sim.Restart();
    EXPECT_EQ(Send(key, "AddGoods", Goods("Масло", 10000, 20000))["result"], 3)
        << "sessions end with the service";
    key = sim.OpenSession();
    Ok(key, "AddGoods", Goods("Масло", 10000, 20000));

    sim.Kill();
    sim.Start();
    key = sim.OpenSession();
    EXPECT_EQ(
        Send(key, "OpenCheck", {{"checkType", 0}, {"taxSystem", 0}, {"cashierInfo", Cashier()}})["result"],
        13);
    const json closed = Ok(key, "CloseCheck", Payment(50000));
    EXPECT_EQ(closed["fiscalDocNum"], 2);
    const json receipt = sim.Journal().back()["tags"];
    ASSERT_EQ(receipt["1059"].size(), 2u);
    EXPECT_EQ(receipt["1059"][0]["1030"], "Сыр");
    EXPECT_EQ(receipt["1059"][1]["1030"], "Масло");
    EXPECT_EQ(receipt["1020"], 50000);
}

} // namespace
} // namespace orkal::testing
