/*
 * Lets the user pick a VAT rate from the db::VatRates list and returns its number. Each item
 * carries its rate number as data. Confirm ends the dialog with that number plus
 * kTaxRateResultBase. AskVatRate takes the base off again and turns anything outside 1..12 into 0.
 */
#include "admin/uQueryTaxRate.h"

#include "admin/SalePrompts.h"
#include "db/CodeTables.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orkal::admin {

TfmQueryTaxRate::TfmQueryTaxRate(QWidget* parent) : QDialog(parent) {
    setObjectName("fmQueryTaxRate");
    setWindowTitle(kQueryTaxRateCaption);

    cmbTaxRate = new QComboBox(this);
    cmbTaxRate->setObjectName("cmbTaxRate");
    cmbTaxRate->setMinimumWidth(260);

    btnOK = platform::NamedButton(this, "OK", "btnOK", true);
    btnCancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel");
    QHBoxLayout* buttons = platform::ButtonRow({}, {btnOK, btnCancel});

    auto* col = new QVBoxLayout(this);
    col->addWidget(cmbTaxRate);
    col->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfmQueryTaxRate::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmQueryTaxRate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, keep the list and the choice
    // already made.
    if (event->spontaneous())
        return;
    cmbTaxRate->clear();
    for (const db::VatRate& rate : db::VatRates())
        cmbTaxRate->addItem(QString::fromUtf8(rate.listText), rate.number);
    // No rate is preselected, so the user must choose one; until then Confirm ignores OK.
    cmbTaxRate->setCurrentIndex(-1);
    cmbTaxRate->setFocus();
}

void TfmQueryTaxRate::Confirm() {
    if (cmbTaxRate->currentIndex() < 0)
        return;
    done(cmbTaxRate->currentData().toInt() + kTaxRateResultBase);
}

int AskVatRate(QWidget* parent, const QString& caption) {
    TfmQueryTaxRate prompt(parent);
    if (!caption.isEmpty())
        prompt.setWindowTitle(caption);
    // Any code that falls outside 1..12 once the base is taken off, as a cancel's does, becomes 0.
    const int result = platform::RunModal(prompt) - kTaxRateResultBase;
    return result >= 1 && result <= 12 ? result : 0;
}

} // namespace orkal::admin
