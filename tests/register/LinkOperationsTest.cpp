// The link operations against the real driver: results, session key, connection policy and every
// way the driver can fail.
#include "register/LinkOperations.h"

#include "register/LinkFixture.h"
#include "shared/JsonReaders.h"

#include <QDateTime>
#include <functional>

namespace orkal::testing {
namespace {

using namespace orkal::kkt;

class LinkOperationsTest : public LinkTest {
protected:
    // Always opens port com3 at 115200 with an empty last argument. `state` is shared by every
    // call in one test, so each step sees what the step before it left.
    QString Open(DriverLink& link) { return SendOpenSession(link, state, "com3", "115200", {}); }
    LinkState state;
};

TEST_F(LinkOperationsTest, ASessionOpensAndClosesWithItsPortReleased) {
    DriverLink link(Endpoint());
    // A stale key and a stale result show that a successful open replaces both.
    state.sessionKey = "stale";
    state.lastResult = 5;
    Open(link);
    EXPECT_EQ(state.lastResult, 0);
    EXPECT_FALSE(state.sessionKey.isEmpty());
    EXPECT_NE(state.sessionKey, "stale");
    EXPECT_TRUE(link.IsConnected()) << "left up for the next step of a chain";

    const QString info = SendGetCommonInfo(link, state, state.sessionKey);
    EXPECT_EQ(state.lastResult, 0);
    EXPECT_EQ(shared::GetJsonValue("kktNum", info), "00106712345678");
    // The driver's dateTime is read back from the answer and must be within a minute of the local
    // clock.
    EXPECT_LE(std::abs(AnswerDateTime(info).secsTo(QDateTime::currentDateTime())), 60) << info.toStdString();
    // GetCommonInfo drops the connection, unlike OpenSession, which left it up.
    EXPECT_FALSE(link.IsConnected());

    // PortIsFree sends its own OpenSession, which is refused while this session holds com3. That
    // refused request is recorded, so it appears in the command list below.
    EXPECT_FALSE(PortIsFree()) << "the session holds the port";
    // Closing clears the key. A ClosePorts request follows CloseSession.
    SendCloseSession(link, state, state.sessionKey);
    EXPECT_EQ(state.lastResult, 0);
    EXPECT_TRUE(state.sessionKey.isEmpty());
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(Commands(), (std::vector<std::string>{"OpenSession", "GetCommonInfo",
                                                    "OpenSession", // refused: the port was busy
                                                    "CloseSession", "ClosePorts"}));
    EXPECT_TRUE(PortIsFree());
}

TEST_F(LinkOperationsTest, ConnectionLeftUpOrDroppedAfterEachOperation) {
    DriverLink link(Endpoint());
    Open(link);
    const QString key = state.sessionKey;
    struct Case {
        const char* name;
        std::function<void()> run;
        bool connectedAfter;
    };
    // The cases run in order on one link, so each expected state builds on the case before it.
    // ClosePorts connects even from a dropped link and leaves the connection up. OpenSession also
    // leaves it up. Every other operation drops it.
    const std::vector<Case> cases = {
        {"ClosePorts, not connected before",
         [&] {
             link.Drop();
             SendClosePorts(link);
         },
         true},
        {"ClosePorts on the connection that is up", [&] { SendClosePorts(link); }, true},
        {"ResetCheck", [&] { SendResetCheck(link, state, key); }, false},
        {"GetCommonInfo", [&] { SendGetCommonInfo(link, state, key); }, false},
        {"prepared", [&] { SendPrepared(link, state, request::GetDriverInfo()); }, false},
        {"prepared, whole answer", [&] { SendPreparedFull(link, state, request::GetDriverInfo()); }, false},
        {"OpenSession", [&] { Open(link); }, true},
        {"CloseSession", [&] { SendCloseSession(link, state, state.sessionKey); }, false},
    };
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(link.IsConnected(), c.connectedAfter) << c.name;
    }
}

TEST_F(LinkOperationsTest, DriverErrorsComeBackAsResults) {
    // The OpenSession fault applies only once, so the second Open succeeds. The PrintReport fault
    // has no limit and hits the request that PrintXReport builds.
    StartWith({{{"command", "PrintReport"}, {"result", 44}, {"description", "Нет бумаги «ПУ-1»"}},
               {{"command", "OpenSession"},
                {"result", 16},
                {"description", "ККТ не отвечает на порту \"com3\""},
                {"times", 1}}});
    DriverLink link(Endpoint());
    state.sessionKey = "stale";
    // A refusal comes back as the description text with its code in lastResult, and the stale key
    // is cleared.
    EXPECT_EQ(Open(link), QString::fromUtf8("ККТ не отвечает на порту \"com3\""));
    EXPECT_EQ(state.lastResult, 16);
    EXPECT_TRUE(state.sessionKey.isEmpty());

    Open(link);
    ASSERT_EQ(state.lastResult, 0);
    const QString description = SendPrepared(link, state, request::PrintXReport(state.sessionKey));
    EXPECT_EQ(state.lastResult, 44);
    // DriverErrorLine puts the code and the description into one line.
    EXPECT_EQ(DriverErrorLine(state.lastResult, description),
              QString::fromUtf8("Ошибка 44. Нет бумаги «ПУ-1»"));
    // The earlier 44 does not carry over: the full-answer variant starts from a cleared result and
    // returns the whole answer text.
    const QString whole = SendPreparedFull(link, state, request::GetCommonInfo(state.sessionKey));
    EXPECT_EQ(state.lastResult, 0) << "cleared before each prepared request";
    EXPECT_TRUE(whole.contains("kktNum"));
}

TEST_F(LinkOperationsTest, OpenSessionWhenTheDriverFails) {
    struct Case {
        const char* name;
        json fault; // on "OpenSession", once
        int readTimeoutMs;
        int result;
        const char* text;
    };
    // Failures of the opening exchange are returned, not thrown. No answer, or one later than the
    // read timeout (1500 ms against 300 ms), gives kResultNoAnswer. An answer that is not JSON or
    // has no result gives kResultSessionNotOpened. A proper refusal keeps its own code and text.
    const Case cases[] = {
        {"closes without answering", {{"action", "close"}}, 5000, kResultNoAnswer, kNoAnswerText},
        {"closes after opening",
         {{"action", "close"}, {"execute", true}},
         5000,
         kResultNoAnswer,
         kNoAnswerText},
        {"answers after the time-out",
         {{"action", "delay"}, {"delayMs", 1500}},
         300,
         kResultNoAnswer,
         kNoAnswerText},
        {"answers with text that is not JSON",
         {{"action", "notJson"}, {"execute", true}},
         5000,
         kResultSessionNotOpened,
         kSessionNotOpenedText},
        {"answers without a result",
         {{"action", "noResult"}, {"execute", true}},
         5000,
         kResultSessionNotOpened,
         kSessionNotOpenedText},
        {"refuses, in Cyrillic",
         {{"result", 7}, {"description", "Порт \"com3\" занят другим сеансом"}},
         5000,
         7,
         "Порт \"com3\" занят другим сеансом"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json fault = c.fault;
        fault["command"] = "OpenSession";
        fault["times"] = 1;
        // Restarting the simulator gives each case its own single-use fault on OpenSession.
        StartWith(json::array({fault}));
        DriverLink link(Endpoint(c.readTimeoutMs));
        state.sessionKey = "stale";
        EXPECT_EQ(Open(link), QString::fromUtf8(c.text));
        EXPECT_EQ(state.lastResult, c.result);
        EXPECT_TRUE(state.sessionKey.isEmpty());
        // A late answer finds its connection gone; the driver is then free for the next session.
        EXPECT_TRUE(PollUntil([&] { return PortIsFree(); }, std::chrono::seconds(5)));
    }
}

TEST_F(LinkOperationsTest, FailuresOutsideTheOpeningReadGoToTheCaller) {
    // Neither fault has a `times` key, so each one hits every request of its command.
    StartWith({{{"command", "GetCommonInfo"}, {"action", "noResult"}},
               {{"command", "ResetCheck"}, {"action", "close"}}});
    DriverLink link(Endpoint());
    Open(link);
    const QString key = state.sessionKey;
    // Outside the opening read, an answer without a result is not turned into a result. It throws
    // DriverLinkError of kind Answer.
    try {
        SendGetCommonInfo(link, state, key);
        ADD_FAILURE() << "an answer without a result was taken";
    } catch (const DriverLinkError& e) {
        EXPECT_EQ(e.kind(), DriverLinkError::Kind::Answer);
    }
    // A connection closed by the driver also throws, and leaves the link down.
    EXPECT_THROW(SendResetCheck(link, state, key), DriverLinkError);
    EXPECT_FALSE(link.IsConnected());

    // With the simulator stopped the connection itself fails, so even OpenSession throws, here
    // with kind Connect.
    sim.Stop();
    state.sessionKey = key;
    try {
        SendOpenSession(link, state, "com3", "115200", {});
        ADD_FAILURE() << "opened a session with no driver";
    } catch (const DriverLinkError& e) {
        EXPECT_EQ(e.kind(), DriverLinkError::Kind::Connect);
    }
    // The close fails, but the key is cleared anyway. ClosePorts then absorbs the failure and
    // leaves the link down.
    EXPECT_THROW(SendCloseSession(link, state, key), DriverLinkError);
    EXPECT_TRUE(state.sessionKey.isEmpty()) << "the key of a session that could not be closed is useless";
    EXPECT_NO_THROW(SendClosePorts(link));
    EXPECT_FALSE(link.IsConnected());
}

TEST(AnswerReading, ResultDateTimeAndErrorLine) {
    struct ResultCase {
        const char* answer;
        std::optional<int> result;
    };
    // AnswerResult takes an integer, or a string holding one. A fraction, null, a missing key or
    // text that is not JSON gives no result.
    const ResultCase results[] = {
        {R"({"result": 0, "description": ""})", 0},
        {R"({"result":-5})", -5},
        {R"({"result":"12"})", 12},
        {R"({"result":1.5})", std::nullopt},
        {R"({"result":null})", std::nullopt},
        {R"({"description":"result"})", std::nullopt},
        {"ККТ: внутренняя ошибка <not json>", std::nullopt},
    };
    for (const ResultCase& c : results) {
        EXPECT_EQ(AnswerResult(QString::fromUtf8(c.answer)), c.result) << c.answer;
    }

    const QDateTime expected(QDate(2026, 3, 7), QTime(9, 5, 30));
    // Both "T" and "t" separate date and time. Another format, or no dateTime key, gives an
    // invalid QDateTime.
    EXPECT_EQ(AnswerDateTime(R"({"dateTime":"2026-03-07T09:05:30"})"), expected);
    EXPECT_EQ(AnswerDateTime(R"({"dateTime":"2026-03-07t09:05:30"})"), expected);
    EXPECT_FALSE(AnswerDateTime(R"({"dateTime":"07.03.2026 09:05"})").isValid());
    EXPECT_FALSE(AnswerDateTime(R"({"result":0})").isValid());

    // The description is inserted as it is: "%1" in it is not treated as a placeholder.
    EXPECT_EQ(DriverErrorLine(11000, "текст %1"), QString::fromUtf8("Ошибка 11000. текст %1"));
}

TEST(LinkState, NotConnectedClearsTheRegisterButNotTheResults) {
    // MarkNotConnected resets the first four fields: key, port, baud rate and the flag. The last
    // two keep their values, and IsConfigured turns false.
    LinkState s{"key", "COM3", "115200", true, 7, "answer"};
    EXPECT_TRUE(s.IsConfigured());
    s.MarkNotConnected();
    EXPECT_EQ(s, (LinkState{"", "", "", false, 7, "answer"}));
    EXPECT_FALSE(s.IsConfigured());
}

} // namespace
} // namespace orkal::testing
