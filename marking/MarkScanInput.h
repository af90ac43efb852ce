#pragma once

#include "platform/KeyboardLayout.h"
#include "sale/MarkScanBuffer.h"

#include <QObject>
#include <QString>

class QTimer;
class QWidget;

namespace orkal::marking {

// Collects a scanner's keys on a scan dialog: every key restarts a 100 ms timer, and the scan is
// handed on when the timer fires or the scanner's Enter ends it. Enter never reaches the dialog,
// so a scanner's Enter cannot press its button.
class MarkScanInput : public QObject {
    Q_OBJECT
public:
    explicit MarkScanInput(QWidget* dialog);

    const sale::MarkScanBuffer& Buffer() const { return m_buffer; }
    // Drops whatever was typed (the dialog is shown again for a new unit).
    void Reset();

signals:
    // The scan in Latin characters, once it has ended.
    void Scanned(const QString& scan);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Finish();

    sale::MarkScanBuffer m_buffer;
    QTimer* m_timer = nullptr;
    platform::KeyboardLayout m_layout = platform::KeyboardLayout::Latin;
};

} // namespace orkal::marking
