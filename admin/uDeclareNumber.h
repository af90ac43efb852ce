#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orkal::sale {
class ReceiptModel;
}

namespace orkal::admin {

// Asks the customs declaration number of the receipt's current position and writes it there.
class TfmDeclareNumber : public QDialog {
    Q_OBJECT
public:
    explicit TfmDeclareNumber(sale::ReceiptModel& receipt, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void Confirm();

    sale::ReceiptModel& m_receipt;
};

// Runs the prompt; true when a number (possibly empty) was written into the current row.
bool AskDeclarationNumber(sale::ReceiptModel& receipt, QWidget* parent = nullptr);

} // namespace orkal::admin
