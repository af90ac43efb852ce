#pragma once

#include "db/ConnectionSet.h"
#include "db/GoodsEditorStore.h"

#include <QAbstractTableModel>
#include <unordered_map>
#include <vector>

namespace orkal::admin {

// The catalogue grid over a list of good codes in display order: rows are read from the database
// a block at a time when the view first shows them, so a catalogue of a million goods costs one
// block per screen, never a read of every row.
class GoodsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBlock = 100;
    static constexpr const char* kGoodMime = "application/x-orkal-good";

    explicit GoodsListModel(db::ConnectionSet& set, QObject* parent = nullptr);

    void SetIds(std::vector<int> ids);
    void Clear() { SetIds({}); }
    const std::vector<int>& Ids() const { return m_ids; }
    // Row position of a good; -1 when it is not listed.
    int RowOf(int id) const;
    // The row's good, read when needed; nullptr outside the list or when the read failed.
    const db::GoodListRow* Row(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

    // Blocks read so far, for tests and benchmarks that check how much a screen costs.
    int BlocksRead() const { return m_blocksRead; }

private:
    const std::vector<db::GoodListRow>* Block(int block) const;

    db::ConnectionSet& m_set;
    std::vector<int> m_ids;
    mutable std::unordered_map<int, std::vector<db::GoodListRow>> m_blocks; // block → rows, aligned to m_ids
    mutable int m_blocksRead = 0;
};

} // namespace orkal::admin
