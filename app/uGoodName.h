#pragma once

#include "db/CatalogueLookups.h"
#include "sale/FreePriceName.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace orkal::app {

// "Наименование товара": names a free-price position of the receipt.
class TfmGoodName : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Наименование товара";

    // The row must be a free-price position; "ОК" writes into it, "ОТМЕНА" changes nothing.
    TfmGoodName(sale::ReceiptModel& receipt, int row, std::vector<db::UnitChoice> units,
                QWidget* parent = nullptr);

    QLineEdit* NameField() const { return m_name; }
    QComboBox* KindList() const { return m_kind; }
    QComboBox* UnitList() const { return m_unit; }

private:
    void Write();

    sale::ReceiptModel& m_receipt;
    int m_row;
    QLineEdit* m_name;
    QComboBox* m_kind;
    QComboBox* m_unit;
};

} // namespace orkal::app
