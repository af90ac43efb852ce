// The wire: length-prefixed UTF-8 JSON, several exchanges per connection, many clients at once.
#include "emulators/SimulatorFixture.h"
#include "emulators/vt_inecrman/Frame.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace orkal::testing {
namespace {

// A frame is a four-byte length of the body in bytes, most significant byte first, followed by the
// body itself.
TEST(FrameEncoding, CountsBytesNotCharactersMostSignificantFirst) {
    const std::string body = R"({"cashierName":"Щукина Ё.Ю."})"; // 29 characters, 37 bytes
    const std::string frame = orkal::driversim::EncodeFrame(body);
    ASSERT_EQ(frame.size(), 4 + body.size());
    // 37 is 0x25 and fits in the last byte, so the three leading bytes are zero.
    EXPECT_EQ(frame.substr(0, 4), std::string("\0\0\0\x25", 4));
    EXPECT_EQ(frame.substr(4), body);

    // A body exactly 0x01020304 bytes long gives a prefix that reads 01 02 03 04 in order, which
    // proves the byte order.
    const std::string big(0x01020304, 'x');
    EXPECT_EQ(orkal::driversim::EncodeFrame(big).substr(0, 4), std::string("\x01\x02\x03\x04", 4));
}

class FramingTest : public SimulatorTest {};

TEST_F(FramingTest, CyrillicRequestAndAnswerUseByteCounts) {
    const std::string key = sim.OpenSession();
    DriverConnection c(sim.Port());
    // Two frames in one write: the first must end exactly where its byte count says.
    const std::string first = Request(key, "OpenShift", {{"cashierInfo", Cashier("Ёлкина Щ.Ж.")}}).dump();
    const std::string second = Request(key, "GetCommonInfo").dump();
    // Both frames go out in one write, so the service has to split them by the length prefix
    // alone.
    c.SendRaw(DriverFrame(first) + DriverFrame(second));

    const auto a1 = c.ReadBody();
    // Answers come back in the order the frames were sent.
    const auto a2 = c.ReadBody();
    ASSERT_TRUE(a1 && a2);
    EXPECT_EQ(json::parse(*a1)["result"], 0) << *a1;
    const json info = json::parse(*a2);
    EXPECT_EQ(info["model"], "Меркурий-185Ф");
    // The tape holds the multi-byte name exactly as it was sent.
    EXPECT_NE(sim.Tape().find("Ёлкина Щ.Ж."), std::string::npos);
}

TEST_F(FramingTest, AcceptsAnySpacingAndKeyOrder) {
    DriverConnection c(sim.Port());
    // No session is open yet. The body has leading and trailing whitespace, tabs and CRLF, the
    // command is not the first key, and sessionKey is null.
    c.SendBody("\n{ \"model\" :\t\"185F\",\r\n  \"baudRate\":115200 , \"portName\": \"com3\",\n"
               "  \"command\"  :  \"OpenSession\" , \"sessionKey\" : null }  \n");
    const auto answer = c.ReadBody();
    ASSERT_TRUE(answer);
    const json a = json::parse(*answer);
    EXPECT_EQ(a["result"], 0) << *answer;
    // value() with a default of "" gives an empty string when the key is missing, instead of
    // throwing.
    EXPECT_FALSE(a.value("sessionKey", "").empty());
}

TEST_F(FramingTest, FrameSentByteByByteIsAnswered) {
    DriverConnection c(sim.Port());
    const std::string frame = DriverFrame(R"({"command":"GetDriverInfo"})");
    // Each byte of the frame goes out in its own send call.
    for (char byte : frame) {
        c.SendRaw(std::string(1, byte));
        // Spaced out so that the service receives the bytes one by one, not to wait for anything.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto answer = c.ReadBody();
    ASSERT_TRUE(answer);
    EXPECT_EQ(json::parse(*answer)["result"], 0);
}

TEST_F(FramingTest, ManyExchangesOnOneConnection) {
    DriverConnection c(sim.Port());
    // The session is opened on this same connection, not through the fixture.
    const json open = c.Exchange(
        {{"sessionKey", nullptr}, {"command", "OpenSession"}, {"portName", "com3"}, {"model", "185F"}});
    ASSERT_EQ(open["result"], 0);
    const std::string key = open["sessionKey"];
    // ASSERT stops at the first failed exchange and reports its index i.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(c.Exchange(Request(key, "GetCommonInfo"))["result"], 0) << i;
    }
    EXPECT_EQ(c.Exchange(Request(key, "CloseSession"))["result"], 0);
    // ClosePorts still works on the connection after the session is closed.
    EXPECT_EQ(c.Exchange({{"command", "ClosePorts"}})["result"], 0);
}

TEST_F(FramingTest, ManyClientsAtOnceAllGetTheirOwnAnswers) {
    const std::string key = sim.OpenSession();
    // These are atomic because all 24 client threads update them at once.
    std::atomic<int> good{0};
    std::atomic<int> bad{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 24; ++t) {
        // t is captured by value because the loop variable changes. Everything else is captured by
        // reference, which works because every thread is joined before the test returns.
        clients.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                // Each iteration opens a new connection. Exceptions are counted as bad rather than
                // left to escape the thread, since an uncaught exception there would call
                // std::terminate.
                try {
                    DriverConnection c(sim.Port());
                    // Alternate commands so that crossed answers would show.
                    const bool info = (t + i) % 2 == 0;
                    const json a = info ? c.Exchange(Request(key, "GetCommonInfo"))
                                        : c.Exchange({{"command", "GetDriverInfo"}});
                    (a["result"] == 0 && a.contains(info ? "kktNum" : "driverVer") ? good : bad)++;
                } catch (const std::exception&) {
                    bad++;
                }
            }
        });
    }
    // All threads are joined before the counters are read.
    for (auto& t : clients) {
        t.join();
    }
    // 24 threads times 20 exchanges each makes 480 good answers.
    EXPECT_EQ(good, 24 * 20);
    EXPECT_EQ(bad, 0);
}

TEST_F(FramingTest, StalledClientDoesNotHoldUpOthers) {
    DriverConnection stalled(sim.Port());
    // The 10 bytes are the four-byte prefix and 6 bytes of body; 0x40 is 64.
    stalled.SendRaw(std::string("\0\0\0\x40{\"comm", 10)); // promises 64 bytes, sends 6
    DriverConnection silent(sim.Port());                   // connects and says nothing

    // Both idle connections stay open until the end of the test, while these exchanges must still
    // be answered.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sim.Exchange({{"command", "GetDriverInfo"}})["result"], 0);
    }
}

} // namespace
} // namespace orkal::testing
