/*
 * A payment dialog for one receipt. It shows the total, tick boxes with amount fields for cash,
 * cashless and prepayment, a received-from-buyer field, banknote buttons and a digit pad. Every
 * click, key or double click becomes a call on m_balance, and Refresh then redraws field texts,
 * highlight, arrows, ticks and the OK state from it, so the dialog does no arithmetic itself. Run
 * stores the input and shows the dialog modally, and each show resets the state through ApplyShow.
 * Ok asks m_balance for a verdict and accepts only when it passes or the user confirms, which is
 * the only case where Run returns true.
 */
#include "register/uPayCheck.h"

#include "platform/MessageBoxes.h"
#include "register/ContactRow.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::kkt {
namespace {

// The width is fixed. The height is kHeight, or kHeightWithBuyer when the buyer panel is shown.
constexpr int kWidth = 640;
// Background of the field that currently takes typed digits; the other fields are painted white.
const QColor kTargetColor(180, 255, 180);

// All four amount fields, walked by Refresh and by the double-click check in eventFilter.
constexpr std::array<PayField, 4> kFields{PayField::Cash, PayField::Cashless, PayField::Prepayment,
                                          PayField::Received};

// The fields are display-only, and their texts come from m_balance on each Refresh. The length
// limit applies only when maxLength is positive: cash and cashless get 11, the others none.
QLineEdit* AmountField(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = edit->font();
    font.setBold(true);
    edit->setFont(font);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    // The fields take no focus: keys belong to the dialog, and a read-only field would swallow none.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// Pad buttons take no focus and are never default buttons, so a keyboard Enter never presses them.
// Hints pass through DisplayText before use as tooltips.
QPushButton* PadButton(QWidget* parent, const QString& name, const QString& text, const QString& hint = {}) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    if (!hint.isEmpty())
        button->setToolTip(platform::DisplayText(hint));
    return button;
}

// Gives the tooltip of the X button, naming the field that is the current entry target, or the
// received field when there is no target.
QString ClearHint(std::optional<PayField> target) {
    if (!target)
        return QStringLiteral("Очистить поле \r\n''получено от покупателя''");
    switch (*target) {
    case PayField::Cash:
        return QStringLiteral("очистить поле ввода\r\n''наличными''");
    case PayField::Cashless:
        return QStringLiteral("очистить поле ввода\r\n''безналичными''");
    case PayField::Prepayment:
        return QStringLiteral("очистить поле ввода\r\n''предоплатой''");
    case PayField::Received:
        break;
    }
    return QStringLiteral("очистить поле ввода\r\n''получено от покупателя''");
}

} // namespace

TfmPayCheck::TfmPayCheck(QWidget* parent) : QDialog(parent) {
    setObjectName("fmPayCheck");
    // The dialog stays above other windows and has no help button in its title bar.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* root = new QVBoxLayout(this);

    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("Итог чека :"), this));
    lblCheckSumm = new QLabel(this);
    lblCheckSumm->setObjectName("lblCheckSumm");
    QFont big = lblCheckSumm->font();
    big.setBold(true);
    // The total is drawn bold and 6 points larger than the default label font.
    big.setPointSize(big.pointSize() + 6);
    lblCheckSumm->setFont(big);
    totalRow->addWidget(lblCheckSumm);
    totalRow->addStretch();
    root->addLayout(totalRow);

    auto* body = new QHBoxLayout;
    root->addLayout(body);

    auto* fields = new QGridLayout;
    body->addLayout(fields, 3);
    auto makeBox = [this](const char* name, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        return box;
    };
    CheckBox1 = makeBox("CheckBox1", QStringLiteral("наличными"));
    CheckBox2 = makeBox("CheckBox2", QStringLiteral("безналичными"));
    chPrePay = makeBox("chPrePay", QStringLiteral("предоплатой"));
    Memo1 = AmountField(this, "Memo1", 11);
    Memo2 = AmountField(this, "Memo2", 11);
    memoPrePay = AmountField(this, "memoPrePay", 0);
    Memo3 = AmountField(this, "Memo3", 0);
    // One arrow per amount row. Refresh shows the arrow on the field m_balance names as the
    // banknote target.
    for (int i = 0; i < 4; ++i) {
        m_arrows[i] = new QLabel(QStringLiteral("◄"), this);
        m_arrows[i]->setObjectName(QStringLiteral("lblArrow%1").arg(i + 1));
    }
    fields->addWidget(CheckBox1, 0, 0);
    fields->addWidget(Memo1, 0, 1);
    fields->addWidget(m_arrows[0], 0, 2);
    fields->addWidget(CheckBox2, 1, 0);
    fields->addWidget(Memo2, 1, 1);
    fields->addWidget(m_arrows[1], 1, 2);
    fields->addWidget(chPrePay, 2, 0);
    fields->addWidget(memoPrePay, 2, 1);
    fields->addWidget(m_arrows[2], 2, 2);
    fields->addWidget(new QLabel(QStringLiteral("Получено от пок-ля:"), this), 3, 0);
    fields->addWidget(Memo3, 3, 1);
    fields->addWidget(m_arrows[3], 3, 2);
    btnClearReceived = PadButton(this, "btnClearReceived", QStringLiteral("X"));
    fields->addWidget(btnClearReceived, 3, 3);

    auto* notes = new QGridLayout;
    fields->addLayout(notes, 4, 0, 1, 4);
    const int values[] = {10, 50, 100, 200, 500, 1000, 2000, 5000};
    for (int i = 0; i < 8; ++i) {
        auto* note = new QPushButton(QString::number(values[i]), this);
        note->setObjectName(QStringLiteral("btnNote%1").arg(values[i]));
        // Each note carries its value as a property too, while the click handler uses the value
        // captured in the lambda.
        note->setProperty("value", values[i]);
        note->setAutoDefault(false);
        // Two rows of four: 500 (index 4) goes to row 1, column 0.
        notes->addWidget(note, i / 4, i % 4);
        banknotes.push_back(note);
        connect(note, &QPushButton::clicked, this, [this, value = values[i]] {
            m_balance.AddBanknote(value);
            Refresh();
        });
    }

    auto* pad = new QGridLayout;
    body->addLayout(pad, 2);
    for (int digit = 0; digit <= 9; ++digit) {
        btnDigit[digit] = PadButton(this, QStringLiteral("btnDigit%1").arg(digit), QString::number(digit));
        connect(btnDigit[digit], &QPushButton::clicked, this, [this, digit] {
            m_balance.Enter(QChar('0' + digit));
            Refresh();
        });
    }
    // The pad is laid out like a calculator, with 7 8 9 on top. Digit 7 goes to row 2 - 6/3 = 0,
    // column 0, and digit 1 goes to row 2, column 0.
    for (int digit = 1; digit <= 9; ++digit)
        pad->addWidget(btnDigit[digit], 2 - (digit - 1) / 3, (digit - 1) % 3);
    btnDoubleZero = PadButton(this, "btnDoubleZero", QStringLiteral("00"));
    btnPoint = PadButton(this, "btnPoint", QStringLiteral("."));
    btnBackspace = PadButton(this, "btnBackspace", QStringLiteral("←"),
                             QStringLiteral("Удалить последний символ \r\nв активированном поле"));
    btnClearField =
        PadButton(this, "btnClearField", QStringLiteral("С"), QStringLiteral("Очистить активированное поле"));
    pad->addWidget(btnDigit[0], 3, 0);
    pad->addWidget(btnDoubleZero, 3, 1);
    pad->addWidget(btnPoint, 3, 2);
    pad->addWidget(btnBackspace, 4, 0, 1, 2);
    pad->addWidget(btnClearField, 4, 2);
    connect(btnDoubleZero, &QPushButton::clicked, this, [this] {
        m_balance.EnterDoubleZero();
        Refresh();
    });
    connect(btnPoint, &QPushButton::clicked, this, [this] {
        m_balance.Enter(QLatin1Char('.'));
        Refresh();
    });
    connect(btnBackspace, &QPushButton::clicked, this, [this] {
        m_balance.Backspace();
        Refresh();
    });
    connect(btnClearField, &QPushButton::clicked, this, [this] {
        m_balance.ClearTarget();
        Refresh();
    });
    // The X button calls ClearButton, which is a different entry point from the pad's C key
    // (ClearTarget).
    connect(btnClearReceived, &QPushButton::clicked, this, [this] {
        m_balance.ClearButton();
        Refresh();
    });

    pnlBuyer = new QWidget(this);
    pnlBuyer->setObjectName("pnlBuyer");
    auto* buyer = new QGridLayout(pnlBuyer);
    buyer->addWidget(new QLabel(QStringLiteral("Покупатель : "), pnlBuyer), 0, 0);
    lblBuyerName = new QLabel(pnlBuyer);
    lblBuyerName->setObjectName("lblBuyerName");
    buyer->addWidget(lblBuyerName, 0, 1);
    buyer->addWidget(new QLabel(QStringLiteral("ИНН Покупателя :"), pnlBuyer), 1, 0);
    lblBuyerInn = new QLabel(pnlBuyer);
    lblBuyerInn->setObjectName("lblBuyerInn");
    buyer->addWidget(lblBuyerInn, 1, 1);
    root->addWidget(pnlBuyer);

    // AddContactRow builds the contact caption and value labels and adds them to the root layout.
    // SetContact fills them.
    const ContactRow contact = AddContactRow(this, root);
    lblContactCaption = contact.caption;
    lblContact = contact.value;

    auto* bottom = new QHBoxLayout;
    CheckBox3 = makeBox("CheckBox3", QStringLiteral("печатать чек"));
    bottom->addWidget(CheckBox3);
    bottom->addStretch();
    btnOk = new QPushButton(QStringLiteral("ОК"), this);
    btnOk->setObjectName("btnOk");
    btnOk->setToolTip(QStringLiteral("Ctrl + Enter"));
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("ОТМЕНА"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setAutoDefault(false);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    root->addLayout(bottom);
    connect(btnOk, &QPushButton::clicked, this, &TfmPayCheck::Ok);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    MTelefon = new QAction(QStringLiteral("Телефон/e-mail"), this);
    MTelefon->setObjectName("MTelefon");
    addAction(MTelefon);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The menu action only emits contactRequested; the dialog does not handle that signal itself.
    connect(MTelefon, &QAction::triggered, this, &TfmPayCheck::contactRequested);

    for (PayField field : {PayField::Cash, PayField::Cashless, PayField::Prepayment}) {
        // clicked fires only on user action, with the new state. m_balance may refuse the tick,
        // and Refresh then sets the box back to what m_balance says.
        connect(KindBox(field), &QCheckBox::clicked, this, [this, field](bool checked) {
            m_balance.Tick(field, checked);
            Refresh();
        });
    }

    // The dialog sees keys and double clicks before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // The initial size; ApplyShow sets the final height on each show.
    setFixedSize(kWidth, kHeight);
}

// The input is copied, so the caller's object may change after this without affecting the dialog.
void TfmPayCheck::SetInput(const PayCheckInput& input) {
    m_input = input;
    setWindowTitle(input.caption);
}

bool TfmPayCheck::Run(const PayCheckInput& input) {
    SetInput(input);
    // Accepted alone is not enough: only Ok sets m_okPressed, and ApplyShow clears it on every
    // show.
    return platform::RunModal(*this) == QDialog::Accepted && m_okPressed;
}

bool TfmPayCheck::PrintAtOnce() const {
    return CheckBox3->isChecked();
}

// State is reset before the base show, so the first frame already shows the fresh amounts.
void TfmPayCheck::showEvent(QShowEvent* event) {
    ApplyShow();
    QDialog::showEvent(event);
}

void TfmPayCheck::ApplyShow() {
    m_okPressed = false;
    m_balance.Show(m_input.totalText, m_input.payTypeDefault);
    // Printing is ticked again on every show, whatever it was on the last use.
    CheckBox3->setChecked(true);
    CheckBox3->setToolTip(platform::DisplayText(QStringLiteral("Переключение:\r\nCtrl + P")));
    SetContact(m_input.contactKind, m_input.contact);
    pnlBuyer->setVisible(m_input.legalEntity);
    lblBuyerName->setText(m_input.legalEntity ? m_input.buyerName : QString());
    lblBuyerInn->setText(m_input.legalEntity ? m_input.buyerInn : QString());
    // The height grows only when the buyer panel is visible.
    setFixedSize(kWidth, m_input.legalEntity ? kHeightWithBuyer : kHeight);
    lblCheckSumm->setText(m_input.totalText);
    Refresh();
}

void TfmPayCheck::SetContact(ContactKind kind, const QString& contact) {
    // The contact is also stored in m_input, so a later show of the dialog keeps a contact changed
    // while it was open.
    m_input.contactKind = kind;
    m_input.contact = contact;
    const ContactCaptions line = ContactLabels(kind, contact);
    lblContactCaption->setText(line.caption);
    lblContact->setText(line.value);
}

// Reads back the texts now on screen, as ContactLabels produced them.
ContactCaptions TfmPayCheck::ContactLine() const {
    return {lblContactCaption->text(), lblContact->text()};
}

// Received, and any value not matched above, maps to the received field Memo3.
QLineEdit* TfmPayCheck::FieldEdit(PayField field) const {
    switch (field) {
    case PayField::Cash:
        return Memo1;
    case PayField::Cashless:
        return Memo2;
    case PayField::Prepayment:
        return memoPrePay;
    case PayField::Received:
        break;
    }
    return Memo3;
}

// Every value other than Cash and Cashless maps to the prepayment box, Received included.
QCheckBox* TfmPayCheck::KindBox(PayField field) const {
    switch (field) {
    case PayField::Cash:
        return CheckBox1;
    case PayField::Cashless:
        return CheckBox2;
    default:
        return chPrePay;
    }
}

void TfmPayCheck::Refresh() {
    const std::optional<PayField> target = m_balance.EntryTarget();
    for (PayField field : kFields) {
        QLineEdit* edit = FieldEdit(field);
        edit->setText(m_balance.Text(field));
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, target == field ? kTargetColor : QColor(Qt::white));
        edit->setPalette(palette);
        // m_arrows is indexed by the field's enum value, so the arrow built for grid row i must
        // belong to the field whose value is i.
        m_arrows[static_cast<int>(field)]->setVisible(m_balance.BanknoteTarget() == field);
    }
    for (PayField field : {PayField::Cash, PayField::Cashless, PayField::Prepayment})
        KindBox(field)->setChecked(m_balance.Ticked(field)); // setChecked does not run the click rule
    btnClearReceived->setToolTip(platform::DisplayText(ClearHint(target)));
    // OK is clickable only while m_balance allows it; Ok still runs the full CheckOk verdict.
    btnOk->setEnabled(m_balance.OkEnabled());
    // Focus moves to a kind box only when m_balance returns a field here.
    if (const auto focus = m_balance.TakeFocus())
        KindBox(*focus)->setFocus();
}

bool TfmPayCheck::HandleKey(QKeyEvent* event) {
    // The keypad modifier is masked out, so keypad Enter and keypad digits act like the main keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (btnOk->isEnabled())
            btnOk->click();
        // Ctrl+Enter is consumed even when OK is disabled, so it never reaches a control.
        return true;
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_P) {
        CheckBox3->toggle();
        return true;
    }
    // Other modifier combinations such as Ctrl or Alt with a digit are left unhandled and pass on.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    if (key == Qt::Key_Backspace) {
        m_balance.Backspace();
        Refresh();
        return true;
    }
    if (key == Qt::Key_Delete) {
        m_balance.ClearTarget();
        Refresh();
        return true;
    }
    // A single typed character that is a digit, a point or a comma is passed to Enter unchanged;
    // the comma is not turned into a point here.
    const QString text = event->text();
    if (text.size() == 1 &&
        (text[0].isDigit() || text[0] == QLatin1Char('.') || text[0] == QLatin1Char(','))) {
        if (text[0].unicode() > 0x7F) // digits of other scripts are not amounts
            return false;
        m_balance.Enter(text[0]);
        Refresh();
        return true;
    }
    return false;
}

bool TfmPayCheck::eventFilter(QObject* watched, QEvent* event) {
    // A key press for any widget in this window goes through HandleKey. If HandleKey handled it,
    // the focused control never sees the key.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return HandleKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (PayField field : kFields) {
            // A double click on an amount field goes to m_balance.DoubleClick for that field.
            if (watched == FieldEdit(field)) {
                m_balance.DoubleClick(field);
                Refresh();
                return true;
            }
        }
        // The contact labels open the contact request only when they show text.
        if ((watched == lblContactCaption || watched == lblContact) &&
            !static_cast<QLabel*>(watched)->text().isEmpty()) {
            emit contactRequested();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Handles keys that reach the dialog itself, which is the usual case, since the amount fields and
// pad buttons take no focus.
void TfmPayCheck::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event))
        return;
    QDialog::keyPressEvent(event);
}

void TfmPayCheck::Ok() {
    const PayOkCheck check = m_balance.CheckOk();
    switch (check.kind) {
    // A warning or an error keeps the dialog open; a question continues only when the user answers
    // yes.
    case PayOkCheck::Kind::Warning:
        platform::ShowWarning(check.text);
        return;
    case PayOkCheck::Kind::Error:
        platform::ShowError(check.text);
        return;
    case PayOkCheck::Kind::Question:
        if (!platform::AskYesNo(check.text))
            return;
        break;
    case PayOkCheck::Kind::Passed:
        break;
    }
    // The flag is set before accept, so Run sees it when the modal loop ends.
    m_okPressed = true;
    accept();
}

} // namespace orkal::kkt
