#pragma once

#include "register/MarkCodeCheck.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace orkal::kkt {

// The small window "Проверка КМ" that runs while a marking code is checked through the register: a
// gauge that keeps moving, the step text and a stop button. Only the check closes it.
class TfmCodeValidationProcess : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Проверка КМ";
    static constexpr int kGaugeMax = 20;
    static constexpr int kTickMs = 100;

    explicit TfmCodeValidationProcess(QWidget* parent = nullptr);

    QProgressBar* Gauge1() const { return m_gauge; }
    QLabel* Label1() const { return m_label; }
    QPushButton* btnStop() const { return m_stop; }
    QTimer* Timer1() const { return m_timer; }

    void SetStatusText(const QString& text);
    QString StatusText() const;

    // Closing is refused unless the may-close flag is set. Closed with the free flag set, the
    // window frees itself; otherwise it is only hidden.
    void SetMayClose(bool mayClose) { m_mayClose = mayClose; }
    bool MayClose() const { return m_mayClose; }
    void SetFreeOnClose(bool free) { m_free = free; }

signals:
    // "ОСТАНОВИТЬ" was pressed.
    void stopPressed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Tick();

    QProgressBar* m_gauge = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_stop = nullptr;
    QTimer* m_timer = nullptr;
    bool m_mayClose = false;
    bool m_free = false;
};

// The check's progress on the window above and its boxes through the one door; the sales screen
// adds its status panel and its "РАСЧЕТ" button. The window's stop button, when enabled, gives the
// online check up (CheckWorkerStop and the stop press).
class CodeValidationScreen : public MarkCheckScreen {
public:
    CodeValidationScreen(SessionFlags& flags, QWidget* owner);
    ~CodeValidationScreen() override;
    CodeValidationScreen(const CodeValidationScreen&) = delete;
    CodeValidationScreen& operator=(const CodeValidationScreen&) = delete;

    // Creates the window when absent; on top, the stop button disabled, the gauge running.
    void ShowCheckProgress(const QString& text) override;
    void CloseCheckProgress() override;
    void ShowError(const QString& text) override;
    void ShowWarning(const QString& text) override;
    bool AskToSell(const QString& text) override;

    TfmCodeValidationProcess* Window() const { return m_window; }

private:
    SessionFlags& m_flags;
    QPointer<QWidget> m_owner;
    QPointer<TfmCodeValidationProcess> m_window;
};

} // namespace orkal::kkt
