/*
 * Shows a receipt's totals and lets the cashier print it; the print and the goods cheque are
 * callbacks passed to Run. Run stores the callbacks, fills the labels through Show and blocks in a
 * modal loop. Printing starts from the button or, with printAtOnce, from a single-shot timer.
 * Print and reject share m_printing, so nothing happens while the print callback runs, closing
 * included, and m_printMarker carries the outcome to later prints and to the goods cheque.
 */
#include "register/uCheckInfo.h"

#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "register/ContactRow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orkal::kkt {

namespace {

// Makes a bold, right-aligned amount label whose font is the default size plus extraPoints: 8 for
// the receipt sum, 6 for the change and 2 for the other rows.
QLabel* Amount(QWidget* parent, const char* name, int extraPoints = 2) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + extraPoints);
    label->setFont(font);
    return label;
}

} // namespace

TfmCheckInfo::TfmCheckInfo(QWidget* parent) : QDialog(parent) {
    setObjectName("fmCheckInfo");
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* root = new QVBoxLayout(this);
    auto* sumRow = new QHBoxLayout;
    sumRow->addWidget(new QLabel(QStringLiteral("Сумма чека"), this));
    lblSumCheck = Amount(this, "lblSumCheck", 8);
    sumRow->addWidget(lblSumCheck, 1);
    root->addLayout(sumRow);

    auto* payments = new QGroupBox(QStringLiteral("  Оплата  "), this);
    auto* form = new QFormLayout(payments);
    lblNal = Amount(payments, "lblNal");
    lblEl = Amount(payments, "lblEl");
    lblPrepay = Amount(payments, "lblPrepay");
    lblGive = Amount(payments, "lblGive");
    lblChange = Amount(payments, "lblChange", 6);
    form->addRow(QStringLiteral("наличными:"), lblNal);
    form->addRow(QStringLiteral("безналичными:"), lblEl);
    form->addRow(QStringLiteral("предоплатой:"), lblPrepay);
    form->addRow(QStringLiteral("Внесено покупателем:"), lblGive);
    form->addRow(QStringLiteral("Сдача:"), lblChange);
    root->addWidget(payments);

    const ContactRow contact = AddContactRow(this, root);
    lblContactCaption = contact.caption;
    lblContact = contact.value;

    btnPrintCheck = platform::NamedButton(this, QStringLiteral("ПЕЧАТАТЬ ЧЕК"), "btnPrintCheck", true, 40);
    btnCancel = platform::NamedButton(this, QStringLiteral("ОТМЕНА"), "btnCancel", false, 40);
    btnGoodsCheck = platform::NamedButton(this, QStringLiteral("ТОВАРНЫЙ ЧЕК"), "btnGoodsCheck", false, 40);
    root->addLayout(platform::ButtonRow({btnGoodsCheck}, {btnPrintCheck, btnCancel}));

    m_autoPrint = new QTimer(this);
    m_autoPrint->setSingleShot(true);
    m_autoPrint->setInterval(kPrintDelayMs);
    connect(m_autoPrint, &QTimer::timeout, this, &TfmCheckInfo::Print);
    connect(btnPrintCheck, &QPushButton::clicked, this, &TfmCheckInfo::Print);
    connect(btnGoodsCheck, &QPushButton::clicked, this, &TfmCheckInfo::GoodsCheque);
    connect(btnCancel, &QPushButton::clicked, this, &TfmCheckInfo::reject);
    setMinimumWidth(460);
}

void TfmCheckInfo::Show(const CheckInfoInput& input) {
    // Resetting the marker lets a reused window print again, because Print refuses once the marker
    // has left kNotPrinted.
    m_printMarker = kNotPrinted;
    lblSumCheck->setText(input.summary.sum);
    lblNal->setText(input.summary.cash);
    lblEl->setText(input.summary.cashless);
    lblPrepay->setText(input.summary.prepayment);
    lblGive->setText(input.summary.given);
    lblChange->setText(input.summary.change);
    lblContactCaption->setText(input.contact.caption);
    lblContact->setText(input.contact.value);
    // With printAtOnce the button is disabled, yet the timer still prints, since Print checks its
    // flags and not the button: the window opens with ЗАКРЫТЬ focused, and 100 ms later the
    // callback runs.
    btnPrintCheck->setEnabled(!input.printAtOnce);
    btnCancel->setText(input.printAtOnce ? QStringLiteral("ЗАКРЫТЬ") : QStringLiteral("ОТМЕНА"));
    (input.printAtOnce ? btnCancel : btnPrintCheck)->setFocus();
    if (input.printAtOnce)
        m_autoPrint->start();
}

void TfmCheckInfo::Run(const CheckInfoInput& input, PrintAction print, GoodsChequeAction goodsCheque) {
    m_print = std::move(print);
    m_goodsCheque = std::move(goodsCheque);
    btnGoodsCheck->setEnabled(bool(m_goodsCheque)); // no dead click where no cheque can be made
    Show(input);
    platform::RunModal(*this);
    // The timer is stopped after the modal loop, so an auto-print still pending cannot fire once
    // the window has closed.
    m_autoPrint->stop();
}

void TfmCheckInfo::Print() {
    // Refuses a nested call during a print, a repeat once a print has set a marker, and a window
    // run without a callback. A print that leaves the marker at kNotPrinted can be tried again.
    if (m_printing || m_printMarker != kNotPrinted || !m_print)
        return;
    m_printing = true;
    // Nothing in the window answers while the register works: no second print, no closing.
    btnPrintCheck->setEnabled(false);
    btnCancel->setEnabled(false);
    btnGoodsCheck->setEnabled(false);
    const AfterPrinting after = m_print();
    btnGoodsCheck->setEnabled(bool(m_goodsCheque));
    m_printing = false;
    m_printMarker = after.printMarker;
    // The callback decides what may follow: printEnabled sets whether another print is offered,
    // and closeCaption turns ОТМЕНА into ЗАКРЫТЬ.
    btnPrintCheck->setEnabled(after.printEnabled);
    btnCancel->setEnabled(true);
    if (after.closeCaption)
        btnCancel->setText(QStringLiteral("ЗАКРЫТЬ"));
    (btnPrintCheck->isEnabled() ? btnPrintCheck : btnCancel)->setFocus();
    raise();
    activateWindow();
}

void TfmCheckInfo::GoodsCheque() {
    if (m_printing || !m_goodsCheque)
        return;
    // Passes the marker as it stands, which is kNotPrinted before any print.
    m_goodsCheque(m_printMarker);
    raise();
}

void TfmCheckInfo::reject() {
    // Escape and the title-bar close both reach this slot through QDialog, so neither can end the
    // window in the middle of a print.
    if (m_printing)
        return;
    QDialog::reject();
}

} // namespace orkal::kkt
