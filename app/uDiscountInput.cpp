/*
 * Implements the discount dialog on the shared digit pad. Two radio choices, percent and sum, each
 * own a read-only field, and the chosen kind decides which field the pad edits and which
 * DigitField it reports. m_kind follows the radio buttons through their toggled signals and
 * ChooseKind. Clicking a field, pressing Up or Down, SetMode and hiding all go through ChooseKind.
 * Enter passes mode, kind and text to the caller's handler, whose outcome keeps the dialog open or
 * accepts it while recording whether a recalculation was asked for.
 */
#include "app/uDiscountInput.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orkal::app {

using namespace orkal::sale;

TfmDiscountInput::TfmDiscountInput(QWidget* parent) : DigitEntryDialog(parent) {
    setObjectName("fmDiscountInput");
    setWindowTitle(kPositionCaption);
    m_group = new QGroupBox("  Задать скидку  ", this);
    m_group->setObjectName("GroupBox1");
    m_percentChoice = new QRadioButton("Процентная скидка", m_group);
    m_percentChoice->setObjectName("rbPercent");
    m_sumChoice = new QRadioButton("Суммовая скидка", m_group);
    m_sumChoice->setObjectName("rbSumma");
    // Builds one read-only field; ClickFocus lets a click focus it, and eventFilter then turns
    // that focus into a choice of its kind.
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(m_group);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFocusPolicy(Qt::ClickFocus);
        QFont f = e->font();
        f.setPointSize(14);
        f.setBold(true);
        e->setFont(f);
        return e;
    };
    m_percent = field("MemoPercent");
    m_sum = field("MemoSumma");
    auto* grid = new QGridLayout(m_group);
    grid->addWidget(m_percentChoice, 0, 0);
    grid->addWidget(m_percent, 0, 1);
    grid->addWidget(new QLabel("%", m_group), 0, 2);
    grid->addWidget(m_sumChoice, 1, 0);
    grid->addWidget(m_sum, 1, 1);
    grid->addWidget(new QLabel("руб.", m_group), 1, 2);
    // The toggled slots keep m_kind right when a radio button is clicked directly; the side being
    // unchecked sends toggled(false), which is ignored.
    connect(m_percentChoice, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_kind = DiscountKind::Percent;
    });
    connect(m_sumChoice, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_kind = DiscountKind::Sum;
    });
    auto* col = new QVBoxLayout(this);
    col->addWidget(m_group);
    col->addWidget(Pad(), 1);
    col->addWidget(CancelButton());
    resize(340, 400);
    // Percent is checked at the start so one choice is always on.
    ChooseKind(DiscountKind::Percent);
    WatchChildren();
}

void TfmDiscountInput::SetMode(DiscountMode mode) {
    m_mode = mode;
    // A new mode forgets the previous Enter's recalculation request and starts again on percent.
    m_recalculateAfterClose = false;
    setWindowTitle(mode == DiscountMode::Receipt ? kReceiptCaption : kPositionCaption);
    ChooseKind(DiscountKind::Percent);
}

void TfmDiscountInput::ChooseKind(DiscountKind kind) {
    // m_kind is set first; checking a button then fires its toggled slot with the same value, and
    // since both buttons share m_group, checking one unchecks the other.
    m_kind = kind;
    (kind == DiscountKind::Percent ? m_percentChoice : m_sumChoice)->setChecked(true);
}

QLineEdit* TfmDiscountInput::Chosen() const {
    // The pad's field follows the chosen kind, so switching kinds leaves the other field's text as
    // it was.
    return m_kind == DiscountKind::Percent ? m_percent : m_sum;
}
QString TfmDiscountInput::FieldText() const {
    return Chosen()->text();
}
void TfmDiscountInput::SetFieldText(const QString& text) {
    Chosen()->setText(text);
}
DigitField TfmDiscountInput::Field() const {
    return m_kind == DiscountKind::Percent ? kPercentField : kSumField;
}

void TfmDiscountInput::Confirm() {
    // Without a handler Enter simply closes, with no recalculation.
    const EntryOutcome outcome = m_onEnter ? m_onEnter(m_mode, m_kind, FieldText()) : EntryOutcome::Close;
    if (outcome == EntryOutcome::Stay)
        return;
    // Recorded before accept so the caller can read RecalculateAfterClose once the dialog has
    // closed.
    m_recalculateAfterClose = outcome == EntryOutcome::CloseAndRecalculate;
    accept();
}

bool TfmDiscountInput::HandleOwnKey(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Up and Down both flip to the other kind, since there are only two.
        const DiscountKind other =
            m_kind == DiscountKind::Percent ? DiscountKind::Sum : DiscountKind::Percent;
        ChooseKind(other);
        (other == DiscountKind::Percent ? m_percentChoice : m_sumChoice)->setFocus();
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Arrows step into the pad from the choices and fields; on the buttons they move as usual.
        if (!qobject_cast<QPushButton*>(focusWidget())) {
            Pad()->Key("1")->setFocus();
            return true;
        }
        return false;
    default:
        // false tells the caller that this key was not handled here.
        return false;
    }
}

bool TfmDiscountInput::eventFilter(QObject* watched, QEvent* event) {
    // Focusing a field chooses its kind and hands the focus to the choice.
    if (event->type() == QEvent::FocusIn && (watched == m_percent || watched == m_sum)) {
        const bool percent = watched == m_percent;
        ChooseKind(percent ? DiscountKind::Percent : DiscountKind::Sum);
        (percent ? m_percentChoice : m_sumChoice)->setFocus();
        // false lets the field still receive its FocusIn, even though focus has just moved to the
        // choice.
        return false;
    }
    return DigitEntryDialog::eventFilter(watched, event);
}

void TfmDiscountInput::showEvent(QShowEvent* event) {
    // Opens with focus on the current kind's radio button, which SetMode and hideEvent reset to
    // percent.
    DigitEntryDialog::showEvent(event);
    (m_kind == DiscountKind::Percent ? m_percentChoice : m_sumChoice)->setFocus();
}

void TfmDiscountInput::hideEvent(QHideEvent* event) {
    DigitEntryDialog::hideEvent(event);
    m_percent->clear();
    m_sum->clear();
    // Returns to percent so the next show starts there; the mode itself is kept until SetMode.
    ChooseKind(DiscountKind::Percent);
}

} // namespace orkal::app
