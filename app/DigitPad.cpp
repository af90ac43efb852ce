/*
 * Builds an on-screen digit keypad and a dialog base that edits a number field with it. DigitPad
 * turns each key click into a typed, cleared, backspaced or entered signal. DigitEntryDialog maps
 * these signals and keyboard presses onto the field through FieldText, SetFieldText and the sale
 * editing helpers. It confirms through Confirm and lets MayCancel veto any cancel. WatchChildren
 * only filters the children that exist when it is called, so it must run after they are built.
 */
#include "app/DigitPad.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace orkal::app {

using namespace orkal::sale;

DigitPad::DigitPad(QWidget* parent) : QWidget(parent) {
    setObjectName("DigitPad");
    auto* grid = new QGridLayout(this);
    grid->setSpacing(3);
    auto add = [&](const QString& text, const char* name, int row, int column, int rowSpan = 1) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // No key becomes the dialog default when it gets focus, so Enter is not turned into a
        // click of whichever key has focus.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setMinimumSize(44, 38);
        QFont f = b->font();
        f.setPointSize(14);
        b->setFont(f);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->addWidget(b, row, column, rowSpan, 1);
        m_keys << b;
        return b;
    };
    const char* names[] = {"btn0", "btn1", "btn2", "btn3", "btn4", "btn5", "btn6", "btn7", "btn8", "btn9"};
    // Digits fill the rows from the bottom, as on a calculator: 1 goes to row 2, column 0, and 9
    // to row 0, column 2. The 0, 00 and point keys sit on row 3.
    for (int d = 1; d <= 9; ++d)
        add(QString::number(d), names[d], 2 - (d - 1) / 3, (d - 1) % 3);
    add("0", names[0], 3, 0);
    add("00", "btn00", 3, 1);
    add(".", "btnPoint", 3, 2);
    add("С", "btnClear", 0, 3);
    add("←", "btnBack", 1, 3);
    m_enter = add("ВВОД", "btnEnter", 2, 3, 2);
    for (QPushButton* b : m_keys) {
        const QString text = b->text();
        if (b == m_enter)
            connect(b, &QPushButton::clicked, this, &DigitPad::entered);
        else if (text == "С")
            connect(b, &QPushButton::clicked, this, &DigitPad::cleared);
        else if (text == "←")
            connect(b, &QPushButton::clicked, this, &DigitPad::backspaced);
        else
            connect(b, &QPushButton::clicked, this, [this, text] { emit typed(text); });
    }
}

// Returns the first key that shows the given text, or null if there is none.
QPushButton* DigitPad::Key(const QString& text) const {
    for (QPushButton* b : m_keys)
        if (b->text() == text)
            return b;
    return nullptr;
}

bool DigitPad::IsPadButton(const QWidget* w) const {
    for (QPushButton* b : m_keys)
        if (b == w)
            return true;
    return false;
}

DigitEntryDialog::DigitEntryDialog(QWidget* parent) : QDialog(parent) {
    m_pad = new DigitPad(this);
    m_cancel = new QPushButton("ОТМЕНА", this);
    m_cancel->setObjectName("btnCancel");
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &DigitEntryDialog::reject);
    connect(m_pad, &DigitPad::typed, this, &DigitEntryDialog::Type);
    connect(m_pad, &DigitPad::cleared, this, [this] { SetFieldText({}); });
    connect(m_pad, &DigitPad::backspaced, this, [this] { SetFieldText(RemoveLastDigit(FieldText())); });
    connect(m_pad, &DigitPad::entered, this, [this] { Confirm(); });
}

// Escape and the Cancel button both end up here, so MayCancel can keep the dialog open.
void DigitEntryDialog::reject() {
    if (MayCancel())
        QDialog::reject();
}

// The 00 key has its own helper. Any other key passes only its first character, so a comma reaches
// EnterDigit as typed.
void DigitEntryDialog::Type(const QString& key) {
    if (key == QLatin1String("00"))
        SetFieldText(EnterDoubleZero(FieldText(), Field()));
    else if (!key.isEmpty())
        SetFieldText(EnterDigit(FieldText(), key[0], Field()));
}

void DigitEntryDialog::WatchChildren() {
    // Every child gets the filter, so key presses reach HandleKey before a focused child can
    // consume them.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool DigitEntryDialog::HandleKey(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The first Enter goes to the large key, the second confirms.
        if (focusWidget() == m_pad->EnterKey())
            Confirm();
        else
            m_pad->EnterKey()->setFocus();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Backspace:
        SetFieldText(RemoveLastDigit(FieldText()));
        return true;
    case Qt::Key_Delete:
        SetFieldText({});
        return true;
    default:
        break;
    }
    // Keys not handled above go to HandleOwnKey before the generic digit handling.
    if (HandleOwnKey(key))
        return true;
    const QString text = key->text();
    // A single digit, point or comma is typed as on the pad; anything else is left to Qt.
    if (text.size() == 1 && (text[0].isDigit() || text[0] == u'.' || text[0] == u',')) {
        Type(text);
        return true;
    }
    return false;
}

bool DigitEntryDialog::eventFilter(QObject* watched, QEvent* event) {
    // A handled key press is consumed, and every other event follows the normal filter path.
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void DigitEntryDialog::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}

} // namespace orkal::app
