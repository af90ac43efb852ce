#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace orkal::admin {

// Asks the VAT rate of a position; ends with the rate number + 20, or rejected.
class TfmQueryTaxRate : public QDialog {
    Q_OBJECT
public:
    explicit TfmQueryTaxRate(QWidget* parent = nullptr);

    QComboBox* cmbTaxRate = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Confirm();
};

// The rate number 1..12 chosen, or 0 when the prompt was cancelled. An empty caption keeps the
// prompt's own.
int AskVatRate(QWidget* parent = nullptr, const QString& caption = {});

} // namespace orkal::admin
