// The real workstation and the real register driver: what the cashier sees of the register.
#include "RunningWorkstation.h"
#include "db/OptionNames.h"
#include "emulators/DriverSimulator.h"
#include "support/PollUntil.h"

#include <QFile>
#include <QSettings>

using orkal::testing::RunningWorkstation;
using orkal::testing::SimulatorProcess;

namespace {

constexpr auto kLogDeadline = std::chrono::seconds(60);

void PrepareShop(RunningWorkstation& ws, const QString& rights = "кассир") {
    ws.PrepareDatabase([&](orkal::db::TDataModule1& module) {
        orkal::db::SaveUser(module.Main(), 0, {"Зайцева Н.В.", "", "Кассир", "", rights}, "Kl7x");
        ASSERT_TRUE(module.SetOption(orkal::db::option::kPort, "COM3"));
        ASSERT_TRUE(module.SetOption(orkal::db::option::kBaudRate, "115200"));
    });
}

} // namespace

TEST(RegisterProcess, AtStartTheSalesScreenFindsTheRegisterAndNamesItsModelAndNumber) {
    SimulatorProcess sim;
    sim.Start();
    RunningWorkstation ws(sim.Port(), true);
    PrepareShop(ws);
    ws.Start();
    ASSERT_FALSE(ws.SignInFirstCashier("Kl7x").isEmpty());

    EXPECT_TRUE(orkal::testing::PollUntil(
        [&] { return ws.DayLog().contains("ККТ: Меркурий-185Ф  № 00106712345678"); }, kLogDeadline))
        << ws.DayLog().toStdString();
    EXPECT_TRUE(ws.DayLog().contains("ККТ: подключаюсь..."));
    // The session it opened to ask is closed again: the port is free for the next one.
    EXPECT_FALSE(sim.OpenSession().empty());
    EXPECT_TRUE(ws.StopBySignal());
}

TEST(RegisterProcess, WithoutTheDriverNoConnectionIsTriedAndTheSalesScreenWorks) {
    SimulatorProcess sim;
    sim.Start();
    const quint16 port = sim.Port();
    sim.Stop();
    RunningWorkstation ws(port);
    PrepareShop(ws);
    ws.Start();
    const QString screen = ws.SignInFirstCashier("Kl7x");
    ASSERT_FALSE(screen.isEmpty());
    // The first show has run: a driver that does not answer is not even asked.
    EXPECT_TRUE(ws.DayLog().contains("Вход в программу: Зайцева Н.В."));
    EXPECT_FALSE(ws.DayLog().contains("ККТ:")) << ws.DayLog().toStdString();
    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Key("Pause"));
    EXPECT_FALSE(ws.display.WaitForWindow("^РАБОЧЕЕ МЕСТО ЗАБЛОКИРОВАНО$", 10000).isEmpty())
        << "the screen answers keys";
    EXPECT_TRUE(ws.StopBySignal());
}

TEST(RegisterProcess, ADriverThatComesLaterIsConnectedThroughTheConnectionDialog) {
    SimulatorProcess sim;
    sim.Start();
    const quint16 port = sim.Port();
    sim.Stop();
    // The driver program is not there at start: nothing is tried, the register is not connected.
    RunningWorkstation ws(port);
    const QString driver = ws.data.File("driver");
    {
        QSettings conf(ws.data.File("orkal.conf"), QSettings::IniFormat);
        conf.setValue("Driver/Program", driver);
    }
    PrepareShop(ws, "админ");
    ws.Start();
    const QString screen = ws.SignInFirstCashier("Kl7x");
    ASSERT_FALSE(screen.isEmpty());
    EXPECT_FALSE(ws.DayLog().contains("ККТ:"));

    // The driver is installed and runs.
    ASSERT_TRUE(QFile::link(qEnvironmentVariable("ORKAL_BIN_DIR") + "/vt_inecrman", driver));
    sim.Start({.config = "", .args = {"--port", std::to_string(port)}});
    ASSERT_EQ(sim.Port(), port);

    // "   ККТ   " → "Подключение ККТ" from the keyboard, then "ПОДКЛЮЧИТЬСЯ" with the stored port and speed.
    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Key("alt"));
    ASSERT_TRUE(ws.display.Key("Right"));
    ASSERT_TRUE(ws.display.Key("Right"));
    ASSERT_TRUE(ws.display.Key("Down"));
    ASSERT_TRUE(ws.display.Key("Return"));
    const QString dialog = ws.display.WaitForWindow("^Параметры подключения$", 10000);
    ASSERT_FALSE(dialog.isEmpty()) << "the connection dialog did not open";
    ASSERT_TRUE(ws.display.Focus(dialog));
    ASSERT_TRUE(ws.display.Key("Return"));
    EXPECT_TRUE(ws.display.WaitForNoWindow("^Параметры подключения$", 10000)) << "the dialog stays open";
    EXPECT_TRUE(orkal::testing::PollUntil(
        [&] { return ws.DayLog().contains("ККТ: Меркурий-185Ф  № 00106712345678"); }, kLogDeadline))
        << ws.DayLog().toStdString();
    EXPECT_FALSE(sim.OpenSession().empty()) << "the dialog left no session open";
    EXPECT_TRUE(ws.StopBySignal());
}
