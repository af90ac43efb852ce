#pragma once

#include "sale/ReceiptModel.h"

#include <QAbstractTableModel>
#include <QFont>

namespace orkal::app {

// Shows the receipt in the positions grid: view row i is receipt row i + 1, the header is the
// view's own. Carries the drawing rules (texts, fonts, colours, alignment) as item roles.
class GoodsGridModel : public QAbstractTableModel, public sale::ReceiptListener {
    Q_OBJECT
public:
    explicit GoodsGridModel(sale::ReceiptModel& receipt, QObject* parent = nullptr);
    ~GoodsGridModel() override;

    sale::ReceiptModel& Receipt() const { return m_receipt; }
    void SetBaseFont(const QFont& font);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // ReceiptListener
    void RowsAboutToBeInserted(int first, int last) override;
    void RowsInserted() override;
    void RowsAboutToBeRemoved(int first, int last) override;
    void RowsRemoved() override;
    void CellsChanged(int firstRow, int lastRow) override;
    void CurrentRowChanged(int row) override;
    void StateChanged() override;

signals:
    // The receipt's current row changed (receipt numbering).
    void currentRowChanged(int row);
    // Layout code, totals or discount buttons changed.
    void receiptStateChanged();

private:
    QFont SmallerFont(int points, bool bold, bool italic) const;

    sale::ReceiptModel& m_receipt;
    QFont m_baseFont;
};

} // namespace orkal::app
