#pragma once

#include "db/ConnectionSet.h"
#include "db/UserStore.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTableWidget;

namespace orkal::admin {

// The cashier list: read anew whenever the window is shown, and edited through TfmUserEdit.
// Passwords are shown only as a mask.
class TfmUsers : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Пользователи";
    static constexpr const char* kPasswordMask = "******";

    explicit TfmUsers(db::ConnectionSet& main, QWidget* parent = nullptr);

    QTableWidget* DBGridUsers = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

    // The id of the cashier under the cursor; 0 when the list is empty.
    int CurrentId() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Reads the list again and puts the cursor on the row of `id`, or else on row `row` (the
    // last row when fewer remain).
    void Reload(int id, int row = 0);
    void Fill();
    int CurrentRow() const;

    void AddUser();
    void EditUser();
    void DeleteUser();

    db::ConnectionSet& m_main;
    std::vector<db::UserRecord> m_rows; // passwords dropped once read: only whether one is set
    std::vector<bool> m_hasPassword;
};

} // namespace orkal::admin
