#pragma once

#include "db/ConnectionSet.h"

#include <QList>
#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;

namespace orkal::db {

inline constexpr int kGroupIdRole = Qt::UserRole + 1;
inline constexpr const char* kGroupTreeRootName = "Номенклатура";

// Rebuilds the goods-group tree under the root "Номенклатура" (group 0), children ordered by
// name; groups whose parent is missing never appear. Reads on the given set (the second one)
// and disconnects it afterwards. Returns the node of group `id`, or the root. Database errors
// reach the caller with the tree left holding the root.
QTreeWidgetItem* FillGroupTree(QTreeWidget* tree, int id, ConnectionSet& set);
// The same on the data module's second set; DbError when there is no data module.
QTreeWidgetItem* FillGroupTree(QTreeWidget* tree, int id);

// Expands the first node after the root whose group id is in the list, for each id.
void ExpandGroups(QTreeWidget* tree, const QList<int>& ids);
// Ids of the expanded nodes, to restore the shape after a rebuild.
QList<int> ExpandedGroups(QTreeWidget* tree);

int GroupIdOf(const QTreeWidgetItem* node);

} // namespace orkal::db
