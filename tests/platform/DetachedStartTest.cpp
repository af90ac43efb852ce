// A started service must not hold anything of ours: not our files (the database engine leaves
// its files open across exec) and not be our child.
#include "platform/Services.h"
#include "support/PollUntil.h"
#include "support/TempFolder.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using orkal::testing::TempFolder;

namespace {

QString WaitForFile(const QString& path) {
    orkal::testing::PollUntil([&] { return QFile::exists(path + ".done"); }, std::chrono::seconds(30));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(DetachedStart, ServiceGetsNoneOfOurDescriptorsAndIsNotOurChild) {
    TempFolder tmp;
    const QString held = tmp.File("database-file");
    // Opened the way the engine does: without close-on-exec.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const QString out = tmp.File("seen");
    const QString script =
        "{ echo parent=$PPID; for f in /proc/$$/fd/*; do echo \"$(readlink $f)\"; done; } > '" + out +
        "'; touch '" + out + ".done'";
    ASSERT_TRUE(orkal::platform::StartDetached("/bin/sh", {"-c", script}));
    const QString seen = WaitForFile(out);
    ::close(fd);

    ASSERT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.contains(held)) << seen.toStdString();
    EXPECT_FALSE(seen.contains("parent=" + QString::number(getpid()) + "\n")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("/dev/null")) << seen.toStdString();
}

TEST(DetachedStart, AProgramThatCannotRunIsReported) {
    TempFolder tmp;
    EXPECT_FALSE(orkal::platform::StartDetached(tmp.File("no-such-program"), {}));
}
