// The termios line against things that are not a scale: a missing device, /dev/null, a port
// another program holds, a pseudo-terminal nobody answers on.

#include "ScaleTestSupport.h"

#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <unistd.h>

using namespace orkal::scales;
using orkal::testing::Pos2mSettings;
using orkal::testing::RecordingScaleScreen;

namespace {

constexpr const char* kPortNotOpened = "Указанный порт не открылся.\r\nВозможно, такой порт не "
                                       "существует\r\nили занят другим приложением/устройством.";

// A pseudo-terminal whose far end stays silent.
struct SilentPty {
    SilentPty() {
        char name[256];
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        path = name;
    }
    ~SilentPty() {
        ::close(slave);
        ::close(master);
    }
    int master = -1, slave = -1;
    QString path;
};

TEST(TermiosLinkTest, DevicesThatAreNoScaleEndWithTheirMessage) {
    struct Case {
        QString port;
        const char* error;
        const char* result;
    };
    const Case cases[] = {
        {"/dev/no-such-scale-port", kPortNotOpened, "Нет связи"},
        {"/dev/null", "Ошибка чтения настроек порта.", ""},
    };
    for (const auto& c : cases) {
        ScaleLinkState state;
        RecordingScaleScreen screen;
        EXPECT_FALSE(state.Connect(Pos2mSettings(c.port), screen));
        EXPECT_EQ(screen.errors, QStringList{c.error}) << c.port.toStdString();
        EXPECT_EQ(screen.result, c.result);
        EXPECT_FALSE(state.ScaleConnected());
    }
}

TEST(TermiosLinkTest, APortHeldByAnotherProgramIsRefusedAndFreeAgainAfterwards) {
    SilentPty pty;
    const int holder = ::open(pty.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    ScaleLinkState state;
    RecordingScaleScreen screen;
    EXPECT_FALSE(state.Connect(Pos2mSettings(pty.path), screen));
    EXPECT_EQ(screen.errors, QStringList{kPortNotOpened});
    ::close(holder);

    // A failed attempt must not keep the port for itself either.
    auto link = MakeTermiosLink();
    ASSERT_TRUE(link->Open(pty.path));
    auto other = MakeTermiosLink();
    EXPECT_FALSE(other->Open(pty.path));
    link->Close();
    EXPECT_TRUE(other->Open(pty.path));
}

TEST(TermiosLinkTest, SilenceEndsWithinThePollLimitAndReleasesThePort) {
    SilentPty pty;
    ScaleLinkState state;
    RecordingScaleScreen screen;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(state.Connect(Pos2mSettings(pty.path), screen));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(screen.result, "Нет связи (тайм-аут)");
    EXPECT_TRUE(screen.errors.isEmpty());
    // The bound the cashier can rely on, not a speed claim: one poll of at most a second.
    EXPECT_LT(took, std::chrono::milliseconds(1900));
    // The ENQ reached the line, and the port is free for the next attempt.
    std::uint8_t sent = 0;
    EXPECT_EQ(::read(pty.master, &sent, 1), 1);
    EXPECT_EQ(sent, kEnq);
    auto link = MakeTermiosLink();
    EXPECT_TRUE(link->Open(pty.path));
}

} // namespace
