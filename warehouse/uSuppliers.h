#pragma once

#include "db/ConnectionSet.h"
#include "db/SupplierStore.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace orkal::warehouse {

// The counterparties list with its role, activity, name and taxpayer-number filters.
class TfmSuppliers : public QDialog {
    Q_OBJECT
public:
    explicit TfmSuppliers(db::ConnectionSet& set, QWidget* parent = nullptr);

    // The filters as the controls stand.
    db::SupplierFilter Filter() const;
    const std::vector<db::SupplierRecord>& Rows() const { return m_rows; }
    // SU_ID of the row under the cursor; 0 when the list is empty.
    int CurrentId() const;

    QCheckBox* chSuppliers = nullptr;
    QCheckBox* chBuyers = nullptr;
    QCheckBox* chNameFull = nullptr;
    QCheckBox* chWorkOnly = nullptr;
    QLineEdit* edFilterName = nullptr;
    QPushButton* btnClearFN = nullptr;
    QLineEdit* edFilterINN = nullptr;
    QPushButton* btnClearFINN = nullptr;
    QTimer* FilterTimer = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

private:
    // Runs the query for the filters and puts the cursor on `id`, else on row `row`.
    void Reload(int id, int row = 0);
    void SetFilter(const db::SupplierFilter& filter);
    int CurrentRow() const;

    void AddSupplier();
    void EditSupplier();
    void DeleteSupplier();
    void AfterSave(const db::SupplierRecord& saved);

    db::ConnectionSet& m_set;
    std::vector<db::SupplierRecord> m_rows;
};

// The menu's "Контрагенты".
void ShowSuppliers(db::ConnectionSet& set, QWidget* parent = nullptr);

} // namespace orkal::warehouse
