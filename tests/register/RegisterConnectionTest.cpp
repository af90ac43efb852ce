// Finding the register: the connection worker's exchanges at start and the connection dialog.
#include "register/RegisterConnection.h"

#include "RecordingScreen.h"
#include "emulators/SimulatorFixture.h"

using namespace orkal;
using orkal::testing::json;
using orkal::testing::RecordingScreen;
using Outcome = kkt::StartConnection::Outcome;

namespace {

// Each test gets a fresh link state and a screen that records what the connection code would have
// shown.
class RegisterConnection : public orkal::testing::SimulatorTest {
protected:
    // Every call builds a new link to the simulator's current port, which is needed after the
    // simulator restarts.
    kkt::DriverLink Link() {
        return kkt::DriverLink(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 2000});
    }

    // The register's port is free again: nothing left a session open.
    void ExpectPortFree() {
        const std::string key = sim.OpenSession();
        // The check closes its own session again, so it does not itself leave the port busy for
        // the next step.
        sim.Exchange(orkal::testing::Request(key, "CloseSession"));
    }

    kkt::LinkState state;
    RecordingScreen screen;
};

// The lower-case port "com3" stored earlier is used as given. The register date is expected to be
// today.
TEST_F(RegisterConnection, AtStartTheRegisterIsFoundByThePortAsStoredAndTheSpeedIsTheDriversOwn) {
    kkt::DriverLink link = Link();
    const kkt::StartConnection found = kkt::ConnectAtStart(link, "com3", {});
    ASSERT_EQ(found.outcome, Outcome::Connected);
    EXPECT_EQ(found.model, "Меркурий-185Ф");
    EXPECT_EQ(found.kktNum, "00106712345678");
    EXPECT_EQ(found.registerDate, QDate::currentDate());
    ExpectPortFree();

    // A stored speed of 9600 is set beforehand so the test can show that applying the result
    // replaces it with the driver's 115200.
    state.registerBaudRate = "9600";
    kkt::ApplyStartConnection(found, "com3", state, screen);
    EXPECT_EQ(screen.events, QStringList{"label:Меркурий-185Ф  № 00106712345678"});
    EXPECT_EQ(state.registerPortName, "com3");
    EXPECT_EQ(state.registerBaudRate, "115200");
    EXPECT_TRUE(state.registerConnected);
    // A start connection leaves no session key behind.
    EXPECT_TRUE(state.sessionKey.isEmpty());
}

TEST_F(RegisterConnection, AtStartARefusalSaysNotConnectedAndSilenceKeepsConnecting) {
    kkt::DriverLink link = Link();
    // No register answers on COM7, so the driver's refusal comes back as Refused, not NoAnswer.
    const kkt::StartConnection wrongPort = kkt::ConnectAtStart(link, "COM7", {});
    EXPECT_EQ(wrongPort.outcome, Outcome::Refused);
    state.registerPortName = "COM3";
    state.registerBaudRate = "115200";
    state.registerConnected = true;
    // A refusal overwrites the connected state set just before: the port is cleared and the label
    // says not connected.
    kkt::ApplyStartConnection(wrongPort, "COM7", state, screen);
    EXPECT_EQ(screen.events, QStringList{"label:не подключена"});
    EXPECT_FALSE(state.registerConnected);
    EXPECT_TRUE(state.registerPortName.isEmpty());
    ExpectPortFree();

    // This fault makes GetCommonInfo answer with an error result, which also counts as a refusal
    // at start.
    sim.Restart(
        {.config =
             R"({"faults":[{"command":"GetCommonInfo","action":"error","result":3,"description":"Нет связи"}]})",
         .args = {}});
    kkt::DriverLink again = Link();
    EXPECT_EQ(kkt::ConnectAtStart(again, "com3", {}).outcome, Outcome::Refused);
    // The restart drops the fault before the port check.
    sim.Restart();
    ExpectPortFree();

    // With the simulator stopped nothing answers, which gives NoAnswer, and applying it changes
    // neither the state nor the label.
    sim.Stop();
    kkt::DriverLink none = Link();
    const kkt::StartConnection silent = kkt::ConnectAtStart(none, "com3", {});
    EXPECT_EQ(silent.outcome, Outcome::NoAnswer);
    screen.events.clear();
    kkt::ApplyStartConnection(silent, "com3", state, screen);
    EXPECT_TRUE(screen.events.isEmpty()) << "the label keeps saying it is connecting";
}

TEST_F(RegisterConnection, TheDialogConnectsWithThePortAndSpeedChosen) {
    kkt::DriverLink link = Link();
    ASSERT_TRUE(kkt::ConnectFromDialog(link, state, screen, "COM3", "115200", {}));
    EXPECT_EQ(state.registerPortName, "COM3");
    EXPECT_EQ(state.registerBaudRate, "115200");
    EXPECT_TRUE(state.registerConnected);
    EXPECT_TRUE(screen.events.contains("label:Меркурий-185Ф  № 00106712345678"));
    // The progress window opens before anything else and closes as the last event.
    EXPECT_EQ(screen.events.first(), "progress:Подключение ККТ|Соединяюсь с драйвером....");
    EXPECT_EQ(screen.events.last(), "close");
    // This closes what the dialog connection opened, so the port check that follows can pass.
    kkt::EndDialogConnection(link, state);
    ExpectPortFree();
}

TEST_F(RegisterConnection, TheDialogUsesASessionKeyAlreadySetInsteadOfOpeningOne) {
    // The simulator records every request body so the test can inspect the order of commands.
    sim.Restart({.config = "", .args = {"--record-requests"}});
    const std::string key = sim.OpenSession();
    state.sessionKey = QString::fromStdString(key);
    kkt::DriverLink link = Link();
    kkt::ConnectFromDialog(link, state, screen, "COM3", "115200", {});
    std::vector<json> sent;
    for (const std::string& body : sim.Requests())
        sent.push_back(json::parse(body));
    // Three requests is the minimum: the test's own OpenSession, then ClosePorts, then
    // GetCommonInfo under the given key.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0]["command"], "OpenSession"); // the test's own
    EXPECT_EQ(sent[1]["command"], "ClosePorts");
    EXPECT_EQ(sent[2]["command"], "GetCommonInfo");
    EXPECT_EQ(sent[2]["sessionKey"], key);
    // Starting at 1 skips the test's own OpenSession.
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_NE(sent[i]["command"], "OpenSession") << "no session of its own";
    EXPECT_TRUE(state.registerPortName.isEmpty()) << "the port is only taken from a session it opened";
    ExpectPortFree();
}

TEST_F(RegisterConnection, TheDialogStaysOpenOnEveryFailure) {
    state.registerPortName = "COM3";
    state.registerBaudRate = "115200";
    state.registerConnected = true;
    kkt::DriverLink link = Link();
    // The wrong port and speed are refused. The state set beforehand is dropped and the label is
    // emptied.
    EXPECT_FALSE(kkt::ConnectFromDialog(link, state, screen, "COM9", "9600", {}));
    ASSERT_EQ(screen.Errors().size(), 1);
    // The error text starts with a fixed lead-in followed by the driver's answer, and only this
    // prefix is checked.
    EXPECT_TRUE(screen.Errors()[0].startsWith(
        "Не получилось подключить ККТ.        \r\nОтвет драйвера: \r\nОшибка "));
    EXPECT_TRUE(screen.events.contains("label:"));
    EXPECT_FALSE(state.registerConnected);
    EXPECT_FALSE(screen.errorWhileProgressShown);
    ExpectPortFree();

    sim.Stop();
    screen.events.clear();
    kkt::DriverLink none = Link();
    EXPECT_FALSE(kkt::ConnectFromDialog(none, state, screen, "COM3", "115200", {}));
    // The message is compared whole, trailing blanks included.
    EXPECT_EQ(screen.Errors(), QStringList{"Не могу соединиться с драйвером     "});
    EXPECT_FALSE(screen.errorWhileProgressShown);
}

} // namespace
