#pragma once

#include "db/ConnectionSet.h"
#include "db/NameIndex.h"
#include "platform/firebird/FbDatabase.h"

#include <QDialog>
#include <QHash>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orkal::db {
class GoodsNameIndex;
}

namespace orkal::admin {

class GoodsListModel;

// The group tree of the catalogue: takes goods dragged from the grid and groups dragged within it.
class GoodsGroupTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr const char* kGroupMime = "application/x-orkal-group";
    explicit GoodsGroupTree(QWidget* parent = nullptr);

    std::function<bool(int goodId, QTreeWidgetItem* target)> onGoodDropped;
    std::function<bool(QTreeWidgetItem* group, QTreeWidgetItem* target)> onGroupDropped;
    // Whether a dragged group may be dropped on the target: neither itself nor inside it.
    static bool AcceptsGroup(const QTreeWidgetItem* group, const QTreeWidgetItem* target);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* DraggedGroup(const QMimeData* mime) const;
    bool Accepts(const QMimeData* mime, QTreeWidgetItem* target) const;
};

// The goods grid: the wheel moves the cursor one row.
class GoodsGridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// "Номенклатура": the group tree, the goods of the chosen group (or of the whole catalogue) with
// the name filter, and the commands that keep goods and groups.
class TfmGoods : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Номенклатура";
    static constexpr int kFilterDelayMs = 1500;

    struct Context {
        db::ConnectionSet* main = nullptr;
        db::ConnectionSet* set2 = nullptr;
        platform::FbConnectParams countries;
        db::GoodsNameIndex* nameIndex = nullptr; // none: the database searches
    };
    explicit TfmGoods(const Context& context, QWidget* parent = nullptr);
    ~TfmGoods() override;

    GoodsGroupTree* TreeView1 = nullptr;
    QToolButton* btnGroupAdd = nullptr;
    QToolButton* btnGroupEdit = nullptr;
    QToolButton* btnGroupDelete = nullptr;
    GoodsGridView* DBGridGoods = nullptr;
    QGroupBox* gbFilter = nullptr;
    QCheckBox* chAllBase = nullptr;
    QRadioButton* rbBeginsWith = nullptr;
    QRadioButton* rbContains = nullptr;
    QLineEdit* edFilterText = nullptr;
    QToolButton* btnFilterClear = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnAddCopy = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnOther = nullptr;
    // Shown in place of the whole catalogue until the name index has arrived.
    QWidget* pnlListLoading = nullptr;
    QTimer filterTimer;

    GoodsListModel& Model() { return *m_model; }
    // The good under the cursor; 0 when the list is empty.
    int CurrentGoodId() const;
    int CurrentRow() const;
    // The tree node of a group (0: the root); nullptr when the tree has none.
    QTreeWidgetItem* NodeOf(int group) const { return m_nodes.value(group, nullptr); }
    // The node drawn in red for the current good's group; nullptr when none.
    QTreeWidgetItem* HighlightedNode() const { return m_redNode; }

    // Commands, as the buttons and menus run them.
    void RunFilter();
    void AddGood();
    void CopyGood();
    void ChangeGood();
    void DeleteGood();
    void CreateGroup();
    void EditGroup();
    void DeleteGroup();
    void GroupOperations();
    void OtherSettings();
    bool DropGood(int goodId, QTreeWidgetItem* target);
    bool DropGroup(QTreeWidgetItem* group, QTreeWidgetItem* target);
    // Puts the cursor on a good when it is listed.
    bool SelectGood(int id);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Open();
    void IndexArrived();
    void StopAwaitingIndex();
    void RebuildTree(int selectGroup, const QList<int>& expanded);
    void RunFilterKeeping(int id, int row, int scroll);
    void SyncTreeToCurrent();
    void SelectNodeQuietly(QTreeWidgetItem* node);
    void Refreshed(const std::vector<int>& changedGoods);
    void OpenEditor(int mode);
    std::vector<int> Search(const db::NameQuery& query);
    int SelectedGroup() const; // 0 for the root

    Context m_context;
    GoodsListModel* m_model = nullptr;
    std::shared_ptr<const db::NameIndex> m_snapshot;
    bool m_awaitingIndex = false;
    std::vector<int> m_changedWhileAwaiting; // this window's own writes the arriving index may miss
    QHash<int, QTreeWidgetItem*> m_nodes;
    QTreeWidgetItem* m_redNode = nullptr;
};

} // namespace orkal::admin
