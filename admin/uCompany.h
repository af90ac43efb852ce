#pragma once

#include "db/CompanyStore.h"
#include "db/ConnectionSet.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orkal::admin {

// The shop's own details on the main connection: read when the window is built, stored by "ОК".
class TfmCompany : public QDialog {
    Q_OBJECT
public:
    explicit TfmCompany(db::ConnectionSet& main, QWidget* parent = nullptr);

    // The fields as typed.
    db::CompanyInfo Typed() const;

    QLineEdit* edCompanyName = nullptr;
    QLineEdit* edCompanyFullName = nullptr;
    QLineEdit* edCompanyINN = nullptr;
    QLineEdit* edCompanyOGRN = nullptr;
    QLineEdit* edCompanyTel = nullptr;
    QLineEdit* edBossPost = nullptr;
    QLineEdit* edBossFIO = nullptr;
    QLineEdit* edSalesPointInfo = nullptr;
    QPushButton* Button1 = nullptr; // "ОК"
    QPushButton* btnClose = nullptr;

private:
    void Save();

    db::ConnectionSet& m_main;
};

// The menu's "Организация": the window, modal, built anew for each opening.
void ShowCompany(db::ConnectionSet& main, QWidget* parent = nullptr);

} // namespace orkal::admin
