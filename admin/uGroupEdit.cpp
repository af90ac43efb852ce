/*
 * A dialog that creates a goods group or edits one: its code, name and parent. A private
 * constructor builds the widgets, and the two public constructors delegate to it and then fill in
 * the code and parent. The new-group constructor takes the code from
 * `db::NextGroupIdFromProcedure`, while the edit constructor takes the values it is given.
 * `ChooseParent` opens `TfmGroupSelect` on the second connection set, and `Save` checks the name
 * and writes through `db::SaveGroup` on the main set. A parent of 0 is shown as an empty parent
 * field, and both the clear button and the chooser's root produce it.
 */
#include "admin/uGroupEdit.h"

#include "admin/GoodEditRules.h"
#include "admin/uGroupSelect.h"
#include "db/GoodsEditorStore.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "platform/firebird/DbError.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orkal::admin {

// Builds the widgets only, so `m_id` and `m_parent` stay 0 until a delegating constructor sets
// them.
TfmGroupEdit::TfmGroupEdit(db::ConnectionSet& main, db::ConnectionSet& set2, bool isNew, QWidget* parent)
    : QDialog(parent), m_main(main), m_set2(set2), m_isNew(isNew) {
    setObjectName("fmGroupEdit");
    setWindowTitle(isNew ? "Новая группа" : "Изменить группу");
    edGroupID = new QLineEdit(this);
    edGroupID->setObjectName("edGroupID");
    // The code is assigned, never typed, so the field is shown but cannot be edited.
    edGroupID->setEnabled(false);
    edGroupName = new QLineEdit(this);
    edGroupName->setObjectName("edGroupName");
    // The same width that `Save` checks, so a name typed here normally passes that check.
    edGroupName->setMaxLength(kGoodNameWidth);
    edParentGroup = new QLineEdit(this);
    edParentGroup->setObjectName("edParentGroup");
    // The parent changes only through the chooser or the clear button, which keeps the shown name
    // and `m_parent` in step.
    edParentGroup->setReadOnly(true);
    btnParent = new QToolButton(this);
    btnParent->setObjectName("btnParent");
    btnParent->setText("...");
    btnParentClear = new QToolButton(this);
    btnParentClear->setObjectName("btnParentClear");
    btnParentClear->setText("X");
    btnOk = platform::NamedButton(this, isNew ? "СОЗДАТЬ" : "ОК", "btnOk", true);
    btnCancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel");

    lblName = new QLabel(isNew ? "Название новой группы:" : "Название группы:", this);
    auto* parentRow = new QHBoxLayout;
    parentRow->addWidget(edParentGroup, 1);
    parentRow->addWidget(btnParent);
    parentRow->addWidget(btnParentClear);
    auto* form = new QFormLayout;
    form->addRow("Код (ID):", edGroupID);
    form->addRow(lblName, edGroupName);
    form->addRow("Родительская группа:", parentRow);
    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addLayout(platform::ButtonRow({}, {btnOk, btnCancel}));
    resize(480, 170);

    connect(btnParent, &QToolButton::clicked, this, &TfmGroupEdit::ChooseParent);
    connect(btnParentClear, &QToolButton::clicked, this, [this] {
        edParentGroup->clear();
        // Parent 0 is the value the chooser returns for the tree's root.
        m_parent = 0;
    });
    connect(btnOk, &QPushButton::clicked, this, &TfmGroupEdit::Save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfmGroupEdit::TfmGroupEdit(db::ConnectionSet& main, db::ConnectionSet& set2, int parent,
                           const QString& parentName, QWidget* parent_)
    : TfmGroupEdit(main, set2, true, parent_) {
    // The parent comes from the caller, for example the group selected when "new group" was asked
    // for.
    m_parent = parent;
    edParentGroup->setText(parentName);
    // If the procedure fails, `m_id` stays 0 and the code field stays empty, but the window still
    // opens. `Save` then refuses at its `m_id <= 0` test and shows the create-failed message.
    try {
        m_id = db::NextGroupIdFromProcedure(main);
        edGroupID->setText(QString::number(m_id));
    } catch (const platform::DbError&) {
        platform::ShowError(text::kGroupIdFailed);
    }
}

TfmGroupEdit::TfmGroupEdit(db::ConnectionSet& main, db::ConnectionSet& set2, int id, const QString& name,
                           int parent, const QString& parentName, QWidget* parent_)
    : TfmGroupEdit(main, set2, false, parent_) {
    m_id = id;
    m_parent = parent;
    edGroupID->setText(QString::number(id));
    edGroupName->setText(name);
    edParentGroup->setText(parentName);
}

void TfmGroupEdit::ChooseParent() {
    // A new group has no subtree yet, so only an existing one is kept out of its own.
    TfmGroupSelect chooser(m_set2, m_parent, m_isNew ? 0 : m_id, edGroupName->text().trimmed(), this);
    // A cancelled choice leaves the current parent untouched.
    if (platform::RunModal(chooser) != QDialog::Accepted)
        return;
    m_parent = chooser.ChosenId();
    edParentGroup->setText(chooser.ChosenName());
}

void TfmGroupEdit::Save() {
    // The name is trimmed both for the checks and for the stored value, so "  Напитки " is saved
    // as "Напитки".
    const QString name = edGroupName->text().trimmed();
    if (name.isEmpty()) {
        platform::ShowWarning(m_isNew ? text::kGroupNoNewName : text::kGroupNoName);
        return;
    }
    if (name.size() > kGoodNameWidth) {
        platform::ShowWarning(text::kGroupNameTooLong);
        return;
    }
    // When `m_id` is not positive, or the write returns false, the window stays open with the
    // error, so the user can try again or cancel.
    if (m_id <= 0 || !db::SaveGroup(m_main, {m_id, name, m_parent}, m_isNew)) {
        platform::ShowError(m_isNew ? text::kGroupCreateFailed : text::kGroupUpdateFailed);
        return;
    }
    // The dialog closes as accepted only after a successful write, so a caller that reads
    // `GroupId` and `ParentId` afterwards gets stored values.
    accept();
}

} // namespace orkal::admin
