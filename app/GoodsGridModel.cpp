/*
 * Adapts the receipt model to Qt's table model. Receipt row 0 holds the column headers, which
 * headerData reads, so view row i shows receipt row i + 1. The constructor makes this object the
 * receipt's listener and the destructor removes it. Each listener call becomes the matching
 * begin/end insert or remove call, or a dataChanged signal, with row numbers shifted down by one.
 * Cell and header fonts are derived from a base font that the grid supplies through SetBaseFont.
 */
#include "app/GoodsGridModel.h"

#include <QColor>

namespace orkal::app {

using namespace orkal::sale;

GoodsGridModel::GoodsGridModel(ReceiptModel& receipt, QObject* parent)
    : QAbstractTableModel(parent), m_receipt(receipt) {
    m_receipt.SetListener(this);
}

GoodsGridModel::~GoodsGridModel() {
    m_receipt.SetListener(nullptr);
}

// An equal font returns early, so repeated font events cause no repaint. Otherwise every cell and
// every header section is told that its font changed. An empty receipt skips dataChanged, because
// index(0, 0) would be invalid there.
void GoodsGridModel::SetBaseFont(const QFont& font) {
    if (font == m_baseFont)
        return;
    m_baseFont = font;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, kGridColumns - 1), {Qt::FontRole});
    emit headerDataChanged(Qt::Horizontal, 0, kGridColumns - 1);
}

// Receipt row 0 is the header, so a receipt of RowCount() rows shows RowCount() - 1. Valid parents
// get 0 rows, as for a flat table.
int GoodsGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_receipt.RowCount() - 1;
}

int GoodsGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kGridColumns;
}

// Shrinks the font by the given points, or by pixels when the font is pixel-sized, never below 1:
// a 12-point base with points = 2 gives 10 points. Bold and italic replace the base font's own
// settings rather than adding to them.
QFont GoodsGridModel::SmallerFont(int points, bool bold, bool italic) const {
    QFont f = m_baseFont;
    if (f.pointSize() > 0)
        f.setPointSize(std::max(1, f.pointSize() - points));
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, f.pixelSize() - points));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Display texts are padded: the name gets a space on each side, and price and sum get one trailing
// space unless empty. EditRole returns the raw receipt text. Discount and object-kind cells are
// blue, and country and declaration cells are red. These four use an italic font 2 points smaller.
QVariant GoodsGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        const QString& text = m_receipt.Cell(row, column);
        switch (column) {
        case kColName:
            return QLatin1Char(' ') + text + QLatin1Char(' ');
        case kColPrice:
        case kColSum:
            return text.isEmpty() ? text : text + QLatin1Char(' ');
        default:
            return text;
        }
    }
    case Qt::EditRole:
        return m_receipt.Cell(row, column);
    case Qt::TextAlignmentRole:
        switch (column) {
        case kColName:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case kColPrice:
        case kColSum:
        case kColDiscount:
        case kColObjectKind:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignCenter);
        }
    case Qt::FontRole:
        if (column == kColDiscount || column == kColObjectKind || column == kColCountry ||
            column == kColDeclaration)
            return SmallerFont(2, false, true);
        return m_baseFont;
    case Qt::ForegroundRole:
        if (column == kColDiscount || column == kColObjectKind)
            return QColor(Qt::blue);
        if (column == kColCountry || column == kColDeclaration)
            return QColor(Qt::red);
        return {};
    default:
        return {};
    }
}

// Header texts come from receipt row 0; sections numbered up to kColSum get a trailing space.
// Headers are bold at the base size, except discount, country and declaration, which are italic
// and 1 point smaller.
QVariant GoodsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kGridColumns)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = m_receipt.Cell(0, section);
        return section <= kColSum ? text + QLatin1Char(' ') : text;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        if (section == kColDiscount || section == kColCountry || section == kColDeclaration)
            return SmallerFont(1, false, true);
        return SmallerFont(0, true, false);
    case Qt::ForegroundRole:
        if (section == kColDiscount)
            return QColor(Qt::blue);
        if (section == kColCountry || section == kColDeclaration)
            return QColor(Qt::red);
        return {};
    default:
        return {};
    }
}

// Receipt rows 3..4 become view rows 2..3. Each of these calls opens a pair in Qt, which the
// following RowsInserted or RowsRemoved must close.
void GoodsGridModel::RowsAboutToBeInserted(int first, int last) {
    beginInsertRows({}, first - 1, last - 1);
}
void GoodsGridModel::RowsInserted() {
    endInsertRows();
}
void GoodsGridModel::RowsAboutToBeRemoved(int first, int last) {
    beginRemoveRows({}, first - 1, last - 1);
}
void GoodsGridModel::RowsRemoved() {
    endRemoveRows();
}

// Clips the range to receipt rows 1..RowCount()-1, so a change to header row 0 alone emits
// nothing. With at least six receipt rows, a change to rows 0..5 emits view rows 0..4 across all
// columns.
void GoodsGridModel::CellsChanged(int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, m_receipt.RowCount() - 1);
    if (firstRow <= lastRow)
        emit dataChanged(index(firstRow - 1, 0), index(lastRow - 1, kGridColumns - 1),
                         {Qt::DisplayRole, Qt::EditRole});
}

// The row stays in receipt numbering; TGoodsGrid subtracts one.
void GoodsGridModel::CurrentRowChanged(int row) {
    emit currentRowChanged(row);
}
void GoodsGridModel::StateChanged() {
    emit receiptStateChanged();
}

} // namespace orkal::app
