/*
 * A modal tree of groups for picking a parent, plus two helpers that walk up a node's parent
 * chain. The constructor fills the tree through `db::FillGroupTree`, selects the current group and
 * expands the root. `Choose` turns the selected node into an id and a name, with 0 and an empty
 * name for the root. When a group is being placed, `Choose` refuses that group and any node
 * beneath one of its nodes.
 */
#include "admin/uGroupSelect.h"

#include "admin/GoodEditRules.h"
#include "db/GroupTree.h"
#include "platform/DialogButtons.h"
#include "platform/MessageBoxes.h"
#include "platform/firebird/DbError.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orkal::admin {

// Counts the node itself: `IsWithin(x, x)` is true, and a null `node` gives false.
bool IsWithin(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
    for (; node; node = node->parent())
        if (node == ancestor)
            return true;
    return false;
}

bool IsInsideGroup(const QTreeWidgetItem* node, int groupId) {
    // The walk starts at the parent, so the node itself is skipped, and it stops at the top-level
    // item, so the root is never compared. For root > A(5) > B(7) > C, `IsInsideGroup(C, 5)`
    // checks B and then A and returns true, while `IsInsideGroup(A, 5)` checks nothing.
    for (node = node ? node->parent() : nullptr; node && node->parent(); node = node->parent())
        if (db::GroupIdOf(node) == groupId)
            return true;
    return false;
}

TfmGroupSelect::TfmGroupSelect(db::ConnectionSet& set2, int current, int groupId, const QString& groupName,
                               QWidget* parent)
    : QDialog(parent), m_groupId(groupId), m_groupName(groupName) {
    setObjectName("fmGroupSelect");
    setWindowTitle(kCaption);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    btnOk = platform::NamedButton(this, "ОК", "btnOk", true);
    btnCancel = platform::NamedButton(this, "ОТМЕНА", "btnCancel");
    auto* col = new QVBoxLayout(this);
    col->addWidget(TreeView1, 1);
    col->addLayout(platform::ButtonRow({}, {btnOk, btnCancel}));
    resize(420, 520);

    QTreeWidgetItem* node = nullptr;
    try {
        node = db::FillGroupTree(TreeView1, current, set2);
    } catch (const platform::DbError&) {
        // If reading fails, the root is selected when the tree has any item at all.
        node = TreeView1->topLevelItem(0);
    }
    if (QTreeWidgetItem* root = TreeView1->topLevelItem(0))
        root->setExpanded(true);
    if (node) {
        TreeView1->setCurrentItem(node);
        TreeView1->scrollToItem(node);
    }
    connect(btnOk, &QPushButton::clicked, this, [this] { Choose(false); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { Choose(true); });
}

void TfmGroupSelect::Choose(bool byDoubleClick) {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    // The top-level item stands for "top level" and gives id 0.
    const bool isRoot = node->parent() == nullptr;
    const int id = isRoot ? 0 : db::GroupIdOf(node);
    // With `m_groupId` 0 the choice is for a good, so every node is accepted.
    if (m_groupId != 0) {
        if (id == m_groupId) {
            platform::ShowWarning(byDoubleClick ? text::kGroupSelfByDoubleClick : text::kGroupSelf);
            return;
        }
        // Refuses a node beneath the group being edited, which would put that group under its own
        // subgroup.
        if (!isRoot && IsInsideGroup(node, m_groupId)) {
            platform::ShowWarning(GroupInsideText(node->text(0), m_groupName));
            return;
        }
    }
    m_chosenId = id;
    // The root gives an empty name, which `TfmGroupEdit` then shows as an empty parent field.
    m_chosenName = isRoot ? QString() : node->text(0);
    accept();
}

} // namespace orkal::admin
