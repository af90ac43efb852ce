#include "platform/SingleInstance.h"

#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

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
