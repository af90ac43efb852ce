#include "admin/uQueryTaxRate.h"

#include "admin/SalePrompts.h"
#include "db/CodeTables.h"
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

    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton("ОТМЕНА", this);
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* col = new QVBoxLayout(this);
    col->addWidget(cmbTaxRate);
    col->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfmQueryTaxRate::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmQueryTaxRate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    cmbTaxRate->clear();
    for (const db::VatRate& rate : db::VatRates())
        cmbTaxRate->addItem(QString::fromUtf8(rate.listText), rate.number);
    cmbTaxRate->setCurrentIndex(-1);
    cmbTaxRate->setFocus();
}

void TfmQueryTaxRate::Confirm() {
    if (cmbTaxRate->currentIndex() < 0)
        return;
    done(cmbTaxRate->currentData().toInt() + kTaxRateResultBase);
}

int AskVatRate(QWidget* parent) {
    TfmQueryTaxRate prompt(parent);
    const int result = platform::RunModal(prompt) - kTaxRateResultBase;
    return result >= 1 && result <= 12 ? result : 0;
}

} // namespace orkal::admin
