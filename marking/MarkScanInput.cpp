#include "marking/MarkScanInput.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace orkal::marking {

namespace {

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A character of a code: printable, or the group separator a scanner types as Ctrl+].
bool IsScanCharacter(const QString& text) {
    return text.size() == 1 && (text[0].isPrint() || text[0] == QChar(29) || text[0] == QChar(8));
}

} // namespace

MarkScanInput::MarkScanInput(QWidget* dialog) : QObject(dialog) {
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(sale::MarkScanBuffer::kQuietMs);
    connect(m_timer, &QTimer::timeout, this, &MarkScanInput::Finish);
    dialog->installEventFilter(this);
    // Keys reach the focused child first; watch every child the dialog has now.
    for (QWidget* child : dialog->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void MarkScanInput::Reset() {
    m_timer->stop();
    m_buffer.Take();
}

bool MarkScanInput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEnter(key->key())) {
        if (m_buffer.Pending()) {
            m_timer->stop();
            Finish();
        }
        return true;
    }
    if (!IsScanCharacter(key->text()))
        return QObject::eventFilter(watched, event);
    // The layout is read once a scan: nobody switches it inside one, and each read is a round
    // trip to the display server.
    if (!m_buffer.Pending())
        m_layout = platform::CurrentKeyboardLayout();
    m_buffer.Typed(key->text()[0], m_layout);
    m_timer->start();
    return true;
}

void MarkScanInput::Finish() {
    if (!m_buffer.Pending())
        return;
    emit Scanned(m_buffer.Take());
}

} // namespace orkal::marking
