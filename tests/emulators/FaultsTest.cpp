// Scripted faults: refusals, slow answers, lost answers and broken answers.
#include "emulators/SimulatorFixture.h"

#include <chrono>

namespace orkal::testing {
namespace {

// Fixture for scripted-fault tests. Each test calls StartWithFaults before sending anything, so
// its fault rules are in place from the first command.
class FaultsTest : public SimulatorTest {
protected:
    // Wraps the rule array under the "faults" key of a config object and restarts the simulator
    // with that serialised text and no extra arguments. Rules pick their command by name and take
    // optional result, description, action, times and after fields.
    void StartWithFaults(const json& faults) {
        sim.Restart({.config = json{{"faults", faults}}.dump(), .args = {}});
    }
    // Leaves the session with an open receipt holding one line of goods, which is the state
    // CloseCheck needs in the tests below.
    void OpenReceiptWithBread(const std::string& key) {
        Ok(key, "OpenCheck", {{"checkType", 0}, {"taxSystem", 0}, {"cashierInfo", Cashier()}});
        Ok(key, "AddGoods", Goods("Хлеб", 10000, 5000));
    }
};

TEST_F(FaultsTest, ErrorAtCloseCheckLeavesTheReceiptOpen) {
    // The rule fires once on CloseCheck with result 44, so the first close is refused and the
    // second goes through.
    StartWithFaults(
        {{{"command", "CloseCheck"}, {"result", 44}, {"description", "Нет бумаги"}, {"times", 1}}});
    const std::string key = OpenShiftSession();
    OpenReceiptWithBread(key);
    const json paperOut = Send(key, "CloseCheck", Payment(5000));
    EXPECT_EQ(paperOut["result"], 44);
    EXPECT_EQ(paperOut["description"], "Нет бумаги");
    // The journal still holds a single entry after the refusal, so the refused CloseCheck added no
    // document.
    EXPECT_EQ(sim.Journal().size(), 1u) << "nothing printed";
    // The rule's single firing is used up, so the same request now succeeds. A fiscalDocNum of 2
    // shows that the refused attempt took no document number.
    const json printed = Ok(key, "CloseCheck", Payment(5000));
    EXPECT_EQ(printed["fiscalDocNum"], 2);
}

TEST_F(FaultsTest, DelayedAnswerArrivesLateButWhole) {
    StartWithFaults({{{"command", "GetDriverInfo"}, {"action", "delay"}, {"delayMs", 400}}});
    const auto start = std::chrono::steady_clock::now();
    const json a = sim.Exchange({{"command", "GetDriverInfo"}});
    // steady_clock is used so that a change of wall-clock time cannot shorten or stretch the
    // measured interval.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(a["result"], 0);
    // The answer is late but not cut short: it still carries its normal fields.
    EXPECT_FALSE(a["driverVer"].get<std::string>().empty());
}

TEST_F(FaultsTest, ClosedWithoutAnswerBeforeOrAfterTheRegisterActed) {
    // Both rules close the connection without answering. The OpenCheck rule does so before the
    // command runs; the CloseCheck rule has execute set, so the command runs first and only the
    // answer is dropped.
    StartWithFaults({{{"command", "OpenCheck"}, {"action", "close"}, {"times", 1}},
                     {{"command", "CloseCheck"}, {"action", "close"}, {"execute", true}, {"times", 1}}});
    const std::string key = OpenShiftSession();
    {
        DriverConnection c(sim.Port());
        c.SendBody(Request(key, "OpenCheck", {{"checkType", 0}, {"taxSystem", 0}, {"cashierInfo", Cashier()}})
                       .dump());
        // ReadBody yields an empty optional when the connection ends without a frame.
        EXPECT_FALSE(c.ReadBody().has_value());
        EXPECT_TRUE(c.WaitClosed());
    }
    // Result 14 from AddGoods shows that no receipt is open, which proves the closed OpenCheck was
    // never carried out.
    EXPECT_EQ(Send(key, "AddGoods", Goods("Хлеб", 10000, 5000))["result"], 14)
        << "the receipt was not opened";
    // The OpenCheck rule has fired its one time, so opening the receipt now works normally.
    OpenReceiptWithBread(key);
    {
        DriverConnection c(sim.Port());
        c.SendBody(Request(key, "CloseCheck", Payment(5000)).dump());
        EXPECT_FALSE(c.ReadBody().has_value());
    }
    EXPECT_EQ(sim.Journal().back()["doc"], "receipt") << "printed, only the answer was lost";
}

TEST_F(FaultsTest, BrokenAnswerBodies) {
    StartWithFaults({{{"command", "GetCommonInfo"}, {"action", "notJson"}},
                     {{"command", "GetDriverInfo"}, {"action", "noResult"}}});
    const std::string key = sim.OpenSession();
    DriverConnection c(sim.Port());
    c.SendBody(Request(key, "GetCommonInfo").dump());
    const auto notJson = c.ReadBody();
    ASSERT_TRUE(notJson);
    // Calling parse with allow_exceptions set to false returns a discarded value instead of
    // throwing, so a non-JSON body can be checked without a try block.
    EXPECT_TRUE(json::parse(*notJson, nullptr, false).is_discarded()) << *notJson;

    // GetDriverInfo is sent without a sessionKey, as elsewhere in these tests, and it is answered
    // on the same connection.
    c.SendBody(R"({"command":"GetDriverInfo"})");
    const auto noResult = c.ReadBody();
    ASSERT_TRUE(noResult);
    const json parsed = json::parse(*noResult);
    EXPECT_TRUE(parsed.is_object());
    EXPECT_FALSE(parsed.contains("result"));
    // The raw text is searched as well, so "result" is absent even from nested objects and string
    // values.
    EXPECT_EQ(noResult->find("result"), std::string::npos);
}

TEST_F(FaultsTest, FaultForEveryCommandFiresTheGivenNumberOfTimes) {
    // The "*" rule matches any command, and its count of two is shared across different commands.
    StartWithFaults({{{"command", "*"}, {"result", 99}, {"description", "Сбой"}, {"times", 2}}});
    EXPECT_EQ(sim.Exchange({{"command", "GetDriverInfo"}})["result"], 99);
    EXPECT_EQ(sim.Exchange({{"command", "ClosePorts"}})["result"], 99);
    // The third command finds the rule spent and is answered normally.
    EXPECT_EQ(sim.Exchange({{"command", "GetDriverInfo"}})["result"], 0);
}

TEST_F(FaultsTest, FaultFiresOnlyAfterTheGivenNumberOfMatchingCommands) {
    // With "after" set to 2, the first two GetDriverInfo requests pass, the third is refused, and
    // times 1 lets the fourth pass again.
    StartWithFaults({{{"command", "GetDriverInfo"},
                      {"result", 99},
                      {"description", "Сбой"},
                      {"after", 2},
                      {"times", 1}}});
    EXPECT_EQ(sim.Exchange({{"command", "GetDriverInfo"}})["result"], 0);
    EXPECT_EQ(sim.Exchange({{"command", "ClosePorts"}})["result"], 0) << "other commands are not counted";
    EXPECT_EQ(sim.Exchange({{"command", "GetDriverInfo"}})["result"], 0);
    // This is the third GetDriverInfo: two matching commands have already been let through, so the
    // rule fires here.
    EXPECT_EQ(sim.Exchange({{"command", "GetDriverInfo"}})["result"], 99);
    EXPECT_EQ(sim.Exchange({{"command", "GetDriverInfo"}})["result"], 0);
}

} // namespace
} // namespace orkal::testing
