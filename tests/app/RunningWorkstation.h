#pragma once

// The real workstation as a process on its own virtual display, with a data folder of its own:
// what the process tests start, sign in to and stop.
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

namespace orkal::testing {

inline const QString kLoginWindow = "^Авторизация$";
inline const QString kSalesScreen = "^Рабочее место кассира - режим регистрации$";
// Generous: the machine may be busy.
inline constexpr int kWindowDeadlineMs = 60000;

class RunningWorkstation {
public:
    // The driver the program looks for on `driverPort`. "Installed" names the real driver program,
    // which the test must already have started there: one the workstation started itself would
    // outlive the test. Not installed, the program never tries the register.
    explicit RunningWorkstation(quint16 driverPort = 0, bool driverInstalled = false) {
        QSettings conf(data.File("orkal.conf"), QSettings::IniFormat);
        conf.setValue("Driver/Program", driverInstalled
                                            ? qEnvironmentVariable("ORKAL_BIN_DIR") + "/vt_inecrman"
                                            : data.File("no-driver"));
        if (driverPort)
            conf.setValue("Driver/Port", driverPort);
    }
    ~RunningWorkstation() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    db::DatabaseSettings Database() const { return db::DatabaseSettings::Load(data.Path()); }

    // Runs `fill` on the workstation's database before it starts (the program must not run yet).
    template <class Fill> void PrepareDatabase(Fill&& fill) {
        db::TDataModule1 module(Database());
        QString error;
        ASSERT_TRUE(module.Connect(&error)) << error.toStdString();
        fill(module);
    }

    void Start() {
        ASSERT_TRUE(display.IsRunning()) << display.Problem().toStdString();
        QProcessEnvironment env = display.Environment(QProcessEnvironment::systemEnvironment());
        env.insert("ORKAL_DATA_DIR", data.Path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(qEnvironmentVariable("ORKAL_BIN_DIR") + "/orkal", {});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // Picks the first cashier of the list with the arrow key, types the password and waits for
    // the sales screen; returns its window id. (Cyrillic typed by xdotool loses letters.)
    QString SignInFirstCashier(const QString& password) {
        const QString login = display.WaitForWindow(kLoginWindow, kWindowDeadlineMs);
        EXPECT_FALSE(login.isEmpty()) << "the login window never showed; the program "
                                      << (process.waitForFinished(0) ? "ended" : "still runs");
        if (login.isEmpty())
            return {};
        EXPECT_TRUE(display.VisibleWindows(kSalesScreen).isEmpty()) << "the sales screen waits for a login";
        EXPECT_TRUE(display.Focus(login));
        EXPECT_TRUE(display.Key("Down"));
        EXPECT_TRUE(display.Key("Return"));
        EXPECT_TRUE(display.Type(password, 20));
        EXPECT_TRUE(display.Key("Return"));
        const QString screen = display.WaitForWindow(kSalesScreen, kWindowDeadlineMs);
        EXPECT_FALSE(screen.isEmpty()) << "the sales screen never showed after the login";
        return screen;
    }

    // A picture of the window, when an engineer asks for them with ORKAL_SCREENSHOT_DIR.
    void Picture(const QString& window, const QString& name) const {
        const QString folder = qEnvironmentVariable("ORKAL_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(display.Screenshot(window, folder + "/" + name));
        }
    }

    // The cashier settles the receipt by keys: Ctrl+Enter on the sales screen opens the payment of
    // a sale, Ctrl+Enter there pays it in cash. False when a step failed.
    bool PayByKeys(const QString& screen, const QString& pictureName = {}) {
        if (!display.Focus(screen) || !display.Key("ctrl+Return"))
            return false;
        const QString payment = display.WaitForWindow("^ Расчет с покупателем \\(ПРИХОД\\)$", 30000);
        if (payment.isEmpty())
            return false;
        if (!pictureName.isEmpty())
            Picture(payment, pictureName);
        return display.Focus(payment) && display.Key("ctrl+Return");
    }

    QString DayLog() const {
        QFile log(data.File("log/orkal-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // SIGTERM, as a shutdown of the system sends it; true when the program ended cleanly with 0.
    bool StopBySignal() {
        ::kill(pid_t(process.processId()), SIGTERM);
        const bool ended = process.waitForFinished(15000);
        if (!ended)
            process.kill();
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    XDisplay display;
    TempFolder data;
    QProcess process;
};

} // namespace orkal::testing
