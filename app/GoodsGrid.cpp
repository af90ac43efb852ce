/*
 * Shows the receipt's positions in a table view whose column widths are fixed fractions of the
 * client width for each layout code. SetGridModel links the view to a GoodsGridModel in both
 * directions. The model's currentRowChanged moves the view's cursor, its receiptStateChanged
 * reapplies the layout, and the view's currentChanged writes each cursor move back to the receipt.
 * Receipt rows count from 1 and view rows from 0, so every crossing adds or subtracts one.
 * ApplyLayout sets selection, scroll bars and resize mode, and SizeColumns computes the widths.
 * Viewport resizes size the columns again, except in the legal-return layout, where the user may
 * drag them.
 */
#include "app/GoodsGrid.h"

#include "app/GoodsGridModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace orkal::app {

using namespace orkal::sale;
namespace {

// Selected rows get a light grey background and keep their own text colours.
class GoodsGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Every cell loses wrapping, the selection state and the focus frame. A selected row is marked
    // only by the grey background brush, so the model's ForegroundRole colours stay visible on it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
        option->features &= ~QStyleOptionViewItem::WrapText;
        if (option->state & QStyle::State_Selected) {
            option->state &= ~QStyle::State_Selected;
            option->backgroundBrush = QColor(235, 235, 235);
        }
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

// Finds the column in kRows and takes the legal-return fraction, the discount fraction, or the
// plain fraction for any other code. A column missing from the table gets 0, and so does a zero
// entry; either hides the column. The name column takes 0.54 in the plain layout and 0.47 in legal
// return. The plain fractions add up to 0.98; the legal-return ones add up to more than 1, so
// there the columns can be wider than the view.
double GridColumnFraction(int layoutCode, int column) {
    struct Row {
        int column;
        double plain, discount, legalReturn;
    };
    static const Row kRows[] = {
        {kColNumber, 0.05, 0.05, 0.032},  {kColName, 0.54, 0.51, 0.47},  {kColPrice, 0.14, 0.14, 0.11},
        {kColQuantity, 0.10, 0.10, 0.08}, {kColSum, 0.15, 0.13, 0.11},   {kColDiscount, 0, 0.10, 0},
        {kColCountry, 0, 0, 0.12},        {kColDeclaration, 0, 0, 0.45},
    };
    for (const auto& r : kRows)
        if (r.column == column)
            return layoutCode == kLayoutLegalReturn ? r.legalReturn
                   : layoutCode == kLayoutDiscount  ? r.discount
                                                    : r.plain;
    return 0;
}

// Row headers are hidden and keep a fixed height; selection is single and editing is off. A
// minimum section size of 0 lets SizeColumns set any width down to zero without the header raising
// it.
TGoodsGrid::TGoodsGrid(QWidget* parent) : QTableView(parent) {
    setObjectName("GoodsGrid");
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new GoodsGridDelegate(this));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// The row link subtracts one on the way in. It moves the cursor only when the cursor is on another
// row, so a row the view itself just wrote to the receipt is not set a second time. The column is
// kept, but never left of the name column. The layout is applied before the first current cell is
// set.
void TGoodsGrid::SetGridModel(GoodsGridModel* model) {
    m_model = model;
    setModel(model);
    model->SetBaseFont(font());
    connect(model, &GoodsGridModel::currentRowChanged, this, [this](int row) {
        if (currentRow() != row - 1)
            setCurrentCell(row - 1, std::max(currentColumn(), int(kColName)));
    });
    connect(model, &GoodsGridModel::receiptStateChanged, this,
            [this] { ApplyLayout(m_model->Receipt().LayoutCode()); });
    ApplyLayout(model->Receipt().LayoutCode());
    setCurrentCell(model->Receipt().CurrentRow() - 1, kColName);
}

int TGoodsGrid::rowCount() const {
    return model() ? model()->rowCount() : 0;
}
int TGoodsGrid::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}
int TGoodsGrid::currentColumn() const {
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

// Does nothing without a model or for a row outside 0..rowCount-1. The column is clamped into
// range instead, so a column of -1 (no current column) becomes 0.
void TGoodsGrid::setCurrentCell(int row, int column) {
    if (!model() || row < 0 || row >= rowCount())
        return;
    setCurrentIndex(model()->index(row, std::clamp(column, 0, kGridColumns - 1)));
}

// Every cursor move in the view, whether by mouse, by keyboard or by setCurrentCell, reaches the
// receipt in its 1-based numbering.
void TGoodsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_model && current.isValid())
        m_model->Receipt().SetCurrentRow(current.row() + 1);
}

// Does the full work when the code changes or when the columns were never sized; m_sizedWidth
// starts at -1. Otherwise it acts only when the viewport width differs from the width last sized.
// In legal return a width change alone keeps the widths, which the user may have dragged; they are
// recomputed only when the code changes.
void TGoodsGrid::ApplyLayout(int layoutCode) {
    const bool changed = layoutCode != m_layoutCode || m_sizedWidth < 0;
    if (!changed && viewport()->width() == m_sizedWidth)
        return; // every recalculation asks; the columns only change with the code or the width
    m_layoutCode = layoutCode;
    const bool legalReturn = layoutCode == kLayoutLegalReturn;
    setSelectionBehavior(legalReturn ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    horizontalHeader()->setSectionResizeMode(legalReturn ? QHeaderView::Interactive : QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(legalReturn ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (changed || !legalReturn)
        SizeColumns();
}

// Each column gets int(client × fraction), truncated, and a result of 0 or less hides the column.
// Outside legal return the name column then absorbs the rest minus one pixel. With a client width
// of 1000 in the plain layout the columns take 50+540+140+100+150 = 980, so the name column
// becomes 540 + 19 = 559 and the total is 999. m_sizing makes a nested call during the sizing
// return at once.
void TGoodsGrid::SizeColumns() {
    if (m_sizing)
        return;
    m_sizing = true;
    const int client = viewport()->width();
    m_sizedWidth = client;
    int total = 0;
    for (int c = 0; c < kGridColumns; ++c) {
        const int width = int(client * GridColumnFraction(m_layoutCode, c));
        setColumnHidden(c, width <= 0);
        if (width > 0) {
            setColumnWidth(c, width);
            total += width;
        }
    }
    if (m_layoutCode != kLayoutLegalReturn) {
        // The name column takes what is left but one pixel.
        const int name = columnWidth(kColName) + (client - total - 1);
        setColumnWidth(kColName, std::max(0, name));
    }
    m_sizing = false;
}

// Resizes recompute the widths before the base class handles the event, except in legal return,
// where the widths stay as last set or dragged.
bool TGoodsGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize && m_layoutCode != kLayoutLegalReturn)
        SizeColumns();
    return QTableView::viewportEvent(event);
}

// A font change is passed to the model, so the cell and header fonts, which are derived from the
// base font, follow the grid's font.
void TGoodsGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_model)
        m_model->SetBaseFont(font());
}

} // namespace orkal::app
