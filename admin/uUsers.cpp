/*
 * Shows the cashier list in a read-only grid and runs add, change and delete on it. Each
 * non-spontaneous show calls Reload, which reads the users and keeps only whether each one has a
 * password. Fill then copies the rows into the grid, and a non-spontaneous hide empties everything
 * again. m_rows and m_hasPassword match the grid rows index by index, and every edit ends in a
 * Reload that places the cursor again.
 */
#include "admin/uUsers.h"

#include "admin/CashierEditing.h"
#include "admin/uUserEdit.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "platform/firebird/DbError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace orkal::admin {

namespace {

constexpr const char* kReadFailed = "Нет соединения с БД";

} // namespace

TfmUsers::TfmUsers(db::ConnectionSet& main, QWidget* parent) : QDialog(parent), m_main(main) {
    setObjectName("fmUsers");
    setWindowTitle(kCaption);

    // The six columns are in the order in which Fill writes its cells.
    DBGridUsers = new QTableWidget(0, 6, this);
    DBGridUsers->setObjectName("DBGridUsers");
    DBGridUsers->setHorizontalHeaderLabels({"ФИО", "Должность", "ИНН", "Пароль", "ШК карты", "Права"});
    DBGridUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridUsers->verticalHeader()->hide();
    DBGridUsers->horizontalHeader()->setStretchLastSection(true);
    DBGridUsers->setColumnWidth(0, 240);
    DBGridUsers->setColumnWidth(1, 140);
    DBGridUsers->setColumnWidth(2, 120);
    DBGridUsers->setColumnWidth(3, 90);
    DBGridUsers->setColumnWidth(4, 140);

    btnAdd = platform::ListButton(this, "btnAdd", "ДОБАВИТЬ");
    btnEdit = platform::ListButton(this, "btnEdit", "ИЗМЕНИТЬ");
    btnDelete = platform::ListButton(this, "btnDelete", "УДАЛИТЬ");
    btnClose = platform::ListButton(this, "btnClose", "ЗАКРЫТЬ");
    QHBoxLayout* buttons = platform::ButtonRow({btnAdd, btnEdit, btnDelete}, {btnClose});

    auto* col = new QVBoxLayout(this);
    col->addWidget(DBGridUsers, 1);
    col->addLayout(buttons);
    resize(860, 420);

    connect(btnAdd, &QPushButton::clicked, this, &TfmUsers::AddUser);
    connect(btnEdit, &QPushButton::clicked, this, &TfmUsers::EditUser);
    connect(btnDelete, &QPushButton::clicked, this, &TfmUsers::DeleteUser);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmUsers::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Reload(0);
}

void TfmUsers::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Spontaneous hides, such as a minimise, keep the list; other hides drop the rows, the
    // password flags and the grid rows, and the next show reads them again.
    if (!event->spontaneous()) {
        m_rows.clear();
        m_hasPassword.clear();
        DBGridUsers->setRowCount(0);
    }
}

int TfmUsers::CurrentRow() const {
    const int row = DBGridUsers->currentRow();
    // A grid row with no matching record counts as no selection.
    return row >= 0 && row < int(m_rows.size()) ? row : -1;
}

int TfmUsers::CurrentId() const {
    const int row = CurrentRow();
    return row < 0 ? 0 : m_rows[row].id;
}

void TfmUsers::Reload(int id, int row) {
    // Both vectors are emptied before the read, so after a read failure Fill leaves the grid
    // empty.
    m_rows.clear();
    m_hasPassword.clear();
    try {
        m_rows = db::ReadUserList(m_main);
    } catch (const platform::DbError&) {
        Fill();
        platform::ShowError(kReadFailed);
        return;
    }
    for (db::UserRecord& r : m_rows) {
        m_hasPassword.push_back(!r.password.trimmed().isEmpty());
        // Only whether a password is set is kept; the value itself is dropped.
        r.password.clear();
    }
    Fill();
    if (m_rows.empty())
        return;
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [id](const auto& r) { return r.id == id; });
    // An id of 0 skips the search, so the given row is used.
    if (id != 0 && found != m_rows.end())
        row = int(found - m_rows.begin());
    // For example, deleting row 4 of 5 calls Reload(0, 4); with 4 rows left, the clamp moves the
    // cursor to row 3.
    DBGridUsers->setCurrentCell(std::clamp(row, 0, int(m_rows.size()) - 1), 0);
}

void TfmUsers::Fill() {
    DBGridUsers->setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const db::UserRecord& r = m_rows[i];
        // The fourth cell shows the mask only when a password is set and stays blank otherwise.
        const QString cells[] = {r.fio,     r.post,  r.inn, m_hasPassword[i] ? kPasswordMask : "",
                                 r.barcode, r.rights};
        for (int c = 0; c < 6; ++c)
            DBGridUsers->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

void TfmUsers::AddUser() {
    TfmUserEdit editor(m_main, nullptr, this);
    if (platform::RunModal(editor) == QDialog::Accepted)
        Reload(editor.SavedId());
}

void TfmUsers::EditUser() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    // The record passed here already has its password cleared; the editor never fills that field
    // anyway.
    TfmUserEdit editor(m_main, &m_rows[row], this);
    if (platform::RunModal(editor) == QDialog::Accepted)
        Reload(editor.SavedId());
}

void TfmUsers::DeleteUser() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    if (!platform::AskYesNo(DeleteCashierQuestion(m_rows[row].fio)))
        return;
    try {
        db::DeleteUser(m_main, m_rows[row].id);
    } catch (const platform::DbError&) {
        platform::ShowError(kCashierDeleteFailed);
        return;
    }
    // Reading again with the same position puts the cursor on the next cashier, or on the new last
    // one if the deleted cashier was last.
    Reload(0, row);
}

} // namespace orkal::admin
