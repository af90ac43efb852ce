// Driver sessions: which port and model may be opened, one session per port, keys that end.
#include "emulators/SimulatorFixture.h"
#include "support/PollUntil.h"

#include <chrono>
#include <ctime>
#include <regex>
#include <thread>

namespace orkal::testing {
namespace {

// Starts from a valid OpenSession request for com3 and model 185F, then merges the changes. A
// change whose value is the text "<drop>" removes that key instead, so a test can send a request
// without it. update must run first: it writes the marker, and erase then removes it, even for
// keys the defaults lack.
json OpenRequest(const json& changes) {
    json r{{"sessionKey", nullptr},
           {"command", "OpenSession"},
           {"portName", "com3"},
           {"baudRate", 115200},
           {"model", "185F"}};
    r.update(changes);
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it->is_string() && it->get<std::string>() == "<drop>") {
            r.erase(it.key());
        }
    }
    return r;
}

// Reads the register's date and time as local time. tm_isdst -1 lets mktime choose daylight
// saving, so the result can be compared with time(nullptr) without an hour's error.
std::time_t ParseDateTime(const std::string& text) {
    std::tm tm{};
    strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

class SessionTest : public SimulatorTest {};

// Both letter cases of the port open a session with a 32-character key. Each session is closed so
// that the port is free for the next.
TEST_F(SessionTest, OpensOnTheConfiguredPortInAnyLetterCase) {
    for (const char* port : {"com3", "COM3"}) {
        const json a = sim.Exchange(OpenRequest({{"portName", port}}));
        ASSERT_EQ(a["result"], 0) << a.dump();
        EXPECT_EQ(a["sessionKey"].get<std::string>().size(), 32u);
        EXPECT_EQ(Send(a["sessionKey"], "CloseSession")["result"], 0);
    }
    // The connection worker sends no baud rate; the debug keys are accepted.
    EXPECT_EQ(sim.Exchange(OpenRequest(
                  {{"baudRate", "<drop>"}, {"debug", true}, {"logPath", "C:\\\\orkal"}}))["result"],
              0);
}

// A wrong port gives 4 and an unknown model 6. Anything malformed gives 1: a session key sent to
// OpenSession, a missing port, a port given as a number, a baud rate outside the accepted set or
// sent as text, a missing model, or debug given as text. Every refusal must carry a description
// and no key.
TEST_F(SessionTest, RefusesWrongPortModelAndMalformedRequests) {
    struct Case {
        const char* what;
        json changes;
        int result;
    };
    const Case cases[] = {
        {"other port", {{"portName", "com5"}}, 4},          {"unknown model", {{"model", "119F"}}, 6},
        {"session key given", {{"sessionKey", "abc"}}, 1},  {"no port", {{"portName", "<drop>"}}, 1},
        {"port as number", {{"portName", 3}}, 1},           {"odd baud rate", {{"baudRate", 12345}}, 1},
        {"baud rate as text", {{"baudRate", "115200"}}, 1}, {"no model", {{"model", "<drop>"}}, 1},
        {"debug as text", {{"debug", "yes"}}, 1},
    };
    for (const Case& c : cases) {
        const json a = sim.Exchange(OpenRequest(c.changes));
        EXPECT_EQ(a["result"], c.result) << c.what << ": " << a.dump();
        EXPECT_FALSE(a["description"].get<std::string>().empty()) << c.what;
        EXPECT_FALSE(a.contains("sessionKey")) << c.what;
    }
}

TEST_F(SessionTest, DescriptionsQuoteRequestTextWithoutQuotesOrBackslashes) {
    // The workstation reads a description up to the next double quote, escapes and all.
    const json answers[] = {
        sim.Exchange(OpenRequest({{"model", "1\"8\\5F\x01"}})),
        sim.Exchange(OpenRequest({{"portName", "com\"5\\"}})),
        sim.Exchange({{"command", "Get\"Info\\" + std::string(200, 'x')}}),
    };
    // Each input holds a quote, a backslash or the byte 0x01, and the third also has a
    // 200-character command. Each description must lack those characters and stay under 120
    // characters.
    for (const json& a : answers) {
        const std::string d = a["description"];
        EXPECT_NE(a["result"], 0);
        EXPECT_EQ(d.find_first_of("\"\\\x01"), std::string::npos) << d;
        EXPECT_LT(d.size(), 120u) << d;
    }
}

// Result 5 with "занят" means the port is held. Closing the first key kills it (3) and frees the
// port. ClosePorts, sent without any key, ends the second session and frees the port once more.
TEST_F(SessionTest, OnePortOneSessionUntilClosedOrPortsReleased) {
    const std::string first = sim.OpenSession();
    const json busy = sim.Exchange(OpenRequest(json::object()));
    EXPECT_EQ(busy["result"], 5);
    EXPECT_NE(busy["description"].get<std::string>().find("занят"), std::string::npos);

    EXPECT_EQ(Send(first, "CloseSession")["result"], 0);
    EXPECT_EQ(Send(first, "GetCommonInfo")["result"], 3) << "a closed key is dead";
    const std::string second = sim.OpenSession();

    EXPECT_EQ(sim.Exchange({{"command", "ClosePorts"}})["result"], 0);
    EXPECT_EQ(Send(second, "GetCommonInfo")["result"], 3) << "releasing the port ends its sessions";
    EXPECT_NO_THROW(sim.OpenSession());
}

// The unknown key has the 32-character form of a real one, so only the fact that it is unknown is
// tested.
TEST_F(SessionTest, EveryRegisterCommandNeedsAnOpenSession) {
    for (const char* command : {"CloseSession", "GetCommonInfo", "OpenShift", "CloseShift", "PrintReport",
                                "OpenCheck", "AddGoods", "CloseCheck", "ResetCheck", "CheckMarkingCode",
                                "GetMarkingCodeCheckResult", "AcceptMarkingCode", "RejectMarkingCode"}) {
        // An unknown or missing key is "no session"; a key that is not text is a malformed request.
        for (const auto& [key, result] : {std::pair{json("0123456789abcdef0123456789abcdef"), 3},
                                          std::pair{json(nullptr), 3}, std::pair{json(42), 1}}) {
            const json a = sim.Exchange({{"sessionKey", key}, {"command", command}});
            EXPECT_EQ(a["result"], result) << command << " with key " << key.dump() << ": " << a.dump();
        }
    }
}

// The register clock must be within 5 seconds of the host clock, both read as local time.
TEST_F(SessionTest, CommonInfoGivesModelNumberAndRegisterClock) {
    const std::string key = sim.OpenSession();
    const json a = Ok(key, "GetCommonInfo");
    EXPECT_EQ(a["model"], "Меркурий-185Ф");
    EXPECT_FALSE(a["kktNum"].get<std::string>().empty());
    const std::string dateTime = a["dateTime"];
    EXPECT_TRUE(std::regex_match(dateTime, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})"))) << dateTime;
    EXPECT_LE(std::abs(ParseDateTime(dateTime) - std::time(nullptr)), 5);
}

// --clock-offset 660 must put the register clock 660 seconds ahead of the host, within 5 seconds.
TEST_F(SessionTest, ClockOffsetMovesTheRegisterClock) {
    sim.Restart({.config = "", .args = {"--clock-offset", "660"}});
    const json a = Ok(sim.OpenSession(), "GetCommonInfo");
    EXPECT_NEAR(static_cast<double>(ParseDateTime(a["dateTime"]) - std::time(nullptr)), 660.0, 5.0);
}

// A configured registerPort replaces com3, so the default request is refused with 4, and model and
// kktNum come from the same config. The second restart sets the port with --register-port instead.
TEST_F(SessionTest, ConfiguredRegisterPortAndIdentity) {
    sim.Restart({.config = R"({"registerPort":"com7","model":"Меркурий-115Ф","kktNum":"00000000000042"})",
                 .args = {}});
    EXPECT_EQ(sim.Exchange(OpenRequest(json::object()))["result"], 4);
    const json open = sim.Exchange(OpenRequest({{"portName", "com7"}}));
    ASSERT_EQ(open["result"], 0);
    const json a = Ok(open["sessionKey"], "GetCommonInfo");
    EXPECT_EQ(a["model"], "Меркурий-115Ф");
    EXPECT_EQ(a["kktNum"], "00000000000042");

    sim.Restart({.config = "", .args = {"--register-port", "com9"}});
    EXPECT_EQ(sim.Exchange(OpenRequest({{"portName", "com9"}}))["result"], 0);
}

// With a 1-second idle limit the port is busy (5) at first. result keeps the last answer and
// starts at 5, so polling that never succeeds fails the check. The elapsed-time check proves that
// the port was not freed early.
TEST_F(SessionTest, AbandonedSessionFreesThePortAfterItsIdleTime) {
    sim.Restart({.config = R"({"sessionIdleSeconds":1})", .args = {}});
    const auto opened = std::chrono::steady_clock::now();
    sim.OpenSession();
    EXPECT_EQ(sim.Exchange(OpenRequest(json::object()))["result"], 5);
    // The polls carry no session key, so they do not keep the abandoned session alive.
    int result = 5;
    PollUntil(
        [&] {
            result = sim.Exchange(OpenRequest(json::object()))["result"];
            return result != 5;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(50));
    EXPECT_EQ(result, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - opened, std::chrono::seconds(1))
        << "freed before its idle time";
}

// GetDriverInfo carries no sessionKey at all and still succeeds.
TEST_F(SessionTest, DriverInfoNeedsNoSession) {
    const json a = sim.Exchange({{"command", "GetDriverInfo"}});
    EXPECT_EQ(a["result"], 0);
    EXPECT_FALSE(a["driverVer"].get<std::string>().empty());
    EXPECT_FALSE(a["protocolVer"].get<std::string>().empty());
}

} // namespace
} // namespace orkal::testing
