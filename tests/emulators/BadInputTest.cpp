// Anything a client can send: the service answers or hangs up, logs one line, and keeps serving.
#include "emulators/SimulatorFixture.h"
#include "support/PollUntil.h"

#include <chrono>
#include <random>
#include <thread>

namespace orkal::testing {
namespace {

// Counts occurrences of needle, not lines. The search resumes one byte past each match, so
// overlapping matches count too.
int CountLines(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

class BadInputTest : public SimulatorTest {
protected:
    // A small body limit and short frame and idle time-outs keep the over-limit, stall and idle
    // cases fast; the cap of eight connections is the one IdleConnectionsAreClosedAndTheCapHolds
    // fills.
    SimulatorProcess::Launch Launch() override {
        return {.config = R"({"maxBody":4096,"frameTimeoutMs":300,"idleTimeoutMs":600,"maxConnections":8})",
                .args = {}};
    }
    // Checks on a fresh connection that the process survived and still answers a valid command
    // with result 0; called after the abuse.
    void ExpectStillServing() {
        EXPECT_TRUE(sim.Running());
        EXPECT_EQ(sim.Exchange({{"command", "GetDriverInfo"}})["result"], 0);
    }
};

TEST_F(BadInputTest, MalformedBodiesAreAnsweredOnTheSameConnectionAndLoggedOnce) {
    const std::string key = sim.OpenSession();
    // Only the first 4000 bytes are used below: opening brackets alone, deeply nested and never
    // closed, yet under the 4096-byte body limit so they reach the parser rather than the size
    // check.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Each body is wrong in a different way: empty, not JSON, cut short, the wrong top-level type,
    // a missing or non-string command, an unknown command, a session key of the wrong type or
    // other than the one opened, a port name of raw non-ASCII bytes, deep nesting, a valid request
    // followed by a NUL byte (27 characters plus the NUL make 28), and a number too large for a
    // double.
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
    // Snapshot of the log so the count below covers only lines written during this test.
    const std::string logBefore = sim.Log();
    // All bodies go over one connection, so each answer must come back in order and the service
    // must resume framing after every refusal.
    DriverConnection c(sim.Port());
    for (const std::string& body : bodies) {
        c.SendBody(body);
        const auto answer = c.ReadBody();
        ASSERT_TRUE(answer) << "no answer to " << body.substr(0, 40);
        const json a = json::parse(*answer);
        // Any non-zero result passes; only that each body is refused is checked, not which code it
        // gets.
        EXPECT_NE(a["result"], 0) << body.substr(0, 40);
        EXPECT_FALSE(a["description"].get<std::string>().empty()) << body.substr(0, 40);
    }
    // A valid exchange after all sixteen refusals proves the connection was neither closed nor
    // left out of step.
    EXPECT_EQ(c.Exchange({{"command", "GetDriverInfo"}})["result"], 0) << "the connection is still in step";
    const std::string log = sim.Log().substr(logBefore.size());
    // The count of lines naming the loopback peer must equal the sixteen bodies, so each refusal
    // logs once and the successful exchange above adds none.
    EXPECT_EQ(CountLines(log, "127.0.0.1:"), static_cast<int>(std::size(bodies))) << log;
}

TEST_F(BadInputTest, LengthOverTheLimitIsRefusedAndTheConnectionClosed) {
    // Each header declares a body longer than maxBody and only the start of a body follows, so the
    // service must refuse on the header alone, answer with result 1 and close.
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
    // Trailing spaces are legal JSON whitespace; they pad the body to exactly 4096 bytes, the
    // configured maximum.
    body += std::string(4096 - body.size(), ' ');
    c.SendBody(body);
    // value_or and value turn a missing answer into -1, a failed expectation rather than an
    // exception.
    EXPECT_EQ(json::parse(c.ReadBody().value_or("{}")).value("result", -1), 0);
    // Whole-log count: one line for each of the three oversize headers, none for the body at the
    // limit.
    EXPECT_EQ(CountLines(sim.Log(), "over the limit"), 3);
    ExpectStillServing();
}

TEST_F(BadInputTest, TruncatedFramesEndOnlyTheirConnection) {
    {
        // Closes, when the scope ends, right after a header and fewer body bytes than it declares.
        DriverConnection closesEarly(sim.Port());
        closesEarly.SendRaw(std::string("\0\0\0\x64{\"command\"", 14));
    }
    {
        DriverConnection halfHeader(sim.Port());
        // Closes after only two of the four header bytes.
        halfHeader.SendRaw(std::string("\0\0", 2));
    }
    // Sends the same partial frame but stays open, so only the 300 ms frame time-out can end it;
    // the 3000 ms wait leaves room for that.
    DriverConnection stalls(sim.Port());
    stalls.SendRaw(std::string("\0\0\0\x64{\"command\"", 14));
    EXPECT_TRUE(stalls.WaitClosed(3000)) << "a stalled frame is given up after the frame time-out";
    // One line per cut-off frame: the two that closed early and the stalled one.
    EXPECT_EQ(CountLines(sim.Log(), "truncated frame"), 3) << sim.Log();
    ExpectStillServing();
}

TEST_F(BadInputTest, IdleConnectionsAreClosedAndTheCapHolds) {
    // Sends nothing; the 600 ms idle time-out must close it within the 3000 ms wait, and it is
    // gone before the cap is filled so it does not count against it.
    DriverConnection idle(sim.Port());
    EXPECT_TRUE(idle.WaitClosed(3000));

    std::vector<std::unique_ptr<DriverConnection>> held;
    // Eight held connections reach maxConnections.
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<DriverConnection>(sim.Port()));
        held.back()->SendBody(R"({"command":"GetDriverInfo"})"); // make sure each is being served
        ASSERT_TRUE(held.back()->ReadBody());
    }
    // The ninth connects, but the service must close it and log the refusal.
    DriverConnection oneTooMany(sim.Port());
    EXPECT_TRUE(oneTooMany.WaitClosed(2000));
    EXPECT_NE(sim.Log().find("connections already open"), std::string::npos);
    // Destroying the held connections closes their sockets, freeing the slots.
    held.clear();
    // The service notices the closed connections a moment later; until then a newcomer may be refused.
    const bool served = PollUntil(
        [&] {
            // Exchange throws when a newcomer is refused and closed, so a refusal counts as not
            // yet served.
            try {
                return sim.Exchange({{"command", "GetDriverInfo"}})["result"] == 0;
            } catch (const std::exception&) {
                return false;
            }
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(served);
}

// Every key of every command, and the keys of its nested objects, replaced by a value of each
// other JSON type: every answer is a well-formed refusal or success, and the service lives on.
TEST_F(BadInputTest, EveryKeyWithEveryWrongTypeIsAnswered) {
    const std::string key = OpenShiftSession();
    const std::string mc = EncodeBase64("0104600439931256215Jh4C7Y+ZnHeS\x1d"
                                        "93dGVz");
    // One request per command, each with its usual keys and nested objects.
    const json requests[] = {
        {{"sessionKey", nullptr},
         {"command", "OpenSession"},
         {"portName", "com3"},
         {"baudRate", 115200},
         {"model", "185F"},
         {"debug", true},
         {"logPath", "/tmp"}},
        Request(key, "GetCommonInfo"),
        Request(key, "OpenShift",
                {{"cashierInfo", {{"cashierName", "Зайцева"}, {"cashierINN", "123456789012"}}}}),
        Request(key, "PrintReport", {{"reportCode", 1}}),
        Request(key, "OpenCheck",
                {{"checkType", 0},
                 {"taxSystem", 0},
                 {"senderEmail", "a@b.ru"},
                 {"additionalProps", "1"},
                 {"cashierInfo", {{"cashierName", "Зайцева"}}},
                 {"buyerInfo", {{"buyerName", "ИП"}, {"buyerINN", "7701234567"}}},
                 {"timeZone", 2}}),
        Request(key, "AddGoods",
                {{"mcInfo",
                  {{"mc", mc},
                   {"processingMode", 0},
                   {"plannedStatus", 2},
                   {"part", {{"numerator", 1}, {"denominator", 2}}}}},
                 {"productName", "Сыр"},
                 {"qty", 10000},
                 {"measureUnit", 0},
                 {"taxCode", 1},
                 {"paymentFormCode", 4},
                 {"productTypeCode", 33},
                 {"countryOfOrigin", "643"},
                 {"customsDeclaration", "1/2/3"},
                 {"price", 100},
                 {"industryAttribute",
                  {{{"idFOIV", "030"}, {"docDate", "2023-11-21"}, {"docNum", "1944"}, {"value", "x"}}}}}),
        Request(key, "CloseCheck",
                {{"sendCheckTo", "a@b.ru"}, {"payment", {{"cash", 100}, {"ecash", 0}, {"prepayment", 0}}}}),
        Request(key, "CheckMarkingCode",
                {{"mc", mc},
                 {"plannedStatus", 2},
                 {"qty", 10000},
                 {"measureUnit", 0},
                 {"processingMode", 0},
                 {"part", {{"numerator", 1}, {"denominator", 2}}}}),
        Request(key, "GetMarkingCodeCheckResult"),
        Request(key, "AcceptMarkingCode"),
        Request(key, "RejectMarkingCode"),
        Request(key, "ResetCheck"),
        Request(key, "CloseShift", {{"cashierInfo", {{"cashierName", "Зайцева"}}}}),
    };
    // One value of each JSON type, with numbers of both signs and a fraction. A wrong value can
    // match a key's real type (7 for an integer key), so an answer may be a success and only its
    // shape is checked.
    const json wrongValues[] = {json("text"), json(7),       json(-1),         json(2.5),
                                json(true),   json(nullptr), json::array({1}), json::object({{"a", 1}})};

    DriverConnection c(sim.Port());
    int answered = 0;
    // Every exchange shares connection c; it counts answers whose result is an integer and
    // description a string, whatever their values.
    auto exchange = [&](const json& request) {
        c.SendBody(request.dump());
        const auto body = c.ReadBody();
        ASSERT_TRUE(body) << request.dump();
        const json a = json::parse(*body);
        ASSERT_TRUE(a["result"].is_number_integer()) << *body;
        ASSERT_TRUE(a["description"].is_string()) << *body;
        ++answered;
    };
    for (const json& valid : requests) {
        for (const auto& [name, value] : valid.items()) {
            if (name == "sessionKey" && valid["command"] != "OpenSession") {
                continue; // covered by the session tests; keeps the session alive for the rest
            }
            for (const json& wrong : wrongValues) {
                json request = valid;
                request[name] = wrong;
                exchange(request);
                // An object-valued key also gets each inner key replaced in turn: cashierInfo with
                // two inner keys gives three requests per wrong value, 24 over the eight. Arrays
                // such as industryAttribute are replaced whole, not entered.
                if (value.is_object()) {
                    for (const auto& [inner, innerValue] : value.items()) {
                        json nested = valid;
                        nested[name][inner] = wrong;
                        exchange(nested);
                    }
                }
            }
        }
        // The unaltered request is sent after all its variants, its answer checked for shape only.
        exchange(valid);
    }
    // A floor on the count catches loops that skip most keys.
    EXPECT_GT(answered, 500);
    ExpectStillServing();
}

TEST_F(BadInputTest, RandomBytesNeverBringItDown) {
    // A fixed seed makes every run send the same bytes, so a failure can be reproduced.
    std::mt19937 random(20261212);
    for (int i = 0; i < 300; ++i) {
        DriverConnection c(sim.Port());
        // 0 to 63 random bytes per connection.
        std::string bytes(random() % 64, '\0');
        for (char& b : bytes) {
            b = static_cast<char>(random());
        }
        // Three shapes in turn: framed random bytes, a framed OpenCheck whose session key is the
        // random bytes (which may break the JSON string), and raw unframed bytes.
        if (i % 3 == 0) {
            bytes = DriverFrame(bytes); // well framed garbage
        } else if (i % 3 == 1) {
            bytes = DriverFrame("{\"command\":\"OpenCheck\",\"sessionKey\":\"" + bytes + "\"}");
        }
        c.SendRaw(bytes);
        // Unframed bytes may be only part of a header, so no answer is awaited for them; the whole
        // frames must be answered within 2000 ms.
        if (i % 3 != 2) {
            EXPECT_TRUE(c.ReadBody(2000).has_value()) << i;
        }
    }
    // After all 300 connections the service must still serve a plain request and a new session.
    ExpectStillServing();
    const std::string key = sim.OpenSession();
    EXPECT_EQ(Send(key, "GetCommonInfo")["result"], 0);
}

} // namespace
} // namespace orkal::testing
