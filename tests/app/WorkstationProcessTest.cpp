// The workstation as a whole program: what the system and a second start see of it.
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using orkal::testing::TempFolder;

namespace {

class WorkstationProcess : public ::testing::Test {
protected:
    void SetUp() override {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        m_env.insert("ORKAL_DATA_DIR", m_tmp.Path());
        // No register driver here: it would outlive the test on the shared port.
        QSettings conf(m_tmp.File("orkal.conf"), QSettings::IniFormat);
        conf.setValue("Driver/Program", m_tmp.File("no-driver"));
    }

    void Start(QProcess& process) {
        process.setProcessEnvironment(m_env);
        process.start(QString(qgetenv("ORKAL_BIN_DIR")) + "/orkal", {});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // Until the instance owns its lock (the database is created before the window).
    bool WaitUntilRunning() {
        const QString lock = m_tmp.File("run/orkal-" + m_env.value("USER", "user") + ".lock");
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(lock) && clock.elapsed() < 15000)
            QThread::msleep(50);
        // The window shows right after the lock; give the first show a moment.
        QThread::msleep(500);
        return QFile::exists(lock);
    }

    TempFolder m_tmp;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(WorkstationProcess, SecondStartExitsAtOnceWithoutAWord) {
    QProcess first;
    Start(first);
    ASSERT_TRUE(WaitUntilRunning());

    QProcess second;
    Start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(5000);
}

TEST_F(WorkstationProcess, StopSignalsEndItWithoutTheClosingQuestion) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess workstation;
        Start(workstation);
        ASSERT_TRUE(WaitUntilRunning());
        ::kill(pid_t(workstation.processId()), signal);
        const bool ended = workstation.waitForFinished(10000);
        if (!ended)
            workstation.kill();
        ASSERT_TRUE(ended) << "still running after the signal";
        EXPECT_EQ(workstation.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(workstation.exitCode(), 0);
    }
}
