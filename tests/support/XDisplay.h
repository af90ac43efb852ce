#pragma once

#include <QProcess>
#include <QString>

namespace orkal::testing {

// A virtual X display (Xvfb) of its own for a process test, with the key presses and window
// lookups a test needs (xdotool): the real program is driven as a cashier and a scanner type.
class XDisplay {
public:
    XDisplay();  // starts Xvfb on a display number it finds free
    ~XDisplay(); // stops it
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool IsRunning() const { return !m_name.isEmpty(); }
    QString Name() const { return m_name; } // ":N"
    // The environment with this display and the X platform of Qt.
    QProcessEnvironment Environment(QProcessEnvironment base) const;

    // Visible windows whose title matches the pattern (a regular expression), as window ids.
    QStringList VisibleWindows(const QString& titlePattern) const;
    // Polls until such a window is there, or the deadline passes; empty on time-out.
    QString WaitForWindow(const QString& titlePattern, int timeoutMs) const;
    // Polls until no such window is visible.
    bool WaitForNoWindow(const QString& titlePattern, int timeoutMs) const;

    bool Focus(const QString& window) const;
    // xdotool key names: "Pause", "ctrl+Return", "KP_Enter", …
    bool Key(const QString& keys) const;
    // Types the text with the given gap between characters, as a keyboard-emulating scanner does.
    bool Type(const QString& text, int gapMs) const;

private:
    QString Run(const QStringList& arguments, bool* ok = nullptr) const;

    QProcess m_server;
    QString m_name;
};

} // namespace orkal::testing
