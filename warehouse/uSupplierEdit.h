#pragma once

#include "db/ConnectionSet.h"
#include "db/SupplierStore.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace orkal::warehouse {

// One counterparty: added, changed, or only shown.
class TfmSupplierEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { kNew, kEdit, kView };

    // `row` is ignored for kNew and required otherwise.
    TfmSupplierEdit(db::ConnectionSet& set, Mode mode, const db::SupplierRecord* row,
                    QWidget* parent = nullptr);

    // The counterparty as saved by "ОК", with its SU_ID.
    const db::SupplierRecord& Saved() const { return m_saved; }

    QCheckBox* chSupplier = nullptr;
    QCheckBox* chBuyer = nullptr;
    QLineEdit* Edit1 = nullptr;     // full name
    QLineEdit* Edit2 = nullptr;     // short name
    QLineEdit* Edit3 = nullptr;     // taxpayer number
    QLineEdit* Edit4 = nullptr;     // contacts
    QLineEdit* Edit5 = nullptr;     // contact person
    QCheckBox* CheckBox1 = nullptr; // active
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void Save();

    db::ConnectionSet& m_set;
    Mode m_mode;
    int m_id = 0;
    db::SupplierRecord m_saved;
};

} // namespace orkal::warehouse
