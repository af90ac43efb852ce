#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace orkal::testing {

// A virtual X display (Xvfb) of its own for a process test, with the key presses and window
// lookups a test needs (xdotool): the real program is driven as a cashier and a scanner type.
// Only clients holding its random cookie may connect. It counts as running once a client has
// actually talked to it: over the local socket first, over loopback TCP where that fails (some
// sandboxes give a process no usable X socket folder).
class XDisplay {
public:
    XDisplay();  // starts Xvfb on a display number it finds free
    ~XDisplay(); // stops it
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    enum class Transport { kLocal, kLoopbackTcp };
    explicit XDisplay(Transport only);

    bool IsRunning() const { return !m_name.isEmpty(); }
    QString Name() const { return m_name; } // ":N" or "127.0.0.1:N"
    // Why no display runs: what each attempt and the server said.
    QString Problem() const { return m_problem; }
    // The environment with this display, its cookie and the X platform of Qt.
    QProcessEnvironment Environment(QProcessEnvironment base) const;

    // Visible windows whose title matches the pattern (a regular expression), as window ids.
    QStringList VisibleWindows(const QString& titlePattern) const;
    // Polls until such a window is there, or the deadline passes; empty on time-out.
    QString WaitForWindow(const QString& titlePattern, int timeoutMs) const;
    // Polls until no such window is visible.
    bool WaitForNoWindow(const QString& titlePattern, int timeoutMs) const;

    bool Focus(const QString& window) const;
    // The title of the window that has the keyboard now; empty when none.
    QString ActiveWindowTitle() const;
    // xdotool key names: "Pause", "ctrl+Return", "KP_Enter", …
    bool Key(const QString& keys) const;
    // The window's inner size; empty when it cannot be read.
    QSize WindowSize(const QString& window) const;
    // A left click at this point of the window (its own coordinates).
    bool Click(const QString& window, int x, int y) const;
    // Types the text with the given gap between characters, as a keyboard-emulating scanner does.
    bool Type(const QString& text, int gapMs) const;
    // Saves a picture of the window (ImageMagick's import) to look at after the test.
    bool Screenshot(const QString& window, const QString& path) const;

private:
    bool Start(Transport transport);
    void Stop();
    QString ServerLog() const;
    bool WriteCookie(const QString& displayNumber) const;
    QString Run(const QStringList& arguments, bool* ok = nullptr) const;

    QTemporaryDir m_folder;
    QByteArray m_cookie;
    QProcess m_server;
    QString m_name;
    QString m_problem;
};

} // namespace orkal::testing
