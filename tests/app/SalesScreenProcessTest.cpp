// The real workstation on a virtual X display, driven by the keys a cashier presses.
#include "support/TempFolder.h"
#include "support/XDisplay.h"

#include <QProcess>
#include <QSettings>
#include <csignal>
#include <gtest/gtest.h>

using orkal::testing::TempFolder;
using orkal::testing::XDisplay;

namespace {

const QString kSalesScreen = "^Рабочее место кассира - режим регистрации$";
const QString kLockBanner = "^РАБОЧЕЕ МЕСТО ЗАБЛОКИРОВАНО$";

} // namespace

TEST(SalesScreenProcess, PauseLocksTheWorkplaceAndAStopSignalStillEndsTheProgram) {
    XDisplay display;
    ASSERT_TRUE(display.IsRunning()) << display.Problem().toStdString();
    TempFolder data;
    {
        // No register driver here: it would outlive the test on the shared port.
        QSettings conf(data.File("orkal.conf"), QSettings::IniFormat);
        conf.setValue("Driver/Program", data.File("no-driver"));
    }
    QProcessEnvironment env = display.Environment(QProcessEnvironment::systemEnvironment());
    env.insert("ORKAL_DATA_DIR", data.Path());
    QProcess workstation;
    workstation.setProcessEnvironment(env);
    workstation.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    workstation.start(qEnvironmentVariable("ORKAL_BIN_DIR") + "/orkal", {});
    ASSERT_TRUE(workstation.waitForStarted(5000));

    // The first start creates the database before the window shows.
    const QString screen = display.WaitForWindow(kSalesScreen, 60000);
    ASSERT_FALSE(screen.isEmpty()) << "the sales screen never showed; the program "
                                   << (workstation.waitForFinished(0) ? "ended" : "still runs");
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
}
