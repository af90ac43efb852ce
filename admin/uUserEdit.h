#pragma once

#include "db/ConnectionSet.h"
#include "db/UserStore.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orkal::admin {

// The cashier editor: adds a cashier, or changes the one it was given. The password field starts
// empty; left empty on a change it keeps the stored password.
class TfmUserEdit : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kAddCaption = "Добавить пользователя";
    static constexpr const char* kChangeCaption = "Изменить данные пользователя";

    // `row` null adds a cashier.
    TfmUserEdit(db::ConnectionSet& main, const db::UserRecord* row, QWidget* parent = nullptr);

    // The id of the cashier saved by "OK".
    int SavedId() const { return m_savedId; }

    QLineEdit* edFIO = nullptr;
    QLineEdit* edINN = nullptr;
    QLineEdit* edPost = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edCardBarcode = nullptr;
    QComboBox* cmbRights = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void Save();

    db::ConnectionSet& m_main;
    int m_id = 0;
    int m_savedId = 0;
};

} // namespace orkal::admin
