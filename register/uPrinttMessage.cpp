/*
 * Builds a fixed-size on-top window holding one bold, centred, wrapped label. SetMode picks that
 * label's text for the three known modes. ShowStep sets the caption and, optionally, the text; it
 * centres the window on its first show and lets pending events through before the caller blocks.
 * Every show clears the closed flag and every close sets it, so a waiter can tell whether the
 * window closed since it last appeared.
 */
#include "register/uPrinttMessage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace orkal::kkt {

TfmPrinttMessage::TfmPrinttMessage(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName("fmPrinttMessage");
    m_label = new QLabel(QString::fromUtf8(kDefaultText), this);
    m_label->setObjectName("Label1");
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    QFont font = m_label->font();
    font.setPointSize(11);
    font.setBold(true);
    m_label->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_label);
    setFixedSize(500, 90);
}

// The mode is stored whatever its value; only modes 1 to 3 change the label.
void TfmPrinttMessage::SetMode(int mode) {
    m_mode = mode;
    switch (mode) {
    case kXReport:
        SetStepText(QString::fromUtf8(kXReportText));
        break;
    case kZReport:
        SetStepText(QString::fromUtf8(kZReportText));
        break;
    case kOpenShift:
        SetStepText(QString::fromUtf8(kOpenShiftText));
        break;
    default:
        break;
    }
}

void TfmPrinttMessage::ShowStep(const QString& caption, const QString& text) {
    setWindowTitle(caption);
    // Only a null QString, the default argument, keeps the label; an empty but non-null text
    // blanks it.
    if (!text.isNull())
        m_label->setText(text);
    // Centring happens only when the window is hidden, so a window already shown keeps its place
    // between steps.
    if (!isVisible()) {
        if (const QScreen* s = (parentWidget() ? parentWidget()->screen() : screen()))
            move(s->availableGeometry().center() - rect().center());
        show();
        // A window system maps a new window asynchronously; let it arrive before the caller
        // blocks on the driver. Input stays queued for later.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Raise and repaint run on every call, so the new caption and text appear even while the
    // window is already up.
    raise();
    repaint();
}

void TfmPrinttMessage::SetStepText(const QString& text) {
    m_label->setText(text);
    m_label->repaint();
}

QString TfmPrinttMessage::StepText() const {
    return m_label->text();
}

void TfmPrinttMessage::showEvent(QShowEvent* event) {
    // Cleared before the base handling, so the flag reads clear for the whole time the window is
    // shown.
    m_closed.Clear();
    QWidget::showEvent(event);
}

void TfmPrinttMessage::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    m_closed.Set();
}

} // namespace orkal::kkt
