// Opening and closing the shift and the X-report against the real driver simulator.
#include "register/ShiftOperations.h"

#include "RecordingScreen.h"
#include "emulators/SimulatorFixture.h"
#include "register/HeldSessionFlags.h"

using namespace orkal;
using orkal::testing::json;
using orkal::testing::RecordingScreen;

namespace {

class ShiftOperations : public orkal::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        // A fresh link to the simulator on loopback, with both endpoint values at 2000.
        link = std::make_unique<kkt::DriverLink>(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 2000});
        // A port, a speed and the connected mark make up a configured register. The test that
        // clears the speed shows nothing is sent without one.
        state.registerPortName = "COM3";
        state.registerBaudRate = "115200";
        state.registerConnected = true;
    }
    kkt::ShiftContext Context() {
        // The clock lambda reads the field now through this at each call, so moving now after the
        // context is built still changes what later operations see.
        return {*link, state, screen, held, {}, [this] { return now; }};
    }

    // The register's port is free again: nothing left a session open.
    void ExpectNoSessionLeft() {
        EXPECT_TRUE(state.sessionKey.isEmpty());
        // Opening a new session succeeds only if the port is free; closing it again right away
        // leaves the next step a clean start.
        const std::string key = sim.OpenSession();
        sim.Exchange(orkal::testing::Request(key, "CloseSession"));
    }

    std::unique_ptr<kkt::DriverLink> link;
    kkt::LinkState state;
    RecordingScreen screen;
    // Stands in when no marking check holds a session; the held-session test builds its context
    // with HeldSessionFlags instead.
    kkt::NoHeldSession held;
    // Fixed when the fixture is built; the clock test moves it to change the difference the
    // operations see.
    QDateTime now = QDateTime::currentDateTime();
};

TEST_F(ShiftOperations, TheShiftOpensAndClosesInTheCashiersNameAndTheXReportPrints) {
    auto c = Context();
    EXPECT_TRUE(kkt::OpenShift(c, {"Зайцева Н.В.", "123456789012"}));
    EXPECT_TRUE(screen.Errors().isEmpty()) << screen.events.join("\n").toStdString();
    ExpectNoSessionLeft();

    EXPECT_TRUE(kkt::PrintXReport(c));
    EXPECT_TRUE(screen.Errors().isEmpty()) << screen.events.join("\n").toStdString();
    ExpectNoSessionLeft();

    EXPECT_TRUE(kkt::CloseShift(c, {"Петров П.П.", ""}));
    EXPECT_TRUE(screen.Errors().isEmpty()) << screen.events.join("\n").toStdString();
    ExpectNoSessionLeft();

    const auto journal = sim.Journal();
    // Only the shift opening and closing reach the journal; the X-report shows up on the tape
    // instead.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0]["doc"], "shiftOpen");
    EXPECT_EQ(journal[0]["tags"]["1021"], "Зайцева Н.В.");
    EXPECT_EQ(journal[0]["tags"]["1203"], "123456789012");
    EXPECT_EQ(journal[1]["doc"], "shiftClose");
    EXPECT_EQ(journal[1]["tags"]["1021"], "Петров П.П.");
    EXPECT_FALSE(journal[1]["tags"].contains("1203")) << "an empty taxpayer number is not sent";
    EXPECT_NE(sim.Tape().find("X-ОТЧЕТ"), std::string::npos);
    EXPECT_TRUE(screen.events.contains("progress:Открытие смены|Устанавливаю соединение с ККТ... Ждите..."));
    EXPECT_TRUE(screen.events.contains("text:Выполняю печать Х-отчета. Ждите..."));
    EXPECT_FALSE(screen.errorWhileProgressShown);
}

TEST_F(ShiftOperations, NothingIsSentForTheServiceAccountOrAnUnconfiguredRegister) {
    auto c = Context();
    // Three names times open and close gives the six invalid-cashier messages below. The name with
    // a leading space is refused too, and so is a name of spaces only.
    for (const QString name : {"ZEPTO", " ZEPTO", "  "}) {
        kkt::OpenShift(c, {name, ""});
        kkt::CloseShift(c, {name, ""});
    }
    EXPECT_EQ(screen.Errors(), QStringList(6, kkt::kInvalidCashierText));

    screen.events.clear();
    // Without a speed the register counts as unconfigured: open and close stop without a message,
    // while the X-report says it is not connected.
    state.registerBaudRate.clear();
    kkt::OpenShift(c, {"Кассир", ""});
    kkt::CloseShift(c, {"Кассир", ""});
    EXPECT_TRUE(screen.events.isEmpty()) << "open and close stop silently";
    kkt::PrintXReport(c);
    EXPECT_EQ(screen.Errors(), QStringList{kkt::kRegisterNotConnectedText});
    EXPECT_TRUE(sim.Journal().empty());
}

TEST_F(ShiftOperations, ARegisterClockElevenMinutesAheadAsksAndOpensASecondSession) {
    // 11.5 minutes: the register's clock has whole seconds, ours has fractions.
    sim.Restart({.config = "", .args = {"--clock-offset", "690"}});
    // The restarted simulator may listen on another port, so the link is rebuilt.
    link = std::make_unique<kkt::DriverLink>(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 2000});
    auto c = Context();
    // No answer is queued on the screen, so the clock question gets No, and the shift is neither
    // opened nor left with a session.
    kkt::OpenShift(c, {"Кассир", ""}); // answered No
    EXPECT_TRUE(screen.events.contains(QString("ask:") + kkt::kClockDifferenceQuestion))
        << screen.events.join("\n").toStdString();
    EXPECT_TRUE(sim.Journal().empty());
    ExpectNoSessionLeft();

    // With Yes queued the opening goes on, and its progress text changes to the operation step.
    screen.answers.push_back(true);
    kkt::OpenShift(c, {"Кассир", ""});
    ASSERT_EQ(sim.Journal().size(), 1u);
    EXPECT_TRUE(screen.events.contains("progress:Открытие смены|Выполняю операцию. Ждите..."));
    ExpectNoSessionLeft();

    // Ten minutes and 58 to 59 seconds still count as ten.
    now = QDateTime::currentDateTime().addSecs(690 - 659);
    screen.events.clear();
    kkt::CloseShift(c, {"Кассир", ""});
    EXPECT_FALSE(screen.events.join("\n").contains("ask:"));
}

TEST(ShiftClock, WholeMinutesEitherWay) {
    const QDateTime t(QDate(2026, 12, 13), QTime(10, 0, 0));
    // Whole minutes are truncated: 659 s gives 10 and 660 s gives 11, whichever time comes first.
    EXPECT_EQ(kkt::WholeMinutesApart(t, t.addSecs(659)), 10);
    EXPECT_EQ(kkt::WholeMinutesApart(t, t.addSecs(660)), 11);
    EXPECT_EQ(kkt::WholeMinutesApart(t.addSecs(659), t), 10);
}

struct Fault {
    const char* what;
    const char* config; // simulator faults
    const char* errorStart;
    // True when the failure should clear registerConnected. Only the OpenSession failures set it.
    bool markedNotConnected;
};

class ShiftFaults : public ShiftOperations, public ::testing::WithParamInterface<Fault> {
protected:
    // Each parameter starts the simulator with its own fault configuration in place of the plain
    // launch.
    orkal::testing::SimulatorProcess::Launch Launch() override {
        return {.config = GetParam().config, .args = {}};
    }
};

TEST_P(ShiftFaults, EndWithTheMessageAndNoSessionLeftOpen) {
    auto c = Context();
    EXPECT_FALSE(kkt::OpenShift(c, {"Кассир", ""})) << "a failure is never reported as done";
    const QStringList errors = screen.Errors();
    ASSERT_EQ(errors.size(), 1) << screen.events.join("\n").toStdString();
    // A prefix match is used, so the last case, with an empty start, accepts any message as long
    // as exactly one is shown.
    EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(GetParam().errorStart))) << errors[0].toStdString();
    EXPECT_FALSE(screen.errorWhileProgressShown);
    EXPECT_EQ(state.registerConnected, !GetParam().markedNotConnected);
    // Restarting clears the fault, so the session check below can open a session at all.
    sim.Restart(); // without the fault
    ExpectNoSessionLeft();
}

// Test names use the index, since the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Driver, ShiftFaults,
    ::testing::Values(
        Fault{
            "OpenSession refused with a Cyrillic description",
            R"({"faults":[{"command":"OpenSession","action":"error","result":5,"description":"Порт занят"}]})",
            "При выполнении операции ''Открытие смены '' произошла ошибка.     \r\nОтвет сервера: \r\n "
            "Ошибка 5. Порт занят",
            true},
        Fault{"OpenSession answered after the time-out",
              R"({"faults":[{"command":"OpenSession","action":"delay","delayMs":3000}]})",
              "При выполнении операции ''Открытие смены '' произошла ошибка.     \r\nОтвет сервера: \r\n "
              "Ошибка 11000. Истекло время",
              true},
        Fault{"OpenSession answer without result",
              R"({"faults":[{"command":"OpenSession","action":"noResult"}]})",
              "При выполнении операции ''Открытие смены '' произошла ошибка.     \r\nОтвет сервера: \r\n "
              "Ошибка 11001. ",
              true},
        Fault{
            "GetCommonInfo refused",
            R"({"faults":[{"command":"GetCommonInfo","action":"error","result":3,"description":"Нет связи с ФН"}]})",
            "При запросе информации из ККТ произошла ошибка.     \r\nОтвет драйвера: \r\n Ошибка 3. Нет "
            "связи с ФН     ",
            false},
        Fault{
            "OpenShift refused",
            R"({"faults":[{"command":"OpenShift","action":"error","result":12,"description":"Смена превысила 24 часа"}]})",
            "При выполнении операции ''Открытие смены'' произошла ошибка.     \r\n\r\nОтвет "
            "драйвера:\r\nОшибка 12. Смена превысила 24 часа     ",
            false},
        Fault{"OpenShift answered with no JSON", R"({"faults":[{"command":"OpenShift","action":"notJson"}]})",
              "При выполнении операции ''Открытие смены'' произошла ошибка.     \r\n\r\nОтвет "
              "драйвера:\r\nОшибка 11001. ",
              false},
        Fault{"connection closed at OpenShift", R"({"faults":[{"command":"OpenShift","action":"close"}]})",
              "", false}),
    [](const ::testing::TestParamInfo<Fault>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ShiftOperations, NoDriverGivesTheConnectionFailureAndTheWindowGoesOn) {
    sim.Stop();
    auto c = Context();
    kkt::OpenShift(c, {"Кассир", ""});
    kkt::PrintXReport(c);
    // Each of the two operations shows exactly one connection error, and neither error comes while
    // a progress window is still shown.
    ASSERT_EQ(screen.Errors().size(), 2) << screen.events.join("\n").toStdString();
    EXPECT_FALSE(screen.errorWhileProgressShown);
}

} // namespace

namespace {

// A marking-code check holds a session: the Z- and X-reports take it over instead of opening one,
// and give it back to a new hold worker afterwards.
TEST_F(ShiftOperations, AHeldSessionIsTakenOverAndGivenBackByTheReports) {
    // Request recording is switched on so the OpenSession requests can be counted below.
    sim.Restart({.config = "", .args = {"--record-requests"}});
    link = std::make_unique<kkt::DriverLink>(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 2000});
    kkt::SessionFlags flags;
    // Endpoint first, then the two 50 ms intervals.
    const kkt::WorkerOptions options{link->Endpoint(), 50, 50};
    // Ties the flags, the state and the worker options together for the reports, in place of
    // NoHeldSession.
    kkt::HeldSessionFlags heldSession(flags, state, options);
    kkt::SendOpenSession(*link, state, "com3", "115200", {});
    ASSERT_EQ(state.lastResult, 0);
    // The shift is opened on a connection of its own inside the held session, so that CloseShift
    // below has a shift to close.
    ASSERT_EQ(kkt::AnswerResult(
                  link->ExchangeOnNewConnection(kkt::request::OpenShift(state.sessionKey, "Кассир", ""))),
              0);
    flags.sessionHeld = true;
    kkt::StartSessionHoldWorker(flags, state.sessionKey, options);
    // Kept so the test can show afterwards that the reports went on with this same session key.
    const QString heldKey = state.sessionKey;

    kkt::ShiftContext c{*link, state, screen, heldSession, {}, [this] { return now; }};
    kkt::PrintXReport(c);
    kkt::CloseShift(c, {"Кассир", ""});
    EXPECT_TRUE(screen.Errors().isEmpty()) << screen.events.join("\n").toStdString();
    EXPECT_TRUE(flags.sessionHeld) << "the session is still held";
    EXPECT_EQ(state.sessionKey, heldKey);
    EXPECT_FALSE(flags.holdFinished.IsSet()) << "a hold worker runs again";

    int opened = 0;
    for (const std::string& body : sim.Requests())
        opened += json::parse(body)["command"] == "OpenSession";
    // Exactly one OpenSession reached the simulator, so neither report opened a session of its
    // own.
    EXPECT_EQ(opened, 1) << "only the marking check's own session";
    EXPECT_EQ(sim.Journal().back()["doc"], "shiftClose");
    EXPECT_NE(sim.Tape().find("X-ОТЧЕТ"), std::string::npos);

    // The hold ends only here, after which the port must be free.
    kkt::EndHeldSession(flags, *link, state);
    ExpectNoSessionLeft();
}

} // namespace
