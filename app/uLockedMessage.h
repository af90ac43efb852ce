#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace orkal::app {

// The banner over a locked workplace: borderless, on top, a red rounded frame whose text
// alternates between Russian and English every 3 s. Activating it hands the focus back.
class TfmLockedMessage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 3000;
    static constexpr const char* kRussianText = "РАБОЧЕЕ МЕСТО ЗАБЛОКИРОВАНО";
    static constexpr const char* kEnglishText = "WORKPLACE LOCKED";

    // focusTarget gets the focus back whenever the banner is activated; centreOver places it.
    TfmLockedMessage(QWidget* focusTarget, QWidget* centreOver);

    QString Text() const;
    int FontSize() const;
    void Tick(); // what the timer does every interval

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* m_focusTarget;
    QLabel* m_text;
    QTimer* m_timer;
    bool m_russianNext = true;
};

} // namespace orkal::app
