/*
 * Serves the catalogue grid over a vector of good codes kept in display order. Row data is read
 * only when the view asks for it. Block fetches kBlock codes at a time through ReadGoodListRows
 * and caches the rows in m_blocks, which is mutable so that the const data() can fill it. SetIds
 * swaps the list inside a model reset and drops the cache, because cached blocks are indexed by
 * position in the old list. Dragging a row carries its good code as text under kGoodMime.
 */
#include "admin/GoodsListModel.h"

#include "platform/firebird/DbError.h"

#include <QMimeData>
#include <algorithm>

namespace orkal::admin {

namespace {

const char* const kHeaders[] = {"Код", "Наименование", "Цена", "Ед.изм.", "Страна пр-ва", "Вес."};
// When the cache reaches this count, it is emptied as a whole rather than pruned one block at a
// time.
constexpr int kKeptBlocks = 64; // a few screens each way; older blocks are read again when needed

} // namespace

GoodsListModel::GoodsListModel(db::ConnectionSet& set, QObject* parent)
    : QAbstractTableModel(parent), m_set(set) {}

// The cache must go with the old codes, because a block number means a position in m_ids.
void GoodsListModel::SetIds(std::vector<int> ids) {
    beginResetModel();
    m_ids = std::move(ids);
    m_blocks.clear();
    endResetModel();
}

// Linear search, so the cost grows with the length of the list.
int GoodsListModel::RowOf(int id) const {
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : int(it - m_ids.begin());
}

// For example, with 250 codes, block 2 covers positions 200 up to but not including 250, which is
// 50 codes.
const std::vector<db::GoodListRow>* GoodsListModel::Block(int block) const {
    if (auto it = m_blocks.find(block); it != m_blocks.end())
        return &it->second;
    if (int(m_blocks.size()) >= kKeptBlocks)
        m_blocks.clear();
    const std::size_t from = std::size_t(block) * kBlock;
    const std::size_t to = std::min(m_ids.size(), from + kBlock);
    std::vector<int> ids(m_ids.begin() + from, m_ids.begin() + to);
    std::vector<db::GoodListRow> rows;
    try {
        rows = db::ReadGoodListRows(m_set, ids);
    } catch (const platform::DbError&) {
        return nullptr;
    }
    // Only successful reads are counted.
    ++m_blocksRead;
    // A good deleted by another till since the list was made leaves a row with its code only.
    std::vector<db::GoodListRow> aligned(ids.size());
    std::size_t next = 0;
    // The walk takes returned rows only in the order of ids. A code with no matching row gets an
    // empty row with just its id set, which keeps position i of the block equal to position from +
    // i of m_ids.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (next < rows.size() && rows[next].id == ids[i])
            aligned[i] = std::move(rows[next++]);
        else
            aligned[i].id = ids[i];
    }
    return &m_blocks.emplace(block, std::move(aligned)).first->second;
}

// For example, row 250 is offset 50 of block 2.
const db::GoodListRow* GoodsListModel::Row(int row) const {
    if (row < 0 || row >= int(m_ids.size()))
        return nullptr;
    const auto* block = Block(row / kBlock);
    return block ? &(*block)[row % kBlock] : nullptr;
}

int GoodsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_ids.size());
}

int GoodsListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(std::size(kHeaders));
}

// Alignment is answered before Row is called, so asking for it never triggers a database read. The
// code and price columns, 0 and 2, are right-aligned.
QVariant GoodsListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 || index.column() == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                          : QVariant();
    const db::GoodListRow* r = Row(index.row());
    if (!r)
        return {};
    switch (index.column()) {
    case 0:
        return r->id;
    case 1:
        return r->name;
    case 2:
        return r->price;
    case 3:
        return r->unitShown;
    case 4:
        return r->countryName;
    case 5:
        return r->weightFlag;
    }
    return {};
}

QVariant GoodsListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(std::size(kHeaders)))
        return QString(kHeaders[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GoodsListModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
}

QStringList GoodsListModel::mimeTypes() const {
    return {kGoodMime};
}

// Only the first index's row is carried, as the decimal text of its code. The result is nullptr
// for an empty selection or a row past the list.
QMimeData* GoodsListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || indexes.front().row() >= int(m_ids.size()))
        return nullptr;
    auto* mime = new QMimeData;
    mime->setData(kGoodMime, QByteArray::number(m_ids[indexes.front().row()]));
    return mime;
}

} // namespace orkal::admin
