// The virtual display the process tests drive: reachable over each transport with its cookie,
// closed to a client without it.
#include "support/TempFolder.h"
#include "support/XDisplay.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using orkal::testing::TempFolder;
using orkal::testing::XDisplay;

namespace {

// True only when xdotool, run with the given environment, ends normally with exit code zero within
// ten seconds.
bool ClientGetsThrough(const QProcessEnvironment& env) {
    QProcess client;
    client.setProcessEnvironment(env);
    client.start("xdotool", {"getdisplaygeometry"});
    return client.waitForFinished(10000) && client.exitStatus() == QProcess::NormalExit &&
           client.exitCode() == 0;
}

} // namespace

// For each transport, the display's own environment lets a client in. The same environment with
// XAUTHORITY pointing to an empty file is turned away.
TEST(VirtualDisplay, EachTransportLetsInOnlyClientsWithTheCookie) {
    for (const auto transport : {XDisplay::Transport::kLocal, XDisplay::Transport::kLoopbackTcp}) {
        SCOPED_TRACE(transport == XDisplay::Transport::kLocal ? "local socket" : "loopback TCP");
        XDisplay display(transport);
        ASSERT_TRUE(display.IsRunning()) << display.Problem().toStdString();
        const QProcessEnvironment env = display.Environment(QProcessEnvironment::systemEnvironment());
        EXPECT_TRUE(ClientGetsThrough(env));

        TempFolder folder;
        // The file is created and closed at once, so it holds no cookie.
        QFile empty(folder.File("Xauthority"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        QProcessEnvironment stranger = env;
        stranger.insert("XAUTHORITY", folder.File("Xauthority"));
        EXPECT_FALSE(ClientGetsThrough(stranger)) << "a client without the cookie got in";
    }
}
