/*
 * Implements SerialLink over a POSIX file descriptor. Open takes the device non-blocking with an
 * exclusive flock. WriteLineSettings sets raw 8N1 on top of the settings ReadLineSettings saved.
 * Incoming bytes collect in m_pending through Drain, with waits bounded by poll in WaitFor; Read
 * hands out exactly the requested count from m_pending. Open, Purge and Close all empty m_pending.
 * The inter-byte interval is kept only in a member, since termios does no timing here.
 * BaudConstant and ScaleDevicePath turn typed values into termios constants and device paths.
 */
#include "scales/SerialLink.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace orkal::scales {

namespace {

using Clock = std::chrono::steady_clock;

class TermiosLink final : public SerialLink {
public:
    ~TermiosLink() override { Close(); }

    // Close comes first, so reopening releases the previous descriptor and lock. O_NONBLOCK keeps
    // read and write from blocking, and all waiting is done by poll. O_NOCTTY keeps the port from
    // becoming the program's controlling terminal.
    bool Open(const QString& device) override {
        Close();
        const QByteArray path = device.toLocal8Bit();
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        // Another program holding the port keeps it: the lock is what serial programs agree on.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        m_fd = fd;
        m_pending.clear();
        return true;
    }

    bool IsOpen() const override { return m_fd >= 0; }

    // Repeated calls are harmless. After it, m_fd is -1 and every other method fails.
    void Close() override {
        if (m_fd < 0)
            return;
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
        m_pending.clear();
    }

    // The saved m_tio is the base WriteLineSettings starts from, so this call belongs before it.
    // tcgetattr fails on a device that is not a terminal.
    bool ReadLineSettings() override { return m_fd >= 0 && ::tcgetattr(m_fd, &m_tio) == 0; }

    bool WriteLineSettings(int baudRate) override {
        const speed_t speed = BaudConstant(baudRate);
        if (m_fd < 0 || speed == 0)
            return false;
        termios t = m_tio;
        ::cfmakeraw(&t);
        t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
        // With VMIN and VTIME at 0, read returns at once with what is there, which Drain relies
        // on.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0)
            return false;
        if (::tcsetattr(m_fd, TCSANOW, &t) != 0)
            return false;
        // m_tio is replaced only after the device accepted the new settings.
        m_tio = t;
        return true;
    }

    bool ReadTimeouts() override { return m_fd >= 0; }

    bool WriteTimeouts(int intervalMs) override {
        if (m_fd < 0 || intervalMs <= 0)
            return false;
        // Used by Read as the extra wait for bytes still arriving.
        m_intervalMs = intervalMs;
        return true;
    }

    bool Purge() override {
        if (m_fd < 0)
            return false;
        m_pending.clear();
        return ::tcflush(m_fd, TCIOFLUSH) == 0;
    }

    bool Write(const std::uint8_t* data, std::size_t size) override {
        if (m_fd < 0)
            return false;
        // One deadline covers the whole write, so a port that never drains fails after 1 s rather
        // than hanging.
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n > 0) {
                done += std::size_t(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (!WaitFor(POLLOUT, deadline))
                return false;
        }
        return true;
    }

    // Bytes already waiting are counted without waiting. The result can exceed count because Drain
    // takes everything there, and a timeout of 0 gives a single Drain.
    int WaitForBytes(std::size_t count, int timeoutMs) override {
        if (m_fd < 0)
            return -1;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_pending.size() < count) {
            if (!Drain())
                return -1;
            if (m_pending.size() >= count)
                break;
            if (!WaitFor(POLLIN, deadline))
                break;
        }
        return int(m_pending.size());
    }

    bool Read(std::uint8_t* data, std::size_t size) override {
        if (m_fd < 0)
            return false;
        // Bytes still on their way may follow the last one within the interval time-out.
        if (m_pending.size() < size && WaitForBytes(size, m_intervalMs) < 0)
            return false;
        if (m_pending.size() < size)
            return false;
        std::copy_n(m_pending.begin(), size, data);
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(size));
        return true;
    }

private:
    // Moves what the line holds into m_pending; false on a port error.
    bool Drain() {
        // Reads in 256-byte chunks until read returns 0 or fails. EAGAIN means the line is empty
        // for now.
        std::uint8_t buf[256];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0) {
                m_pending.insert(m_pending.end(), buf, buf + n);
                continue;
            }
            if (n == 0)
                return true;
            if (errno == EINTR)
                continue;
            // EIO: the other end of a pseudo-terminal is not there (yet); nothing to read.
            return errno == EAGAIN || errno == EIO;
        }
    }

    // True when the port became ready for events before the deadline.
    bool WaitFor(short events, Clock::time_point deadline) {
        // The remaining time is recomputed on each pass, so an EINTR restart does not stretch the
        // deadline.
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{m_fd, events, 0};
            const int r = ::poll(&p, 1, int(left));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            if (p.revents & (POLLERR | POLLNVAL))
                return false;
            if (p.revents & events)
                return true;
            // POLLHUP alone: nobody at the other end, wait out the deadline without spinning.
            const auto rest =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (rest > 0)
                ::poll(nullptr, 0, int(std::min<long long>(rest, 10)));
        }
    }

    int m_fd = -1;
    termios m_tio{};
    // Matches the shortest allowed scale timeout until WriteTimeouts sets another.
    int m_intervalMs = 25;
    std::vector<std::uint8_t> m_pending;
};

} // namespace

std::unique_ptr<SerialLink> MakeTermiosLink() {
    return std::make_unique<TermiosLink>();
}

// 0 doubles as "not allowed": Connect and WriteLineSettings reject it. Example: 14400 gives 0.
unsigned BaudConstant(int baudRate) {
    switch (baudRate) {
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return 0;
    }
}

// Examples: "/dev/ttyUSB0" stays as typed, "com1" gives "/dev/ttyS0", "ttyUSB0" gives
// "/dev/ttyUSB0", and "COM0" fails the n >= 1 test and becomes "/dev/COM0". An empty name stays
// empty.
QString ScaleDevicePath(const QString& port) {
    const QString name = port.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return name;
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (m.hasMatch()) {
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        if (ok && n >= 1)
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    return QStringLiteral("/dev/") + name;
}

} // namespace orkal::scales
