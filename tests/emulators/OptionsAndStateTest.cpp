// Start-up and the state folder: configuration errors, atomic state, one service per folder and
// port, and the in-process server stopping cleanly.
#include "emulators/SimulatorFixture.h"
#include "emulators/vt_inecrman/DriverServer.h"
#include "emulators/vt_inecrman/FiscalCodes.h"
#include "emulators/vt_inecrman/SimulatedRegister.h"
#include "emulators/vt_inecrman/TextFormat.h"
#include "support/PollUntil.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace orkal::testing {
namespace {

namespace ds = orkal::driversim;

// Reads the whole file in binary mode; if the file cannot be opened, the result is an empty
// string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SimulatorStartUp, RefusesBadConfigurationAndOptions) {
    SimulatorProcess sim;
    // Each entry must make the program exit with 2: broken JSON, a misspelled key, a port given as
    // a string, three faulty fault entries, an offline rule with neither code nor gtin, a negative
    // delay and a zero idle timeout.
    const char* configs[] = {
        "not json",
        R"({"prot": 50009})",
        R"({"port": "50009"})",
        R"({"faults":[{"command":"CloseCheck","action":"explode"}]})",
        R"({"faults":[{"command":"CloseCheck"}]})",
        R"({"faults":[{"result":3}]})",
        R"({"marking":{"codes":[{"offline":true}]}})",
        R"({"marking":{"default":{"delayMs":-1}}})",
        R"({"idleTimeoutMs":0})",
    };
    for (const char* config : configs) {
        EXPECT_EQ(sim.RunToExit({.config = config, .args = {}}), 2) << config;
    }
    EXPECT_EQ(sim.RunToExit({.config = "", .args = {"--bogus"}}), 2);
    EXPECT_EQ(sim.RunToExit({.config = "", .args = {"--port", "http"}}), 2);
    // --clock-offset is given with no value, which is also an error exiting 2.
    EXPECT_EQ(sim.RunToExit({.config = "", .args = {"--clock-offset"}}), 2);
    EXPECT_EQ(sim.RunToExit({.config = "", .args = {"--help"}}), 0);
}

TEST(SimulatorStartUp, OneServicePerStateFolderAndPort) {
    SimulatorProcess first;
    first.Start();
    SimulatorProcess sameFolder(first.StateDir());
    // A second instance on the same state folder exits 1. So does one on a port already taken, and
    // its log names the failed listen. The first instance keeps answering.
    EXPECT_EQ(sameFolder.RunToExit({}), 1);
    SimulatorProcess samePort;
    EXPECT_EQ(samePort.RunToExit({.config = "", .args = {"--port", std::to_string(first.Port())}}), 1);
    EXPECT_NE(samePort.Log().find("cannot listen"), std::string::npos);
    EXPECT_EQ(first.Exchange({{"command", "GetDriverInfo"}})["result"], 0);
}

TEST(SimulatorStartUp, DamagedStateIsNeitherUsedNorOverwritten) {
    SimulatorProcess sim;
    std::filesystem::create_directories(sim.StateDir());
    const std::string path = sim.StateDir() + "/state.json";
    for (const char* damaged :
         {"{\"format\":1,\"fiscalDocNum\":", "[]", R"({"format":1,"fiscalDocNum":"x"})"}) {
        // The temporary ofstream is flushed and closed at the end of the statement, before the run
        // reads the file.
        std::ofstream(path, std::ios::trunc) << damaged;
        EXPECT_EQ(sim.RunToExit({}), 1) << damaged;
        EXPECT_EQ(ReadAll(path), damaged);
    }
}

TEST(SimulatorState, FailedWriteAnswersAnErrorAndKeepsTheOldState) {
    SimulatorProcess sim;
    sim.Start();
    const std::string key = sim.OpenSession();
    // A folder where the temporary file should go makes the write fail, as a full disk would.
    std::filesystem::create_directories(sim.StateDir() + "/state.json.tmp");
    const json refused = sim.Exchange(Request(key, "OpenShift", {{"cashierInfo", Cashier()}}));
    // The failed write answers 30, and nothing reaches the journal.
    EXPECT_EQ(refused["result"], 30);
    EXPECT_TRUE(sim.Journal().empty());
    std::filesystem::remove(sim.StateDir() + "/state.json.tmp");

    const json opened = sim.Exchange(Request(key, "OpenShift", {{"cashierInfo", Cashier()}}));
    EXPECT_EQ(opened["result"], 0);
    EXPECT_EQ(opened["fiscalDocNum"], 1) << "the failed attempt used no number";
    EXPECT_FALSE(std::filesystem::exists(sim.StateDir() + "/state.json.tmp"));
    EXPECT_EQ(sim.State()["shiftOpen"], true);
}

TEST(SimulatorState, PositionCutShortByACrashIsDroppedAndClosedReceiptsLeaveNoPositions) {
    SimulatorProcess sim;
    sim.Start();
    std::string key = sim.OpenSession();
    sim.Exchange(Request(key, "OpenShift", {{"cashierInfo", Cashier()}}));
    sim.Exchange(Request(key, "OpenCheck", {{"checkType", 0}, {"taxSystem", 0}, {"cashierInfo", Cashier()}}));
    ASSERT_EQ(sim.Exchange(Request(key, "AddGoods", Goods("Сыр", 10000, 30000)))["result"], 0);
    sim.Kill();
    // What a crash in the middle of appending the next position leaves behind.
    std::ofstream(sim.StateDir() + "/receipt.jsonl", std::ios::app) << R"({"name":"Масло","qty":100)";

    sim.Start();
    key = sim.OpenSession();
    // After the restart, the half-written line is dropped and the receipt goes on with Хлеб after
    // Сыр.
    ASSERT_EQ(sim.Exchange(Request(key, "AddGoods", Goods("Хлеб", 10000, 5000)))["result"], 0);
    sim.Restart();
    key = sim.OpenSession();
    // 35000 pays both positions, 30000 and 5000.
    ASSERT_EQ(sim.Exchange(Request(key, "CloseCheck", Payment(35000)))["result"], 0);
    const json lines = sim.Journal().back()["tags"]["1059"];
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["1030"], "Сыр");
    EXPECT_EQ(lines[1]["1030"], "Хлеб");
    EXPECT_TRUE(ReadAll(sim.StateDir() + "/receipt.jsonl").empty());
    EXPECT_TRUE(sim.State()["receipt"].is_null());
}

TEST(SimulatorOptions, CommandLineOverridesTheConfigurationFile) {
    SimulatorProcess scratch; // only for its temporary folder
    // The configuration file sits beside the scratch folder, named as its path plus .json, and is
    // removed at the end.
    const std::string config = scratch.StateDir() + ".json";
    std::ofstream(config) << R"({"port":6000,"registerPort":"com4","clockOffsetSeconds":60,
        "marking":{"default":{"delayMs":50},"codes":[{"gtin":"04600000000001","offline":true},
                                                      {"gtin":"04600000000002","delayMs":7}]}})";
    const char* argv[] = {"vt_inecrman", "--register-port", "com5",
                          "--config",    config.c_str(),    "--marking-delay=900"};
    bool help = true;
    const ds::SimulatorOptions o = ds::ParseCommandLine(6, argv, &help);
    EXPECT_FALSE(help);
    EXPECT_EQ(o.port, 6000);
    EXPECT_EQ(o.registerPort, "com5");
    EXPECT_EQ(o.clockOffsetSeconds, 60);
    // The command-line delay replaces the default and the delay of any rule that has none; rule 1
    // keeps its own 7.
    EXPECT_EQ(o.markingDefault.delayMs, 900);
    ASSERT_EQ(o.markingRules.size(), 2u);
    EXPECT_EQ(o.markingRules[0].outcome.delayMs, 900);
    EXPECT_TRUE(o.markingRules[0].outcome.offline);
    EXPECT_EQ(o.markingRules[1].outcome.delayMs, 7) << "a rule's own delay stays";
    EXPECT_FALSE(o.recordRequests);
    std::filesystem::remove(config);
}

TEST(SimulatorOptions, RecordsRequestsAsReceivedOnlyWhenAsked) {
    const std::string body = "{\"command\" : \"GetDriverInfo\", \"note\":\"\\u0416 Ж\"}";
    for (const bool record : {false, true}) {
        SimulatorProcess sim;
        sim.Start(
            {.config = {},
             .args = record ? std::vector<std::string>{"--record-requests"} : std::vector<std::string>{}});
        DriverConnection c(sim.Port());
        c.SendBody(body);
        ASSERT_TRUE(c.ReadBody().has_value());
        EXPECT_EQ(sim.Requests(), record ? std::vector<std::string>{body} : std::vector<std::string>{});
    }
}

TEST(SimulatorText, Base64DecodingIsStrict) {
    EXPECT_EQ(ds::DecodeBase64("MDEwNDY3MDU0MDE3NjA5OTIxNSdXOVVtHTkzZEdWeg=="),
              std::optional<std::string>("0104670540176099215'W9Um\x1d"
                                         "93dGVz"));
    EXPECT_EQ(ds::DecodeBase64("YQ=="), std::optional<std::string>("a"));
    EXPECT_EQ(ds::DecodeBase64("YWI="), std::optional<std::string>("ab"));
    EXPECT_EQ(ds::DecodeBase64(EncodeBase64("\xff\x00\x10 any bytes")),
              std::optional<std::string>("\xff\x00\x10 any bytes"));
    // Each string breaks the padding or alphabet rules: missing or partial padding, padding in the
    // middle or at the start, data after padding, a space, or a '-'.
    for (const char* bad : {"", "YQ", "YQ=", "Y===", "YQ==YQ==", "YW=I", "YW I", "YWI-", "=YWI"}) {
        EXPECT_FALSE(ds::DecodeBase64(bad).has_value()) << bad;
    }
}

TEST(SimulatorText, MoneyQuantityAndVat) {
    // Money turns kopecks into two decimals and keeps the sign. Quantity divides by 10000 and
    // trims trailing zeros, so 15000 gives 1.5 and 1 gives 0.0001.
    EXPECT_EQ(ds::Money(21980), "219.80");
    EXPECT_EQ(ds::Money(5), "0.05");
    EXPECT_EQ(ds::Money(-150), "-1.50");
    EXPECT_EQ(ds::Quantity(15000), "1.5");
    EXPECT_EQ(ds::Quantity(4500), "0.45");
    EXPECT_EQ(ds::Quantity(20000), "2");
    EXPECT_EQ(ds::Quantity(1), "0.0001");

    // VatAmount takes the included share of the sum and rounds half up. For example, 21980*20/120
    // = 3663.33 gives 3663, and 3*20/120 = 0.5 gives 1.
    EXPECT_EQ(ds::VatAmount(21980, 1), 3663);  // 20/120, half up
    EXPECT_EQ(ds::VatAmount(15000, 2), 1364);  // 10/110
    EXPECT_EQ(ds::VatAmount(12200, 11), 2200); // 22/122
    EXPECT_EQ(ds::VatAmount(105, 9), 5);       // 5/105
    EXPECT_EQ(ds::VatAmount(6, 1), 1);         // 1.0 kopeck exactly: rounds to 1
    EXPECT_EQ(ds::VatAmount(3, 1), 1);         // 0.5 kopeck: half up
    EXPECT_EQ(ds::VatAmount(2, 1), 0);
    EXPECT_EQ(ds::VatAmount(10000, 5), 0);
    EXPECT_EQ(ds::VatAmount(10000, 6), 0);
    // Raw values 15 and 19 print [М+], 5 and 17 print [М-], and 16 prints [М].
    EXPECT_EQ(ds::MarkSign(15), "[М+]");
    EXPECT_EQ(ds::MarkSign(5), "[М-]");
    EXPECT_EQ(ds::MarkSign(17), "[М-]");
    EXPECT_EQ(ds::MarkSign(19), "[М+]");
    EXPECT_EQ(ds::MarkSign(16), "[М]");
}

// The library as tests and benchmarks embed it: Stop cuts slow and stalled clients off instead of
// waiting for their answers or time-outs.
TEST(InProcessServer, StopsWhileClientsStallAndAnswersAreDelayed) {
    // The same 120 s holds both the delayed answer and the stalled frame. Stop finishing in under
    // 60 s therefore shows it waited for neither.
    constexpr int kHeldMs = 120000; // the delayed answer and the stalled frame's time-out
    SimulatorProcess scratch;
    ds::SimulatorOptions options;
    options.stateDir = scratch.StateDir();
    options.frameTimeoutMs = kHeldMs;
    // A Delay fault on ClosePorts holding kHeldMs.
    options.faults.push_back({"ClosePorts", ds::FaultAction::Delay, 0, "", kHeldMs, 1, false});
    ds::SimulatedRegister reg(options);
    ds::ServiceLog log(reg.Store().LogPath(), false);
    auto server = std::make_unique<ds::DriverServer>(reg, log);
    std::string error;
    ASSERT_TRUE(server->Start(0, &error)) << error;
    const json open = {{"sessionKey", nullptr},
                       {"command", "OpenSession"},
                       {"portName", "com3"},
                       {"baudRate", 115200},
                       {"model", "185F"}};

    DriverConnection normal(server->Port());
    ASSERT_EQ(normal.Exchange(open)["result"], 0);
    // Served once, so a worker reads this connection when the half frame comes.
    DriverConnection stalled(server->Port());
    ASSERT_EQ(stalled.Exchange(Request("", "GetDriverInfo"))["result"], 0);
    // Sends a frame header and only the first byte of its body, leaving that read pending until
    // the frame time-out.
    stalled.SendRaw(std::string("\0\0\0\x20{", 5));
    // ClosePorts runs at once and then holds its answer back.
    DriverConnection waiting(server->Port());
    waiting.SendBody(R"({"command":"ClosePorts"})");
    // Reopening succeeds only once ClosePorts has run, which shows it executed even though its
    // answer is still held back.
    const bool reopened =
        PollUntil([&] { return normal.Exchange(open)["result"] == 0; }, std::chrono::seconds(30));
    ASSERT_TRUE(reopened) << "the delayed ClosePorts never ran";

    const auto start = std::chrono::steady_clock::now();
    server->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kHeldMs / 2))
        << "Stop waited for a client";
    // Stop must have closed both held connections rather than leaving them to their time-outs.
    EXPECT_TRUE(stalled.WaitClosed(10000));
    EXPECT_TRUE(waiting.WaitClosed(10000));
}

} // namespace
} // namespace orkal::testing
