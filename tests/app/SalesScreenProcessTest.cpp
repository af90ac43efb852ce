// The real workstation on a virtual X display, driven by the keys a cashier presses.
#include "RunningWorkstation.h"

using orkal::testing::RunningWorkstation;

namespace {

const QString kLockBanner = "^РАБОЧЕЕ МЕСТО ЗАБЛОКИРОВАНО$";

} // namespace

TEST(SalesScreenProcess, ACashierLogsInPauseLocksTheCardScannedUnlocksAndAStopSignalEndsTheProgram) {
    RunningWorkstation ws;
    int cashierId = 0;
    // A shop upgraded from an old version: its cashier's password is still plain text.
    ws.PrepareDatabase([&](orkal::db::TDataModule1& module) {
        cashierId = orkal::db::SaveUser(module.Main(), 0,
                                        {"Иванова Анна", "", "Продавец", "2000000012345", "кассир"}, "Kl7x");
    });
    ws.Start();
    const QString screen = ws.SignInFirstCashier("Kl7x");
    ASSERT_FALSE(screen.isEmpty());
    EXPECT_TRUE(ws.display.WaitForNoWindow(orkal::testing::kLoginWindow, 10000))
        << "the login window stays up";
    EXPECT_TRUE(ws.display.VisibleWindows(kLockBanner).isEmpty());

    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Key("Pause"));
    EXPECT_FALSE(ws.display.WaitForWindow(kLockBanner, 10000).isEmpty())
        << "Pause did not lock the workplace";

    // The cashier's card, typed as a scanner types it: characters 5 ms apart, then its carriage
    // return (the Return key).
    ASSERT_TRUE(ws.display.Focus(screen));
    ASSERT_TRUE(ws.display.Type("2000000012345\r", 5));
    EXPECT_TRUE(ws.display.WaitForNoWindow(kLockBanner, 10000)) << "the card did not unlock the workplace";
    EXPECT_TRUE(ws.StopBySignal()) << "SIGTERM must end the program with 0";

    // The day log names the cashier the sales screen opened for, and the card that unlocked it.
    EXPECT_TRUE(ws.DayLog().contains("Вход в программу: Иванова Анна"));
    EXPECT_TRUE(ws.DayLog().contains("Карта кассира: Иванова Анна")) << ws.DayLog().toStdString();
    // The login matched that very row: its plain password is now stored hashed.
    ws.PrepareDatabase([&](orkal::db::TDataModule1& module) {
        const auto row = orkal::db::ReadUserById(module.Main(), cashierId);
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->password.contains("Kl7x"));
        EXPECT_TRUE(row->password.startsWith("pbkdf2-sha256$"));
    });
}
