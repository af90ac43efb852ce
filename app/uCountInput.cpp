/*
 * Implements the count dialog on the shared digit pad, where the pad's text goes through FieldText
 * and SetFieldText and Confirm answers Enter. SetMode sets the mode and title before showing. In
 * modes 1 and 2, Enter goes to the caller's handler, whose outcome decides whether the dialog
 * stays open. In mode 5 the text is parsed here into a three-decimal amount, and Cancel, MayCancel
 * and closeEvent all refuse to end the dialog, so only a valid Enter closes it. Hiding resets the
 * mode to none and clears the display.
 */
#include "app/uCountInput.h"

#include "platform/MessageBoxes.h"
#include "shared/Money.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::app {

using namespace orkal::sale;

TfmCountInput::TfmCountInput(QWidget* parent) : DigitEntryDialog(parent) {
    setObjectName("fmCountInput");
    setWindowTitle(kQuantityCaption);
    m_display = new QLineEdit(this);
    m_display->setObjectName("Memo1");
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // SetFieldText goes through setText, so longer text is cut to ten characters.
    m_display->setMaxLength(10);
    // The display never takes focus; it only shows what the pad builds.
    m_display->setFocusPolicy(Qt::NoFocus);
    QFont big = m_display->font();
    big.setPointSize(20);
    big.setBold(true);
    m_display->setFont(big);
    auto* col = new QVBoxLayout(this);
    col->addWidget(m_display);
    col->addWidget(Pad(), 1);
    col->addWidget(CancelButton());
    resize(300, 340);
    WatchChildren();
}

// Clears the display and any previous mode-5 amount so a new entry starts blank; the caption is
// used only for modes other than 1 and 2, e.g. SetMode(5, kWeightCaption) titles the window for
// weight.
void TfmCountInput::SetMode(int mode, const QString& caption) {
    m_mode = mode;
    m_display->clear();
    m_enteredAmount.clear();
    if (mode == kQuantity)
        setWindowTitle(kQuantityCaption);
    else if (mode == kPrice)
        setWindowTitle(kPriceCaption);
    else if (!caption.isEmpty())
        setWindowTitle(caption);
    // Mode 5 disables Cancel, in step with MayCancel and closeEvent.
    CancelButton()->setEnabled(mode != kMarkedAmount);
}

QString TfmCountInput::FieldText() const {
    return m_display->text();
}
void TfmCountInput::SetFieldText(const QString& text) {
    m_display->setText(text);
}
DigitField TfmCountInput::Field() const {
    // Every mode except 2, including 5, edits as a quantity field.
    return m_mode == kPrice ? kPriceField : kQuantityField;
}

void TfmCountInput::Confirm() {
    if (m_mode == kMarkedAmount) {
        const QString t = m_display->text().trimmed();
        // A blank display is parsed as a zero amount instead of being rejected.
        const auto value = shared::ParseUnits(t.isEmpty() ? QStringLiteral("0.00") : t);
        // Unparsable text leaves the dialog open after the warning, with the entered amount still
        // empty.
        if (!value) {
            platform::ShowWarning(ReceiptEditing::kBadDisplay, ReceiptEditing::kBadDisplayCaption);
            return;
        }
        m_enteredAmount = shared::FormatFixed(*value, 3);
        accept();
        return;
    }
    // Without a handler Enter just closes; Stay keeps the dialog open for another try, and any
    // other outcome accepts.
    const EntryOutcome outcome = m_onEnter ? m_onEnter(m_display->text()) : EntryOutcome::Close;
    if (outcome != EntryOutcome::Stay)
        accept();
}

void TfmCountInput::showEvent(QShowEvent* event) {
    DigitEntryDialog::showEvent(event);
    // Focus starts on the pad's "1" key, since the display itself takes no focus.
    Pad()->Key("1")->setFocus();
    if (m_onActivated)
        m_onActivated();
}

void TfmCountInput::changeEvent(QEvent* event) {
    DigitEntryDialog::changeEvent(event);
    // This fires each time the window regains activation, not only when it is first shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_onActivated)
        m_onActivated();
}

void TfmCountInput::hideEvent(QHideEvent* event) {
    DigitEntryDialog::hideEvent(event);
    // Resetting to kNone lifts mode 5's close lock, so the mode must be set again before the next
    // show.
    m_mode = kNone;
    m_display->clear();
}

void TfmCountInput::closeEvent(QCloseEvent* event) {
    // In mode 5 every close request is ignored; only accept from Confirm ends the dialog.
    if (m_mode == kMarkedAmount) {
        event->ignore();
        return;
    }
    DigitEntryDialog::closeEvent(event);
}

} // namespace orkal::app
