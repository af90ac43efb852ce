/*
 * Modal prompt for one declaration number, which it writes into the receipt's current row. Confirm
 * passes the typed text through DeclarationNumber; no value shows the too-long error and keeps the
 * dialog open, otherwise the string goes into the declaration column and the dialog is accepted.
 * AskDeclarationNumber builds the prompt on the stack and turns the modal result into a bool.
 */
#include "admin/uDeclareNumber.h"

#include "admin/SalePrompts.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "sale/ReceiptModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::admin {

TfmDeclareNumber::TfmDeclareNumber(sale::ReceiptModel& receipt, QWidget* parent)
    : QDialog(parent), m_receipt(receipt) {
    setObjectName("fmDeclareNumber");
    setWindowTitle(kDeclareNumberCaption);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setMinimumWidth(360);

    btnOK = platform::NamedButton(this, "OK", "btnOK", true);
    btnClose = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose");
    QHBoxLayout* buttons = platform::ButtonRow({}, {btnOK, btnClose});

    auto* col = new QVBoxLayout(this);
    col->addWidget(Edit1);
    col->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfmDeclareNumber::Confirm);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmDeclareNumber::Confirm() {
    const std::optional<QString> number = DeclarationNumber(Edit1->text());
    if (!number) {
        platform::ShowError(kDeclarationTooLong);
        return;
    }
    // The row is asked for at confirm time, so it is whichever row is current when OK is pressed.
    m_receipt.SetCell(m_receipt.CurrentRow(), sale::kColDeclaration, *number);
    accept();
}

bool AskDeclarationNumber(sale::ReceiptModel& receipt, QWidget* parent) {
    TfmDeclareNumber prompt(receipt, parent);
    return platform::RunModal(prompt) == QDialog::Accepted;
}

} // namespace orkal::admin
