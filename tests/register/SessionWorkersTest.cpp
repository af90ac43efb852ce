// The session workers against the real driver: a held session kept alive beside the main thread's
// own requests, taken over, given back and ended; the result poll and the session opening.
#include "register/SessionWorkers.h"

#include "register/LinkFixture.h"
#include "shared/JsonReaders.h"

#include <QCoreApplication>
#include <algorithm>

namespace orkal::testing {
namespace {

using namespace orkal::kkt;
using namespace std::chrono_literals;

class SessionWorkersTest : public LinkTest {
protected:
    // Both intervals are 5 ms, so a worker repeats its request often enough for several to pile up
    // well within the 5 s that Eventually waits; only the read time-out varies between callers.
    WorkerOptions Options(int readTimeoutMs = 5000) const {
        WorkerOptions o;
        o.endpoint = Endpoint(readTimeoutMs);
        o.holdIntervalMs = 5;
        o.pollIntervalMs = 5;
        return o;
    }

    // A session with a checked marking code, as the check leaves it before the accept.
    void OpenSessionWithCheckedCode(DriverLink& link) {
        SendOpenSession(link, state, "com3", "115200", {});
        ASSERT_EQ(state.lastResult, 0);
        // The marking code travels base64-encoded under "mc", and the request names the session
        // just opened, so the check runs inside that session.
        const json check = {{"sessionKey", state.sessionKey.toStdString()},
                            {"command", "CheckMarkingCode"},
                            {"mc", EncodeBase64("0104600439931256215Mfq8k,\x1d"
                                                "93dGVz")},
                            {"plannedStatus", 1},
                            {"qty", 10000},
                            {"measureUnit", 0},
                            {"processingMode", 0}};
        SendPreparedFull(link, state, QString::fromStdString(check.dump()));
        ASSERT_EQ(state.lastResult, 0);
    }

    // Counts every recorded request with this command name since the simulator started, so tests
    // take a snapshot and compare later counts against it rather than against zero.
    std::size_t CountOf(const std::string& command) const {
        const auto names = Commands();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), command));
    }

    // Turns the event loop while polling, as the main thread would keep doing.
    bool Eventually(const std::function<bool()>& done) {
        // The 5 s limit and 5 ms step are the same for every caller; the tests wrap the call in
        // ASSERT_TRUE, so running out of time fails the test there.
        return PollUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            5s, 5ms);
    }

    // Shared by the helpers and the test bodies: the session key, the last result and the last
    // answer all land here.
    LinkState state;
    // Shared with the worker threads; the tests read sessionHeld, holdFinished and
    // checkWorkerFinished from it.
    SessionFlags flags;
};

TEST_F(SessionWorkersTest, HeldSessionBesideMainThreadRequestsTakenOverGivenBackAndEnded) {
    DriverLink link(Endpoint());
    OpenSessionWithCheckedCode(link);
    SendPreparedFull(link, state, request::AcceptMarkingCode(state.sessionKey));
    // The flag is raised before the worker starts, as the take-over and end calls later read it.
    flags.sessionHeld = true;
    StartSessionHoldWorker(flags, state.sessionKey, Options());

    // The main thread talks to the driver on its own connection while the worker holds the session.
    ASSERT_TRUE(Eventually([&] {
        // Each poll also sends a main-thread request on the test's own link and checks it
        // succeeded. The loop stops at six accepts: the main thread's own accept plus at least
        // five from the worker.
        SendGetCommonInfo(link, state, state.sessionKey);
        EXPECT_EQ(state.lastResult, 0);
        return CountOf("AcceptMarkingCode") >= 6;
    }));
    EXPECT_FALSE(flags.holdFinished.IsSet());
    {
        const std::vector<std::string> names = Commands();
        // The first three commands are the main thread's open, check and accept, so the search for
        // the worker's first accept starts after them.
        const auto firstHold = std::find(names.begin() + 3, names.end(), "AcceptMarkingCode");
        // base() of the reverse iterator points one past the last accept, so the range runs from
        // the worker's first accept through its last one inclusive.
        const auto lastHold = std::find(names.rbegin(), names.rend(), "AcceptMarkingCode").base();
        EXPECT_NE(std::find(firstHold, lastHold, "GetCommonInfo"), lastHold)
            << "the main thread's requests went out while the worker held the session";
    }

    ASSERT_TRUE(TakeOverHeldSession(flags));
    // Snapshot after the take-over; any later accept would have to come from a worker that kept
    // running.
    const std::size_t acceptsWhenTaken = CountOf("AcceptMarkingCode");
    SendGetCommonInfo(link, state, state.sessionKey);
    EXPECT_EQ(state.lastResult, 0) << "the held session is still open";
    EXPECT_EQ(CountOf("AcceptMarkingCode"), acceptsWhenTaken)
        << "nothing from the worker after the take-over";
    EXPECT_EQ(Commands().back(), "GetCommonInfo");

    // Giving back starts holding again with the same key, so new accepts must appear after the
    // snapshot.
    GiveBackHeldSession(flags, state.sessionKey, Options());
    ASSERT_TRUE(Eventually([&] { return CountOf("AcceptMarkingCode") > acceptsWhenTaken; }));

    EndHeldSession(flags, link, state);
    EXPECT_FALSE(flags.sessionHeld);
    EXPECT_TRUE(flags.holdFinished.IsSet());
    EXPECT_TRUE(state.sessionKey.isEmpty());
    const std::vector<std::string> commands = Commands();
    // Guards the slice of the last two commands below.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ((std::vector<std::string>(commands.end() - 2, commands.end())),
              (std::vector<std::string>{"CloseSession", "ClosePorts"}))
        << "the worker had ended before the session was closed";
    EXPECT_TRUE(PortIsFree());

    // The driver saw whole frames only: every request was JSON (Commands() parsed each) with its
    // command, and nothing was cut short or refused.
    for (const std::string& name : commands) {
        EXPECT_FALSE(name.empty());
    }
    EXPECT_EQ(sim.Log().find("truncated"), std::string::npos) << sim.Log();
    EXPECT_EQ(sim.Log().find("not JSON"), std::string::npos) << sim.Log();
}

TEST_F(SessionWorkersTest, AHoldWorkerWhoseLinkFailedIsNotWaitedForInVain) {
    DriverLink link(Endpoint());
    OpenSessionWithCheckedCode(link);
    flags.sessionHeld = true;
    sim.Stop();
    StartSessionHoldWorker(flags, state.sessionKey, Options());
    // The simulator is stopped before the worker starts, so the worker cannot connect; it must
    // still raise holdFinished within 5 s rather than leave the take-over waiting.
    ASSERT_TRUE(platform::WaitFor(flags.holdFinished, 5000)) << "the worker ended when it could not connect";
    // The take-over still reports success once the worker has already ended.
    EXPECT_TRUE(TakeOverHeldSession(flags));

    // Ending throws because nothing answers, yet the two checks below show the flag and the key
    // are cleared all the same.
    EXPECT_THROW(EndHeldSession(flags, link, state), DriverLinkError) << "the driver is gone";
    EXPECT_FALSE(flags.sessionHeld);
    EXPECT_TRUE(state.sessionKey.isEmpty());
}

TEST_F(SessionWorkersTest, ResultPollRunsUntilStopped) {
    DriverLink link(Endpoint());
    OpenSessionWithCheckedCode(link);
    StartResultPollWorker(flags, state.sessionKey, Options());
    ASSERT_TRUE(Eventually([&] { return CountOf("GetMarkingCodeCheckResult") >= 3; }));
    // The poll worker is still running when three polls have been counted; it stops only when
    // asked.
    EXPECT_FALSE(flags.checkWorkerFinished.IsSet());
    ASSERT_TRUE(StopResultPollWorker(flags));
    const std::size_t polls = CountOf("GetMarkingCodeCheckResult");

    SendPreparedFull(link, state, request::AcceptMarkingCode(state.sessionKey));
    EXPECT_EQ(state.lastResult, 0);
    // After the stop, the main thread's accept is not followed by any further poll.
    EXPECT_EQ(CountOf("GetMarkingCodeCheckResult"), polls);
    EXPECT_EQ(Commands().back(), "AcceptMarkingCode");
}

TEST_F(SessionWorkersTest, OpeningWorkerHandsBackInTheMainThread) {
    struct Case {
        const char* name;
        json faults;
        QString port;
        QString speed;
        bool driverRunning;
        int readTimeoutMs;
        int result;
        bool answered;
    };
    // In the refusal case the driver answers, so lastResult stays 0 and the answer is kept; the
    // refusal shows only in the answer's own result field, tested further down. In the late case
    // the 1500 ms delay is longer than the 300 ms read time-out, so nothing is read in time.
    const Case cases[] = {
        {"opens", json::array(), "COM3", "115200", true, 5000, 0, true},
        {"driver refuses",
         json::array(
             {{{"command", "OpenSession"}, {"result", 16}, {"description", "Нет связи"}, {"times", 1}}}),
         "com3", "115200", true, 5000, 0, true},
        {"register not configured", json::array(), "", "115200", true, 5000, 1, false},
        {"driver not running", json::array(), "com3", "115200", false, 5000, kResultNoAnswer, false},
        {"answer too late",
         json::array({{{"command", "OpenSession"}, {"action", "delay"}, {"delayMs", 1500}, {"times", 1}}}),
         "com3", "115200", true, 300, kResultNoAnswer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(c.faults);
        // Requests from earlier cases stay recorded, so their count is kept to slice them off
        // below.
        const std::size_t earlier = sim.Requests().size(); // the state folder outlives restarts
        const WorkerOptions options = Options(c.readTimeoutMs);
        if (!c.driverRunning) {
            sim.Stop();
        }
        // -1 and "stale" act as sentinels: any other value proves the worker's hand-back reached
        // the state.
        state = LinkState{};
        state.registerPortName = c.port;
        state.registerBaudRate = c.speed;
        state.lastResult = -1;
        state.lastAnswer = "stale";
        StartOpenSessionWorker(state, flags, {}, options);
        EXPECT_EQ(state.lastResult, -1) << "nothing is written outside the main thread's event loop";
        // The opening worker reports its end through the same flag the result poll uses.
        ASSERT_TRUE(platform::WaitFor(flags.checkWorkerFinished, 10000));
        EXPECT_EQ(state.lastResult, c.result);
        // For the unanswered cases the stale answer must have been replaced by an empty one.
        EXPECT_EQ(!state.lastAnswer.isEmpty(), c.answered) << state.lastAnswer.toStdString();
        if (!c.driverRunning) {
            // With the simulator stopped there is nothing to read back.
            continue;
        }
        const std::vector<ordered_json> all = Received();
        const std::vector<ordered_json> received(all.begin() + static_cast<std::ptrdiff_t>(earlier),
                                                 all.end());
        if (c.port.isEmpty()) {
            EXPECT_TRUE(received.empty());
            continue;
        }
        ASSERT_FALSE(received.empty());
        // The first case is configured as "COM3" but is sent in lower case; the speed is
        // configured as text but is sent as a number.
        EXPECT_EQ(received.front()["portName"], "com3");
        EXPECT_EQ(received.front()["baudRate"], 115200);
        // Only a session that truly opened, with result 0 both in lastResult and inside the
        // answer, must carry a key and be closed. The refusal case skips this.
        if (c.result == 0 && shared::GetJsonValue("result", state.lastAnswer) == "0") {
            EXPECT_FALSE(shared::GetJsonValue("sessionKey", state.lastAnswer).isEmpty());
            // Frees the port straight from the simulator so the next case starts without a
            // session.
            sim.Exchange({{"command", "ClosePorts"}});
        }
        EXPECT_TRUE(Eventually([&] { return PortIsFree(); })) << "no session left open";
    }
}

} // namespace
} // namespace orkal::testing
