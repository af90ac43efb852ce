// Anything a client can send: the service answers or hangs up, logs one line, and keeps serving.
#include "emulators/SimulatorFixture.h"

#include <random>

namespace orkal::testing {
namespace {

int CountLines(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

class BadInputTest : public SimulatorTest {
protected:
    SimulatorProcess::Launch Launch() override {
        return {.config = R"({"maxBody":4096,"frameTimeoutMs":300,"idleTimeoutMs":600,"maxConnections":8})",
                .args = {}};
    }
    void ExpectStillServing() {
        EXPECT_TRUE(sim.Running());
        EXPECT_EQ(sim.Exchange({{"command", "GetDriverInfo"}})["result"], 0);
    }
};

TEST_F(BadInputTest, MalformedBodiesAreAnsweredOnTheSameConnectionAndLoggedOnce) {
    const std::string key = sim.OpenSession();
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string bodies[] = {
        "",
        "not json",
        "{\"command\":\"GetDriverInfo\"",
        "[1,2,3]",
        "42",
        "\"OpenSession\"",
        "null",
        "{}",
        R"({"command":5})",
        R"({"command":"Nope"})",
        R"({"command":"GetCommonInfo","sessionKey":{"a":1}})",
        R"({"command":"GetCommonInfo","sessionKey":"ffffffffffffffffffffffffffffffff"})",
        "{\"command\":\"OpenSession\",\"portName\":\"\xff\xfe\",\"model\":\"185F\"}",
        deep.substr(0, 4000),
        std::string("{\"command\":\"GetDriverInfo\"}\0", 28),
        R"({"sessionKey":")" + key + R"(","command":"AddGoods","qty":1e400})",
    };
    const std::string logBefore = sim.Log();
    DriverConnection c(sim.Port());
    for (const std::string& body : bodies) {
        c.SendBody(body);
        const auto answer = c.ReadBody();
        ASSERT_TRUE(answer) << "no answer to " << body.substr(0, 40);
        const json a = json::parse(*answer);
        EXPECT_NE(a["result"], 0) << body.substr(0, 40);
        EXPECT_FALSE(a["description"].get<std::string>().empty()) << body.substr(0, 40);
    }
    EXPECT_EQ(c.Exchange({{"command", "GetDriverInfo"}})["result"], 0) << "the connection is still in step";
    const std::string log = sim.Log().substr(logBefore.size());
    EXPECT_EQ(CountLines(log, "127.0.0.1:"), static_cast<int>(std::size(bodies))) << log;
}

TEST_F(BadInputTest, LengthOverTheLimitIsRefusedAndTheConnectionClosed) {
    for (const std::string& header : {std::string("\x7f\xff\xff\xff", 4), std::string("\xff\xff\xff\xff", 4),
                                      std::string("\0\0\x10\x01", 4)}) {
        DriverConnection c(sim.Port());
        c.SendRaw(header + "{\"command\":");
        const auto answer = c.ReadBody();
        ASSERT_TRUE(answer);
        EXPECT_EQ(json::parse(*answer)["result"], 1);
        EXPECT_TRUE(c.WaitClosed());
    }
    // Exactly at the limit is fine.
    DriverConnection c(sim.Port());
    std::string body = R"({"command":"GetDriverInfo"})";
    body += std::string(4096 - body.size(), ' ');
    c.SendBody(body);
    EXPECT_EQ(json::parse(c.ReadBody().value_or("{}")).value("result", -1), 0);
    EXPECT_EQ(CountLines(sim.Log(), "over the limit"), 3);
    ExpectStillServing();
}

TEST_F(BadInputTest, TruncatedFramesEndOnlyTheirConnection) {
    {
        DriverConnection closesEarly(sim.Port());
        closesEarly.SendRaw(std::string("\0\0\0\x64{\"command\"", 14));
    }
    {
        DriverConnection halfHeader(sim.Port());
        halfHeader.SendRaw(std::string("\0\0", 2));
    }
    DriverConnection stalls(sim.Port());
    stalls.SendRaw(std::string("\0\0\0\x64{\"command\"", 14));
    EXPECT_TRUE(stalls.WaitClosed(3000)) << "a stalled frame is given up after the frame time-out";
    EXPECT_EQ(CountLines(sim.Log(), "truncated frame"), 3) << sim.Log();
    ExpectStillServing();
}

TEST_F(BadInputTest, IdleConnectionsAreClosedAndTheCapHolds) {
    DriverConnection idle(sim.Port());
    EXPECT_TRUE(idle.WaitClosed(3000));

    std::vector<std::unique_ptr<DriverConnection>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<DriverConnection>(sim.Port()));
        held.back()->SendBody(R"({"command":"GetDriverInfo"})"); // make sure each is being served
        ASSERT_TRUE(held.back()->ReadBody());
    }
    DriverConnection oneTooMany(sim.Port());
    EXPECT_TRUE(oneTooMany.WaitClosed(2000));
    EXPECT_NE(sim.Log().find("connections already open"), std::string::npos);
    held.clear();
    ExpectStillServing();
}

TEST_F(BadInputTest, RandomBytesNeverBringItDown) {
    std::mt19937 random(20261212);
    for (int i = 0; i < 300; ++i) {
        DriverConnection c(sim.Port());
        std::string bytes(random() % 64, '\0');
        for (char& b : bytes) {
            b = static_cast<char>(random());
        }
        if (i % 3 == 0) {
            bytes = DriverFrame(bytes); // well framed garbage
        } else if (i % 3 == 1) {
            bytes = DriverFrame("{\"command\":\"OpenCheck\",\"sessionKey\":\"" + bytes + "\"}");
        }
        c.SendRaw(bytes);
        if (i % 3 != 2) {
            EXPECT_TRUE(c.ReadBody(2000).has_value()) << i;
        }
    }
    ExpectStillServing();
    const std::string key = sim.OpenSession();
    EXPECT_EQ(Send(key, "GetCommonInfo")["result"], 0);
}

} // namespace
} // namespace orkal::testing
