#pragma once

#include "db/ConnectionSet.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orkal::admin {

// "Выбор группы": the group tree to choose a parent from. For a good any node will do (the root
// means top level); for a group the group itself and its own subgroups are refused.
class TfmGroupSelect : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Выбор группы";

    // `groupId` 0: choosing for a good; otherwise for this group (named `groupName`).
    TfmGroupSelect(db::ConnectionSet& set2, int current, int groupId = 0, const QString& groupName = {},
                   QWidget* parent = nullptr);

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // After "ОК": the chosen group (0 and an empty name for the root).
    int ChosenId() const { return m_chosenId; }
    const QString& ChosenName() const { return m_chosenName; }

    // The check and choice of "ОК" (double click: true), for the node under the cursor.
    void Choose(bool byDoubleClick);

private:
    int m_groupId;
    QString m_groupName;
    int m_chosenId = 0;
    QString m_chosenName;
};

// Whether `node` is `ancestor` or lies below it.
bool IsWithin(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor);
// Whether `node` lies below a node of group `groupId` (not counting itself).
bool IsInsideGroup(const QTreeWidgetItem* node, int groupId);

} // namespace orkal::admin
