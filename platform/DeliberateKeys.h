#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace orkal::platform {

// Lets a window take only keys a person pressed on purpose. A barcode scanner types like a
// keyboard and ends each code with Enter; a box that pops up on one scan must not be dismissed by
// the next scan unseen. So keys are ignored within kSettleMs of the window appearing, and Enter,
// Space and Escape are ignored when they end fast input (less than kBurstGapMs after the last
// character); characters themselves do nothing in such a window. Mouse clicks are always taken.
class DeliberateKeys : public QObject {
public:
    static constexpr qint64 kSettleMs = 300;
    static constexpr qint64 kBurstGapMs = 100;
    using Clock = std::function<qint64()>;

    // Watches the window's keys from now on (the window counts as just shown).
    explicit DeliberateKeys(QWidget* window, Clock clock = {});
    ~DeliberateKeys() override;

    // For tests: how the guard reads time (milliseconds of a steady clock).
    static void SetDefaultClock(Clock clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 Now() const;

    QPointer<QWidget> m_window;
    Clock m_clock;
    qint64 m_shownMs = 0;
    qint64 m_lastCharacterMs = -1;
};

} // namespace orkal::platform
