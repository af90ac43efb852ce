#pragma once

#include "platform/EventWait.h"

#include <QWidget>

class QLabel;

namespace orkal::kkt {

// The small window that shows the current step of a register operation while the main thread
// talks to the driver. It stays on top and has no close box: only the operation closes it.
class TfmPrinttMessage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kDefaultText = "Идет печать...";
    static constexpr const char* kXReportText = "Идет печать X-отчета...";
    static constexpr const char* kZReportText = "Идет печать Z-отчета...";
    static constexpr const char* kOpenShiftText = "Открываю смену. Ждите...";
    enum Mode { kNoMode = 0, kXReport = 1, kZReport = 2, kOpenShift = 3 };

    explicit TfmPrinttMessage(QWidget* parent = nullptr);

    // Set before showing: modes 1 to 3 put their text in the label; other values leave it.
    void SetMode(int mode);
    int Mode() const { return m_mode; }

    // Shows the window (or keeps it shown) with this caption and step text; without a text the
    // label keeps what it has (the default or the mode's text).
    void ShowStep(const QString& caption, const QString& text = QString());
    // The operation goes on blocking the main thread right after this, so the text is painted
    // now rather than when the event loop next turns.
    void SetStepText(const QString& text);
    QString StepText() const;
    QLabel* Label() const { return m_label; }

    // Set by every close of the window, cleared whenever it is shown.
    platform::WaitFlag& ProgressWindowClosed() { return m_closed; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_label = nullptr;
    platform::WaitFlag m_closed;
    int m_mode = kNoMode;
};

} // namespace orkal::kkt
