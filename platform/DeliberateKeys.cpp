/*
 * Filters one window's key events application-wide, using two timestamps from an injectable
 * millisecond clock: when the guard was made and when the last printable key arrived. Each
 * KeyPress or ShortcutOverride reaching a widget of the watched window is sorted into character,
 * window action or other key, then compared against these times. Events for other windows, and all
 * non-key events, pass untouched.
 */
#include "platform/DeliberateKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <chrono>

namespace orkal::platform {

namespace {

DeliberateKeys::Clock& DefaultClock() {
    // Empty until SetDefaultClock is called; an empty clock makes Now read the steady clock.
    static DeliberateKeys::Clock clock;
    return clock;
}

qint64 SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ActsOnWindow(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape;
}

} // namespace

void DeliberateKeys::SetDefaultClock(Clock clock) {
    DefaultClock() = std::move(clock);
}

DeliberateKeys::DeliberateKeys(QWidget* window, Clock clock)
    : QObject(window), m_window(window), m_clock(clock ? std::move(clock) : DefaultClock()) {
    m_shownMs = Now();
    // The keys go to the focused button first: watch them application-wide, for this window only.
    qApp->installEventFilter(this);
}

DeliberateKeys::~DeliberateKeys() {
    qApp->removeEventFilter(this);
}

qint64 DeliberateKeys::Now() const {
    return m_clock ? m_clock() : SteadyMs();
}

bool DeliberateKeys::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) || !m_window ||
        !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const qint64 now = Now();
    // A single printable character other than Space counts as scanner text.
    const bool character = key->text().size() == 1 && key->text()[0].isPrint() && key->key() != Qt::Key_Space;
    if (event->type() == QEvent::ShortcutOverride) {
        // Mnemonics of the buttons would click them from a scanned letter.
        if (character) {
            // Accepting the override and filtering it keeps a printable key from firing a button's
            // mnemonic; other keys go on to the shortcut system.
            event->accept();
            return true;
        }
        return false;
    }
    const bool settling = now - m_shownMs < kSettleMs;
    // Measured before the current key updates m_lastCharacterMs; the value -1 means no character
    // has arrived yet.
    const bool endsBurst = m_lastCharacterMs >= 0 && now - m_lastCharacterMs < kBurstGapMs;
    if (character) {
        m_lastCharacterMs = now;
        return true;
    }
    // Example: a character at 1450 ms and Enter at 1500 ms are 50 < 100 ms apart, so the Enter is
    // eaten.
    if (ActsOnWindow(key->key()) && endsBurst)
        return true;
    // Other keys pass once 300 ms have gone since construction: with the window shown at 1000, a
    // key at 1250 is eaten and a key at 1300 passes.
    return settling;
}

} // namespace orkal::platform
