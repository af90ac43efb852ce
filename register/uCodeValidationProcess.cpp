/*
 * Runs a small always-on-top progress window for the marking-code check, together with the
 * MarkCheckScreen that drives it. CodeValidationScreen creates the window on the first
 * ShowCheckProgress and only updates its text on later calls. The window closes only through
 * CloseCheckProgress, which opens the window's close gate for just that call. While the window is
 * shown, a timer moves the gauge; the stop button, when enabled, sets two flags in the shared
 * SessionFlags.
 */
#include "register/uCodeValidationProcess.h"

#include "platform/MessageBoxes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace orkal::kkt {

TfmCodeValidationProcess::TfmCodeValidationProcess(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName("fmCodeValidationProcess");
    setWindowTitle(QString::fromUtf8(kCaption));
    setContextMenuPolicy(Qt::NoContextMenu);

    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName("Gauge1");
    m_gauge->setRange(0, kGaugeMax);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(false);
    m_gauge->setStyleSheet("QProgressBar::chunk { background-color: blue; }");

    m_label = new QLabel(this);
    m_label->setObjectName("Label1");
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setContextMenuPolicy(Qt::NoContextMenu);
    QFont font = m_label->font();
    font.setPointSize(11);
    font.setBold(true);
    m_label->setFont(font);

    m_stop = new QPushButton(QStringLiteral("ОСТАНОВИТЬ"), this);
    m_stop->setObjectName("btnStop");
    m_stop->setEnabled(false);
    connect(m_stop, &QPushButton::clicked, this, &TfmCodeValidationProcess::stopPressed);

    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &TfmCodeValidationProcess::Tick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_gauge);
    layout->addWidget(m_label);
    layout->addWidget(m_stop, 0, Qt::AlignHCenter);
    setFixedSize(420, 140);
}

void TfmCodeValidationProcess::SetStatusText(const QString& text) {
    m_label->setText(text);
}

QString TfmCodeValidationProcess::StatusText() const {
    return m_label->text();
}

void TfmCodeValidationProcess::Tick() {
    // Steps from 0 to 20 and back to 0, one step every 100 ms, so the gauge sweeps about once
    // every 2.1 s.
    m_gauge->setValue(m_gauge->value() >= kGaugeMax ? 0 : m_gauge->value() + 1);
}

void TfmCodeValidationProcess::showEvent(QShowEvent* event) {
    if (const QScreen* s = (parentWidget() ? parentWidget()->screen() : screen()))
        move(s->availableGeometry().center() - rect().center());
    m_timer->start();
    QWidget::showEvent(event);
}

void TfmCodeValidationProcess::hideEvent(QHideEvent* event) {
    m_timer->stop();
    QWidget::hideEvent(event);
}

void TfmCodeValidationProcess::closeEvent(QCloseEvent* event) {
    // A refused close keeps the window up whatever asked for it, Alt+F4 included.
    if (!m_mayClose) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (m_free)
        deleteLater();
}

CodeValidationScreen::CodeValidationScreen(SessionFlags& flags, QWidget* owner)
    : m_flags(flags), m_owner(owner) {}

CodeValidationScreen::~CodeValidationScreen() {
    // The QPointer is null once the window has gone, for instance after it freed itself on close,
    // so this delete never touches a freed object.
    delete m_window.data();
}

void CodeValidationScreen::ShowCheckProgress(const QString& text) {
    if (!m_window) {
        m_window = new TfmCodeValidationProcess(m_owner);
        // The window is the connection's context, so the handler goes away with the window; the
        // flags behind the pointer must outlive it.
        QObject::connect(m_window, &TfmCodeValidationProcess::stopPressed, m_window, [flags = &m_flags] {
            flags->checkWorkerStop.Set();
            flags->checkStopPressed.Set();
        });
    }
    m_window->btnStop()->setEnabled(false);
    m_window->SetStatusText(text);
    if (!m_window->isVisible()) {
        m_window->show();
        // The check waits right after this; let the window arrive first. Input stays queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_window->raise();
}

void CodeValidationScreen::CloseCheckProgress() {
    if (!m_window || !m_window->isVisible())
        return;
    m_window->SetMayClose(true);
    // The gate is shut again at once so that no other close gets through; without the free flag
    // the window is only hidden and reused by the next ShowCheckProgress.
    m_window->close();
    m_window->SetMayClose(false);
}

void CodeValidationScreen::ShowError(const QString& text) {
    platform::ShowError(text);
}

void CodeValidationScreen::ShowWarning(const QString& text) {
    platform::ShowWarning(text);
}

bool CodeValidationScreen::AskToSell(const QString& text) {
    // Asks Yes/No/Cancel with No as the default button, so a stray Enter does not sell.
    return platform::AskYesNoCancel(text, platform::MessageButton::No);
}

} // namespace orkal::kkt
