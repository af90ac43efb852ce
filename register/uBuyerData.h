#pragma once

#include "register/ReceiptContacts.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orkal::kkt {

// "Покупатель": the legal entity or sole trader a receipt is sold to.
class TfmBuyerData : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Покупатель";

    TfmBuyerData(const QString& name, const QString& inn, QWidget* parent = nullptr);

    // After "ОК": the buyer to set, or Clear for no buyer.
    const BuyerCheck& Result() const { return m_result; }

    QLineEdit* edBuyerName = nullptr;
    QLineEdit* edBuyerINN = nullptr;
    QPushButton* btnChoose = nullptr; // "...": the counterparties list, once it exists

private:
    void Confirm();
    BuyerCheck m_result;
};

} // namespace orkal::kkt
