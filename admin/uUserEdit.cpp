/*
 * Edits one cashier record. The constructor fills the fields from the given row, or leaves them
 * empty for a new cashier. Save collects the fields into a CashierInput for SaveCashier. Its
 * outcome decides whether the dialog stays open, closes after an error, or accepts and records the
 * saved id.
 */
#include "admin/uUserEdit.h"

#include "admin/CashierEditing.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orkal::admin {

namespace {

// Makes a named line edit owned by parent, with optional starting text.
QLineEdit* Field(QWidget* parent, const char* name, const QString& text = {}) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QLabel* RequiredMark(QWidget* parent) {
    auto* mark = new QLabel("*", parent);
    // This only sets the asterisk's look; the asterisk checks nothing by itself.
    mark->setStyleSheet("color: red; font-weight: bold");
    return mark;
}

} // namespace

TfmUserEdit::TfmUserEdit(db::ConnectionSet& main, const db::UserRecord* row, QWidget* parent)
    : QDialog(parent), m_main(main), m_id(row ? row->id : 0) {
    setObjectName("fmUserEdit");
    setWindowTitle(row ? kChangeCaption : kAddCaption);

    edFIO = Field(this, "edFIO", row ? row->fio : QString());
    edINN = Field(this, "edINN", row ? row->inn : QString());
    edPost = Field(this, "edPost", row ? row->post : QString());
    // Never filled: the stored value is a hash, and an empty field keeps it.
    edPassword = Field(this, "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    if (row)
        edPassword->setPlaceholderText("без изменений");
    edCardBarcode = Field(this, "edCardBarcode", row ? row->barcode : QString());
    cmbRights = new QComboBox(this);
    cmbRights->setObjectName("cmbRights");
    cmbRights->addItems({kAdministratorRights, kCashierRights});
    // The stored rights are trimmed and matched without regard to case. A value that matches
    // neither entry gives -1 and leaves the box empty, as it is for a new cashier.
    cmbRights->setCurrentIndex(row ? cmbRights->findText(row->rights.trimmed(), Qt::MatchFixedString)
                                   : -1); // case-insensitive

    auto* grid = new QGridLayout;
    const struct {
        const char* label;
        QWidget* field;
        bool required;
    } rows[] = {
        {"ФИО", edFIO, true},
        {"ИНН", edINN, false},
        {"Должность", edPost, false},
        {"Пароль", edPassword, row == nullptr}, // a change keeps the stored password
        {"Карта (ШК)", edCardBarcode, false},
        {"Права", cmbRights, false},
    };
    // Each entry takes one grid row: label in column 0, field in column 1, and a red asterisk in
    // column 2 when the field is required.
    int r = 0;
    for (const auto& item : rows) {
        auto* label = new QLabel(item.label, this);
        label->setBuddy(item.field);
        grid->addWidget(label, r, 0);
        grid->addWidget(item.field, r, 1);
        if (item.required)
            grid->addWidget(RequiredMark(this), r, 2);
        ++r;
    }
    grid->setColumnMinimumWidth(1, 280);

    btnOK = platform::NamedButton(this, "OK", "btnOK", true);
    btnCancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel");
    QHBoxLayout* buttons = platform::ButtonRow({}, {btnOK, btnCancel});

    auto* col = new QVBoxLayout(this);
    col->addLayout(grid);
    col->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfmUserEdit::Save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmUserEdit::Save() {
    const CashierInput input{edFIO->text(),      edINN->text(),         edPost->text(),
                             edPassword->text(), edCardBarcode->text(), cmbRights->currentText()};
    const CashierSaveResult result = SaveCashier(m_main, m_id, input);
    switch (result.outcome) {
    // A refusal keeps the dialog open so the entries can be corrected.
    case CashierSaveResult::Outcome::Refused:
        platform::ShowError(result.message);
        return;
    case CashierSaveResult::Outcome::Failed:
        platform::ShowError(result.message);
        // A failure shows its message and then closes the dialog as cancelled.
        reject();
        return;
    case CashierSaveResult::Outcome::Saved:
        // The id is kept so the caller can find the saved cashier; for an addition this is the new
        // id.
        m_savedId = result.id;
        accept();
        return;
    }
}

} // namespace orkal::admin
