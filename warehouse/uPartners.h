#pragma once

#include "db/ConnectionSet.h"
#include "db/SupplierStore.h"

#include <QDialog>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace orkal::warehouse {

enum class PartnerRole { Supplier, Buyer };

// What the picker hands to the window that opened it.
struct ChosenPartner {
    int id = 0;   // SU_ID
    QString name; // the full name, or the short one when there is no full name
    QString inn;
};

// The picker: active suppliers or active buyers, with the name and taxpayer-number filters.
class TfmPartners : public QDialog {
    Q_OBJECT
public:
    TfmPartners(db::ConnectionSet& set, PartnerRole role, QWidget* parent = nullptr);

    const std::vector<db::SupplierRecord>& Rows() const { return m_rows; }
    // The choice made by "ОК" or a double click.
    const std::optional<ChosenPartner>& Chosen() const { return m_chosen; }

    QLineEdit* edFilterName = nullptr;
    QPushButton* btnClearFN = nullptr;
    QLineEdit* edFilterINN = nullptr;
    QPushButton* btnClearFINN = nullptr;
    QTimer* FilterTimer = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void Reload();
    void Choose(int row);

    db::ConnectionSet& m_set;
    PartnerRole m_role;
    std::vector<db::SupplierRecord> m_rows;
    std::optional<ChosenPartner> m_chosen;
};

// Opens the picker modally; nothing when it was closed without a choice.
std::optional<ChosenPartner> ChoosePartner(db::ConnectionSet& set, PartnerRole role,
                                           QWidget* parent = nullptr);

} // namespace orkal::warehouse
