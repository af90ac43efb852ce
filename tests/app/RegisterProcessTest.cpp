// The real workstation and the real register driver: what the cashier sees of the register.
#include "RunningWorkstation.h"
#include "db/OptionNames.h"
#include "emulators/DriverSimulator.h"
#include "support/PollUntil.h"

using orkal::testing::RunningWorkstation;
using orkal::testing::SimulatorProcess;

namespace {

constexpr auto kLogDeadline = std::chrono::seconds(60);

void PrepareShop(RunningWorkstation& ws) {
    ws.PrepareDatabase([](orkal::db::TDataModule1& module) {
        orkal::db::SaveUser(module.Main(), 0, {"Зайцева Н.В.", "", "Кассир", "", "кассир"}, "Kl7x");
        ASSERT_TRUE(module.SetOption(orkal::db::option::kPort, "COM3"));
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
