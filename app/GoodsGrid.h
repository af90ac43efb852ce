#pragma once

#include <QTableView>

namespace orkal::app {

class GoodsGridModel;

// The positions grid of the sales screen. Rows are counted from 0 here (receipt row 1 is view row 0).
class TGoodsGrid : public QTableView {
    Q_OBJECT
public:
    explicit TGoodsGrid(QWidget* parent = nullptr);

    void SetGridModel(GoodsGridModel* model);
    GoodsGridModel* GridModel() const { return m_model; }

    int rowCount() const;
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);

    // Column widths, scroll bars, selection and resizing for a layout code (5, 6 or 7).
    void ApplyLayout(int layoutCode);
    int LayoutCode() const { return m_layoutCode; }

protected:
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void SizeColumns();

    GoodsGridModel* m_model = nullptr;
    int m_layoutCode = 5;
    bool m_sizing = false;
    int m_sizedWidth = -1; // client width the columns were last sized for
};

// Width of each column as a fraction of the grid's client width; 0 hides it.
double GridColumnFraction(int layoutCode, int column);

} // namespace orkal::app
