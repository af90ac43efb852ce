// The workstation as a whole program: what the system and a second start see of it.
#include "platform/SingleInstance.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using orkal::platform::SingleInstance;
using orkal::testing::TempFolder;

namespace {

// Generous: the first start creates the database, and the machine may be busy.
constexpr int kStartDeadlineMs = 60000;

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

    QString Key() const { return "orkal-" + m_env.value("USER", "user"); }
    QString LockFile() const { return m_tmp.File("run/" + Key() + ".lock"); }

    // Until the workstation accepts on its local socket, which it does once the login window is
    // shown; false when the process ended or the deadline passed first.
    bool WaitUntilReady(QProcess& process) {
        const QString server = SingleInstance::ServerName(Key(), m_tmp.File("run"));
        const bool settled = QTest::qWaitFor(
            [&] {
                if (process.state() != QProcess::Running)
                    return true;
                QLocalSocket probe;
                probe.connectToServer(server);
                return probe.waitForConnected(1000);
            },
            kStartDeadlineMs);
        return settled && process.state() == QProcess::Running;
    }

    static void Stop(QProcess& process) {
        process.kill();
        process.waitForFinished(10000);
    }

    TempFolder m_tmp;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(WorkstationProcess, SecondStartExitsAtOnceWithoutAWord) {
    QProcess first;
    Start(first);
    ASSERT_TRUE(WaitUntilReady(first)) << first.readAllStandardError().toStdString();

    QProcess second;
    Start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(first);
}

// Each start opens the database the one before left: a stop must leave it closed properly.
TEST_F(WorkstationProcess, StopSignalsEndItWithoutTheClosingQuestion) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess workstation;
        Start(workstation);
        ASSERT_TRUE(WaitUntilReady(workstation)) << workstation.readAllStandardError().toStdString();
        ::kill(pid_t(workstation.processId()), signal);
        const bool ended = workstation.waitForFinished(30000);
        if (!ended)
            Stop(workstation);
        ASSERT_TRUE(ended) << "still running after the signal";
        EXPECT_EQ(workstation.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(workstation.exitCode(), 0) << workstation.readAllStandardError().toStdString();
        EXPECT_FALSE(QFile::exists(LockFile())) << "the instance lock was not released";
    }
}
