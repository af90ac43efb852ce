/*
 * Builds and reshapes the goods-group tree widget from the GOODS table. FillGroupTree reads every
 * group row in one query and places the rows breadth first under a root for group 0. Each node
 * keeps its group id under kGroupIdRole, which GroupIdOf reads back. ExpandedGroups and
 * ExpandGroups carry the expanded nodes across a rebuild by id.
 */
#include "db/GroupTree.h"

#include "db/StatementAccess.h"
#include "db/uDataModule.h"

#include <QTreeWidget>
#include <vector>

namespace orkal::db {

namespace {

struct GroupRow {
    int id;
    QString name;
    int parent;
};

QTreeWidgetItem* NewNode(const QString& name, int id) {
    auto* node = new QTreeWidgetItem(QStringList{name});
    node->setData(0, kGroupIdRole, id);
    return node;
}

// Every node in creation order, the root first.
QList<QTreeWidgetItem*> NodesInOrder(QTreeWidget* tree) {
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        nodes << *it;
    return nodes;
}

} // namespace

int GroupIdOf(const QTreeWidgetItem* node) {
    // A null node reads as group 0, the root's id.
    return node ? node->data(0, kGroupIdRole).toInt() : 0;
}

QTreeWidgetItem* FillGroupTree(QTreeWidget* tree, int id, ConnectionSet& set) {
    tree->setUpdatesEnabled(false);
    tree->clear();
    QTreeWidgetItem* root = NewNode(QString::fromUtf8(kGroupTreeRootName), 0);
    tree->addTopLevelItem(root);
    QTreeWidgetItem* result = root;

    // Runs on every way out, thrown errors included: it closes the shared query, disconnects the
    // set and turns the tree's updates back on.
    struct Finish {
        QTreeWidget* tree;
        ConnectionSet& set;
        ~Finish() {
            StatementAccess::Query(set).Close();
            set.database.Disconnect();
            tree->setUpdatesEnabled(true);
        }
    } finish{tree, set};

    std::vector<GroupRow> rows;
    auto& q = StatementAccess::Query(set);
    // The set's shared query may still hold an earlier statement, so it is closed before its SQL
    // is replaced.
    q.Close();
    // The groups (GOOD_ISGOOD = 0), through the index that holds them alone.
    q.SetSql("SELECT GOOD_ID, GOOD_NAME, GOOD_PARENTGROUP FROM GOODS WHERE IIF(GOOD_ISGOOD = 0, 1, NULL) = 1 "
             "ORDER BY GOOD_PARENTGROUP, GOOD_NAME");
    for (q.Open(); !q.Eof(); q.Next())
        rows.push_back({q.Field(0).AsInt(), q.Field(1).AsString(), q.Field(2).AsInt()});
    q.Close();

    // Breadth first by node index, as nodes are added. Each row is placed once, so a group that
    // names itself (or group 0) as its parent cannot loop.
    std::vector<bool> placed(rows.size(), false);
    std::vector<QTreeWidgetItem*> nodes{root};
    // nodes grows while the loop runs, so each new child is visited in its turn. Example: rows 5
    // (parent 0) and 7 (parent 5): the root places 5, then node 5 places 7. Rows arrive sorted by
    // parent and then by name, so siblings are added in name order.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int nodeId = GroupIdOf(nodes[i]);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (placed[r] || rows[r].parent != nodeId)
                continue;
            placed[r] = true;
            QTreeWidgetItem* child = NewNode(rows[r].name, rows[r].id);
            nodes[i]->addChild(child);
            nodes.push_back(child);
            // Only the first node found with the id is returned; with no match the root is
            // returned.
            if (rows[r].id == id && result == root)
                result = child;
        }
    }
    return result;
}

QTreeWidgetItem* FillGroupTree(QTreeWidget* tree, int id) {
    TDataModule1* module = DataModule1();
    // With no data module there is no set to read, and the caller gets a DbError.
    if (!module)
        throw platform::DbError("Нет соединения с БД");
    return FillGroupTree(tree, id, module->Set2());
}

void ExpandGroups(QTreeWidget* tree, const QList<int>& ids) {
    const QList<QTreeWidgetItem*> nodes = NodesInOrder(tree);
    for (int id : ids) {
        // Starts at 1 to skip the root, so an id of 0 in the list expands nothing.
        for (qsizetype i = 1; i < nodes.size(); ++i) {
            if (GroupIdOf(nodes[i]) == id) {
                nodes[i]->setExpanded(true);
                break;
            }
        }
    }
}

QList<int> ExpandedGroups(QTreeWidget* tree) {
    QList<int> ids;
    // The root is included, with id 0, when it is expanded.
    for (QTreeWidgetItem* node : NodesInOrder(tree))
        if (node->isExpanded())
            ids << GroupIdOf(node);
    return ids;
}

} // namespace orkal::db
