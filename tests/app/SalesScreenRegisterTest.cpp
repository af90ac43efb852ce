// The register commands of a real sales screen against the real driver simulator: the
// connection at the first show, the connection dialog, the shift and the driver information.
#include "SalesScreenFixture.h"
#include "emulators/DriverSimulator.h"
#include "register/RegisterCore.h"
#include "register/uConnectKKT.h"
#include "support/PollUntil.h"

#include <QComboBox>
#include <QTest>

using namespace orkal;
using orkal::platform::MessageButton;
using orkal::testing::ScriptedResponder;

namespace {

class SalesScreenRegister : public orkal::testing::SalesScreenFixture {
protected:
    void SetUp() override {
        SalesScreenFixture::SetUp();
        // The simulator has to be running before Port() is read for the endpoint.
        sim.Start();
        registerCore =
            std::make_unique<kkt::RegisterCore>(kkt::DriverEndpoint{"127.0.0.1", sim.Port(), 2000, 5000});
        env.registerCore = registerCore.get();
        // Tests may replace this before showing the screen, as the dialog-failure test does.
        env.driverServiceExists = [] { return true; };
        // The shift-open document carries this name and INN in tags 1021 and 1203.
        sale::CurrentCashier cashier;
        cashier.name = "Зайцева Н.В.";
        cashier.inn = "123456789012";
        core.state.SetCashier(cashier);
    }

    // This is only valid after ShowScreen, because screen is null until then.
    QString Label() const { return screen->View().lblKKT->text(); }

    // Answers the connection dialog with this port and speed and presses "ПОДКЛЮЧИТЬСЯ".
    void ConnectThroughTheDialog(const QString& port) {
        // The answer is registered before the trigger because the dialog appears inside that
        // trigger call.
        door.ExpectDialog([port](QDialog& d) {
            auto& dialog = dynamic_cast<kkt::TfmConnectKKT&>(d);
            EXPECT_EQ(dialog.windowTitle(), "Параметры подключения");
            // If the port is not offered, findText returns -1, the selection clears and the next
            // check fails.
            dialog.cmbPort->setCurrentIndex(dialog.cmbPort->findText(port));
            EXPECT_EQ(dialog.cmbPort->currentText(), port) << "the port is offered";
            dialog.cmbBaudRate->setCurrentText("115200");
            dialog.btnConnect->click();
            return dialog.result();
        });
        screen->View().M_KKT_ON->trigger();
    }

    orkal::testing::SimulatorProcess sim;
    std::unique_ptr<kkt::RegisterCore> registerCore;
    ScriptedResponder door;
};

// With a stored port and a running driver service, the first show starts a worker that connects.
// Until the worker finishes, the label reads "подключаюсь..." and the register menu is disabled.
TEST_F(SalesScreenRegister, AtTheFirstShowTheWorkerFindsTheRegisterAndGivesTheMenusBack) {
    SetOptions({{"Port", "com3"}});
    env.driverServiceRunning = [] { return true; };
    auto& s = ShowScreen();
    EXPECT_EQ(Label(), "подключаюсь...");
    EXPECT_FALSE(s.View().M_KKT->menuAction()->isEnabled()) << "no register command while the worker runs";
    // The events are processed here so that the worker's result can reach the label, for up to 30
    // seconds.
    EXPECT_TRUE(orkal::testing::PollUntil(
        [&] {
            QCoreApplication::processEvents();
            return Label() == "Меркурий-185Ф  № 00106712345678";
        },
        std::chrono::seconds(30)))
        << Label().toStdString();
    EXPECT_TRUE(s.View().M_KKT->menuAction()->isEnabled());
    EXPECT_EQ(registerCore->state.registerPortName, "com3");
    // Only the port was stored, so the speed here is the one the connection settled on.
    EXPECT_EQ(registerCore->state.registerBaudRate, "115200");
    EXPECT_TRUE(registerCore->state.registerConnected);
}

TEST_F(SalesScreenRegister, TheDialogConnectsThenTheShiftOpensPrintsXAndClosesInTheCashiersName) {
    // No Port option is stored here, so the first show does not connect and the dialog has to.
    auto& s = ShowScreen();
    ConnectThroughTheDialog("COM3");
    EXPECT_EQ(Label(), "Меркурий-185Ф  № 00106712345678");
    EXPECT_TRUE(registerCore->state.registerConnected);
    EXPECT_TRUE(registerCore->state.sessionKey.isEmpty());

    s.View().M_OpenSession->trigger();
    s.View().X1->trigger();
    s.View().Z1->trigger();
    EXPECT_TRUE(door.Boxes().empty());
    const auto journal = sim.Journal();
    // The X report leaves no journal entry; it shows only on the tape checked below.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0]["doc"], "shiftOpen");
    EXPECT_EQ(journal[0]["tags"]["1021"], "Зайцева Н.В.");
    EXPECT_EQ(journal[0]["tags"]["1203"], "123456789012");
    EXPECT_EQ(journal[1]["doc"], "shiftClose");
    EXPECT_NE(sim.Tape().find("X-ОТЧЕТ"), std::string::npos);
}

TEST_F(SalesScreenRegister, ADialogFailureKeepsItOpenAndTheMissingDriverIsNamed) {
    auto& s = ShowScreen();
    door.ExpectMessage(MessageButton::Ok);
    door.ExpectDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<kkt::TfmConnectKKT&>(d);
        // Stopping the simulator makes the click fail while the dialog is still open, which raises
        // the expected message box.
        sim.Stop();
        dialog.btnConnect->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays for another try";
        return int(QDialog::Rejected);
    });
    s.View().M_KKT_ON->trigger();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].text, "Не могу соединиться с драйвером     ");

    env.driverServiceExists = [] { return false; };
    // Clearing the screen first means the new screen's connection attempt sees driverServiceExists
    // returning false.
    screen.reset();
    auto& again = ShowScreen();
    door.ExpectMessage(MessageButton::Ok);
    again.View().M_KKT_ON->trigger();
    // back() is used because Boxes() still holds the first test message.
    EXPECT_EQ(door.Boxes().back().text, "Не обнаружен драйвер ККТ     ");
}

TEST_F(SalesScreenRegister, DriverInformationNamesBothVersions) {
    auto& s = ShowScreen();
    door.ExpectMessage(MessageButton::Ok);
    s.View().MDriverInfo->trigger();
    ASSERT_EQ(door.Boxes().size(), 1u);
    EXPECT_EQ(door.Boxes()[0].caption, "Информация о драйвере");
    EXPECT_TRUE(door.Boxes()[0].text.startsWith("Версия драйвера: ")) << door.Boxes()[0].text.toStdString();
    // The two version lines are separated by CR LF.
    EXPECT_TRUE(door.Boxes()[0].text.contains("\r\nВерсия протокола: "));
}

} // namespace
