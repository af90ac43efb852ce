#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace orkal::testing {

// A keyboard-emulating scanner types into whatever has the focus, one key press with its
// character per symbol, the group separator included.
inline void TypeScan(QWidget& window, const QString& text) {
    for (const QChar c : text) {
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        const auto key =
            c.unicode() < 0x80 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target, key, QString(c), Qt::NoModifier);
    }
}

// The Enter a scanner ends its code with.
inline void PressEnter(QWidget& window) {
    QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_Return);
}

} // namespace orkal::testing
