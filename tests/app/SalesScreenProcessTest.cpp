// The real workstation on a virtual X display, driven by the keys a cashier presses.
#include "db/UserStore.h"
#include "db/uDataModule.h"
#include "support/TempFolder.h"
#include "support/XDisplay.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <csignal>
#include <gtest/gtest.h>

using orkal::testing::TempFolder;
using orkal::testing::XDisplay;

namespace {

const QString kLoginWindow = "^Авторизация$";
const QString kSalesScreen = "^Рабочее место кассира - режим регистрации$";
const QString kLockBanner = "^РАБОЧЕЕ МЕСТО ЗАБЛОКИРОВАНО$";
// Generous: the machine may be busy.
constexpr int kWindowDeadlineMs = 60000;

} // namespace

TEST(SalesScreenProcess, ACashierLogsInWithNameAndPasswordThenPauseLocksAndAStopSignalEndsTheProgram) {
    XDisplay display;
    ASSERT_TRUE(display.IsRunning()) << display.Problem().toStdString();
    TempFolder data;
    {
        // No register driver here: it would outlive the test on the shared port.
        QSettings conf(data.File("orkal.conf"), QSettings::IniFormat);
        conf.setValue("Driver/Program", data.File("no-driver"));
    }
    const auto settings = orkal::db::DatabaseSettings::Load(data.Path());
    int cashierId = 0;
    {
        // A shop upgraded from an old version: its cashier's password is still plain text.
        orkal::db::TDataModule1 module(settings);
        QString error;
        ASSERT_TRUE(module.Connect(&error)) << error.toStdString();
        cashierId =
            orkal::db::SaveUser(module.Main(), 0, {"Иванова Анна", "", "Продавец", "", "кассир"}, "Kl7x");
    }
    QProcessEnvironment env = display.Environment(QProcessEnvironment::systemEnvironment());
    env.insert("ORKAL_DATA_DIR", data.Path());
    QProcess workstation;
    workstation.setProcessEnvironment(env);
    workstation.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    workstation.start(qEnvironmentVariable("ORKAL_BIN_DIR") + "/orkal", {});
    ASSERT_TRUE(workstation.waitForStarted(5000));

    const QString login = display.WaitForWindow(kLoginWindow, kWindowDeadlineMs);
    ASSERT_FALSE(login.isEmpty()) << "the login window never showed; the program "
                                  << (workstation.waitForFinished(0) ? "ended" : "still runs");
    EXPECT_TRUE(display.VisibleWindows(kSalesScreen).isEmpty()) << "the sales screen waits for a login";

    // The name is chosen from the list with the arrow key (a virtual keyboard drops Cyrillic
    // letters xdotool has to remap on the fly); the password is typed.
    ASSERT_TRUE(display.Focus(login));
    ASSERT_TRUE(display.Key("Down"));
    ASSERT_TRUE(display.Key("Return"));
    ASSERT_TRUE(display.Type("Kl7x", 20));
    ASSERT_TRUE(display.Key("Return"));

    const QString screen = display.WaitForWindow(kSalesScreen, kWindowDeadlineMs);
    ASSERT_FALSE(screen.isEmpty()) << "the sales screen never showed after the login";
    EXPECT_TRUE(display.WaitForNoWindow(kLoginWindow, 10000)) << "the login window stays up";
    EXPECT_TRUE(display.VisibleWindows(kLockBanner).isEmpty());

    ASSERT_TRUE(display.Focus(screen));
    ASSERT_TRUE(display.Key("Pause"));
    EXPECT_FALSE(display.WaitForWindow(kLockBanner, 10000).isEmpty()) << "Pause did not lock the workplace";

    ::kill(pid_t(workstation.processId()), SIGTERM);
    const bool ended = workstation.waitForFinished(15000);
    if (!ended)
        workstation.kill();
    ASSERT_TRUE(ended) << "still running after SIGTERM";
    EXPECT_EQ(workstation.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(workstation.exitCode(), 0);

    // The day log names the cashier the sales screen opened for.
    QFile log(data.File("log/orkal-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Вход в программу: Иванова Анна"));

    // The login matched that very row: its plain password is now stored hashed.
    orkal::db::TDataModule1 module(settings);
    QString error;
    ASSERT_TRUE(module.Connect(&error)) << error.toStdString();
    const auto row = orkal::db::ReadUserById(module.Main(), cashierId);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->password.contains("Kl7x"));
    EXPECT_TRUE(row->password.startsWith("pbkdf2-sha256$"));
}
