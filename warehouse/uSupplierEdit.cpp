/*
 * A dialog that shows one counterparty record in its editors and, outside view mode, saves it to
 * the database. The constructor fills the checkboxes and line edits from the given row, or from a
 * default record for a new entry. Save reads them back, trims and checks the values with the
 * shared rules, then adds or changes the row. Only a successful write sets the saved record and
 * accepts the dialog, so a caller should read Saved() only after an accepted run. Refusals and
 * database errors show a message and leave the dialog open with what was typed.
 */
#include "warehouse/uSupplierEdit.h"

#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "warehouse/SupplierRules.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orkal::warehouse {

namespace {

// kView, and any value outside the three, gets the view caption.
const char* Caption(TfmSupplierEdit::Mode mode) {
    switch (mode) {
    case TfmSupplierEdit::kNew:
        return kSupplierNewCaption;
    case TfmSupplierEdit::kEdit:
        return kSupplierEditCaption;
    case TfmSupplierEdit::kView:
        break;
    }
    return kSupplierViewCaption;
}

} // namespace

TfmSupplierEdit::TfmSupplierEdit(db::ConnectionSet& set, Mode mode, const db::SupplierRecord* row,
                                 QWidget* parent)
    : QDialog(parent), m_set(set), m_mode(row ? mode : kNew) {
    setObjectName("fmSupplierEdit");
    setWindowTitle(Caption(m_mode));
    db::SupplierRecord shown;
    // For a new entry m_id stays 0; Save passes it on, and AddSupplier's result then replaces it.
    if (row && m_mode != kNew) {
        shown = *row;
        m_id = row->id;
    }

    chSupplier = new QCheckBox("поставщик", this);
    chSupplier->setObjectName("chSupplier");
    chSupplier->setChecked(shown.supplier);
    chBuyer = new QCheckBox("покупатель", this);
    chBuyer->setObjectName("chBuyer");
    chBuyer->setChecked(shown.buyer);

    auto edit = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        return e;
    };
    Edit1 = edit("Edit1", shown.nameFull);
    Edit1->setMinimumWidth(420);
    Edit2 = edit("Edit2", shown.nameShort);
    Edit3 = edit("Edit3", shown.inn);
    // Digits only, typed or pasted; the length is checked on saving so that nothing is cut silently.
    Edit3->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), Edit3));
    Edit4 = edit("Edit4", shown.contacts);
    Edit5 = edit("Edit5", shown.person);
    CheckBox1 = new QCheckBox("действующий", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setChecked(shown.active);

    auto* roles = new QHBoxLayout;
    roles->addWidget(chSupplier);
    roles->addWidget(chBuyer);
    roles->addStretch(1);
    roles->addWidget(CheckBox1);

    auto* form = new QFormLayout;
    form->addRow("Полное название", Edit1);
    form->addRow("Сокращенное название", Edit2);
    form->addRow("ИНН", Edit3);
    form->addRow("Контакты", Edit4);
    form->addRow("Контактное лицо", Edit5);

    btnOK = platform::NamedButton(this, "ОК", "btnOK", true);
    btnClose = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose");
    auto* col = new QVBoxLayout(this);
    col->addLayout(roles);
    col->addLayout(form);
    col->addLayout(platform::ButtonRow({}, {btnOK, btnClose}));

    // Hiding OK makes Close the default, so Enter closes the dialog. The editors are made
    // read-only rather than disabled, so their text can still be selected and copied.
    if (m_mode == kView) {
        btnOK->hide();
        btnClose->setDefault(true);
        for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5})
            e->setReadOnly(true);
        for (QCheckBox* c : {chSupplier, chBuyer, CheckBox1})
            c->setEnabled(false);
    }

    connect(btnOK, &QPushButton::clicked, this, &TfmSupplierEdit::Save);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmSupplierEdit::Save() {
    // The slot is guarded even though the OK button is hidden in view mode.
    if (m_mode == kView)
        return;
    db::SupplierRecord typed;
    typed.id = m_id;
    typed.nameFull = Edit1->text();
    typed.nameShort = Edit2->text();
    typed.inn = Edit3->text();
    typed.contacts = Edit4->text();
    typed.person = Edit5->text();
    typed.active = CheckBox1->isChecked();
    typed.supplier = chSupplier->isChecked();
    typed.buyer = chBuyer->isChecked();
    // Trimming comes before the check, so a name made only of blanks counts as missing.
    db::SupplierRecord record = TrimmedSupplier(typed);
    // A refusal leaves the dialog open with the typed values so the user can correct them.
    if (const QString refusal = CheckSupplier(record); !refusal.isEmpty()) {
        platform::ShowWarning(refusal);
        return;
    }
    try {
        // The new SU_ID from AddSupplier goes into the record so Saved() carries it; a change
        // keeps the id read in the constructor.
        if (m_mode == kNew)
            record.id = db::AddSupplier(m_set, record);
        else
            db::ChangeSupplier(m_set, record);
    } catch (const db::SupplierWriteError& e) {
        // The failed step picks the message: the roles step gets its own, and every other step
        // gets the general procedure message.
        platform::ShowError(e.FailedStep() == db::SupplierWriteError::Roles ? kSupplierRolesFailed
                                                                            : kSupplierProcedureFailed);
        return;
    } catch (const platform::DbError&) {
        platform::ShowError(kSupplierProcedureFailed);
        return;
    }
    // m_saved is set only after a successful write.
    m_saved = record;
    accept();
}

} // namespace orkal::warehouse
