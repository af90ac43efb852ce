/*
 * Tests SingleInstance, which is keyed by a name and a data folder. TryBecomePrimary claims the
 * instance, and only the first claimant succeeds. AcceptRaiseRequests then opens the local server
 * that ServerName names. A later start that is refused asks that server, and the primary emits
 * raiseRequested. The order matters: before AcceptRaiseRequests there is nobody to ask.
 */
#include "platform/SingleInstance.h"

#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSignalSpy>
#include <gtest/gtest.h>

using orkal::platform::SingleInstance;
using orkal::testing::TempFolder;

namespace {

// Adding the process id keeps test binaries that run at the same time from sharing one key.
QString TestKey() {
    return "orkal-test-" + QString::number(QCoreApplication::applicationPid());
}

// Returns true only when a local server with that name accepts a connection within one second.
bool Accepts(const QString& server) {
    QLocalSocket probe;
    probe.connectToServer(server);
    return probe.waitForConnected(1000);
}

} // namespace

TEST(SingleInstance, SecondStartAsksTheFirstToComeForwardOnceItsWindowIsUp) {
    TempFolder tmp;
    SingleInstance first(TestKey(), tmp.Path());
    ASSERT_TRUE(first.TryBecomePrimary());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    // Still starting: a later start is refused and there is nobody to ask yet.
    EXPECT_FALSE(Accepts(SingleInstance::ServerName(TestKey(), tmp.Path())));
    // The claim is refused even before the primary listens, and that refusal sends no raise
    // request.
    SingleInstance early(TestKey(), tmp.Path());
    EXPECT_FALSE(early.TryBecomePrimary());

    // Once the primary listens, one refused start delivers exactly one raise request, which the
    // spy waits up to three seconds for.
    ASSERT_TRUE(first.AcceptRaiseRequests());
    SingleInstance again(TestKey(), tmp.Path());
    EXPECT_FALSE(again.TryBecomePrimary());
    EXPECT_TRUE(raised.wait(3000));
    EXPECT_EQ(raised.count(), 1);
}

TEST(SingleInstance, InstancesOfOtherDataFoldersNeverMeet) {
    TempFolder one;
    TempFolder two;
    SingleInstance first(TestKey(), one.Path());
    SingleInstance second(TestKey(), two.Path());
    ASSERT_TRUE(first.TryBecomePrimary());
    ASSERT_TRUE(second.TryBecomePrimary());
    ASSERT_TRUE(first.AcceptRaiseRequests());
    ASSERT_TRUE(second.AcceptRaiseRequests()); // must not take the first one's socket away
    QSignalSpy firstRaised(&first, &SingleInstance::raiseRequested);
    QSignalSpy secondRaised(&second, &SingleInstance::raiseRequested);

    // Only the instance that shares the data folder receives the request: the same key with
    // another folder is a separate instance.
    SingleInstance later(TestKey(), one.Path());
    EXPECT_FALSE(later.TryBecomePrimary());
    EXPECT_TRUE(firstRaised.wait(3000));
    EXPECT_EQ(secondRaised.count(), 0);
}
