/*
 * Collects a buyer's name and INN for a receipt in a dialog prefilled from the caller's values,
 * and hands the checked result back through Result. ОК runs the entered text through CheckBuyer: a
 * refusal shows its error and leaves the dialog open for correction, and any other outcome is
 * stored and the dialog accepted. ОЧИСТИТЬ only empties both fields, so clearing a buyer still
 * goes through ОК and the same check. ЗАКРЫТЬ rejects and leaves the stored result untouched.
 */
#include "register/uBuyerData.h"

#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orkal::kkt {

TfmBuyerData::TfmBuyerData(const QString& name, const QString& inn, QWidget* parent) : QDialog(parent) {
    setObjectName("fmBuyerData");
    setWindowTitle(kCaption);
    edBuyerName = new QLineEdit(name, this);
    edBuyerName->setObjectName("edBuyerName");
    edBuyerName->setMinimumWidth(420);
    edBuyerINN = new QLineEdit(inn, this);
    edBuyerINN->setObjectName("edBuyerINN");
    edBuyerINN->setMaxLength(12);
    // Accepts digits only, up to 12 of them because of the maximum length; the pattern also
    // accepts an empty field, so an empty INN reaches CheckBuyer.
    edBuyerINN->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edBuyerINN));
    // The counterparties list comes with the catalogue keeping; until then the fields are typed.
    btnChoose = platform::NamedButton(this, "...", "btnChoose");
    btnChoose->setEnabled(false);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edBuyerName, 1);
    nameRow->addWidget(btnChoose);
    auto* form = new QFormLayout;
    form->addRow("Наименование организации или ФИО ИП", nameRow);
    form->addRow("ИНН :", edBuyerINN);

    QPushButton* ok = platform::NamedButton(this, "ОК", "btnOK", true);
    QPushButton* clear = platform::NamedButton(this, "ОЧИСТИТЬ", "btnClear");
    QPushButton* close = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(platform::ButtonRow({clear}, {ok, close}));
    connect(ok, &QPushButton::clicked, this, &TfmBuyerData::Confirm);
    connect(clear, &QPushButton::clicked, this, [this] {
        edBuyerName->clear();
        edBuyerINN->clear();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmBuyerData::Confirm() {
    const BuyerCheck check = CheckBuyer(edBuyerName->text(), edBuyerINN->text());
    if (check.outcome == BuyerCheck::Outcome::Refused) {
        platform::ShowError(check.error);
        return;
    }
    m_result = check;
    accept();
}

} // namespace orkal::kkt
