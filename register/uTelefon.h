#pragma once

#include "register/ReceiptContacts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace orkal::kkt {

// "Отправить чек покупателю на:": the customer's e-mail or phone for the electronic receipt.
class TfmTelefon : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Отправить чек покупателю на:";

    // `ownEmail` is the shop's address the receipt is sent from, shown in the status line.
    TfmTelefon(const QString& ownEmail, ContactKind kind, const QString& contact, QWidget* parent = nullptr);

    // After "ОК": the contact to set, or Clear for none.
    const ContactCheck& Result() const { return m_result; }

    QRadioButton* rbMail = nullptr;
    QRadioButton* rbTlf = nullptr;
    QLineEdit* edMail = nullptr;
    QLineEdit* edTlf = nullptr;
    QLabel* lblOwnEmail = nullptr;

private:
    void Confirm();
    ContactCheck m_result;
};

} // namespace orkal::kkt
