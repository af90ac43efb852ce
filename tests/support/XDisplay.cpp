#include "support/XDisplay.h"

#include "support/PollUntil.h"

#include <QDeadlineTimer>

namespace orkal::testing {

namespace {

constexpr std::chrono::milliseconds kPoll(50);

} // namespace

XDisplay::XDisplay() {
    // The server picks a free display number itself and writes it once it accepts connections,
    // so parallel test programs never share or race for one.
    m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!m_server.waitForStarted(5000))
        return;
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (!out.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(int(kPoll.count()));
        out += m_server.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (ok && m_server.state() == QProcess::Running)
        m_name = QString(":%1").arg(number);
}

XDisplay::~XDisplay() {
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
    base.insert("QT_QPA_PLATFORM", "xcb");
    base.remove("WAYLAND_DISPLAY");
    return base;
}

QString XDisplay::Run(const QStringList& arguments, bool* ok) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_name);
    tool.setProcessEnvironment(env);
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

bool XDisplay::Type(const QString& text, int gapMs) const {
    bool ok = false;
    Run({"type", "--delay", QString::number(gapMs), text}, &ok);
    return ok;
}

} // namespace orkal::testing
