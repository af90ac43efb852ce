#include "support/XDisplay.h"

#include "support/PollUntil.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>

namespace orkal::testing {

namespace {

constexpr std::chrono::milliseconds kPoll(50);
constexpr int kFamilyWild = 0xFFFF;

void AppendCounted(QByteArray& out, const QByteArray& field) {
    out.append(char((field.size() >> 8) & 0xFF));
    out.append(char(field.size() & 0xFF));
    out.append(field);
}

QString Describe(XDisplay::Transport transport) {
    return transport == XDisplay::Transport::kLocal ? "local socket" : "loopback TCP";
}

} // namespace

XDisplay::XDisplay() {
    if (!Start(Transport::kLocal))
        Start(Transport::kLoopbackTcp);
}

XDisplay::XDisplay(Transport only) {
    Start(only);
}

XDisplay::~XDisplay() {
    Stop();
}

bool XDisplay::WriteCookie(const QString& displayNumber) const {
    // One Xauthority entry for any address: the server takes every cookie in its file, a client
    // the one whose display number it dials.
    QByteArray entry;
    entry.append(char((kFamilyWild >> 8) & 0xFF));
    entry.append(char(kFamilyWild & 0xFF));
    AppendCounted(entry, QByteArray());
    AppendCounted(entry, displayNumber.toLatin1());
    AppendCounted(entry, "MIT-MAGIC-COOKIE-1");
    AppendCounted(entry, m_cookie);
    QFile file(m_folder.filePath("Xauthority"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(entry) == entry.size();
}

bool XDisplay::Start(Transport transport) {
    if (!m_folder.isValid()) {
        m_problem += "no temporary folder for the cookie\n";
        return false;
    }
    m_cookie.resize(16);
    for (char& byte : m_cookie)
        byte = char(QRandomGenerator::system()->bounded(256));
    if (!WriteCookie("0")) {
        m_problem += "cannot write the cookie file\n";
        return false;
    }
    // -noreset: by default the server starts over whenever its last client leaves, and a client
    // connecting just then (the program, while the test's xdotool polls come and go) is refused.
    QStringList arguments{"-displayfd", "1",           "-noreset", "-screen",
                          "0",          "1280x800x24", "-auth",    m_folder.filePath("Xauthority")};
    arguments << (transport == Transport::kLocal ? QStringList{"-nolisten", "tcp"}
                                                 : QStringList{"-listen", "tcp"});
    // The server picks a free display number itself and writes it once it accepts connections,
    // so parallel test programs never share or race for one.
    // Its messages go to a file: a pipe nobody reads would fill and stall the server.
    m_server.setStandardErrorFile(m_folder.filePath("Xvfb.log"));
    m_server.start("Xvfb", arguments);
    if (!m_server.waitForStarted(5000)) {
        m_problem += "Xvfb does not start: " + m_server.errorString() + "\n";
        return false;
    }
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (!out.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(int(kPoll.count()));
        out += m_server.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (ok && m_server.state() == QProcess::Running && WriteCookie(QString::number(number))) {
        m_name = (transport == Transport::kLocal ? QString(":%1") : QString("127.0.0.1:%1")).arg(number);
        // A client must really get through before a test relies on the display.
        bool answered = false;
        PollUntil(
            [&] {
                Run({"getdisplaygeometry"}, &answered);
                return answered;
            },
            std::chrono::milliseconds(10000), kPoll);
        if (answered)
            return true;
    }
    m_problem += QString("Xvfb over the %1 (display %2) does not answer; it said:\n%3\n")
                     .arg(Describe(transport), m_name.isEmpty() ? QString("none") : m_name, ServerLog());
    Stop();
    return false;
}

QString XDisplay::ServerLog() const {
    QFile log(m_folder.filePath("Xvfb.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

void XDisplay::Stop() {
    m_name.clear();
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

QProcessEnvironment XDisplay::Environment(QProcessEnvironment base) const {
    base.insert("DISPLAY", m_name);
    base.insert("XAUTHORITY", m_folder.filePath("Xauthority"));
    base.insert("QT_QPA_PLATFORM", "xcb");
    // Window titles are Cyrillic: without a UTF-8 locale xdotool cannot match them by name, and
    // a shop's desktop runs one anyway.
    base.insert("LC_ALL", "C.UTF-8");
    base.remove("WAYLAND_DISPLAY");
    return base;
}

QString XDisplay::Run(const QStringList& arguments, bool* ok) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
    tool.start("xdotool", arguments);
    const bool finished = tool.waitForFinished(10000);
    if (ok)
        *ok = finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QStringList XDisplay::VisibleWindows(const QString& titlePattern) const {
    const QString out = Run({"search", "--onlyvisible", "--name", titlePattern});
    return out.isEmpty() ? QStringList() : out.split('\n');
}

QString XDisplay::ActiveWindowTitle() const {
    bool ok = false;
    const QString title = Run({"getwindowfocus", "getwindowname"}, &ok);
    return ok ? title.trimmed() : QString();
}

QString XDisplay::WaitForWindow(const QString& titlePattern, int timeoutMs) const {
    QStringList windows;
    PollUntil(
        [&] {
            windows = VisibleWindows(titlePattern);
            return !windows.isEmpty();
        },
        std::chrono::milliseconds(timeoutMs), kPoll);
    return windows.isEmpty() ? QString() : windows.first();
}

bool XDisplay::WaitForNoWindow(const QString& titlePattern, int timeoutMs) const {
    return PollUntil([&] { return VisibleWindows(titlePattern).isEmpty(); },
                     std::chrono::milliseconds(timeoutMs), kPoll);
}

bool XDisplay::Focus(const QString& window) const {
    bool ok = false;
    Run({"windowfocus", "--sync", window}, &ok);
    return ok;
}

bool XDisplay::Key(const QString& keys) const {
    bool ok = false;
    Run({"key", "--clearmodifiers", keys}, &ok);
    return ok;
}

QSize XDisplay::WindowSize(const QString& window) const {
    bool ok = false;
    // Lines of NAME=value: WINDOW, X, Y, WIDTH, HEIGHT, SCREEN.
    const QString out = Run({"getwindowgeometry", "--shell", window}, &ok);
    QSize size;
    for (const QString& line : out.split('\n')) {
        if (line.startsWith("WIDTH="))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith("HEIGHT="))
            size.setHeight(line.mid(7).toInt());
    }
    return ok && size.isValid() ? size : QSize();
}

bool XDisplay::Click(const QString& window, int x, int y) const {
    bool ok = false;
    Run({"mousemove", "--sync", "--window", window, QString::number(x), QString::number(y), "click", "1"},
        &ok);
    return ok;
}

bool XDisplay::Screenshot(const QString& window, const QString& path) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
    tool.start("import", {"-window", window, path});
    return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool XDisplay::Type(const QString& text, int gapMs) const {
    bool ok = false;
    Run({"type", "--delay", QString::number(gapMs), text}, &ok);
    return ok;
}

} // namespace orkal::testing
