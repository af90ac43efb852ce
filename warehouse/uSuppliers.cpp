/*
 * The main counterparty list window, with role and activity checkboxes, the shared name and number
 * filters, a read-only grid, and buttons to add, change and delete. Each filter change ends in
 * Reload, which reruns the query and puts the cursor back on the record that was current, or on a
 * given row index. Adding and changing go through TfmSupplierEdit. After a save, FilterShowing
 * widens the checkboxes so the saved record can appear, and the cursor moves to it. Deleting asks
 * first, keeps the cursor's row index, and lets the database refuse records still in use.
 */
#include "warehouse/uSuppliers.h"

#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "warehouse/SupplierGrid.h"
#include "warehouse/SupplierRules.h"
#include "warehouse/uSupplierEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orkal::warehouse {

namespace {

// Creates a named, parented checkbox with its starting state.
QCheckBox* Check(QWidget* parent, const char* name, const char* text, bool checked) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

// List buttons share one height and are never the default button.
QPushButton* Button(QWidget* parent, const char* name, const char* text) {
    return platform::NamedButton(parent, text, name, false, platform::kListButtonHeight);
}

} // namespace

TfmSuppliers::TfmSuppliers(db::ConnectionSet& set, QWidget* parent) : QDialog(parent), m_set(set) {
    setObjectName("fmSuppliers");
    setWindowTitle(kSuppliersCaption);

    // Both roles at first: every counterparty that has one.
    chSuppliers = Check(this, "chSuppliers", "поставщики", true);
    chBuyers = Check(this, "chBuyers", "покупатели", true);
    chNameFull = Check(this, "chNameFull", "показывать полное название", true);
    // Inactive counterparties are listed too until this box is checked.
    chWorkOnly = Check(this, "chWorkOnly", "только действующие", false);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* c : {chSuppliers, chBuyers, chNameFull, chWorkOnly})
        checks->addWidget(c);
    checks->addStretch(1);

    const SupplierFilterEdits filters = MakeSupplierFilterEdits(this, "КОНТРАГЕНТ");
    edFilterName = filters.name;
    btnClearFN = filters.clearName;
    edFilterINN = filters.inn;
    btnClearFINN = filters.clearInn;
    FilterTimer = filters.timer;

    DBGrid1 = MakeSupplierGrid(this, {"КОНТРАГЕНТ", "ИНН"});

    btnAdd = Button(this, "btnAdd", "ДОБАВИТЬ");
    btnAdd->setToolTip("Добавить контрагента");
    btnEdit = Button(this, "btnEdit", "ИЗМЕНИТЬ");
    btnDelete = Button(this, "btnDelete", "УДАЛИТЬ");
    btnClose = Button(this, "btnClose", "ЗАКРЫТЬ");

    auto* col = new QVBoxLayout(this);
    col->addLayout(checks);
    col->addLayout(filters.layout);
    col->addWidget(DBGrid1, 1);
    col->addLayout(platform::ButtonRow({btnAdd, btnEdit, btnDelete}, {btnClose}));
    resize(720, 560);

    // Enter in a filter field must not add or delete; Insert adds from anywhere in the window.
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnClose})
        b->setAutoDefault(false);
    connect(new QShortcut(QKeySequence(Qt::Key_Insert), this), &QShortcut::activated, btnAdd,
            &QPushButton::click);

    // CurrentId() is read before Reload clears m_rows, so the cursor stays on the same record if
    // it still passes the filters.
    connect(FilterTimer, &QTimer::timeout, this, [this] { Reload(CurrentId()); });
    for (QCheckBox* c : {chSuppliers, chBuyers, chNameFull, chWorkOnly})
        connect(c, &QCheckBox::toggled, this, [this] {
            // A pending typed filter is applied now, together with the checkbox, instead of
            // causing a second reload after the pause.
            FilterTimer->stop();
            Reload(CurrentId());
        });
    connect(btnAdd, &QPushButton::clicked, this, &TfmSuppliers::AddSupplier);
    connect(btnEdit, &QPushButton::clicked, this, &TfmSuppliers::EditSupplier);
    connect(btnDelete, &QPushButton::clicked, this, &TfmSuppliers::DeleteSupplier);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { EditSupplier(); });

    // Id 0 names no record, so the cursor starts on the first row.
    Reload(0);
}

db::SupplierFilter TfmSuppliers::Filter() const {
    db::SupplierFilter f;
    f.suppliers = chSuppliers->isChecked();
    f.buyers = chBuyers->isChecked();
    // chNameFull reaches only the query, through fullNames; the grid shows each record's
    // shownName.
    f.fullNames = chNameFull->isChecked();
    f.activeOnly = chWorkOnly->isChecked();
    f.name = edFilterName->text();
    f.inn = edFilterINN->text();
    return f;
}

void TfmSuppliers::SetFilter(const db::SupplierFilter& f) {
    // Only the three checkboxes the rules can widen are set; the full-name choice and the filter
    // texts stay as they are.
    for (auto [box, on] : {std::pair{chSuppliers, f.suppliers}, std::pair{chBuyers, f.buyers},
                           std::pair{chWorkOnly, f.activeOnly}}) {
        // Blocking toggled keeps each change from reloading on its own; the caller reloads once
        // afterwards.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
}

int TfmSuppliers::CurrentRow() const {
    const int row = DBGrid1->currentRow();
    // The result is also -1 when the grid holds a row that m_rows does not, so any non-negative
    // result can index m_rows.
    return row >= 0 && row < int(m_rows.size()) ? row : -1;
}

int TfmSuppliers::CurrentId() const {
    const int row = CurrentRow();
    return row < 0 ? 0 : m_rows[size_t(row)].id;
}

void TfmSuppliers::Reload(int id, int row) {
    // Clearing before the query means that, when it throws, the grid is emptied and CurrentId()
    // returns 0.
    m_rows.clear();
    try {
        m_rows = db::ListSuppliers(m_set, Filter());
    } catch (const platform::DbError&) {
        FillSupplierGrid(DBGrid1, m_rows);
        platform::ShowError(kSuppliersReadFailed);
        return;
    }
    FillSupplierGrid(DBGrid1, m_rows);
    // Example: Reload(0, 2) after the record at index 2 is gone puts the cursor on the record that
    // moved up into index 2.
    PlaceSupplierCursor(DBGrid1, m_rows, id, row);
}

void TfmSuppliers::AddSupplier() {
    TfmSupplierEdit editor(m_set, TfmSupplierEdit::kNew, nullptr, this);
    if (platform::RunModal(editor) == QDialog::Accepted)
        AfterSave(editor.Saved());
}

void TfmSuppliers::EditSupplier() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    // The row as stored now, with both names, whatever the list shows.
    std::optional<db::SupplierRecord> stored;
    try {
        stored = db::ReadSupplier(m_set, m_rows[size_t(row)].id);
    } catch (const platform::DbError&) {
        platform::ShowError(kSuppliersReadFailed);
        return;
    }
    // The record has vanished since the list was read; the list is refreshed with the cursor kept
    // at the same index.
    if (!stored) {
        Reload(0, row);
        return;
    }
    TfmSupplierEdit editor(m_set, TfmSupplierEdit::kEdit, &*stored, this);
    if (platform::RunModal(editor) == QDialog::Accepted)
        AfterSave(editor.Saved());
}

void TfmSuppliers::AfterSave(const db::SupplierRecord& saved) {
    // Example: with only suppliers shown and a record saved as a buyer only, buyers is checked
    // too. The list reloads with the cursor on the saved id, or on the first row if the name or
    // number filter hides it.
    SetFilter(FilterShowing(Filter(), saved));
    Reload(saved.id);
}

void TfmSuppliers::DeleteSupplier() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    // The record is copied because the question's event loop can still run a pending FilterTimer
    // reload, which replaces m_rows.
    const db::SupplierRecord party = m_rows[size_t(row)];
    if (!platform::AskYesNo(DeleteSupplierQuestion(party.shownName)))
        return;
    try {
        // A false result means the database refused because the record is still in use; the list
        // is left as it is.
        if (!db::DeleteSupplier(m_set, party.id)) {
            platform::ShowWarning(kSupplierInUse);
            return;
        }
    } catch (const platform::DbError&) {
        platform::ShowError(kSupplierDeleteFailed);
        return;
    }
    // The row index is kept. With 3 rows and index 2 deleted, 2 rows remain and the clamp puts the
    // cursor on index 1; deleting index 0 leaves it on the record that followed.
    Reload(0, row);
}

void ShowSuppliers(db::ConnectionSet& set, QWidget* parent) {
    TfmSuppliers window(set, parent);
    // The window's result is ignored, since the list works directly on the database.
    platform::RunModal(window);
}

} // namespace orkal::warehouse
