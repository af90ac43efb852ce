/*
 * A modal picker that lists the active counterparties of one role and returns the one the user
 * picks. Typing in a filter fires FilterTimer, whose timeout reruns Reload. The OK button and a
 * double click both go through Choose, which records the row and accepts. ChoosePartner builds the
 * picker, runs it modally and hands back the recorded choice.
 */
#include "warehouse/uPartners.h"

#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "warehouse/SupplierGrid.h"
#include "warehouse/SupplierRules.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orkal::warehouse {

TfmPartners::TfmPartners(db::ConnectionSet& set, PartnerRole role, QWidget* parent)
    : QDialog(parent), m_set(set), m_role(role) {
    setObjectName("fmPartners");
    setWindowTitle(kPartnersCaption);

    const SupplierFilterEdits filters = MakeSupplierFilterEdits(this, "НАЗВАНИЕ");
    edFilterName = filters.name;
    btnClearFN = filters.clearName;
    edFilterINN = filters.inn;
    btnClearFINN = filters.clearInn;
    FilterTimer = filters.timer;
    DBGrid1 = MakeSupplierGrid(this, {"НАЗВАНИЕ", "ИНН"});
    btnOK = platform::NamedButton(this, "ОК", "btnOK", true, platform::kListButtonHeight);
    btnClose = platform::NamedButton(this, "ЗАКРЫТЬ", "btnClose", false, platform::kListButtonHeight);

    auto* col = new QVBoxLayout(this);
    col->addLayout(filters.layout);
    col->addWidget(DBGrid1, 1);
    col->addLayout(platform::ButtonRow({}, {btnOK, btnClose}));
    resize(640, 520);

    connect(FilterTimer, &QTimer::timeout, this, &TfmPartners::Reload);
    connect(btnOK, &QPushButton::clicked, this, [this] { Choose(DBGrid1->currentRow()); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Choose(row); });

    // Fills the list when the picker opens, with the cursor on the first row.
    Reload();
}

void TfmPartners::Reload() {
    const int row = DBGrid1->currentRow();
    // The id is taken before m_rows is cleared so the cursor can return to the same record after
    // the query; it is 0 when no valid row is current.
    const int id = row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].id : 0;
    db::SupplierFilter f;
    f.suppliers = m_role == PartnerRole::Supplier;
    f.buyers = m_role == PartnerRole::Buyer;
    f.activeOnly = true;
    f.name = edFilterName->text();
    f.inn = edFilterINN->text();
    // Clearing first means a failed query leaves both the list and the grid empty.
    m_rows.clear();
    try {
        m_rows = db::ListSuppliers(m_set, f);
    } catch (const platform::DbError&) {
        FillSupplierGrid(DBGrid1, m_rows);
        platform::ShowError(kSuppliersReadFailed);
        return;
    }
    FillSupplierGrid(DBGrid1, m_rows);
    PlaceSupplierCursor(DBGrid1, m_rows, id);
}

void TfmPartners::Choose(int row) {
    // currentRow() is -1 when nothing is selected, so OK then does nothing and the picker stays
    // open.
    if (row < 0 || row >= int(m_rows.size()))
        return;
    const db::SupplierRecord& r = m_rows[size_t(row)];
    m_chosen = ChosenPartner{r.id, r.shownName, r.inn};
    accept();
}

std::optional<ChosenPartner> ChoosePartner(db::ConnectionSet& set, PartnerRole role, QWidget* parent) {
    TfmPartners picker(set, role, parent);
    // Any result other than accepted, such as from the close button, yields no choice.
    if (platform::RunModal(picker) != QDialog::Accepted)
        return std::nullopt;
    return picker.Chosen();
}

} // namespace orkal::warehouse
