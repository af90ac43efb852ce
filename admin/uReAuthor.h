#pragma once

#include "sale/SalesScreenState.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orkal::db {
class ConnectionSet;
}

namespace orkal::admin {

// "Смена кассира": another cashier takes over the open sales screen with their password, in any
// letter case; it also releases a locked workplace.
class TfmReAuthor : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Смена пользователя";

    TfmReAuthor(db::ConnectionSet& main, sale::SalesScreenState& state, QWidget* parent = nullptr);

    void Confirm(); // "ОК"

    QComboBox* cmbLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    db::ConnectionSet& m_main;
    sale::SalesScreenState& m_state;
};

} // namespace orkal::admin
