#include "platform/SingleInstance.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QFile>

using orkal::platform::SingleInstance;
using orkal::testing::TempFolder;

TEST(SingleInstance, SecondStartAsksTheFirstToComeForward) {
    TempFolder tmp;
    const QString key = "orkal-test-" + QString::number(QCoreApplication::applicationPid());
    SingleInstance first(key, tmp.Path());
    ASSERT_TRUE(first.TryBecomePrimary());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    // Within the process a second holder of the same key is refused as well.
    SingleInstance again(key, tmp.Path());
    EXPECT_FALSE(again.TryBecomePrimary());
    EXPECT_TRUE(raised.wait(3000));
}

TEST(SingleInstance, SecondWorkstationExitsAtOnceWithoutAWord) {
    TempFolder tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORKAL_DATA_DIR", tmp.Path());
    const QString program = QString(qgetenv("ORKAL_BIN_DIR")) + "/orkal";

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // Wait until the first instance owns its lock (the database is created before the window).
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(tmp.File("run/orkal-" + env.value("USER", "user") + ".lock")) && clock.elapsed() < 15000)
        QThread::msleep(50);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(5000);
}
